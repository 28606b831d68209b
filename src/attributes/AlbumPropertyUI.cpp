/*
 * Builds the modal album information dialog and drives its edit cycle. setAlbum clones the album's
 * attributes into m_copy, which the panel shows. The toolbar's import and estimate commands change
 * only that copy, through AlbumPropertyRules, and then redraw it. OK writes the copy into the
 * album and saves its settings file; Cancel just rejects, dropping the copy. ShowAlbumProperty
 * fixes the call order: construct, set activeAttr, setAlbum, then exec.
 */
#include "attributes/AlbumPropertyUI.h"

#include "album/Album.h"
#include "album/AlbumSession.h"
#include "attributes/AlbumPropertyRules.h"
#include "attributes/PropertyListPanel.h"
#include "attributes/Sample.h"
#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One toolbar command: the object name toolButton finds it by, its caption and its tip.
struct Button {
    const char* key;
    const char* caption;
    const char* tip;
};

const Button kButtons[] = {
    {"FileOpenCorins", "ｺﾘﾝｽﾞ", "CORINSデータファイルのインポート"},
    {"FileOpenTecris", "ﾃｸﾘｽ", "TECRISデータファイルのインポート"},
    {"mnuEX", "積算(1)", "第一の積算プログラムから工事情報を読み込みます"},
    {"mnuET", "積算(2)", "第二の積算プログラムから工事情報を読み込みます"},
};

} // namespace

AlbumPropertyUI::AlbumPropertyUI(const QString& edition, EstimateLink link, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_edition(edition),
      m_link(std::move(link))
{
    setObjectName(QStringLiteral("AlbumPropertyUI"));
    const bool known =
        edition == QStringLiteral("工事") || edition == QStringLiteral("設計") || edition == QStringLiteral("一般");
    setWindowTitle(known ? QStringLiteral("アルバム情報入力") : QStringLiteral("プロパティ"));
    auto* layout = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The object names must be set here, because every later lookup goes through toolButton's
    // findChild by name.
    for (const Button& b : kButtons) {
        QAction* a = m_toolbar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromUtf8(b.key));
        a->setToolTip(QString::fromUtf8(b.tip));
    }
    // The CORINS import shows only for the "工事" edition and the TECRIS import only for "設計"; both
    // estimation commands need a link.
    toolButton(QStringLiteral("FileOpenCorins"))->setVisible(edition == QStringLiteral("工事"));
    toolButton(QStringLiteral("FileOpenTecris"))->setVisible(edition == QStringLiteral("設計"));
    toolButton(QStringLiteral("mnuEX"))->setVisible(bool(m_link));
    toolButton(QStringLiteral("mnuET"))->setVisible(bool(m_link));
    connect(toolButton(QStringLiteral("FileOpenCorins")), &QAction::triggered, this, &AlbumPropertyUI::OpenCorinsFile);
    connect(toolButton(QStringLiteral("FileOpenTecris")), &QAction::triggered, this, &AlbumPropertyUI::OpenTecrisFile);
    connect(toolButton(QStringLiteral("mnuEX")), &QAction::triggered, this, [this] { ReadEstimate(0); });
    connect(toolButton(QStringLiteral("mnuET")), &QAction::triggered, this, [this] { ReadEstimate(1); });
    layout->addWidget(m_toolbar);

    m_panel = new PropertyListPanel(this);
    layout->addWidget(m_panel, 1);
    m_sample = new Sample(this);
    m_panel->setSample(m_sample);
    layout->addWidget(m_sample);
    // Hidden again in setAlbum when no attribute of the copy is essential.
    m_essentialNote = new QLabel(QStringLiteral("※ 赤色の項目は必須入力です"), this);
    m_essentialNote->setStyleSheet(QStringLiteral("color: red"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_essentialNote);
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &AlbumPropertyUI::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyScreenFont(this);
    resize(720, 640);
}

QAction* AlbumPropertyUI::toolButton(const QString& key) const
{
    return m_toolbar->findChild<QAction*>(key);
}

// A null album, or one without a list, gets an empty copy. activeAttr must already be set, because
// only this first showList passes it.
void AlbumPropertyUI::setAlbum(Album* album, const QString& albumFilePath)
{
    m_album = album;
    m_albumFilePath = albumFilePath;
    const PropertyListPtr own = album ? album->propertyList() : PropertyListPtr();
    m_copy = own ? own->Clone() : std::make_shared<PropertyList>();
    bool essential = false;
    for (const PropertyPtr& p : *m_copy)
        essential = essential || p->Essential();
    m_essentialNote->setVisible(essential);
    m_panel->showList(m_copy, activeAttr, QString());
}

// Redraws after an import or fill, with no attribute highlighted.
void AlbumPropertyUI::showCopy()
{
    m_panel->showList(m_copy, QString(), QString());
}

void AlbumPropertyUI::importFile(const QString& kind, const QString& title, const QString& filter)
{
    // A mapping that takes nothing: said before a file is asked for.
    if (!AlbumPropertyRules::MappingTakesAnything(kind)) {
        MsgBox(AlbumPropertyRules::NothingToTakeText(kind), MB::OKOnly | MB::Information, title);
        return;
    }
    // Only the first chosen file is imported.
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    const QStringList chosen = messageSeam().openFiles(request);
    if (chosen.isEmpty())
        return;
    {
        // The hourglass lives in its own scope, so it is gone before the list is redrawn. The
        // import's result is not checked; whatever it set before stopping is shown.
        Hourglass wait;
        AlbumPropertyRules::ImportRecordFile(kind, *m_copy, chosen.first());
    }
    showCopy();
}

void AlbumPropertyUI::OpenCorinsFile()
{
    importFile(QStringLiteral("corins"), QStringLiteral("CORINSデータのインポート"),
               QStringLiteral("CORINS2000ファイル(*.CFD)(*.xml) (*.CFD *.cfd *.xml *.XML)"));
}

void AlbumPropertyUI::OpenTecrisFile()
{
    importFile(QStringLiteral("tecris"), QStringLiteral("TECRISデータのインポート"),
               QStringLiteral("TECRISデータファイル(*.CSV) (*.CSV *.csv)"));
}

void AlbumPropertyUI::ReadEstimate(int program)
{
    if (!m_link)
        return;
    Hourglass wait;
    // Programs 0 and 1 are asked for different XML type names; a missing or null root ends the
    // command with the copy unchanged.
    const std::optional<XmlNode> root =
        m_link(program, program == 0 ? QStringLiteral("EQ_kihon") : QStringLiteral("EQ_Kihon"));
    if (!root || root->isNull())
        return;
    // FillFromEstimate reports its own failure, and the copy is redrawn either way.
    AlbumPropertyRules::FillFromEstimate(m_edition, *m_copy, AlbumPropertyRules::EstimateDataLines(*root));
    showCopy();
}

void AlbumPropertyUI::cmdOK_Click()
{
    // Without an album list, OK does nothing and the dialog stays open.
    if (!m_album || !m_album->propertyList())
        return;
    // The album's list is changed before the save. When saving fails the dialog stays open, but
    // the album already holds the copy's values.
    AlbumPropertyRules::WriteBack(*m_album->propertyList(), *m_copy);
    m_album->setPropertyList(m_album->propertyList());
    if (!AlbumSession::SaveSettingsSilently(*m_album, m_albumFilePath)) {
        MsgBox(QStringLiteral("アルバム情報を保存できませんでした。"), MB::OKOnly | MB::Critical);
        return;
    }
    // The panel drops the copy before the dialog closes.
    m_panel->clearList();
    accept();
}

void AlbumPropertyUI::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled first; other keys get the dialog's usual handling, such as Esc
    // rejecting.
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}

bool ShowAlbumProperty(QWidget* parent, Album& album, const QString& albumFilePath, const QString& edition,
                       const QString& activeAttr, EstimateLink link)
{
    // activeAttr is set before setAlbum, which shows the list with it. The result is true only
    // when cmdOK_Click saved and accepted.
    AlbumPropertyUI window(edition, std::move(link), parent);
    window.activeAttr = activeAttr;
    window.setAlbum(&album, albumFilePath);
    CenterForm(&window);
    return window.exec() == QDialog::Accepted;
}
