#pragma once
// The values that are truly the process's for the whole run: settings, branding and folders, the chosen standard
// with its environment and template values, the clipboards the panes share. One object, reached through Glob().
// Every value starts empty, 0 or false. The open album's values (its path, open mode, kind, edition, index and label
// data) are its album session's (album/AlbumSession.h); a pane's state is the pane's.
#include "common/XmlDocument.h"

#include <QList>
#include <QSet>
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

// Album open mode values (AlbumSession::openMode).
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

    // The chosen standard: its environment, the standards offered, its definition and the customer list data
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
    QList<CustomerComboEntry> CustomerComboList;

    // Values of the standard's template
    QString NohinEncoding;
    QString TreeMasterFile;
    QString MasterListFile;
    QStringList StartFolderNames;
    bool HasDraftColumns = false;

    // What the panes share: the clipboards, and whether a photo operation (an import, a drop, a delete, a paste of
    // the tree) runs somewhere in the program - while it does, the others return at once.
    QStringList PhotoClipboard;
    int PhotoClipboardMode = ClipboardMode::Empty;
    QStringList FolderClipboard;
    bool PhotoBusy = false;
    // The joined photo's method chosen last: True moves and turns the photos, False joins them at point pairs.
    bool JoinByMoveRotate = false;

    // The blackboard information read last
    BoardPhotoInfoRecord BoardPhotoInfo;

    // The refusals of per-user files written along the way (at every open and close) shown in this run: each is
    // shown once (UserTextFile.h).
    QSet<QString> UserFileRefusalsShown;
};

// The one process-wide state object.
AppState& Glob();
// Puts every value back to its start value (tests, and nothing else).
void ResetAppState();
