/*
 * Two tool windows show master folder trees that can only be dragged from. Each keeps its folders
 * in a container it owns and replaces with a new one whenever it shows something else. The master
 * browser lists the names given by MasterNames and loads the chosen master with Load. The CSV tree
 * converts a chosen CSV list with Henkan into a temporary XML file and reads it with LoadPlain. Of
 * finds the window among the owner's direct children or makes it there.
 */
#include "attributes/MasterFolderTree.h"

#include "attributes/FolderNodeTree.h"
#include "attributes/MasterFolderFile.h"
#include "common/MessageSeam.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const QString kDragTip = QStringLiteral("ドラッグ＆ドロップでここからフォルダをコピーしてください");

} // namespace

MasterFolderTree::MasterFolderTree(QWidget* parent)
    : QWidget(parent, Qt::Tool), m_container(std::make_unique<FolderList>())
{
    setObjectName(QStringLiteral("MasterFolderTree"));
    setWindowTitle(QStringLiteral("既存マスタ表示画面"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("マスタフォルダ"), this);
    auto* row = new QHBoxLayout(frame);
    m_list = new QListWidget(frame);
    m_list->setObjectName(QStringLiteral("MasterList"));
    m_tree = new FolderNodeTree(frame);
    m_tree->setObjectName(QStringLiteral("ocxTreeView"));
    m_tree->setToolTip(kDragTip);
    m_tree->setDragSource(DragEntryKind::MasterFolder, true);
    row->addWidget(m_list, 1);
    row->addWidget(m_tree, 1);
    layout->addWidget(frame);
    connect(m_list, &QListWidget::currentTextChanged, this, &MasterFolderTree::showMaster);
    resize(520, 420);
}

MasterFolderTree* MasterFolderTree::Of(QWidget* owner, const QString& folder)
{
    // Only direct children are searched, so a browser made for another window is never reused; a
    // new one is parented to `owner` and goes with it.
    auto* browser = owner->findChild<MasterFolderTree*>(QString(), Qt::FindDirectChildrenOnly);
    if (!browser)
        browser = new MasterFolderTree(owner);
    // The list is filled again when the folder changed or the list is empty, so a folder that had
    // no masters is read again on each call.
    if (browser->m_folder != folder || browser->m_list->count() == 0) {
        browser->setFolderPath(folder);
        browser->ReSetMasterList();
    }
    return browser;
}

void MasterFolderTree::ReSetMasterList()
{
    // The master the user chose stays chosen while it is listed (its tree read again: it may have been saved since).
    const QString chosen = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->clear();
    m_list->addItems(MasterFolderFile::MasterNames(m_folder));
    const QList<QListWidgetItem*> same =
        chosen.isEmpty() ? QList<QListWidgetItem*>() : m_list->findItems(chosen, Qt::MatchExactly);
    if (!same.isEmpty())
        m_list->setCurrentItem(same.first());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        showMaster(QString());
}

void MasterFolderTree::showMaster(const QString& name)
{
    // A new container each time, so folders of the master shown before never mix with this one;
    // with an empty name the tree just stays cleared.
    m_container = std::make_unique<FolderList>();
    m_tree->clear();
    if (name.isEmpty())
        return;
    // `m_folder` must end with its separator, since the path is plain concatenation; Load shows
    // its own message when the file does not load.
    MasterFolderFile::Load(*m_container, m_folder + name);
    // The top folder is looked up by the list name, so a master appears only when its root's Name
    // matches the name it is listed under.
    m_tree->showTop(m_container->SearchFolder(name).get());
}

FolderList* MasterFolderTree::getFolderList(const QString& path) const
{
    return m_container->SearchFolder(path).get();
}

void MasterFolderTree::closeEvent(QCloseEvent* event)
{
    // The close box only hides the browser.
    event->ignore();
    hide();
}

CSVFolderTree::CSVFolderTree(QWidget* parent) : QWidget(parent, Qt::Tool), m_container(std::make_unique<FolderList>())
{
    setObjectName(QStringLiteral("CSVFolderTree"));
    setWindowTitle(QStringLiteral("フォルダ読み込み"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new FolderNodeTree(this);
    m_tree->setObjectName(QStringLiteral("ocxTreeView"));
    m_tree->setToolTip(kDragTip);
    m_tree->setDragSource(DragEntryKind::CsvFolder, true);
    layout->addWidget(m_tree);
    resize(320, 420);
}

CSVFolderTree* CSVFolderTree::Of(QWidget* owner)
{
    auto* tree = owner->findChild<CSVFolderTree*>(QString(), Qt::FindDirectChildrenOnly);
    return tree ? tree : new CSVFolderTree(owner);
}

void CSVFolderTree::ReadCSV()
{
    // As in showMaster, a fresh container drops the previous tree's folders before the file is
    // read.
    m_container = std::make_unique<FolderList>();
    m_tree->clear();
    // LoadPlain shows no message, so a file that does not load leaves the tree silent.
    m_tree->showTop(MasterFolderFile::LoadPlain(*m_container, CSVFolderPath).get());
}

FolderList* CSVFolderTree::getFolderList(const QString& path) const
{
    return m_container->SearchFolder(path).get();
}

bool CSVFolderTree::ImportCsvFile()
{
    FileDialogRequest request;
    request.title = QStringLiteral("フォルダの読み込み");
    request.filter = QStringLiteral("CSVデータ(*.csv) (*.csv *.CSV)");
    const QStringList chosen = messageSeam().openFiles(request);
    if (chosen.isEmpty())
        return false;
    // Only the first chosen file is looked at.
    if (!MasterFolderFile::IsCsvFolderFile(chosen.first())) {
        MsgBox(QStringLiteral("CSVデータのフォーマットが違います"), MB::OKOnly);
        return false;
    }
    // The converted file lies in a folder only this program can reach, and goes with it once the tree is read.
    const QTemporaryDir privateFolder;
    const QString xml = privateFolder.filePath(QStringLiteral("csvfolder.xml"));
    QString error;
    // When the temporary folder could not be made, Henkan is not called and `error` stays empty,
    // so the message carries no reason.
    if (!privateFolder.isValid() || !MasterFolderFile::Henkan(chosen.first(), xml, &error)) {
        MsgBox(QStringLiteral("フォルダを読み込めませんでした。 ") + error, MB::OKOnly | MB::Exclamation);
        return false;
    }
    // Set before ReadCSV, which reads from this path while the temporary folder still exists.
    CSVFolderPath = xml;
    ReadCSV();
    return true;
}

void CSVFolderTree::closeEvent(QCloseEvent* event)
{
    // Ignoring the close keeps the window and its tree for the next Of.
    event->ignore();
    hide();
}
