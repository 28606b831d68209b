/*
 * Implements one photo's attribute access, its key and folder changes, and the replacement of its
 * attribute list. Each photo hooks itself into its PropertyList as the hook context, so any value
 * assignment in that list reaches the parent list's Update. The destructor and setPropertyList
 * clear the hook only while this photo is still its context. A new key is reported to every
 * PhotoList holding the photo, and a new folder key raises the parent's events. SetTransmitState
 * derives the two transmission attributes from the inspection attributes.
 */
#include "album/Photo.h"

#include "album/ModelErrors.h"
#include "album/PhotoList.h"
#include "common/AppState.h"

Photo::Photo()
{
    setPropertyList(std::make_shared<PropertyList>());
}

Photo::Photo(PropertyListPtr list)
{
    setPropertyList(std::move(list));
}

Photo::~Photo()
{
    // A list that has since been hooked to another photo keeps that photo's hook.
    if (m_propertyList && m_propertyList->assignContext() == this)
        m_propertyList->setAssignHook(nullptr, nullptr);
}

int Photo::index() const
{
    // GetIndex adds 1 to a 0-based index, so a photo missing from its parent also yields 0.
    return m_parent ? m_parent->GetIndex(this) : 0;
}

QString Photo::AttributeText(const QString& key) const
{
    const PropertyPtr p = m_propertyList ? m_propertyList->Item(key) : nullptr;
    return p ? p->text() : QString();
}

void Photo::setKey(const QString& key)
{
    if (key == m_key)
        return;
    // The old key lets each holding list re-file the photo from its old key to the new one.
    const QString before = m_key;
    m_key = key;
    m_holders.each([&](PhotoList* list) { list->keyChanged(*this, before); });
}

QString Photo::PhotoFileName() const
{
    QVariant value;
    // Unlike AttributeText, a missing attribute throws instead of giving "".
    if (!m_propertyList || !m_propertyList->ValueOf(kPhotoFileNameKey, value))
        throw InvalidArgumentError(QStringLiteral("PhotoFileName"));
    return value.toString();
}

void Photo::setPhotoFileName(const QString& name)
{
    const PropertyPtr p = m_propertyList ? m_propertyList->Item(kPhotoFileNameKey) : nullptr;
    if (!p)
        throw InvalidArgumentError(QStringLiteral("PhotoFileName"));
    p->setValue(name);
}

void Photo::setFolderKey(const QString& folderKey)
{
    const QString oldKey = m_folderKey;
    m_folderKey = folderKey;
    // The key is stored even without a parent; only the events are skipped.
    if (!m_parent)
        return;
    PhotoList* list = m_parent;
    list->Update();
    if (m_isRemake)
        return;
    // Old folder first, then new; changeFolderKey raises FolderKeyChanged only while EnableEvent
    // is on.
    list->changeFolderKey(oldKey);
    list->changeFolderKey(folderKey);
    // A renamed folder re-keys its photos: they stay where the panes show them.
    if (!list->folderRenameActive() && !oldKey.isEmpty())
        emit list->RemovePhoto(m_key, oldKey);
    emit list->AppendPhoto(m_key, folderKey);
}

void Photo::setPropertyList(PropertyListPtr list)
{
    // The old list is unhooked first, so its later assignments no longer reach this photo.
    if (m_propertyList && m_propertyList->assignContext() == this)
        m_propertyList->setAssignHook(nullptr, nullptr);
    m_propertyList = std::move(list);
    // A hook rather than a connection: an album holds tens of thousands of photos, and a connection costs each of
    // them a few hundred bytes.
    if (m_propertyList) {
        m_propertyList->setAssignHook(
            [](void* context) {
                const Photo* photo = static_cast<const Photo*>(context);
                // The parent is read when the hook fires, so a later setParent is followed.
                if (photo->m_parent)
                    photo->m_parent->Update();
            },
            this);
    }
}

void Photo::RefrectPropertyList(const PropertyList& list)
{
    const PropertyListPtr old = m_propertyList ? m_propertyList->Clone() : std::make_shared<PropertyList>();
    // The new list is completed before the photo takes it, so a failure leaves the photo as it was.
    const PropertyListPtr fresh = list.Clone();
    // Example: old keys A and B, new keys B and C: B takes the old value, C keeps the model's, and
    // A is dropped unless it is a hidden repeatable copy.
    for (const PropertyPtr& o : *old) {
        if (const PropertyPtr n = fresh->Item(o->key())) {
            n->setValue(o->value());
        } else if (o->MultiValue() && !o->Visible()) {
            fresh->AddAfter(fresh->SearchMulti(o), o->Clone());
        }
    }
    // Only here does the photo change, after every step that can throw.
    setPropertyList(fresh);
    if (m_parent)
        m_parent->Update();
}

QString Photo::PhotoTitleNameHalven() const
{
    auto valueOf = [this](const QString& key) { return m_propertyList ? m_propertyList->TextOf(key) : QString(); };
    // Missing attributes give "", so a photo with neither attribute yields "-".
    return valueOf(QStringLiteral("鉄塔№（自）")) + QLatin1Char('-') + valueOf(QStringLiteral("撮影箇所"));
}

void SetTransmitState(Photo& photo)
{
    const PropertyListPtr& list = photo.propertyList();
    if (!list)
        return;
    auto set = [&list](const QString& key, const QString& value) {
        // A key the list lacks is skipped without error.
        if (const PropertyPtr p = list->Item(key))
            p->setValue(value);
    };
    const PropertyPtr interim = list->Item(QStringLiteral("中間検査"));
    if (interim && interim->text().isEmpty()) {
        set(QStringLiteral("伝送状態"), QString());
        set(QStringLiteral("伝送処理"), QStringLiteral("しない"));
    }
    // This check runs last, so a passed result overrides the empty-interim values when both apply.
    const PropertyPtr result = list->Item(QStringLiteral("検査結果"));
    if (result && result->text() == QStringLiteral("○：合格")) {
        set(QStringLiteral("伝送状態"), QStringLiteral("検査済"));
        set(QStringLiteral("伝送処理"), QStringLiteral("しない"));
    }
}
