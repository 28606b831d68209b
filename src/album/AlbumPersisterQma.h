#pragma once
// The album settings file (".qma" for public-works albums, ".qmb" for general albums) together with the album
// database: the persister the main window keeps for the open album. Its connection string is the album file's path.
//
// The file is Shift_JIS (code page 932) XML with root "OrvaneAlbum": the declaration line and CR LF, the document
// with a CR LF between adjacent tags, and a final CR LF. It holds what the database does not: version, template
// name, standard, album attributes, print layout, automatic-sorting settings, export options, index data and label
// data. Folders, photos and drawings live in the database; the loaders below read them from there.
//
// Three writers: InitSave (first save of a new album), SavePro (the silent save: no folders, photos or drawings in
// the file) and saveAlbum (the full save, in place). Each writes the new text beside the file as it makes it (the
// photos of a large album are never held as a tree) and replaces the file whole once the text is complete; a failure
// leaves the previous file as it was.
#include "album/AlbumLoader.h"
#include "album/AlbumPersister.h"
#include "album/AlbumTemplate.h"
#include "album/SqlEngine.h"
#include "common/XmlDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Album;
class AlbumSettingsCheck;
class DraftList;
class FolderList;
class PhotoList;
class ProgressSink;
class ProgressState;
class Property;
class ReportStyle;
class SaveXML2Stream;

class AlbumPersisterQma : public AlbumPersister {
public:
    AlbumPersisterQma();
    ~AlbumPersisterQma() override;

    // The album file's full path.
    QString getConnectionString() const override { return m_path; }
    void setConnectionString(const QString& path) override { m_path = path; }

    // The reader: fills `album` (fresh lists, loading; its database is open) from the file and the database, each
    // section of the file read once from its first element (the repeats named: repeatedSections), the folder tree
    // from one source (AlbumLoader::loadFolderTree), then rewrites the file silently through the album (SavePro with
    // save type 1). False after the message naming the
    // file (UnreadableAlbumText) when it does not load or its root is not "OrvaneAlbum"; after the bare-name warning
    // when its template name leads out of its folder; after "アルバムの仕分け箱情報が壊れています｡..." on a missing
    // template name or any error; without a message of its own when the template cannot be opened.
    bool openAlbum(Album& album) override;
    // The full save of "FileSave": the whole file with folders, photos, drawings, index and label data, written in
    // place. A target that is not the album's own file (its files folder is not the one holding the album's photos)
    // is refused with the save error: copying an album's files elsewhere belongs to "save as".
    bool saveAlbum(Album& album) override;
    // The first save of a new album: folders, photos, drawings and index data built from the works definition.
    bool InitSave(Album& album) override;
    // The silent save (after open, at close, after settings changes); `saveType` is not used here.
    bool SavePro(Album& album, qint16 saveType) override;
    // A writer that fails says so in one box, "アルバムSAVEエラー" and the file with why it could not be written; with
    // `failure` given, that file and why are put there instead and nothing is shown (the caller says it in its own
    // box). Null: shown again.
    void keepFailure(QString* failure) { m_keptFailure = failure; }

    // What the last open met in the folder and photo rows that a sound album does not hold (the open tells it).
    const DamagedRows& damagedRows() const { return m_damagedRows; }
    // The sections the last open's file held more than once, in the reader's order, with how many times each: the
    // first of each was read, the others not (the open tells it: RepeatedSectionsText).
    using RepeatedSections = QList<QPair<QString, int>>;
    const RepeatedSections& repeatedSections() const { return m_repeatedSections; }
    // The message of an open whose settings file `albumFile` held the sections `repeats` more than once.
    static QString RepeatedSectionsText(const QString& albumFile, const RepeatedSections& repeats);
    // The names of the sections below the root that the reader takes, each once, in the order it reads them.
    static QStringList SectionNames();

    // ---- Loaders (also used by the folder-order window; album/AlbumLoader.h does the work) ----------------------

    // The album database the two loaders below read (the open album's connection; not kept alive by the persister,
    // so that the album's copies can close it).
    void setDatabase(const DbHandle& database) { m_database = database; }
    // Loads the sorting-folder tree from FOLDERT into `root` (depth first, POrder at every level), repairing
    // forbidden characters and duplicate sibling names (the new names are written back to FOLDERT; the folders
    // whose names held forbidden characters are named in one message at the end). With a
    // connection string it reports to the progress sink (or state); without one to none. `node` is not used.
    void openFolderList(const XmlNode& node, FolderList& root);
    // Loads every DRAFTT row as a drawing of `drafts`. `node` is not used.
    void openDraftList(const XmlNode& node, DraftList& drafts);
    // Whether a child of `parent` is named `name`.
    static bool CheckFolderKey(const FolderList& parent, const QString& name);
    // The duplicate-name repair: when a child of `parent` is named `name`, `name` becomes the first of
    // name(2), name(3), ... that no child bears, and the result is true; otherwise false and `name` stays.
    static bool CheckFolderKeyHenkan(const FolderList& parent, QString& name);

    // ---- Collaborators -------------------------------------------------------------------------------------------

    // Where the loading of an open is shown: the progress window the caller hands in (begun at the first step and
    // ended when the load is done), or a state the caller watches itself. Neither: nothing is shown.
    void setProgressSink(ProgressSink* sink) { m_progressSink = sink; }
    void setProgressState(ProgressState* state) { m_externalProgress = state; }
    // Adds the tree of a master file under the root (the folder tree's master-file reader); used for "Master"
    // folders of files that still hold their folder tree. Without one such folders are left out.
    using MasterFolderLoader = std::function<void(FolderList& root, const QString& masterName)>;
    void setMasterFolderLoader(MasterFolderLoader loader) { m_masterLoader = std::move(loader); }

    // Appends the "ReportStyle" element of `layout` to `parent` as the settings file holds it (the attributes, the
    // chosen attributes of the album print, the album-information and photo-list margins). Without `digestFlag` the
    // element has no "DigeastEnabled" (the form of the albums the command-line CSV import writes).
    static void WriteReportStyle(XmlNode& parent, ReportStyle& layout, bool digestFlag = true);

    // The message the reader shows for a file it cannot read (number and description of the error).
    static QString BrokenAlbumMessage(int number, const QString& description);
    // Why a value of the settings file is not taken: `attribute` (its element's path and its name, "ReportStyle/
    // MarginTwipsTop") holds `value` (shown cut short), which is no number, or (`flag`) neither "True", "False" nor a
    // number. The open says it after the file's name, as it names a bound passed (AlbumBeyondBoundText).
    static QString ValueNotOfItsTypeText(const QString& attribute, const QString& value, bool flag = false);

    // The head of a settings file as the reader takes it before anything of the album is read: the file loads as an
    // album's (root "OrvaneAlbum"), no newer program wrote it, it names its template by a bare file name, and that
    // template (a general album's own copy in its files folder first) loads with its album and photo attribute
    // lists - a general album of the normal edition may do without. Each refusal is said once, in the reader's own
    // words; nothing of the program changes. The reader runs it first, and "FileOpen" runs it before it closes the
    // album that is open, so that what the open would refuse is refused while that album is still open.
    struct SettingsHead {
        XmlNode root;                // the file's root element (keeps its document)
        QString templateName;        // the name the album goes on with (a retired name's successor)
        AlbumTemplate albumTemplate; // read, not yet handed to the program (ApplyToProgram)
    };
    static std::optional<SettingsHead> ReadSettingsHead(const QString& albumFile, const QString& templateFolder,
                                                        bool generalAlbum, const QString& editionCode);
    // Whether a list of the settings file `head` was read from gives its reader more entries than it takes
    // (kMostSettingsEntries): then said as the open says it, naming the file, the list and the bound, and true. The
    // lists are read as the open reads them, into an album of their own, so that "FileOpen" refuses such a file
    // before it closes the album that is open, as it refuses one past a bound of the tree (ReadSettingsHead).
    static bool RefuseListsBeyondBound(const QString& albumFile, const SettingsHead& head, bool generalAlbum);

    // The writers: InitSave, SavePro and saveAlbum.
    enum class Writer { Init, Pro, Full };
    // The text `writer` puts into the file, as the writer streams it; or (`wholeTree`) built first as one tree and
    // written as SaveXML2 writes a tree, which the stream gives byte for byte. The album keeps the index and label
    // data written, as after the writer.
    static QByteArray SettingsText(Album& album, Writer writer, bool wholeTree = false);
    // The text `writer` puts into the settings file, written to `file` and replacing it whole once complete (what the
    // writers do at the album's own file), without a box: for a copy of the album being made, whose settings file is
    // the album as it is now. False with why (`why`, "" when the system gave no reason) when it was not placed.
    static bool WriteSettingsFile(Album& album, Writer writer, const QString& file, QString* why = nullptr);

private:
    bool write(Album& album, Writer writer);
    // The file written to `stream`: a tree of everything but the contents of the folder, photo and drawing lists,
    // which are written in their place as they are read from the album.
    // `listContents`, when given, gathers the byte ranges of the photo and drawing lists' contents in what is written;
    // `check`, when given, is told where they begin and end, as they are written.
    static void streamText(Album& album, Writer writer, SaveXML2Stream& stream,
                           QList<QPair<qint64, qint64>>* listContents = nullptr, AlbumSettingsCheck* check = nullptr);
    // The file as a tree; without `listContents` the three lists are empty.
    static XmlDocument buildTree(Album& album, Writer writer, bool listContents);
    static void writeIndex(Album& album, XmlNode& root, Writer writer);
    static void writeLabelData(Album& album, XmlNode& root, Writer writer);
    // Throws the save's refusal naming the part and the name when the index or labels' data `part` holds a name or
    // a comment the writer cannot write as it is (UnwritableSettingsPartReason).
    static void refuseUnwritable(const XmlNode& part);

    // Reader steps.
    bool readFile(Album& album);
    void mergeAlbumProperties(Album& album, const XmlNode& element);
    void readSetFolder(Album& album, const XmlNode& element);
    void readReportStyle(Album& album, const XmlNode& element);

    // The progress of one open: the external state, the sink's state, or a state without window.
    ProgressState* beginProgress();
    void endProgress();

    QString m_path;
    std::weak_ptr<SqlDatabase> m_database;
    ProgressSink* m_progressSink = nullptr;
    ProgressState* m_externalProgress = nullptr;
    ProgressState* m_progress = nullptr; // while an open (or a tree reload with a path) runs
    bool m_sinkBegun = false;
    std::unique_ptr<ProgressState> m_plainState;
    MasterFolderLoader m_masterLoader;
    DamagedRows m_damagedRows;
    RepeatedSections m_repeatedSections;
    QString* m_keptFailure = nullptr;
};
