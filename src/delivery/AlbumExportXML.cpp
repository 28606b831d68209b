/*
 * A modal window that picks where and how an album's delivery data is exported, then runs the
 * export. build() creates the widgets and wires their signals to the handlers, and load() fills
 * the volume box, opens the start folder, reads the media list and sets the split to none. Moving
 * to a volume or folder goes through setFolderPath and selectVolumeOf, which raise
 * m_changingVolume so the tree's own signal does not run twice, then dirControl_Change checks the
 * folder and decides whether OK is enabled. setAlbum must come before setIsAllAlbum, which does
 * nothing further without an album; OK gathers choices() and hands them to DeliveryExport::Run.
 */
#include "delivery/AlbumExportXML.h"

#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabasePhotos.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/ExportRules.h"
#include "delivery/MediaList.h"
#include "platform/Paths.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kFolderUnusable = QStringLiteral("選択されたフォルダは使用できません。");
const QString kDriveUnusable = QStringLiteral("選択されたドライブは使用できません。");
const QString kDriveErrorTitle = QStringLiteral("ドライブ選択エラー");

// Adds a trailing slash only where there is none: "C:/out" becomes "C:/out/", while "C:/out/"
// stays as it is.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

AlbumExportXML::AlbumExportXML(const AlbumExportContext& context, QWidget* parent)
    : QDialog(parent), m_context(context.withDefaults())
{
    setObjectName(QStringLiteral("AlbumExportXML"));
    setWindowTitle(QStringLiteral("電子納品データ出力フォルダの選択"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // build() must run first, because load() fills and reads the widgets that build() creates.
    build();
    load();
}

AlbumExportXML::~AlbumExportXML() = default;

void AlbumExportXML::build()
{
    auto* top = new QVBoxLayout(this);

    // The output folder: the volume, the folder tree, the new folder.
    auto* folderBox = new QGroupBox(QStringLiteral("出力先フォルダ"), this);
    auto* folderLayout = new QVBoxLayout(folderBox);
    drvControl = new QComboBox(folderBox);
    folderLayout->addWidget(drvControl);
    m_folders = new QFileSystemModel(this);
    // Only folders and drives are listed, without "." and "..", and the model is read-only, so the
    // tree cannot rename or delete anything.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    dirControl = new QTreeView(folderBox);
    dirControl->setModel(m_folders);
    // Column 0 is the name; the size, type and date columns from 1 on are hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        dirControl->hideColumn(column);
    dirControl->header()->hide();
    dirControl->setMinimumHeight(220);
    folderLayout->addWidget(dirControl);
    auto* newFolder = new QHBoxLayout();
    ChkFolder = new QCheckBox(QStringLiteral("フォルダ作成"), folderBox);
    txtMakeFol = new QLineEdit(folderBox);
    newFolder->addWidget(ChkFolder);
    newFolder->addWidget(txtMakeFol, 1);
    folderLayout->addLayout(newFolder);
    lblFolderPath = new QLineEdit(folderBox);
    // Never shown: it holds the chosen folder with its trailing slash, and dirControl_Change sets
    // it.
    lblFolderPath->setVisible(false);
    top->addWidget(folderBox);

    // The scope: the folder the export starts from and the two scope options.
    m_scopeFrame = new QGroupBox(this);
    auto* scopeLayout = new QVBoxLayout(m_scopeFrame);
    frmFolder = new QGroupBox(QStringLiteral("現在選択されているフォルダ"), m_scopeFrame);
    auto* frmFolderLayout = new QVBoxLayout(frmFolder);
    TxtFolder = new QPlainTextEdit(frmFolder);
    TxtFolder->setReadOnly(true);
    TxtFolder->setMaximumHeight(48);
    frmFolderLayout->addWidget(TxtFolder);
    scopeLayout->addWidget(frmFolder);
    ocxSelectFrame = new QGroupBox(QStringLiteral("電子納品データ出力対象選択"), m_scopeFrame);
    auto* selectLayout = new QVBoxLayout(ocxSelectFrame);
    optXMLSelect[0] = new QRadioButton(QStringLiteral("選択したフォルダ以下の電子納品対象分"), ocxSelectFrame);
    optXMLSelect[0]->setToolTip(
        QStringLiteral("選択したフォルダ以下の写真で電子納品対象にチェックがついているもののみを対象とする"));
    optXMLSelect[1] = new QRadioButton(QStringLiteral("選択したフォルダ以下の全ての写真"), ocxSelectFrame);
    optXMLSelect[1]->setToolTip(QStringLiteral("選択したフォルダ以下の全ての写真を対象とする"));
    optXMLSelect[0]->setChecked(true);
    selectLayout->addWidget(optXMLSelect[0]);
    selectLayout->addWidget(optXMLSelect[1]);
    scopeLayout->addWidget(ocxSelectFrame);
    top->addWidget(m_scopeFrame);

    // The split over media.
    auto* splitBox = new QGroupBox(QStringLiteral("分割方法"), this);
    auto* splitLayout = new QVBoxLayout(splitBox);
    m_separateGroup = new QButtonGroup(this);
    opt_Separate[0] = new QRadioButton(QStringLiteral("メディア容量で分割"), splitBox);
    cboMedia = new QComboBox(splitBox);
    cboMedia->setEditable(false);
    auto* byMedium = new QHBoxLayout();
    byMedium->addWidget(opt_Separate[0]);
    byMedium->addWidget(cboMedia, 1);
    splitLayout->addLayout(byMedium);
    opt_Separate[1] = new QRadioButton(QStringLiteral("指定容量で分割"), splitBox);
    txt_Volume = new QLineEdit(splitBox);
    // Only opt_Separate_Click enables these, and only for the split by typed capacity (id 1).
    txt_Volume->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("MB"), splitBox);
    Label2->setEnabled(false);
    auto* byCapacity = new QHBoxLayout();
    byCapacity->addWidget(opt_Separate[1]);
    byCapacity->addWidget(txt_Volume, 1);
    byCapacity->addWidget(Label2);
    splitLayout->addLayout(byCapacity);
    opt_Separate[2] = new QRadioButton(QStringLiteral("分割しない"), splitBox);
    splitLayout->addWidget(opt_Separate[2]);
    // Each button's id equals its array index; choices() reads the checked id as the split.
    for (int i = 0; i < 3; ++i)
        m_separateGroup->addButton(opt_Separate[size_t(i)], i);
    top->addWidget(splitBox);

    // The options.
    ChkImage = new QCheckBox(QStringLiteral("データチェックをおこなう"), this);
    ChkImage->setChecked(true);
    ChkXSL = new QCheckBox(QStringLiteral("スタイルシートを使用する"), this);
    chk_XML = new QCheckBox(QStringLiteral("管理ファイルを改行で整形"), this);
    chk_XML->setChecked(true);
    chkSoftMTag = new QCheckBox(QStringLiteral("ｿﾌﾄﾒｰｶTAG 空欄にする"), this);
    for (QCheckBox* box : {ChkImage, ChkXSL, chk_XML, chkSoftMTag})
        top->addWidget(box);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    // The window keeps to its layout's size, so showing or hiding the scope frames in
    // setIsAllAlbum grows or shrinks it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(drvControl, &QComboBox::activated, this, [this] { drvControl_Change(); });
    connect(dirControl->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // currentChanged also fires while setFolderPath and selectVolumeOf move the tree;
                // m_changingVolume mutes it then, and setFolderPath runs dirControl_Change itself
                // once m_folderPath is set.
                if (current.isValid() && !m_changingVolume) {
                    m_folderPath = m_folders->filePath(current);
                    dirControl_Change();
                }
            });
    connect(ChkFolder, &QCheckBox::clicked, this, [this] { ChkFolder_Click(); });
    connect(m_separateGroup, &QButtonGroup::idClicked, this, [this](int id) { opt_Separate_Click(id); });
    connect(cboMedia, &QComboBox::activated, this, [this] { cboMedia_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void AlbumExportXML::load()
{
    fillVolumes();
    PhotoListDBSorted() = false;
    if (m_context.status)
        m_context.status(QString());
    ChkFolder->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to show the name field.
    ChkFolder_Click();
    ApplyScreenFont(this);

    // The start folder: the last output folder, else the user's documents folder, else the home folder.
    const QString stored = ExportRules::StoredStartFolder(Glob().SystemSettings[Setting::DeliveryPath]);
    if (stored.isEmpty())
        Glob().SystemSettings[Setting::DeliveryPath].clear();
    setFolderPath(platform::startFolder(stored));

    QStringList media;
    m_mediaListRead = Fn_SetMediaList(media);
    // setFolderPath above ran dirControl_Change before this flag was read, so on failure OK is
    // disabled here directly. The split is set to none, and the window is not centred.
    if (!m_mediaListRead) {
        cmdOK->setEnabled(false);
        opt_Separate[2]->setChecked(true);
        opt_Separate_Click(2);
        return;
    }
    cboMedia->addItems(media);
    cboMedia->setCurrentIndex(0);
    // The first medium's capacity is read even though the split is then set to none, which
    // disables the box; idClicked is not emitted by setChecked, hence the direct call.
    cboMedia_Click();
    opt_Separate[2]->setChecked(true);
    opt_Separate_Click(2);
    CenterForm(this);
}

void AlbumExportXML::fillVolumes()
{
    drvControl->clear();
    // The user's own folders first: the tree then starts where the user works, not at the file system's root.
    const QString home = QDir::cleanPath(QDir::homePath());
    drvControl->addItem(QStringLiteral("ホーム (") + QDir::toNativeSeparators(home) + QLatin1Char(')'), home);
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // Sorting by root path gives the entries a fixed order, whatever order the volumes were
    // mounted in.
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& v : volumes) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        const QString name = v.displayName();
        drvControl->addItem(
            name.isEmpty() || name == root ? root : root + QStringLiteral(" [") + name + QLatin1Char(']'), root);
    }
}

void AlbumExportXML::selectVolumeOf(const QString& folder)
{
    // The entry of the box that holds the folder most closely: the home folder before the volume it lies on.
    QString root = QStorageInfo(folder).rootPath();
    for (int i = 0; i < drvControl->count(); ++i) {
        const QString entry = drvControl->itemData(i).toString();
        const bool holds =
            folder == entry || folder.startsWith(entry.endsWith(QLatin1Char('/')) ? entry : entry + QLatin1Char('/'));
        if (holds && entry.size() > root.size())
            root = entry;
    }
    int index = drvControl->findData(root);
    // A root missing from the box, such as a volume mounted or made ready after fillVolumes, is
    // appended. An empty root leaves the index at -1, which clears the box's selection.
    if (index < 0 && !root.isEmpty()) {
        drvControl->addItem(root, root);
        index = drvControl->count() - 1;
    }
    drvControl->setCurrentIndex(index);
    m_changingVolume = true;
    m_folders->setRootPath(root);
    dirControl->setRootIndex(m_folders->index(root));
    m_changingVolume = false;
}

void AlbumExportXML::setFolderPath(const QString& folder)
{
    // cleanPath drops trailing slashes and ".." parts, so the path can be compared with the box's
    // entries and the model's paths.
    m_folderPath = QDir::cleanPath(folder);
    selectVolumeOf(m_folderPath);
    m_changingVolume = true;
    const QModelIndex index = m_folders->index(m_folderPath);
    dirControl->setCurrentIndex(index);
    dirControl->scrollTo(index);
    m_changingVolume = false;
    // Called directly, because the guard above kept the tree's signal from calling it.
    dirControl_Change();
}

void AlbumExportXML::drvControl_Change()
{
    const QString root = drvControl->currentData().toString();
    // For a root that is empty or no longer a folder, such as removed media, the error is shown
    // and the tree is left where it was.
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        MsgBox(kDriveUnusable, MB::OKOnly | MB::Critical, kDriveErrorTitle);
        return;
    }
    setFolderPath(root);
}

void AlbumExportXML::dirControl_Change()
{
    if (!QFileInfo(m_folderPath).isDir()) {
        // The path field and OK's state are kept as they were.
        MsgBox(kFolderUnusable, MB::OKOnly | MB::Critical, kDriveErrorTitle);
        return;
    }
    lblFolderPath->setText(withSeparator(m_folderPath));
    // OK needs both the media list and room for the album, as ExportRules::FitsVolume judges from
    // m_albumBytes and the folder's free space. Until setAlbum runs, m_albumBytes holds its
    // initial value.
    cmdOK->setEnabled(m_mediaListRead && ExportRules::FitsVolume(m_albumBytes, GetDriveFreeSpace(m_folderPath)));
}

void AlbumExportXML::ChkFolder_Click()
{
    txtMakeFol->setVisible(ChkFolder->isChecked());
}

void AlbumExportXML::opt_Separate_Click(int index)
{
    cboMedia->setEnabled(index == 0);
    txt_Volume->setEnabled(index == 1);
    Label2->setEnabled(index == 1);
    // Choosing the media split goes back to the first medium and rereads its capacity.
    if (index == 0 && cboMedia->count() > 0) {
        cboMedia->setCurrentIndex(0);
        cboMedia_Click();
    }
}

void AlbumExportXML::cboMedia_Click()
{
    // When no capacity is found for the index, the previous m_mediaCapacity is kept.
    if (const std::optional<double> bytes = ExportRules::MediaCapacityAt(cboMedia->currentIndex()))
        m_mediaCapacity = *bytes;
}

void AlbumExportXML::setAlbum(Album* album)
{
    m_album = album;
    // The size comes from the context's album file path, and the check that follows uses it for
    // the current folder.
    m_albumBytes = GetAlbumSize(m_context.albumFilePath);
    dirControl_Change();
    if (m_album)
        ShowTemplateMessage(m_album->TemplateFolder(), m_album->TemplateName(), QStringLiteral("Make"));
}

void AlbumExportXML::setIsAllAlbum(bool all)
{
    m_isAllAlbum = all;
    // Without an album only the flag is stored, so setAlbum must come first.
    if (!m_album)
        return;
    ChkImage->setChecked(m_album->exportXML()->DataCheckEnabled());
    // The style sheet box is shown only when the template has an XSL file name; choices() then
    // ignores it while it is hidden.
    const bool offersStyleSheet = !GetXslFileName(m_album->TemplateName()).isEmpty();
    ChkXSL->setVisible(offersStyleSheet);
    ChkXSL->setChecked(offersStyleSheet && m_album->exportXML()->StyleSheetEnabled());

    // There are three scopes: the whole album hides the frame; a target folder shows it along with
    // the folder; otherwise the options are reworded for the selected photos.
    if (all) {
        m_scopeFrame->setVisible(false);
        TxtFolder->clear();
    } else if (!m_targetFolder.isEmpty()) {
        m_scopeFrame->setVisible(true);
        frmFolder->setVisible(true);
        ocxSelectFrame->setVisible(true);
        TxtFolder->setPlainText(m_targetFolder);
    } else {
        m_scopeFrame->setVisible(true);
        frmFolder->setVisible(false);
        ocxSelectFrame->setVisible(true);
        optXMLSelect[0]->setText(QStringLiteral("電子納品対象分のみ"));
        optXMLSelect[0]->setToolTip(
            QStringLiteral("選択した写真で電子納品対象にチェックがついているもののみを対象とする"));
        optXMLSelect[1]->setText(QStringLiteral("選択した全ての写真"));
        optXMLSelect[1]->setToolTip(QStringLiteral("選択した全て写真を対象とする"));
        TxtFolder->clear();
    }
    adjustSize();
}

DeliveryExportChoices AlbumExportXML::choices() const
{
    DeliveryExportChoices c;
    c.folder = m_folderPath;
    // checkedId is -1 when no split button is checked, which becomes 0 here.
    c.split = std::max(0, m_separateGroup->checkedId());
    c.mediaCapacity = m_mediaCapacity;
    c.typedCapacity = txt_Volume->text();
    c.dataCheck = ChkImage->isChecked();
    // isHidden reflects only an explicit hide, whereas isVisible would also be false while the
    // window itself is not shown.
    c.styleSheet = !ChkXSL->isHidden() && ChkXSL->isChecked();
    c.indent = chk_XML->isChecked();
    c.emptySoftwareTags = chkSoftMTag->isChecked();
    c.deliveryOnly = optXMLSelect[0]->isChecked();
    c.newFolderTicked = ChkFolder->isChecked();
    c.newFolderName = txtMakeFol->text();
    return c;
}

void AlbumExportXML::cmdOK_Click()
{
    if (!m_album || !cmdOK->isEnabled())
        return;
    // The export shows its progress over this window, which stays loaded while it runs.
    AlbumExportContext context = m_context;
    std::unique_ptr<frm_Progress> progress;
    if (!context.progress) {
        progress = std::make_unique<frm_Progress>(this);
        context.progress = progress.get();
    }
    // Its OK and キャンセル wait until the export has ended: pressed meanwhile they would start a second export inside
    // this one, or close the window under it while it goes on (its progress window's 中止 stops it).
    DeliveryExport::Outcome outcome;
    {
        const ControlsWaitForWork waiting({cmdOK, cmdCancel});
        outcome = DeliveryExport::Run(*m_album, context, m_isAllAlbum, choices());
    }
    // Any other outcome leaves the window open, so the choices can be changed and OK pressed
    // again.
    if (outcome == DeliveryExport::Outcome::Close)
        accept();
}

void AlbumExportXML::cmdCancel_Click()
{
    reject();
}

void AlbumExportXML::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the help; every other key goes to QDialog, where Esc rejects and Enter presses the
    // default OK.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void AlbumExportXML::done(int result)
{
    // accept() and reject() both end here, so the status text is cleared however the window
    // closes.
    if (m_context.status)
        m_context.status(QString());
    QDialog::done(result);
}
