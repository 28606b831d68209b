/*
 * A modeless backup window. The user picks an album file, a target volume and folder, and a way
 * (the whole album, split by medium capacity, or split by a typed size) with a placement;
 * runBackup then passes the work to BackupAlbumToFolder, SplitBackupToFolder or
 * SplitBackupToMedia. applyControls sets the controls from BackupControlsFor(way, placement). The
 * drive list and the folder field keep each other in step through driveChanged and folderChanged,
 * and lbl_Copy holds the resulting target, shown with its free space. m_running refuses a second
 * start and blocks closing while a backup runs.
 */
#include "mainwindow/frm_Backup.h"

#include "album/AlbumBackup.h"
#include "common/Addition.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "delivery/MediaCapacity.h"
#include "delivery/MediaList.h"
#include "platform/Paths.h"
#include "ui/CopyWindowSink.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kStopTitle = QStringLiteral("バックアップ処理の中断");

// Blank paths never match. canonicalFilePath is empty for a file that does not exist, so two
// missing files never match either; two spellings of one existing file do.
bool sameFile(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QString ca = QFileInfo(NativePath(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(NativePath(b)).canonicalFilePath();
}

// The mounted volumes the user can write to, by their mount points.
QStringList mountedVolumes()
{
    QStringList roots;
    // Only valid, ready and writable volumes are kept, each root once.
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (s.isValid() && s.isReady() && !s.isReadOnly() && !roots.contains(s.rootPath()))
            roots << s.rootPath();
    }
    return roots;
}

// The id is what GetOptionIndex and SetOptionIndex read and set for the group.
QRadioButton* option(QButtonGroup* group, QWidget* parent, const QString& text, int id)
{
    auto* b = new QRadioButton(text, parent);
    group->addButton(b, id);
    return b;
}

} // namespace

frm_Backup::frm_Backup(OpenAlbumProbe openAlbum, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_openAlbum(std::move(openAlbum))
{
    setObjectName(QStringLiteral("frm_Backup"));
    setWindowTitle(QStringLiteral("アルバム　バックアップ"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* albumRow = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("アルバムファイル"), this);
    lbl_Org = new QLabel(this);
    lbl_Org->setFrameShape(QFrame::StyledPanel);
    lbl_Org->setMinimumWidth(360);
    cmb_Org = new QPushButton(QStringLiteral("参照"), this);
    // -1 is the value showDriveSpace passes when there is no target, so both size labels start
    // with no value until loadForm fills them.
    lbl_AlbumSize = new QLabel(SetlblCaption(1, -1), this);
    albumRow->addWidget(Label1, 0, 0);
    albumRow->addWidget(lbl_Org, 0, 1);
    albumRow->addWidget(cmb_Org, 0, 2);
    albumRow->addWidget(lbl_AlbumSize, 1, 1);
    layout->addLayout(albumRow);

    fra_Folder = new QGroupBox(QStringLiteral("バックアップ先の設定"), this);
    auto* folderGrid = new QGridLayout(fra_Folder);
    Drive1 = new QComboBox(fra_Folder);
    Dir1 = new QLineEdit(fra_Folder);
    Dir1->setReadOnly(true);
    cmd_Dir = new QPushButton(QStringLiteral("..."), fra_Folder);
    lbl_Copy = new QLabel(fra_Folder);
    lbl_Copy->setFrameShape(QFrame::StyledPanel);
    lbl_DriveSpace = new QLabel(SetlblCaption(2, -1), fra_Folder);
    folderGrid->addWidget(Drive1, 0, 0, 1, 2);
    folderGrid->addWidget(Dir1, 1, 0);
    folderGrid->addWidget(cmd_Dir, 1, 1);
    folderGrid->addWidget(lbl_Copy, 2, 0, 1, 2);
    folderGrid->addWidget(lbl_DriveSpace, 3, 0, 1, 2);
    layout->addWidget(fra_Folder);

    fra_BackUp1 = new QGroupBox(QStringLiteral("バックアップ方法の設定"), this);
    auto* wayGrid = new QGridLayout(fra_BackUp1);
    opt_BackWay = new QButtonGroup(this);
    wayGrid->addWidget(option(opt_BackWay, fra_BackUp1, QStringLiteral("　一括"), int(BackupWay::Whole)), 0, 0);
    wayGrid->addWidget(
        option(opt_BackWay, fra_BackUp1, QStringLiteral("　メディア容量で分割"), int(BackupWay::ByMedium)), 1, 0);
    wayGrid->addWidget(option(opt_BackWay, fra_BackUp1, QStringLiteral("　指定容量で分割"), int(BackupWay::BySize)), 2,
                       0);
    cboMedia = new QComboBox(fra_BackUp1);
    txt_DSize = new QLineEdit(fra_BackUp1);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(txt_DSize);
    sizeRow->addWidget(new QLabel(QStringLiteral(" MB"), fra_BackUp1));
    wayGrid->addWidget(cboMedia, 1, 1);
    wayGrid->addLayout(sizeRow, 2, 1);
    layout->addWidget(fra_BackUp1);

    fra_BackUp2 = new QGroupBox(this);
    auto* placementBox = new QVBoxLayout(fra_BackUp2);
    opt_BackUp = new QButtonGroup(this);
    placementBox->addWidget(option(opt_BackUp, fra_BackUp2, QStringLiteral("指定したフォルダに一括で作成"),
                                   int(MediaPlacement::AllInFolder)));
    placementBox->addWidget(option(opt_BackUp, fra_BackUp2, QStringLiteral("メディアごとにバックアップデータを作成"),
                                   int(MediaPlacement::OneAfterAnother)));
    layout->addWidget(fra_BackUp2);

    auto* buttons = new QHBoxLayout;
    cmb_Backup = new QPushButton(QStringLiteral("バックアップ"), this);
    // Stays disabled until loadForm has an album to show.
    cmb_Backup->setEnabled(false);
    cmb_Close = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(cmb_Backup);
    buttons->addWidget(cmb_Close);
    layout->addLayout(buttons);

    // The defaults are set before any signal is connected, so no handler runs for them.
    SetOptionIndex(*opt_BackWay, int(BackupWay::Whole));
    SetOptionIndex(*opt_BackUp, int(MediaPlacement::AllInFolder));

    connect(cmb_Org, &QPushButton::clicked, this, &frm_Backup::chooseAlbum);
    connect(cmd_Dir, &QPushButton::clicked, this, &frm_Backup::chooseFolder);
    // Drive and folder update each other. folderChanged blocks Drive1's signals when it moves the
    // index, which keeps a folder choice from being reset to the drive's root.
    connect(Drive1, &QComboBox::currentIndexChanged, this, &frm_Backup::driveChanged);
    connect(Dir1, &QLineEdit::textChanged, this, &frm_Backup::folderChanged);
    connect(opt_BackWay, &QButtonGroup::idClicked, this, &frm_Backup::wayChosen);
    connect(opt_BackUp, &QButtonGroup::idClicked, this, &frm_Backup::placementChosen);
    connect(cboMedia, &QComboBox::activated, this, &frm_Backup::mediumChosen);
    connect(cmb_Backup, &QPushButton::clicked, this, &frm_Backup::runBackup);
    connect(cmb_Close, &QPushButton::clicked, this, &QDialog::close);

    // Runs after the connections, so filling the drives and setting the default folder passes
    // through driveChanged and folderChanged.
    loadForm();
}

void frm_Backup::loadForm()
{
    ApplyScreenFont(this);
    m_mediaCapacity = 0;
    setDrives(mountedVolumes());
    // Without a probe, the source is an empty BackupSource.
    const BackupSource open = m_openAlbum ? m_openAlbum() : BackupSource();
    // A target the backup takes: not the album's own folder, where an album in the start folder would lead.
    setFolder(DefaultBackupFolder(open.albumPath, platform::startFolder()));

    lbl_AlbumSize->setText(SetlblCaption(1, double(GetAlbumSize(open.albumPath))));
    lbl_Org->setText(open.albumPath);
    // Enabled even for an empty album path; backUp refuses that case with its own message.
    cmb_Backup->setEnabled(true);

    QStringList media;
    if (Fn_SetMediaList(media))
        cboMedia->addItems(media);
    cboMedia->setCurrentIndex(-1); // no medium until the user picks one
    applyControls();
    adjustSize();
    // Fixed to the size the final controls need, after applyControls has shown or hidden the
    // folder chooser.
    setFixedSize(sizeHint());
    CenterForm(this);
}

void frm_Backup::setDrives(const QStringList& mountPoints)
{
    {
        // Blocked so that driveChanged runs once after the list is filled, not once for each added
        // item.
        const QSignalBlocker block(Drive1);
        Drive1->clear();
        for (const QString& m : mountPoints)
            Drive1->addItem(m, m);
    }
    driveChanged();
}

void frm_Backup::setFolder(const QString& folder)
{
    Dir1->setText(Path_No_En(folder));
}

QString frm_Backup::target() const
{
    return lbl_Copy->text();
}

QString frm_Backup::drive() const
{
    // The item data is the mount point, with Path_No_En applied.
    return Path_No_En(Drive1->currentData().toString());
}

BackupWay frm_Backup::way() const
{
    // A negative index, meaning nothing is checked, is read as 0.
    return BackupWay(qMax(0, GetOptionIndex(*opt_BackWay)));
}

MediaPlacement frm_Backup::placement() const
{
    // Anything other than OneAfterAnother, including no choice at all, counts as AllInFolder.
    return GetOptionIndex(*opt_BackUp) == int(MediaPlacement::OneAfterAnother) ? MediaPlacement::OneAfterAnother
                                                                               : MediaPlacement::AllInFolder;
}

void frm_Backup::applyControls()
{
    const BackupControls c = BackupControlsFor(way(), placement());
    cboMedia->setEnabled(c.mediaListEnabled);
    txt_DSize->setEnabled(c.sizeEnabled);
    for (QAbstractButton* b : opt_BackUp->buttons())
        b->setEnabled(c.placementEnabled);
    Dir1->setVisible(c.folderChooserShown);
    cmd_Dir->setVisible(c.folderChooserShown);
    // The target is the chosen folder when the folder chooser is shown, and the drive's root
    // otherwise.
    lbl_Copy->setText(c.folderChooserShown ? Path_No_En(Dir1->text()) : drive());
    showDriveSpace();
}

void frm_Backup::showDriveSpace()
{
    const QString where = lbl_Copy->text();
    // -1 is passed when there is no target.
    lbl_DriveSpace->setText(SetlblCaption(2, where.isEmpty() ? -1 : double(GetDriveFreeSpace(where))));
}

void frm_Backup::chooseAlbum()
{
    const QString chosen =
        ShowOpenDialog(QFileInfo(lbl_Org->text()).absolutePath(), QStringLiteral("アルバムファイルの選択"),
                       QStringLiteral("アルバムファイル(*.qma;*.qmb)|*.qma;*.qmb"), 0);
    if (chosen.isEmpty())
        return;
    // The dialog's answer holds the folder and the file name separated by a tab. "C:/Albums" tab
    // "A.qma" becomes "C:/Albums/A.qma".
    const QString file =
        chosen.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('/') + chosen.section(QLatin1Char('\t'), 1, 1);
    // An album is taken only when its photo folder exists. Otherwise backup is disabled and the
    // label keeps the previous album.
    if (AlbumFilesFolderExists(file)) {
        cmb_Backup->setEnabled(true);
        lbl_AlbumSize->setText(SetlblCaption(1, double(GetAlbumSize(file))));
        lbl_Org->setText(file);
    } else {
        MsgBox(QStringLiteral("アルバムの写真ファイルを格納したフォルダが") + QLatin1Char('\r')
                   + QStringLiteral("所定の場所にありません。"),
               MB::OKOnly | MB::Critical, QStringLiteral("エラー"));
        cmb_Backup->setEnabled(false);
    }
}

void frm_Backup::chooseFolder()
{
    const QString chosen = SelectFolder(this, QStringLiteral("バックアップ先のフォルダの選択"));
    // A cancelled choice leaves the folder as it was.
    if (!chosen.isEmpty())
        setFolder(chosen);
}

void frm_Backup::driveChanged()
{
    // isHidden rather than isVisible: during loadForm the window is not shown yet, but the folder
    // field is not hidden unless applyControls hid it.
    if (!Dir1->isHidden()) {
        // The folder list goes to the volume's root; the target follows it.
        setFolder(drive());
        return;
    }
    lbl_Copy->setText(drive());
    showDriveSpace();
}

void frm_Backup::folderChanged()
{
    // Drive1 follows the volume of the chosen folder.
    const QString root = VolumeOf(Dir1->text()).rootPath();
    // A folder whose volume root is not in the list leaves the drive choice unchanged.
    const int index = Drive1->findData(root);
    if (index >= 0 && index != Drive1->currentIndex()) {
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(index);
    }
    if (!Dir1->isHidden()) {
        lbl_Copy->setText(Path_No_En(Dir1->text()));
        showDriveSpace();
    }
}

void frm_Backup::wayChosen(int id)
{
    // The placement is adjusted to suit the new way before the controls are applied.
    SetOptionIndex(*opt_BackUp, int(PlacementAfterChoosing(BackupWay(id), placement())));
    applyControls();
}

void frm_Backup::placementChosen(int)
{
    applyControls();
}

void frm_Backup::mediumChosen(int index)
{
    // activated fires only for a user's pick, so the capacity follows what the user chose.
    m_mediaCapacity = double(MediaCapacityBytes(index));
}

void frm_Backup::runBackup()
{
    // The window works while a backup runs (its progress window is modeless): a second click does not start another.
    if (m_running)
        return;
    m_running = true;
    // Clears the flag on every exit, including after an exception.
    const auto ended = qScopeGuard([this] { m_running = false; });
    // Failures become a message; nothing is rethrown to the caller.
    try {
        backUp();
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("アルバムのバックアップに失敗しました。") + e.description() + QLatin1Char('\r')
                   + QStringLiteral("エラー箇所: 0"),
               MB::OKOnly | MB::Critical, QStringLiteral("バックアップ失敗"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("アルバムのバックアップに失敗しました。") + QString::fromLocal8Bit(e.what())
                   + QLatin1Char('\r') + QStringLiteral("エラー箇所: 0"),
               MB::OKOnly | MB::Critical, QStringLiteral("バックアップ失敗"));
    }
}

void frm_Backup::backUp()
{
    if (lbl_Org->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("バックアップするアルバムが指定されていません。") + QLatin1Char('\r')
                   + QStringLiteral("処理を中断します。"),
               MB::OKOnly | MB::Information, kStopTitle);
        return;
    }
    BackupSource source;
    source.albumPath = lbl_Org->text();
    const BackupSource open = m_openAlbum ? m_openAlbum() : BackupSource();
    // The open album's connection is reused only when the chosen file is that same album.
    if (sameFile(open.albumPath, source.albumPath))
        source.openConnection = open.openConnection;
    const QString folder = Path_No_En(lbl_Copy->text());

    double capacity = 0;
    switch (way()) {
    case BackupWay::Whole: {
        CopyWindowSink window;
        // The whole album goes to the folder with no split and no capacity.
        BackupAlbumToFolder(source, folder, &window);
        return;
    }
    case BackupWay::ByMedium:
        // Without a chosen medium, nothing happens and no message is shown.
        if (cboMedia->currentIndex() < 0)
            return;
        capacity = m_mediaCapacity;
        break;
    case BackupWay::BySize: {
        // Text that does not convert is refused with the message asking for a whole number of 5 or
        // more; a valid size is also kept in m_mediaCapacity.
        const std::optional<double> bytes = SplitCapacityFromText(txt_DSize->text());
        if (!bytes) {
            MsgBox(QStringLiteral("分割容量の設定が不正です。") + QLatin1Char('\r')
                       + QStringLiteral("5以上の整数値を入力してください。"),
                   MB::OKOnly);
            return;
        }
        m_mediaCapacity = *bytes;
        capacity = *bytes;
        break;
    }
    }
    // The work may be stopped with its progress window's 中止, which stands over this window, or by a way out of the
    // main window, which works meanwhile as in the middle of its own long operations.
    frm_Progress progress(this);
    // Copying one medium after another targets the drive root; the other placement targets the
    // chosen folder.
    if (placement() == MediaPlacement::OneAfterAnother)
        SplitBackupToMedia(source, drive(), capacity, &progress);
    else
        SplitBackupToFolder(source, folder, capacity, &progress);
}

void frm_Backup::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a backup runs.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frm_Backup::reject()
{
    // Escape is ignored while a backup runs, for the same reason as in closeEvent.
    if (!m_running)
        QDialog::reject();
}

void frm_Backup::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled first; any other key goes to QDialog.
    if (!HandleHelpKey(this, event))
        QDialog::keyPressEvent(event);
}
