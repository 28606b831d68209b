#pragma once
// "電子納品データ出力フォルダの選択": the modal window in which the user starts the delivery export of the open
// album. The output folder is chosen on a volume (drvControl: the home folder, then the mounted volumes) in a folder
// tree (dirControl, folders only), optionally with a new folder below it (ChkFolder and its name box txtMakeFol); then
// the split over media, the scope (for a folder or the selected photos), the data check, the style sheet and the
// two format options. OK reads the controls once and runs the export (DeliveryExport::Run); the window stays open
// with the user's entries after a refusal.
//
// Calling order: construct (the window loads: start folder, media list, no split); setTargetFolder; setAlbum;
// setIsAllAlbum; exec.
#include "delivery/DeliveryExport.h"

#include <QDialog>

#include <array>

class Album;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

class AlbumExportXML : public QDialog {
    Q_OBJECT
public:
    // Loads the window: the start folder (the last output folder, else the user's home), the media list (OK stays
    // disabled without it), no split. `context` is completed with its defaults.
    explicit AlbumExportXML(const AlbumExportContext& context, QWidget* parent = nullptr);
    ~AlbumExportXML() override;

    // The sorting folder the export starts from, shown in TxtFolder; "" for the whole album and for selected photos.
    void setTargetFolder(const QString& folderKey) { m_targetFolder = folderKey; }
    // The album to export; its template's message for "Make" is shown.
    void setAlbum(Album* album);
    // The scope (the whole album, else a folder or the selected photos) and the album's options: the data check box,
    // the style-sheet box (shown only for a standard that has a style sheet) and the layout of the scope frames.
    void setIsAllAlbum(bool all);
    bool IsAllAlbum() const { return m_isAllAlbum; }

    // The volume and folder the user chose; setting it is what a click in the tree does.
    QString folderPath() const { return m_folderPath; }
    void setFolderPath(const QString& folder);

    // What the controls say now.
    DeliveryExportChoices choices() const;

    // The handlers.
    void drvControl_Change();
    void dirControl_Change();
    void ChkFolder_Click();
    void opt_Separate_Click(int index);
    void cboMedia_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The capacity the media choice set (MediaCapacity before OK).
    double mediaCapacity() const { return m_mediaCapacity; }

    // Controls, named as the window's reference names them.
    QComboBox* drvControl = nullptr;
    QTreeView* dirControl = nullptr;
    QCheckBox* ChkFolder = nullptr;
    QLineEdit* txtMakeFol = nullptr;
    QLineEdit* lblFolderPath = nullptr; // hidden: the chosen folder with a trailing separator
    QGroupBox* frmFolder = nullptr;
    QPlainTextEdit* TxtFolder = nullptr;
    QGroupBox* ocxSelectFrame = nullptr;
    std::array<QRadioButton*, 2> optXMLSelect{};
    std::array<QRadioButton*, 3> opt_Separate{};
    QComboBox* cboMedia = nullptr;
    QLineEdit* txt_Volume = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* ChkImage = nullptr;
    QCheckBox* ChkXSL = nullptr;
    QCheckBox* chk_XML = nullptr;
    QCheckBox* chkSoftMTag = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void build();
    void load();
    void fillVolumes();
    void selectVolumeOf(const QString& folder);

    AlbumExportContext m_context;
    Album* m_album = nullptr;
    QString m_targetFolder;
    bool m_isAllAlbum = true;
    QString m_folderPath;
    double m_mediaCapacity = 0;
    bool m_mediaListRead = false;
    qint64 m_albumBytes = 0;
    bool m_changingVolume = false;
    QFileSystemModel* m_folders = nullptr;
    QGroupBox* m_scopeFrame = nullptr; // encloses frmFolder and ocxSelectFrame
    QButtonGroup* m_separateGroup = nullptr;
};
