#pragma once
// The standard definition of an album (the file its "KENSAMODE" names in the folder "Def") and the probes made
// of an album or template file before it is opened: its format, its standard, its header, whether it belongs to
// the customer edition's standard; the defaults of an environment file; the template messages.
//
// Probes never change process-wide state: they fill an AlbumProbe that the caller applies (ApplyAlbumProbe) once
// the current album has been closed. Probes never raise: an unreadable file gives -1, false or empty fields. They read
// an album file as a stream to its end and keep only its root and album name (a full save holds every photo): the
// answers its whole tree gives.
#include "common/FileFunctions.h"
#include "common/XmlDocument.h"

#include <QString>

#include <optional>

// Environment files of the folder "Env" that the program names itself.
inline const QString kEnvPublicWorks = QStringLiteral("Orvane1.env");   // the first, public-works environment
inline const QString kEnvCurrentFormat = QStringLiteral("Orvane2.env"); // albums of the current format opened from a file
inline const QString kEnvGeneral = QStringLiteral("OrvaneI.env");       // general albums
inline const QString kEnvCustomer = QStringLiteral("OrvaneC.env");      // the customer edition
// The template name that marks an album of the customer edition's standard.
inline const QString kCustomerTemplateName = QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版");
// The refusal of an album of an old format.
inline const QString kOldFormatText = QStringLiteral("この形式のデータは取り込めません");

// Results of CheckAlbumTemplate.
namespace AlbumFormat {
constexpr int Current = 42;     // loads, root has "Version"
constexpr int Old = 41;         // loads without "Version": an old format, not opened
constexpr int Unreadable = -1;  // does not load (or names a file it may not)
} // namespace AlbumFormat

// A loaded standard definition: what KensaModeFile, KensaModeDoc, KensaKind, KensaName, KensaCombination,
// KensaPhotoStandard and KensaWorkStandard hold while its album is opened or created.
struct StandardDefinition {
    QString file;          // file name in the folder "Def" of the program folder
    XmlNode root;          // the definition's root element (keeps its document)
    QString kind;          // text of "Kind"
    QString name;          // text of "Name"
    XmlNode combination;   // the element "Combination"
    QString photoStandard; // text of its "photo" child (any letter case)
    QString workStandard;  // text of its last "koji" or "doboku" child
};

// Loads the definition `fileName` from the folder "Def" of the program folder (the name found whatever its case).
// Nothing when the name is not a bare file name, the file is missing, or it does not load (after the XML
// reader's message).
std::optional<StandardDefinition> LoadStandardDefinition(const QString& fileName);
// The text of the root's child "Name" of a definition file in "Def"; "" when missing or unreadable.
QString GetDefinitionName(const QString& fileName);

// What the probe of an album or template file found.
struct AlbumProbe {
    int format = AlbumFormat::Unreadable;
    bool hasKensaMode = false; // the root carries "KENSAMODE"
    QString kensaModeFile;
    QString albumMode; // the root's "AlbumMode": the kind the album was saved with
    // The definition named by "KENSAMODE" when it exists and loaded; then the environment file is emptied and the
    // main window's label-printing item becomes visible.
    std::optional<StandardDefinition> definition;
    // Set by CheckOpenAlbumFile.
    std::optional<QString> envFileName;
    std::optional<bool> isGeneralAlbum;
};

// The root element of every album and template settings file.
inline const QString kAlbumRootName = QStringLiteral("OrvaneAlbum");
// The one message for an album or template file that is there but cannot be read as one (it does not load as XML,
// it declares entities, it is no regular file, its root is not OrvaneAlbum), naming the file.
QString UnreadableAlbumText(const QString& albumPath);
// The one message for an album file that holds more than a bound of what its readers take: the file named, then the
// bound (`bound`, the reader's words for it: XmlTooManyNodesText, SettingsListTooLongText).
QString AlbumBeyondBoundText(const QString& albumPath, const QString& bound);
// The first check of a file named to be opened as an album: what is there but is no regular file (a folder, a
// device, a pipe, which would be read without end) is refused with UnreadableAlbumText (warning). True when refused;
// a missing file is left to the caller's own words.
bool RefuseNonRegularAlbum(const QString& albumPath);

// Probes an album file: its format (AlbumFormat) and its standard definition. A file that is there but cannot be
// read as an album file is refused with UnreadableAlbumText; a "KENSAMODE" or "TemplateName" that is not a bare
// file name with its own message (-1 both). A missing file gives -1 without a message.
AlbumProbe CheckAlbumTemplate(const QString& albumPath);
// Checks a file chosen for opening (album or template) and probes it; shows its own warnings and gives false when
// refused. On success `probe` holds the environment file and album kind to apply.
bool CheckOpenAlbumFile(const QString& path, AlbumProbe* probe = nullptr);
// Applies a probe to the process-wide values of the chosen standard (after the current album has been closed); the
// album's kind (isGeneralAlbum) is the caller's album session's. Every value starts from the program's defaults
// (ClearAlbumValues), never from the album before: an album without a definition has no standard, and one whose
// definition is not installed here keeps its own name of it and its own AlbumMode. True when a definition was loaded
// (the caller shows the label-printing item).
bool ApplyAlbumProbe(const AlbumProbe& probe);
// Puts a definition into the Kensa values and empties EnvFileName.
void ApplyStandardDefinition(const StandardDefinition& definition);
// Empties every Kensa value (the start menu does so before each of its actions).
void ClearStandardDefinition();
// Puts every process-wide value an album sets back to the program's defaults: the standard (ClearStandardDefinition)
// and what the album's template hands on (the master and tree files, the delivery encoding, the draft columns, the
// tree's start folders). The environment file stays: it is the start menu's choice.
void ClearAlbumValues();
// The definition element in force (KensaModeDoc); null when none.
XmlNode KensaModeDoc();
// The "Combination" element in force (KensaCombination); null when none.
XmlNode KensaCombinationNode();

// True when the file's root attribute "TemplateName" is the customer edition's standard.
bool IsCustomerTemplateAlbum(const QString& path);

// The header of an album file.
struct AlbumHeader {
    QString version;
    QString albumName;    // the "Value" of the "アルバム名" entry of "AlbumPropertyList"
    QString templateName;
};
// Version and template name from the root, the album name from its property list; empty fields when the file
// does not load.
AlbumHeader ReadAlbumHeader(const QString& path);

// Reads "DefaultTemplateName" into `templateName` and, for "Orvane1.env" only, "Edition" into `edition`; values
// not found keep what the caller passed. False when the file does not load.
bool ReadEnvDefaults(const QString& path, const QString& envFileName, QString& templateName, QString& edition);

// Shows the template's message for `event` ("Open", "New", "Check", "Make"): the child of "Message" named after the
// event whose "Flag" is "True" and whose "Data" is not empty, as a warning. Nothing when the file is missing or
// holds no such message. `templateFolder` and `templateName` are the current album's.
void ShowTemplateMessage(const QString& templateFolder, const QString& templateName, const QString& event);

// IsBareFileName (common/FileFunctions.h); when it fails, the warning that the album file's `attribute` names a
// file it may not.
bool CheckBareFileName(const QString& name, const QString& attribute);
