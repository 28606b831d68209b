#pragma once
// The process-wide values many windows and modules share for the whole run: settings, branding, folders, the
// edition and album-open mode, the chosen standard, clipboards, busy flags and the state of long operations.
// One object, reached through Glob(). Every value starts empty, 0 or false.
#include "common/XmlDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class EnvironmentList;
class ReInput;

// The branding values of "oem.ini".
struct OemInfoRecord {
    QString TITLE;
    QString COMPNAME;
    QString ADDRESS;
    QString TAG;
    QString TITLE_MAKE;
    QString COMPNAME_MAKE;
    QString ADDRESS_MAKE;
    QString TAG_MAKE;
};

// One slot of the recent-album list.
struct RecentAlbum {
    QString path;
    QString date;
};

// The customer edition's list data.
struct CustomerComboItem {
    QString Name;
    QString Check;
};
struct CustomerComboEntry {
    QString Name;
    QList<CustomerComboItem> items;
};

// Folder number and key of a folder while another album is imported.
struct FolderKeyPair {
    qint32 folderNo = 0;
    QString folderKey;
};

// Blackboard photo information read from a JPEG file.
struct BoardPhotoInfoRecord {
    QString ConstructionName;
    QString Contructor;
    QString LargeClassification;
    QString PhotoClassification;
    QString ConstructionType;
    QString MiddleClassification;
    QString SmallClassification;
    QString Title;
    QStringList ClassificationRemarks;
    QString ShootingSpot;
    QString IsRepresentative;
    QString IsFrequencyOfSubmission;
    QStringList Measurements;
    QString ContractorRemarks;
};

// Album open mode values.
namespace OpenMode {
constexpr int Failed = -1;
constexpr int NewAlbum = 0;
constexpr int OpenAlbum = 1;
constexpr int TemplateAsAlbum = 2;
constexpr int Reenter = 9;
} // namespace OpenMode

// Photo clipboard modes.
namespace ClipboardMode {
constexpr int Empty = 0;
constexpr int Copied = 1;
constexpr int Cut = 2;
} // namespace ClipboardMode

struct AppState {
    // Settings, branding and folders
    std::array<QString, 15> SystemSettings;
    OemInfoRecord OemInfo;
    QString RegistrySuffix;
    QString DataFolderName;
    QString DataFolder;
    QString AppFolder;
    QString TempFolder;
    int LogFileNo = 0;
    int ProgramNo = 0;
    std::shared_ptr<ReInput> InputHistory;
    std::array<RecentAlbum, 5> RecentAlbums;

    // Edition, album kind and chosen standard
    QString EditionCode;
    int AlbumOpenMode = 0;
    bool IsGeneralAlbum = false;
    std::shared_ptr<EnvironmentList> Environments;
    QString EnvFileName;
    QStringList StandardList;
    QStringList YStatusLines; // the lines of "Ystatus.ini" at indexes 1..n; index 0 is empty
    QString KensaModeFile;
    XmlNode KensaModeDoc; // root element of the chosen standard's definition
    QString KensaKind;
    QString KensaName;
    XmlNode KensaCombination; // its element "Combination"
    QString KensaPhotoStandard;
    QString KensaWorkStandard;
    QString RelationFile;
    QString AlbumTitleName;
    QString CurrentTemplateName;
    QString NewAlbumRequest;
    QString TemplateCopyPath;
    QList<CustomerComboEntry> CustomerComboList;
    QString CSVImportFilePath;
    bool BoardClusterLoaded = false;

    // Template-derived values
    QString NohinEncoding;
    QString TreeMasterFile;
    QString MasterListFile;
    QStringList StartFolderNames;
    bool HasDraftColumns = false;

    // Clipboards, busy flags and tree state
    QStringList PhotoClipboard;
    int PhotoClipboardMode = ClipboardMode::Empty;
    QStringList FolderClipboard;
    QStringList SortSelection;
    bool PhotoBusy = false;
    bool FolderNoSetByDrop = false;
    QString CurrentFolderPath;
    bool FolderRenameActive = false;
    bool TreeLabelEditing = false;
    bool NoFolderDbWrite = false;
    QStringList ImportFileList;
    QString ImportBaseFolder;
    QList<FolderKeyPair> FolderKeyPairs;
    int ListCurrentColumn = 0;
    int FolderLoadCount = 0;
    int FolderLoadTotal = 0;
    int PhotoLoadCount = 0;
    int PhotoLoadTotal = 0;

    // State of other subsystems' long operations
    QString MergedYoryoStandard;
    int UseStyleSheet = 0;
    QString XslFileName;
    qint32 CurrentDiskNo = 0;
    QString DeliveryBaseFolder;
    QList<double> DiskUsedBytes;
    QString DeliveryTargetFolder;
    double MediaCapacity = 0;
    QString LabelDefinitionFile;
    QString FolderTreeDrive;
    bool ReportViewActive = false;
    QStringList EstimateDataLines;
    QStringList XmpImportFiles;
    qint32 SelectedPageNo = 0;
    qint32 PreviewPageCount = 0;
    BoardPhotoInfoRecord BoardPhotoInfo;

    // XML elements kept for the run or for one album (each keeps its document alive)
    XmlNode ExplanationNode;    // "explanation" of the standard's export settings
    XmlNode ExplanationJSNode;  // "explanation_JS" of the same
    XmlNode CheckDefDoc;        // the loaded check definition
    XmlNode IndexDataDoc;       // the album's index data, kept whole between open and save
    XmlNode PrintLabelDataNode; // the album's PrintLabelData element
};

// The one process-wide state object.
AppState& Glob();
// Puts every value back to its start value (tests, and nothing else).
void ResetAppState();
