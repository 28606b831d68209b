#include "album/Album.h"

#include "common/XmlStream.h"

#include "album/AlbumConnectionStore.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumPersister.h"
#include "album/AlbumTemplate.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"

#include <exception>

namespace {

// Sets a flag for the lifetime of a scope.
class LoadingScope {
public:
    explicit LoadingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingScope() { m_flag = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& m_flag;
};

PropertyPtr levelProperty(const Property& attribute, const QString& level)
{
    auto p = std::make_shared<Property>();
    p->setKey(attribute.key());
    p->setCaption(attribute.Caption());
    p->setValue(level);
    return p;
}

} // namespace

const PropertyListPtr& SetFolder::PhotoPropertyList()
{
    if (!m_photoPropertyList)
        m_photoPropertyList = std::make_shared<PropertyList>();
    return m_photoPropertyList;
}

Album::Album() = default;

Album::~Album()
{
    QObject::disconnect(m_propertyConnection);
    QObject::disconnect(m_photoConnection);
    // The lists may outlive the album (a pane still holds them): they must not write through a store that is gone.
    if (m_photoList && m_photoList->store() == m_store.get())
        m_photoList->setStore(nullptr);
    if (m_folderList && m_folderList->store() == m_store.get())
        m_folderList->setStore(nullptr);
}

AlbumStore* Album::store() const
{
    return m_store.get();
}

void Album::clearXmlData()
{
    // The index and label data belong to one album: cleared whenever an album is closed, opened or created.
    setIndexData(XmlNode());
    setPrintLabelData(XmlNode());
}

namespace {

// `data` as a tree: itself when it is one, otherwise the tree made of its text, kept in `tree` (made once). Should its
// text not read (it was read once already), the held element itself.
const XmlNode& asTree(const XmlNode& data, XmlNode& tree)
{
    if (!XmlIsHeld(data))
        return data;
    if (tree.isNull())
        tree = XmlHeldElement(data);
    return tree.isNull() ? data : tree;
}

} // namespace

const XmlNode& Album::indexData() const
{
    return asTree(m_indexData, m_indexTree);
}

const XmlNode& Album::printLabelData() const
{
    return asTree(m_printLabelData, m_printLabelTree);
}

void Album::closeDatabase()
{
    m_database.reset();
}

bool Album::connectDatabase(const QString& albumFilePath)
{
    const QString file = NativePath(albumFilePath);
    return ConnectDB(AlbumDatabasePath(file, m_generalAlbum), m_database, file);
}

void Album::checkOpen() const
{
    if (!m_enabled)
        throw InvalidStateError(kTextNotOpen, QStringLiteral("Album"));
}

bool Album::IsDirty() const
{
    checkOpen();
    return m_dirty;
}

void Album::Dirty(bool dirty)
{
    if (m_loading)
        return;
    checkOpen();
    m_dirty = dirty;
}

void Album::markDirtyFromUpdate()
{
    // An Update of a list that is no longer an open album's is not an error of whoever changed the value.
    if (!m_loading && m_enabled)
        m_dirty = true;
}

void Album::listenTo(const PropertyListPtr& list)
{
    QObject::disconnect(m_propertyConnection);
    if (list)
        m_propertyConnection = connect(list.get(), &PropertyList::Update, this, &Album::markDirtyFromUpdate);
}

void Album::setPropertyList(PropertyListPtr list)
{
    m_propertyList = std::move(list);
    listenTo(m_propertyList);
}

void Album::freshStructures()
{
    setPropertyList(std::make_shared<PropertyList>());
    m_folderList = std::make_shared<::FolderList>(m_store.get());
    QObject::disconnect(m_photoConnection);
    m_photoList = std::make_shared<::PhotoList>(m_store.get());
    m_photoConnection = connect(m_photoList.get(), &PhotoList::Update, this, &Album::markDirtyFromUpdate);
    m_reportStyle = std::make_shared<::ReportStyle>();
    m_setFolder = std::make_shared<::SetFolder>();
    m_exportXML = std::make_shared<::ExportXML>();
}

void Album::startTrialRead()
{
    if (m_enabled)
        throw InvalidStateError(kTextAlreadyOpen, QStringLiteral("Album.startTrialRead"));
    freshStructures();
    m_loading = true;
}

void Album::releaseStructures()
{
    QObject::disconnect(m_propertyConnection);
    QObject::disconnect(m_photoConnection);
    m_propertyList.reset();
    if (m_folderList) {
        m_folderList->RemoveAll();
        if (m_folderList->store() == m_store.get())
            m_folderList->setStore(nullptr);
    }
    m_folderList.reset();
    if (m_photoList && m_photoList->store() == m_store.get())
        m_photoList->setStore(nullptr);
    m_photoList.reset();
    m_reportStyle.reset();
    m_setFolder.reset();
    m_exportXML.reset();
}

bool Album::CreateAlbum(const QString& templateName)
{
    if (m_enabled)
        throw InvalidStateError(kTextAlreadyOpen, QStringLiteral("Album.CreateAlbum"));
    LoadingScope loading(m_loading);
    m_templateName = templateName;
    try {
        clearXmlData();
        if (!m_store)
            m_store = std::make_unique<AlbumConnectionStore>(m_database, m_generalAlbum);

        AlbumTemplate albumTemplate;
        albumTemplate.setAllowMissing(AlbumTemplate::MayDoWithout(m_generalAlbum, m_editionCode));
        albumTemplate.OpenTemplate(m_templateFolder + templateName); // a failure shows up in the lists below
        if (!albumTemplate.AlbumPropertyList() || !albumTemplate.PhotoPropertyList())
            return false;

        setPropertyList(albumTemplate.AlbumPropertyList()->Clone());
        const PropertyPtr name = m_propertyList->Item(kAlbumNameKey);
        if (!name)
            return false;
        name->setValue(kNewAlbumName);

        // Every album carries the version of the program that made it: the album probe refuses a file without one.
        m_version = GetAppVersionText();

        m_folderList = std::make_shared<::FolderList>(m_store.get());
        AddReservedBoxes(*m_folderList, Glob().KensaKind);

        QObject::disconnect(m_photoConnection);
        m_photoList = std::make_shared<::PhotoList>(m_store.get());
        m_photoConnection = connect(m_photoList.get(), &PhotoList::Update, this, &Album::markDirtyFromUpdate);
        m_photoList->setPhotoPropertyList(albumTemplate.PhotoPropertyList()->Clone());

        m_reportStyle = std::make_shared<::ReportStyle>();
        m_setFolder = std::make_shared<::SetFolder>();
        fillSortingLevels();
        m_exportXML = std::make_shared<::ExportXML>();
    } catch (const std::exception&) {
        return false;
    }
    m_new = true;
    m_dirty = false;
    m_enabled = true;
    return true;
}

void Album::fillSortingLevels()
{
    m_setFolder->FillDefaults(*m_photoList->PhotoPropertyList(), m_generalAlbum);
}

void SetFolder::FillDefaults(const PropertyList& photoAttributes, bool generalAlbum)
{
    PropertyList& target = *PhotoPropertyList();
    for (const PropertyPtr& a : photoAttributes) {
        if (!a->Visible())
            continue;
        const QString& k = a->key();
        if (generalAlbum) {
            if (k == QStringLiteral("印刷対象") || k == kPhotoFileNameKey || k == QStringLiteral("写真タイトル"))
                continue;
            target.Add(levelProperty(*a, QStringLiteral("0")));
            continue;
        }
        if (k == QStringLiteral("印刷対象") || k == QStringLiteral("電子納品対象") || k == kPhotoFileNameKey
            || k == QStringLiteral("写真ファイル日本語名"))
            continue;
        static const QStringList levels = {QStringLiteral("写真区分"), QStringLiteral("工種"), QStringLiteral("種別"),
                                           QStringLiteral("細別"), QStringLiteral("写真タイトル")};
        target.Add(levelProperty(*a, QString::number(levels.indexOf(k) + 1)));
    }
}

void Album::CloseAlbum()
{
    checkOpen();
    releaseStructures();
    m_new = true;
    m_dirty = false;
    m_enabled = false;
    // Only the album of the database (made by CreateAlbum or openAlbum) owns the shared connection and the index
    // and label data; an album filled from a delivery listing leaves them to the open album.
    if (m_store) {
        m_store.reset();
        closeDatabase();
        clearXmlData();
    }
}

bool Album::openAlbum(AlbumPersister& persister)
{
    LoadingScope loading(m_loading);
    bool connected = false;
    try {
        clearXmlData();
        if (!m_store)
            m_store = std::make_unique<AlbumConnectionStore>(m_database, m_generalAlbum);
        freshStructures();

        // The connection its opener may hold already (the album session holds it from its first look at the
        // database); otherwise the album connects now.
        if (!m_database && !connectDatabase(persister.getConnectionString()))
            return false;
        connected = true;

        if (persister.openAlbum(*this)) {
            m_new = false;
            m_dirty = false;
            m_enabled = true;
            return true;
        }
    } catch (const std::exception&) {
    }
    // Our own exclusive connection must not refuse the next attempt as "in use".
    if (connected || m_database)
        closeDatabase();
    return false;
}

void Album::afterSave()
{
    m_new = false;
    if (!m_loading)
        m_dirty = false;
}

bool Album::saveAlbum(AlbumPersister& persister)
{
    checkOpen();
    bool ok = false;
    try {
        ok = persister.saveAlbum(*this);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok)
        afterSave();
    return ok;
}

bool Album::InitSave(AlbumPersister& persister)
{
    checkOpen();
    bool ok = false;
    try {
        ok = persister.InitSave(*this);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok)
        afterSave();
    return ok;
}

bool Album::SavePro(AlbumPersister& persister, qint16 saveType)
{
    if (saveType != 0)
        m_enabled = true;
    checkOpen();
    bool ok = false;
    try {
        ok = persister.SavePro(*this, saveType != 0 ? 1 : 0);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok)
        afterSave();
    return ok;
}

bool Album::HTMLOpen(AlbumListingReader& reader)
{
    LoadingScope loading(m_loading);
    try {
        // No database: this album's lists write no rows (it is not the album of the database).
        m_store.reset();
        freshStructures();
        if (!reader.HTMLOpen(*this))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    m_new = false;
    m_dirty = false;
    m_enabled = true;
    return true;
}

QString Album::Name() const
{
    const PropertyPtr p = m_propertyList ? m_propertyList->Item(kAlbumNameKey) : nullptr;
    return p ? p->text() : QString();
}

QString Album::HalFilename() const
{
    auto valueOf = [this](const char* key) {
        const PropertyPtr p = m_propertyList ? m_propertyList->Item(QString::fromUtf8(key)) : nullptr;
        return p ? p->text() : QString();
    };
    return valueOf("工事件名org") + valueOf("請負者名org");
}

bool Album::HalFilenameCheck() const
{
    auto filled = [this](const char* key) {
        const PropertyPtr p = m_propertyList ? m_propertyList->Item(QString::fromUtf8(key)) : nullptr;
        return p && !p->text().isEmpty();
    };
    return filled("工事件名org") && filled("請負者名org");
}

QString Album::getName() const
{
    checkOpen();
    return m_keyText;
}

PropertyListPtr Album::GetPropertyList() const
{
    if (!m_enabled && !m_loading)
        throw InvalidStateError(kTextNotOpen, QStringLiteral("Album.GetPropertyList"));
    return m_propertyList;
}
