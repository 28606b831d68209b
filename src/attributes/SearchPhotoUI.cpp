/*
 * Builds the search-and-replace window over the shared SearchPhotoMod and copies its inputs into
 * the module's conditions before each search or replace. The search tab copies its three rows,
 * connectors and folder; the replace tab makes its one text the only condition through
 * setReplaceCondition. m_changed records whether any input changed since the last search that
 * returned a list: while it is set, the next click gives the module a fresh empty result list and
 * asks SearchNext to rebuild it, and afterSearch clears it. ShowSearchPhoto runs the window
 * modally, and SearchPhotoStep later lets the tree step through the list it kept.
 */
#include "attributes/SearchPhotoUI.h"

#include "album/PhotoList.h"
#include "attributes/SearchPhotoMod.h"
#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kAllItems = QStringLiteral("(全ての項目)");
const QString kConditionTitle = QStringLiteral("検索条件未入力");

} // namespace

SearchPhotoUI::SearchPhotoUI(SearchPhotoMod& module, JumpToHit jump, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_module(module),
      m_jump(std::move(jump))
{
    setObjectName(QStringLiteral("SearchPhotoUI"));
    setWindowTitle(QStringLiteral("検索と置換"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabSearch"));
    layout->addWidget(m_tabs);

    // Tab "検索".
    auto* searchTab = new QWidget(m_tabs);
    auto* searchLayout = new QVBoxLayout(searchTab);
    auto* folderFrame = new QGroupBox(QStringLiteral("検索フォルダ"), searchTab);
    auto* folderLayout = new QHBoxLayout(folderFrame);
    m_folderLabel = new QLabel(folderFrame);
    m_folderLabel->setObjectName(QStringLiteral("lblSearchFolder"));
    folderLayout->addWidget(m_folderLabel);
    searchLayout->addWidget(folderFrame);
    auto* rows = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_properties[i] = new QComboBox(searchTab);
        m_properties[i]->setObjectName(QStringLiteral("cmbProperty_%1").arg(i));
        m_properties[i]->setMinimumContentsLength(16);
        // The line edits start from the module's stored texts, so a reopened window shows the
        // previous conditions; the attribute combos stay empty until setPhotoList fills them.
        m_texts[i] = new QLineEdit(m_module.SearchText.at(i), searchTab);
        m_texts[i]->setObjectName(QStringLiteral("txtSearch_%1").arg(i));
        rows->addWidget(m_properties[i], 2 * i, 0);
        rows->addWidget(m_texts[i], 2 * i, 1);
        // Any change to a row marks the conditions changed, so the next click rebuilds the result
        // list instead of stepping; a text change also updates which rows below are enabled.
        connect(m_properties[i], &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
        connect(m_texts[i], &QLineEdit::textChanged, this, [this] {
            markChanged();
            followRows();
        });
        if (i < 2) {
            m_andOr[i] = new QComboBox(searchTab);
            m_andOr[i]->setObjectName(QStringLiteral("cmbAndOr_%1").arg(i));
            m_andOr[i]->addItems({QStringLiteral("And"), QStringLiteral("Or")});
            // Combo index 1 stands for Or and 0 for And, the same mapping cmdSearch_Click reads
            // back.
            m_andOr[i]->setCurrentIndex(m_module.SearchAndOr.at(i) == SearchPhotoMod::Or ? 1 : 0);
            rows->addWidget(m_andOr[i], 2 * i + 1, 0);
            connect(m_andOr[i], &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
        }
    }
    searchLayout->addLayout(rows);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addStretch();
    auto* search = MakeButton(QStringLiteral("次を検索"), QStringLiteral("cmdSearch_0"), searchTab);
    auto* cancel = MakeButton(QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("cmdCancel_0"), searchTab);
    searchButtons->addWidget(search);
    searchButtons->addWidget(cancel);
    searchLayout->addLayout(searchButtons);
    m_tabs->addTab(searchTab, QStringLiteral("検索"));

    // Tab "置換".
    auto* replaceTab = new QWidget(m_tabs);
    auto* replaceLayout = new QGridLayout(replaceTab);
    const QString captions[] = {QStringLiteral("検索する文字列"), QStringLiteral("置換後の文字列")};
    for (int i = 0; i < 2; ++i) {
        replaceLayout->addWidget(new QLabel(captions[i], replaceTab), i, 0);
        m_change[i] = new QLineEdit(replaceTab);
        m_change[i]->setObjectName(QStringLiteral("txtChange_%1").arg(i));
        replaceLayout->addWidget(m_change[i], i, 1);
    }
    // Only the replace tab's search text marks a change; editing the replacement text keeps the
    // current result list, since it does not alter which attributes match.
    connect(m_change[0], &QLineEdit::textChanged, this, [this] { markChanged(); });
    auto* replaceButtons = new QHBoxLayout;
    replaceButtons->addStretch();
    auto* replace = MakeButton(QStringLiteral("置    換"), QStringLiteral("cmdChange_0"), replaceTab);
    auto* replaceAll = MakeButton(QStringLiteral("全て置換"), QStringLiteral("cmdChange_1"), replaceTab);
    auto* replaceSearch = MakeButton(QStringLiteral("次を検索"), QStringLiteral("cmdSearch_1"), replaceTab);
    auto* replaceCancel = MakeButton(QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("cmdCancel_1"), replaceTab);
    for (QPushButton* b : {replace, replaceAll, replaceSearch, replaceCancel})
        replaceButtons->addWidget(b);
    replaceLayout->addLayout(replaceButtons, 2, 0, 1, 2);
    m_tabs->addTab(replaceTab, QStringLiteral("置換"));
    // Switching tabs marks a change because the two tabs store different conditions in the module.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { markChanged(); });

    connect(search, &QPushButton::clicked, this, &SearchPhotoUI::cmdSearch_Click);
    connect(replaceSearch, &QPushButton::clicked, this, &SearchPhotoUI::cmdSearch_Click);
    connect(replace, &QPushButton::clicked, this, &SearchPhotoUI::cmdReplace_Click);
    connect(replaceAll, &QPushButton::clicked, this, &SearchPhotoUI::cmdReplaceAll_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(replaceCancel, &QPushButton::clicked, this, &QDialog::reject);

    // A window that opens starts a new result list.
    m_module.SetResultPhotoList(std::make_shared<PhotoList>());
    // Starting as changed makes the first click rebuild; followRows then enables rows according to
    // the restored texts.
    m_changed = true;
    followRows();
    ApplyScreenFont(this);
}

void SearchPhotoUI::setSearchFolder(const QString& folder)
{
    m_folder = folder;
    // The all-folders caption shows for a blank or whitespace-only folder, but the module receives
    // the string untrimmed.
    m_folderLabel->setText(folder.trimmed().isEmpty() ? QStringLiteral("全フォルダ") : folder);
    m_module.setSearchFolderPath(folder);
}

void SearchPhotoUI::setPhotoList(PhotoList* photos)
{
    m_module.setSourcePhotoList(photos);
    // Index 0 is kAllItems and only visible captions follow, so combo index k is the k-th visible
    // attribute, matching the meaning of SearchProperty.
    QStringList captions{kAllItems};
    if (photos && photos->PhotoPropertyList()) {
        for (const PropertyPtr& p : *photos->PhotoPropertyList()) {
            if (p->Visible())
                captions << p->Caption();
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Blocking signals keeps clear and addItems from firing currentIndexChanged and marking
        // the conditions changed.
        QSignalBlocker quiet(m_properties[i]);
        m_properties[i]->clear();
        m_properties[i]->addItems(captions);
        const int chosen = m_module.SearchProperty.at(i);
        // A stored choice past the new list falls back to all attributes, e.g. SearchProperty 5
        // with four captions (kAllItems and three visible) selects index 0.
        m_properties[i]->setCurrentIndex(chosen > 0 && chosen < captions.size() ? chosen : 0);
    }
}

void SearchPhotoUI::followRows()
{
    // A row is offered once the row above holds text.
    for (int i = 1; i < 3; ++i) {
        // A row also needs the row above to be enabled, and the loop goes top-down, so emptying
        // row 0 disables row 1 and then row 2, even if row 1 still holds text.
        const bool on = !m_texts[i - 1]->text().isEmpty() && m_texts[i - 1]->isEnabled();
        m_properties[i]->setEnabled(on);
        m_texts[i]->setEnabled(on);
        m_andOr[i - 1]->setEnabled(on);
    }
}

void SearchPhotoUI::afterSearch(const std::shared_ptr<PhotoList>& result)
{
    // A null result (no text, no list or nothing found) keeps the conditions marked changed, so
    // the next click rebuilds instead of stepping.
    m_changed = !result;
}

void SearchPhotoUI::setReplaceCondition()
{
    m_module.SearchProperty = {0, 0, 0};
    m_module.SearchText = {m_change[0]->text(), QString(), QString()};
    m_module.SearchAndOr = {SearchPhotoMod::And, SearchPhotoMod::And};
    m_module.setSearchFolderPath(QString());
    m_module.SearchReplaceText = m_change[1]->text();
    // With replace mode on, the attribute just shown still counts as a hit, so a replace right
    // after a search finds and replaces that same attribute instead of moving past it.
    m_module.setReplaceMode(true);
}

void SearchPhotoUI::cmdSearch_Click()
{
    if (m_changed)
        m_module.SetResultPhotoList(std::make_shared<PhotoList>());
    PhotoPtr photo;
    PropertyPtr property;
    if (m_tabs->currentIndex() == 0) {
        if (m_texts[0]->text().isEmpty()) {
            MsgBox(QStringLiteral("検索条件を入力して下さい。"), MB::OKOnly | MB::Information, kConditionTitle);
            return;
        }
        for (int i = 0; i < 3; ++i) {
            // The combo index is stored as it is: 0 means all attributes, k the k-th visible
            // template attribute.
            m_module.SearchProperty[i] = m_properties[i]->currentIndex();
            // A disabled row stores an empty text, which switches its condition off even while its
            // edit still holds text.
            m_module.SearchText[i] = m_texts[i]->isEnabled() ? m_texts[i]->text() : QString();
        }
        for (int i = 0; i < 2; ++i)
            m_module.SearchAndOr[i] = m_andOr[i]->currentIndex() == 1 ? SearchPhotoMod::Or : SearchPhotoMod::And;
        m_module.setSearchFolderPath(m_folder);
        // With replace mode off, the attribute last shown is not counted again and the search
        // moves on.
        m_module.setReplaceMode(false);
    } else {
        if (m_change[0]->text().isEmpty()) {
            MsgBox(QStringLiteral("検索する文字列を入力して下さい。"), MB::OKOnly | MB::Information, kConditionTitle);
            return;
        }
        setReplaceCondition();
    }
    // m_changed doubles as the rebuild flag: after an edit the empty list given above is filled
    // anew; otherwise SearchNext steps from the current position in the kept list.
    const auto result = m_module.SearchNext(m_changed, photo, property);
    if (photo && m_jump)
        m_jump(photo, property);
    afterSearch(result);
}

void SearchPhotoUI::cmdReplace_Click()
{
    // An empty search text returns silently here, unlike cmdSearch_Click, which shows a message.
    if (m_change[0]->text().isEmpty())
        return;
    if (m_changed)
        m_module.SetResultPhotoList(std::make_shared<PhotoList>());
    setReplaceCondition();
    PhotoPtr photo;
    PropertyPtr property;
    // The replace first searches, so a click shows the next hit, and only that hit is offered for
    // replacement.
    const auto result = m_module.SearchNext(m_changed, photo, property);
    afterSearch(result);
    if (!photo)
        return;
    if (m_jump)
        m_jump(photo, property);
    // A locked attribute, a check box or an identifier item is shown but left unchanged, without
    // any message.
    if (!SearchPhotoMod::IsReplaceable(*property))
        return;
    if (MsgBox(QStringLiteral("置換しますか？"), MB::YesNo | MB::Question, QStringLiteral("確認")) != MsgResult::Yes)
        return;
    bool failed = false;
    SearchPhotoMod::ReplaceInProperty(*photo, *property, m_module.SearchText.at(0), m_module.SearchReplaceText,
                                      QStringLiteral("cmdChange_Click"), failed);
    // Showing the hit again after the write brings the replaced value into view; after a failed
    // write ReplaceInProperty has already restored the old value and shown its message.
    if (!failed && m_jump)
        m_jump(photo, property);
}

void SearchPhotoUI::cmdReplaceAll_Click()
{
    if (m_change[0]->text().isEmpty())
        return;
    // The conditions are stored before the confirmation, so answering No still leaves the replace
    // condition in the module.
    setReplaceCondition();
    if (MsgBox(QStringLiteral("全置換しますか？"), MB::YesNo | MB::Question, QStringLiteral("確認")) != MsgResult::Yes)
        return;
    PhotoPtr photo;
    PropertyPtr property;
    const int count = m_module.changePhotoModule(photo, property);
    if (count > 0) {
        if (photo && m_jump)
            m_jump(photo, property);
        // The count message appears only when something was replaced; a count of zero ends
        // silently.
        MsgBox(QString::number(count) + QStringLiteral("件のデータを置換しました"), MB::OKOnly, QStringLiteral("確認"));
    }
    // Values have changed, so the next search must rebuild its result list rather than step
    // through stale hits.
    m_changed = true;
}

void SearchPhotoUI::keyPressEvent(QKeyEvent* event)
{
    // F1 has no function here.
    if (event->key() == Qt::Key_F1)
        return;
    QDialog::keyPressEvent(event);
}

std::shared_ptr<PhotoList> ShowSearchPhoto(QWidget* parent, const QString& folder, PhotoList* photos,
                                           SearchPhotoUI::JumpToHit jump)
{
    SearchPhotoMod& module = SearchPhotoMod::shared();
    SearchPhotoUI window(module, std::move(jump), parent);
    window.setSearchFolder(folder);
    window.setPhotoList(photos);
    CenterForm(&window);
    // The exec result is ignored: closing or cancelling still returns whatever result list the
    // module holds.
    window.exec();
    // The window lives on the stack and is gone after return, but the result list belongs to the
    // shared module and outlives it.
    return module.GetResultPhotoList();
}

std::pair<PhotoPtr, PropertyPtr> SearchPhotoStep(PhotoList& result, bool next)
{
    SearchPhotoMod& module = SearchPhotoMod::shared();
    PhotoPtr photo;
    PropertyPtr property;
    // The tree steps through the list it kept, which is the module's unless a later search replaced it.
    if (module.GetResultPhotoList().get() != &result)
        return {};
    // Stepping never rebuilds; it moves from the module's current position in the kept list.
    if (next)
        module.SearchNext(false, photo, property);
    else
        module.SearchPrevious(photo, property);
    return {photo, property};
}
