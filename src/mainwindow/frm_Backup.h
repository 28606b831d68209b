#pragma once
// The album backup dialog "アルバム　バックアップ" (modeless): the album to back up (the open one, or another chosen
// with "参照"), its size, the target with the free space of its volume, and the three ways: the whole album into a
// folder, or split by a medium of the media list or by a size, as folders of one folder or one medium after the
// other at a mount point. The backups themselves are the album layer's (album/AlbumFolderBackup.h); this window
// shows their work on a copy window or a progress window that the user may stop.
//
// The drive and folder lists are the mounted volumes (Drive1) and a folder chooser (Dir1); removable media are
// written one after the other at the mount point chosen in Drive1, where the user mounts the next medium before
// answering OK.
#include "album/AlbumFolderBackup.h"
#include "mainwindow/BackupDialogRules.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frm_Backup : public QDialog {
    Q_OBJECT
public:
    // The open album when asked: its file ("" when none is open) and its connection.
    using OpenAlbumProbe = std::function<BackupSource()>;
    explicit frm_Backup(OpenAlbumProbe openAlbum, QWidget* parent = nullptr);

    // The mount points Drive1 offers (the mounted volumes unless set).
    void setDrives(const QStringList& mountPoints);
    // The folder Dir1 shows; the target follows while the folder list is shown.
    void setFolder(const QString& folder);
    // The capacity of the medium chosen last, in bytes (MediaCapacity); 0 after the load.
    double MediaCapacity() const { return m_mediaCapacity; }
    // The target shown (lbl_Copy).
    QString target() const;

    QLabel* Label1 = nullptr;
    QLabel* lbl_Org = nullptr;
    QPushButton* cmb_Org = nullptr;
    QLabel* lbl_AlbumSize = nullptr;
    QGroupBox* fra_Folder = nullptr;
    QComboBox* Drive1 = nullptr;
    QLineEdit* Dir1 = nullptr;
    QPushButton* cmd_Dir = nullptr; // chooses the folder of Dir1
    QLabel* lbl_Copy = nullptr;
    QLabel* lbl_DriveSpace = nullptr;
    QGroupBox* fra_BackUp1 = nullptr;
    QButtonGroup* opt_BackWay = nullptr; // ids 0, 1, 2 (BackupWay)
    QComboBox* cboMedia = nullptr;
    QLineEdit* txt_DSize = nullptr;
    QGroupBox* fra_BackUp2 = nullptr;
    QButtonGroup* opt_BackUp = nullptr; // ids 1 and 0 (MediaPlacement)
    QPushButton* cmb_Backup = nullptr;
    QPushButton* cmb_Close = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // While a backup runs the window stays: the progress window's 中止 or a way out of the main window stops it.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadForm();
    void chooseAlbum();
    void chooseFolder();
    void driveChanged();
    void folderChanged();
    void wayChosen(int id);
    void placementChosen(int id);
    void mediumChosen(int index);
    void runBackup();
    void backUp();
    void applyControls();
    void showDriveSpace();
    BackupWay way() const;
    MediaPlacement placement() const;
    QString drive() const;

    OpenAlbumProbe m_openAlbum;
    double m_mediaCapacity = 0;
    bool m_running = false;
};
