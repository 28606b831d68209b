#pragma once
// The open album in memory: its attributes, its sorting-folder tree, its photo list with the drawings, its print
// layout, its automatic-sorting settings and its export options, its index and label data, with the flags enabled,
// dirty and new. Its kind (general or not) and edition are given by its owner before it is built.
// The album builds empty structures, holds the exclusive connection to its database, calls a persister
// (album/AlbumPersister.h) and keeps the flags; it never reads or writes storage itself. The album session
// (album/AlbumSession.h) holds one Album and hands it on.
//
// States: empty (just made: not enabled, new), building (loading, inside CreateAlbum / openAlbum / HTMLOpen), open
// (enabled) and closed (as empty; it can be opened again). Calls in the wrong state raise InvalidStateError (445).
//
// Getters whose names are those of the model's classes start in lower case (propertyList(), folderList(),
// photoList(), reportStyle(), setFolder(), exportXML()), as Photo::propertyList() does.
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "album/ReportStyle.h"
#include "album/SqlEngine.h"
#include "common/XmlDocument.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

class AlbumPersister;
class AlbumStore;

// Keys of album attributes the album reads.
inline const QString kAlbumNameKey = QStringLiteral("アルバム名");
// The name a new album starts with.
inline const QString kNewAlbumName = QStringLiteral("新しいアルバム");

// The automatic-sorting settings: which photo attributes give the levels of automatic folder names, and whether
// photos move into the folders their levels name.
class SetFolder {
public:
    // One property per photo attribute that may serve as a level: its key and caption, and as value the level as
    // text ("0" = not used). Made on first use.
    const PropertyListPtr& PhotoPropertyList();
    // Appends one item per visible photo attribute that may serve as a level: in a public-works album "写真区分",
    // "工種", "種別", "細別" and "写真タイトル" on levels 1 to 5 and the others "0" (print, delivery and file-name
    // items left out); in a general album every item "0" (print, file-name and title items left out).
    void FillDefaults(const PropertyList& photoAttributes, bool generalAlbum);
    bool SetFolderMoveEnabled() const { return m_moveEnabled; }
    void setSetFolderMoveEnabled(bool on) { m_moveEnabled = on; }

private:
    PropertyListPtr m_photoPropertyList;
    bool m_moveEnabled = false;
};

// The delivery export options.
class ExportXML {
public:
    // Run the delivery data check before an export.
    bool DataCheckEnabled() const { return m_dataCheck; }
    void setDataCheckEnabled(bool on) { m_dataCheck = on; }
    // Write the style sheet with the delivery data.
    bool StyleSheetEnabled() const { return m_styleSheet; }
    void setStyleSheetEnabled(bool on) { m_styleSheet = on; }

private:
    bool m_dataCheck = true;
    bool m_styleSheet = false;
};

class Album;

// The reader of a delivery listing (the listing persister of the export subsystem): fills a fresh album.
class AlbumListingReader {
public:
    virtual ~AlbumListingReader() = default;
    virtual bool HTMLOpen(Album& album) = 0;
};

class Album : public QObject {
    Q_OBJECT
public:
    Album();
    ~Album() override;

    // The album's kind: a general album (".qmb") or one of a public-works standard (".qma"); set before the album
    // is built, read by its persister, its store and its template.
    bool isGeneralAlbum() const { return m_generalAlbum; }
    void setGeneralAlbum(bool general) { m_generalAlbum = general; }
    // The program's edition ("0", "11"/"12" the customer edition, "2" the command-line import).
    const QString& editionCode() const { return m_editionCode; }
    void setEditionCode(const QString& code) { m_editionCode = code; }
    bool isCustomerEdition() const { return m_editionCode.startsWith(QLatin1Char('1')); }

    // Folder of the album file, ending with a separator.
    const QString& AlbumFolder() const { return m_albumFolder; }
    void setAlbumFolder(const QString& folder) { m_albumFolder = folder; }
    // Folder of the template files, ending with a separator (set from the environment by the main window).
    const QString& TemplateFolder() const { return m_templateFolder; }
    void setTemplateFolder(const QString& folder) { m_templateFolder = folder; }
    // File name of the template the album was made from.
    const QString& TemplateName() const { return m_templateName; }
    void setTemplateName(const QString& name) { m_templateName = name; }
    // An album is open in this object.
    bool Enabled() const { return m_enabled; }
    // True while CreateAlbum, openAlbum or HTMLOpen build the album.
    bool isLoading() const { return m_loading; }

    // The album attributes; the album marks itself dirty from their Update. The setter replaces the list (the
    // album-information window hands back its edited copy) and listens to the new one.
    const PropertyListPtr& propertyList() const { return m_propertyList; }
    void setPropertyList(PropertyListPtr list);
    // The root of the sorting-folder tree.
    const FolderListPtr& folderList() const { return m_folderList; }
    // All photos and drawings; the album marks itself dirty from its Update.
    const std::shared_ptr<::PhotoList>& photoList() const { return m_photoList; }
    // The print layout; replaced whole by the print dialog.
    const std::shared_ptr<::ReportStyle>& reportStyle() const { return m_reportStyle; }
    void setReportStyle(std::shared_ptr<::ReportStyle> style) { m_reportStyle = std::move(style); }
    // The automatic-sorting settings; replaced whole by the folder-key dialog.
    const std::shared_ptr<::SetFolder>& setFolder() const { return m_setFolder; }
    void setSetFolder(std::shared_ptr<::SetFolder> settings) { m_setFolder = std::move(settings); }
    // The delivery export options.
    const std::shared_ptr<::ExportXML>& exportXML() const { return m_exportXML; }

    // Something changed since the last save. InvalidStateError when no album is open.
    bool IsDirty() const;
    // The album has never been saved or opened.
    bool IsNew() const { return m_new; }
    void SetNew(bool isNew) { m_new = isNew; }
    // Marks the album dirty or clean: nothing while loading, InvalidStateError when no album is open.
    void Dirty(bool dirty);

    // A new album from the template TemplateFolder() + `templateName`, in memory only: the files folder, the
    // database and the settings file are made afterwards by the lifecycle and InitSave. InvalidStateError
    // ("already open") when an album is open; false on any other failure (the album stays disabled).
    bool CreateAlbum(const QString& templateName);
    // Releases everything and closes the album database. InvalidStateError when no album is open.
    void CloseAlbum();
    // Opens the album named by the persister's connection string (the album file): opens its database
    // exclusively (unless the connection is open already), then lets the persister fill the album. False (with the database closed again) when the
    // database is missing or in use, when the persister fails, and on any error.
    bool openAlbum(AlbumPersister& persister);
    // The full save through the persister; on success the album is no longer new and is clean.
    bool saveAlbum(AlbumPersister& persister);
    // The first save of a new album; on success no longer new and clean.
    bool InitSave(AlbumPersister& persister);
    // The silent save. A save type other than 0 enables the album first (a persister saves during its own open);
    // with 0 the album must be open. On success no longer new and clean.
    bool SavePro(AlbumPersister& persister, qint16 saveType);
    // Fills a fresh album from a delivery listing (no database is opened).
    bool HTMLOpen(AlbumListingReader& reader);

    // Program version written into the settings file ("major.minor.revision"), or empty.
    const QString& Version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; }
    // The value of the album attribute "アルバム名".
    QString Name() const;
    // The customer edition's proposed file name: "工事件名org" followed by "請負者名org"; HalFilenameCheck tells
    // whether both are filled.
    QString HalFilename() const;
    bool HalFilenameCheck() const;
    // The album key text: empty in every album (the settings file writes it as its key). InvalidStateError when no
    // album is open.
    QString getName() const;
    // The album attributes for the settings reader while the album is being built. InvalidStateError when no
    // album is open and none is being built.
    PropertyListPtr GetPropertyList() const;

    // The storage the album's lists write their rows through: the album's connection as it is at each call.
    AlbumStore* store() const;

    // The album's exclusive connection to its database; null while none is open (no album, or an album filled from
    // a delivery listing).
    const DbHandle& database() const { return m_database; }
    // Opens the database of the album file `albumFilePath` (in the files folder of the album's kind) as the album's
    // connection: a new album's, once CreateAlbum has built it and its database file exists. False after ConnectDB's
    // message.
    bool connectDatabase(const QString& albumFilePath);
    // The connection slot itself, for the album copies that close it while its file is copied and open it again,
    // and for an opener that holds the connection before openAlbum (which then uses it instead of connecting).
    DbHandle& databaseConnection() { return m_database; }
    // Closes the connection (the album itself stays as it is).
    void closeDatabase();

    // The index data (the "Index" element of the settings file), kept whole between open and save; null when none.
    // The open keeps it as its text (XmlKept::Held); a command that asks for it gets a tree made of that text the first
    // time, which the album keeps beside it: the text stays as it came, and the saves write it back byte for byte,
    // until a command changes the data (setIndexData; a command that changes the tree it was given hands it back so).
    const XmlNode& indexData() const;
    void setIndexData(const XmlNode& index)
    {
        m_indexData = index;
        m_indexTree = XmlNode();
    }
    // The label data (the "PrintLabelData" element); null when none. Kept as the index data is.
    const XmlNode& printLabelData() const;
    void setPrintLabelData(const XmlNode& labels)
    {
        m_printLabelData = labels;
        m_printLabelTree = XmlNode();
    }
    // The two as the album keeps them, held as their text as they came until a command changes them (XmlIsHeld): for
    // the save, which writes them back as they are.
    const XmlNode& keptIndexData() const { return m_indexData; }
    const XmlNode& keptPrintLabelData() const { return m_printLabelData; }

    // Makes this album, never opened, one a reader tries a file's lists on before anything is opened: the empty lists,
    // print layout, sorting levels and export options an open starts from, read as during an open.
    void startTrialRead();

private:
    void freshStructures();
    void releaseStructures();
    void listenTo(const PropertyListPtr& list);
    void markDirtyFromUpdate();
    void fillSortingLevels();
    void checkOpen() const;
    void afterSave();
    void clearXmlData();

    bool m_loading = false;
    bool m_enabled = false;
    bool m_dirty = false;
    bool m_new = true;
    bool m_generalAlbum = false;
    QString m_editionCode = QStringLiteral("0");
    QString m_templateFolder;
    QString m_albumFolder;
    QString m_keyText;
    QString m_templateName;
    QString m_version;
    PropertyListPtr m_propertyList;
    FolderListPtr m_folderList;
    std::shared_ptr<::PhotoList> m_photoList;
    std::shared_ptr<::ReportStyle> m_reportStyle;
    std::shared_ptr<::SetFolder> m_setFolder;
    std::shared_ptr<::ExportXML> m_exportXML;
    DbHandle m_database;
    std::unique_ptr<AlbumStore> m_store;
    XmlNode m_indexData;
    XmlNode m_printLabelData;
    // The trees made of them while they are held as their text, for the commands that read them.
    mutable XmlNode m_indexTree;
    mutable XmlNode m_printLabelTree;
    QMetaObject::Connection m_propertyConnection;
    QMetaObject::Connection m_photoConnection;
};
