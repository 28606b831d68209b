/*
 * Holds one shared search-and-replace state over a source photo list. Up to three conditions
 * (SearchText, SearchProperty, SearchAndOr) form groups: conditions joined by And chain together,
 * and Or starts a new group. A photo matches when every non-empty condition of some group holds.
 * BuildResultList gathers the matching photos and CollectHits the matching attributes of one
 * photo. SearchNext and SearchPrevious walk those hits with m_currentPhoto and m_currentProperty
 * as the cursor into m_result. changePhotoModule replaces text inside one store transaction,
 * restoring in-memory values when the commit fails.
 */
#include "attributes/SearchPhotoMod.h"

#include "album/AlbumStore.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"

namespace {

const QString kEndText = QStringLiteral("検索が終了しました。");
const QString kEndTitle = QStringLiteral("検索結果");
const QString kDrawingFileKey = QStringLiteral("参考図ファイル名");

void showEnd()
{
    MsgBox(kEndText, MB::OKOnly | MB::Information, kEndTitle);
}

// Compares shared pointers by identity; returns -1 for a null photo or one not in the list.
int indexOfPhoto(const PhotoList& list, const PhotoPtr& photo)
{
    if (!photo)
        return -1;
    const auto& items = list.items();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) == photo)
            return i;
    }
    return -1;
}

} // namespace

SearchPhotoMod& SearchPhotoMod::shared()
{
    // A function-local static, so every caller shares one instance, built on first use.
    static SearchPhotoMod state;
    return state;
}

void SearchPhotoMod::ClearSearchCondition()
{
    // Three conditions: property 0 (any visible attribute), empty texts, And joins.
    SearchProperty = {0, 0, 0};
    SearchText = {};
    SearchAndOr = {And, And};
    SearchReplaceText.clear();
    m_folderPath.clear();
    m_replaceMode = false;
    m_result.reset();
    m_currentPhoto.reset();
    m_currentProperty.reset();
}

void SearchPhotoMod::setSourcePhotoList(PhotoList* photos)
{
    m_source = photos;
    // SearchProperty numbers count the visible items of this cloned template; without a source or
    // property list there is none.
    m_template = photos && photos->PhotoPropertyList() ? photos->PhotoPropertyList()->Clone() : PropertyListPtr();
}

void SearchPhotoMod::SetResultPhotoList(std::shared_ptr<PhotoList> list)
{
    // A different list drops the cursor; setting the same list again keeps it.
    if (list != m_result) {
        m_currentPhoto.reset();
        m_currentProperty.reset();
    }
    m_result = std::move(list);
}

// ---------------------------------------------------------------------------------------------------------------
// Conditions

bool SearchPhotoMod::conditionHoldsFor(const Photo& photo, const Property& property, int i) const
{
    // While replacing, the attribute just shown keeps its place among the hits after its text changed.
    if (m_replaceMode && m_currentPhoto.get() == &photo && m_currentProperty
        && property.key() == m_currentProperty->key())
        return true;
    return property.text().contains(SearchText.at(i), Qt::CaseSensitive);
}

bool SearchPhotoMod::conditionHolds(const Photo& photo, int i) const
{
    const PropertyListPtr& list = photo.propertyList();
    if (!list)
        return false;
    const int chosen = SearchProperty.at(i);
    // 0 or below: the condition holds if any visible attribute contains the text.
    if (chosen <= 0) {
        for (const PropertyPtr& p : *list) {
            if (p->Visible() && conditionHoldsFor(photo, *p, i))
                return true;
        }
        return false;
    }
    // chosen counts visible template items from 1. With template A (visible), B (hidden), C
    // (visible), chosen 2 picks C, which is then looked up in the photo by key.
    int k = 0;
    if (m_template) {
        for (const PropertyPtr& t : *m_template) {
            if (t->Visible() && ++k == chosen) {
                const PropertyPtr p = list->Item(t->key());
                return p && conditionHoldsFor(photo, *p, i);
            }
        }
    }
    // A number past the last visible template item never holds.
    return false;
}

int SearchPhotoMod::nextInGroup(int i) const
{
    int j = i;
    // Follows And joins from i past empty texts. With joins {And, Or} and texts {"a", "", "c"}:
    // from 0, condition 1 is empty and join 1 is Or, so the result is -1.
    while (j < 2 && SearchAndOr.at(j) == And) {
        ++j;
        if (!SearchText.at(j).isEmpty())
            return j;
    }
    return -1;
}

QList<int> SearchPhotoMod::groupStarts() const
{
    QList<int> starts;
    int start = 0;
    // With joins {Or, And} the groups are [0] and [1, 2]; each start is the group's first
    // non-empty condition, and an all-empty group adds no start.
    while (start <= 2) {
        int k = start;
        int end = start; // the last condition of the group
        while (end < 2 && SearchAndOr.at(end) == And)
            ++end;
        while (k <= end && SearchText.at(k).isEmpty())
            ++k;
        if (k <= end)
            starts << k;
        start = end + 1;
    }
    return starts;
}

bool SearchPhotoMod::photoMatchesFrom(const Photo& photo, int i) const
{
    if (!conditionHolds(photo, i))
        return false;
    const int next = nextInGroup(i);
    return next < 0 || photoMatchesFrom(photo, next);
}

bool SearchPhotoMod::inScope(const Photo& photo) const
{
    const QString path = m_folderPath.trimmed();
    if (path.isEmpty())
        return true;
    const QString& key = photo.FolderKey();
    // A folder matches itself or anything below it: for path "A", key "A\B" matches and "AB" does
    // not.
    return key == path || key.startsWith(path + QLatin1Char('\\'));
}

QList<PhotoPtr> SearchPhotoMod::BuildResultList() const
{
    QList<PhotoPtr> result;
    if (!m_source)
        return result;
    // Photos of the first group come first, then new ones of later groups; contains keeps each
    // photo once.
    for (const int start : groupStarts()) {
        for (const PhotoPtr& photo : *m_source) {
            if (inScope(*photo) && !result.contains(photo) && photoMatchesFrom(*photo, start))
                result << photo;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Hits of one photo

bool SearchPhotoMod::collectConditionHits(const Photo& photo, int i, QList<PropertyPtr>& hits) const
{
    const PropertyListPtr& list = photo.propertyList();
    if (!list)
        return false;
    // For an any-attribute condition, every holding attribute becomes a hit.
    bool held = false;
    const int chosen = SearchProperty.at(i);
    if (chosen <= 0) {
        for (const PropertyPtr& p : *list) {
            if (p->Visible() && conditionHoldsFor(photo, *p, i)) {
                held = true;
                addHit(photo, p, i, hits);
            }
        }
        return held;
    }
    int k = 0;
    if (m_template) {
        for (const PropertyPtr& t : *m_template) {
            if (t->Visible() && ++k == chosen) {
                const PropertyPtr p = list->Item(t->key());
                if (p && conditionHoldsFor(photo, *p, i)) {
                    addHit(photo, p, i, hits);
                    return true;
                }
                return false;
            }
        }
    }
    return false;
}

void SearchPhotoMod::addHit(const Photo& photo, const PropertyPtr& property, int i, QList<PropertyPtr>& hits) const
{
    // An attribute already hit is skipped, together with its chain.
    for (const PropertyPtr& hit : hits) {
        if (hit && hit->key() == property->key())
            return;
    }
    hits << property;
    const int at = int(hits.size()) - 1;
    const int next = nextInGroup(i);
    // A false return means nothing was added. When the group's later conditions fail for this
    // photo, the hit is nulled rather than removed, and CollectHits drops the nulls.
    if (next >= 0 && !collectConditionHits(photo, next, hits))
        hits[at].reset();
}

QList<PropertyPtr> SearchPhotoMod::CollectHits(const Photo& photo) const
{
    QList<PropertyPtr> hits;
    for (const int start : groupStarts())
        collectConditionHits(photo, start, hits);
    hits.removeAll(PropertyPtr());
    return hits;
}

// ---------------------------------------------------------------------------------------------------------------
// Stepping

void SearchPhotoMod::clearPosition(PhotoPtr& photo, PropertyPtr& property)
{
    m_currentPhoto.reset();
    m_currentProperty.reset();
    photo.reset();
    property.reset();
}

std::shared_ptr<PhotoList> SearchPhotoMod::SearchNext(bool rebuild, PhotoPtr& photo, PropertyPtr& property)
{
    photo.reset();
    property.reset();
    // An empty first condition means no search at all.
    if (SearchText.at(0).isEmpty())
        return nullptr;
    if (rebuild) {
        auto list = std::make_shared<PhotoList>();
        for (const PhotoPtr& p : BuildResultList())
            list->Add(p);
        // With no matches, a message is shown and the earlier m_result is kept.
        if (list->count() == 0) {
            MsgBox(QStringLiteral("検索が終了しましたが、写真が見つかりませんでした。"), MB::OKOnly | MB::Information,
                   QStringLiteral("検索結果無し"));
            return nullptr;
        }
        m_result = std::move(list);
        m_currentPhoto.reset();
        m_currentProperty.reset();
    }
    if (!m_result)
        return nullptr;

    const auto& photos = m_result->items();
    // A cursor photo not in the result, including none, restarts at the first photo.
    int from = indexOfPhoto(*m_result, m_currentPhoto);
    if (from < 0) {
        from = 0;
        m_currentProperty.reset();
    }
    for (int n = from; n < photos.size(); ++n) {
        const PhotoPtr& candidate = photos.at(n);
        for (const PropertyPtr& hit : CollectHits(*candidate)) {
            // A null cursor property means take the next hit. For hits [A, B, C] with cursor B, A
            // is passed, B resets the cursor, and C is returned.
            if (!m_currentProperty) {
                m_currentPhoto = candidate;
                m_currentProperty = hit;
                photo = candidate;
                property = hit;
                return m_result;
            }
            if (hit->key() == m_currentProperty->key())
                m_currentProperty.reset();
        }
        // The attribute shown last belongs to this photo only: the next photo starts at its first hit.
        m_currentProperty.reset();
    }
    // Past the last hit, the cleared cursor makes the next call start again at the first photo;
    // m_result is still returned.
    showEnd();
    clearPosition(photo, property);
    return m_result;
}

void SearchPhotoMod::SearchPrevious(PhotoPtr& photo, PropertyPtr& property)
{
    photo.reset();
    property.reset();
    if (!m_result || m_result->count() == 0)
        return;
    const auto& photos = m_result->items();
    // Without a cursor, the walk starts at the last photo's last hit.
    int at = indexOfPhoto(*m_result, m_currentPhoto);
    if (at < 0) {
        at = int(photos.size()) - 1;
        m_currentProperty.reset();
    }
    const PhotoPtr current = photos.at(at);
    const QList<PropertyPtr> hits = CollectHits(*current);
    // Walks backwards in the same way SearchNext walks forward.
    for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
        if (!m_currentProperty) {
            m_currentPhoto = current;
            m_currentProperty = *it;
            photo = current;
            property = *it;
            return;
        }
        if ((*it)->key() == m_currentProperty->key())
            m_currentProperty.reset();
    }
    // Past the first photo's first hit, the cleared cursor makes the next call restart at the last
    // photo.
    if (at == 0) {
        showEnd();
        clearPosition(photo, property);
        return;
    }
    const PhotoPtr previous = photos.at(at - 1);
    const QList<PropertyPtr> previousHits = CollectHits(*previous);
    // Only the photo right before is looked at; with no hits there, the cursor is cleared.
    if (previousHits.isEmpty()) {
        clearPosition(photo, property);
        return;
    }
    m_currentPhoto = previous;
    m_currentProperty = previousHits.last();
    photo = previous;
    property = m_currentProperty;
}

// ---------------------------------------------------------------------------------------------------------------
// Replacing

bool SearchPhotoMod::IsIdentifierItem(const QString& key)
{
    // The photo file name, and any key beginning with the drawing-file key, identify a photo.
    return key == kPhotoFileNameKey || key.startsWith(kDrawingFileKey);
}

bool SearchPhotoMod::IsReplaceable(const Property& property)
{
    // Locked attributes, check boxes and identifier items are never replaced.
    return !property.Locked() && property.PropertyType() != QLatin1String("CheckBox")
        && !IsIdentifierItem(property.key());
}

QString SearchPhotoMod::ReplacedValue(const Property& property, const QString& search, const QString& replacement)
{
    const QString old = property.text();
    const QString replaced = ReplaceText(property.value(), search, replacement);
    // SelectItems are ";"-separated. For items "A;B", replacing A with C gives "C", which is not
    // listed, so the old text is kept.
    if (!property.SelectItems().isEmpty() && !property.SelectItems().split(QLatin1Char(';')).contains(replaced))
        return old;
    return replaced;
}

bool SearchPhotoMod::ReplaceInProperty(Photo& photo, Property& property, const QString& search,
                                       const QString& replacement, const QString& failureTitle, bool& writeFailed)
{
    writeFailed = false;
    const QVariant old = property.value();
    const QString replaced = ReplacedValue(property, search, replacement);
    // An unchanged text writes nothing and returns false with writeFailed still false.
    if (replaced == property.text())
        return false;
    property.setValue(replaced);
    // Written at once when the photo's parent has a store; without one, the change stays in
    // memory.
    AlbumStore* store = photo.Parent() ? photo.Parent()->store() : nullptr;
    if (store && !store->UpdatePhotoData(photo)) {
        // The row keeps the old value: so does the photo.
        property.setValue(old);
        writeFailed = true;
        MsgBox(QStringLiteral("写真 %1 の「%2」を保存できませんでした。置換前の値に戻しました。")
                   .arg(photo.key(), property.Caption()),
               MB::OKOnly | MB::Exclamation, failureTitle);
        return false;
    }
    return true;
}

int SearchPhotoMod::changePhotoModule(PhotoPtr& photo, PropertyPtr& property)
{
    // Cleared first; afterwards photo and property name the last attribute replaced.
    clearPosition(photo, property);
    const QList<PhotoPtr> result = BuildResultList();
    if (result.isEmpty())
        return 0;
    const QString search = SearchText.at(0);
    // The rows are written in one transaction of the album database (each row write nests in it): a failed row
    // keeps the rows written before it, a failed commit takes every value back.
    AlbumStore* store = m_source ? m_source->store() : nullptr;
    // Bracketed only when BeginTrans succeeds; otherwise each row write stands alone, with no
    // commit or rollback.
    const bool bracketed = store && store->BeginTrans();
    QList<QPair<PropertyPtr, QVariant>> changed;
    int count = 0;
    for (const PhotoPtr& p : result) {
        if (!p->propertyList())
            continue;
        bool failed = false;
        for (const PropertyPtr& attribute : *p->propertyList()) {
            // Only the first condition's text is searched for, whatever the other conditions say.
            if (!IsReplaceable(*attribute) || !attribute->text().contains(search, Qt::CaseSensitive))
                continue;
            const QVariant old = attribute->value();
            if (!ReplaceInProperty(*p, *attribute, search, SearchReplaceText, QStringLiteral("changePhotoModule"),
                                   failed)) {
                // A failed write stops the whole run, leaving later photos untouched.
                if (failed)
                    break;
                continue;
            }
            // Each old value is kept so that a failed commit can restore it.
            changed.append({attribute, old});
            ++count;
            photo = p;
            property = attribute;
        }
        if (failed)
            break;
    }
    // On a failed commit the store rolls back, every changed value is restored in memory, and 0 is
    // returned.
    if (bracketed && !store->CommitTrans()) {
        store->Rollback();
        for (const auto& [attribute, old] : changed)
            attribute->setValue(old);
        photo.reset();
        property.reset();
        return 0;
    }
    // The number of attributes whose value changed.
    return count;
}
