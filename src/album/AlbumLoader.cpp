#include "album/AlbumLoader.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/ModelErrors.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace {

const QString kFolderOperation = QStringLiteral("フォルダー情報を取得中です");
const QString kPhotoOperation = QStringLiteral("写真情報を取得中です");

// The characters a folder name may not hold; each becomes "@".
const QString kForbiddenCharacters = QStringLiteral("\\/:,;*?\"<>|");

bool hasForbiddenCharacter(const QString& name)
{
    for (QChar c : name) {
        if (kForbiddenCharacters.contains(c))
            return true;
    }
    return false;
}

// Folders whose stored names held forbidden characters, as stored and as loaded. A load reports them all in one
// message at its end: a damaged or foreign album may hold thousands.
using RenamedFolders = QList<QPair<QString, QString>>;

constexpr int kNamesShown = 20;

// The message about forbidden characters, naming the folders (the first twenty, then how many more).
void warnForbiddenNames(const RenamedFolders& renamed)
{
    if (renamed.isEmpty())
        return;
    QStringList shown;
    for (QChar c : kForbiddenCharacters)
        shown << QString(c);
    QString text = QStringLiteral("フォルダ名に使用禁止の文字(") + shown.join(QLatin1Char(' ')) + QStringLiteral(")が")
        + QLatin1Char('\r') + QStringLiteral("使用されていた為、'@' に変換して続けます。") + QLatin1Char('\r');
    QStringList lines;
    for (const auto& [from, to] : renamed)
        lines << from + QStringLiteral(" → ") + to;
    text += ListWithRest(lines, kNamesShown, QStringLiteral("\r"));
    MsgBox(text, MB::OKOnly | MB::Critical, QStringLiteral("フォルダ名の変更のエラー"));
}

// The names taken among the children of each folder while a tree loads, so that repairing a name that many
// siblings share costs a look-up or two instead of a walk over the siblings for every number tried.
class SiblingNames {
public:
    // `name` itself when no child of `parent` bears it, else the first of name(2), name(3), ... that none bears;
    // the result counts as taken from now on.
    QString take(const FolderList& parent, const QString& name)
    {
        Names& names = namesOf(parent);
        if (!names.taken.contains(name)) {
            names.taken.insert(name);
            return name;
        }
        // Names are only ever added, so the numbers tried before for this name stay taken.
        int& next = names.nextNumber[name];
        next = std::max(next, 2);
        QString candidate;
        do {
            candidate = name + QLatin1Char('(') + QString::number(next++) + QLatin1Char(')');
        } while (names.taken.contains(candidate));
        names.taken.insert(candidate);
        return candidate;
    }

    // Counts the children that `parent` has gained outside `take` (a master tree added under the root).
    void noteAddedChildren(const FolderList& parent, int countBefore)
    {
        const auto it = m_names.find(&parent);
        if (it == m_names.end())
            return;
        const QList<FolderListPtr>& children = parent.children();
        for (qsizetype i = countBefore; i < children.size(); ++i)
            it->taken.insert(children.at(i)->key());
    }

private:
    struct Names {
        QSet<QString> taken;
        QHash<QString, int> nextNumber; // per name, the next number to try
    };

    Names& namesOf(const FolderList& parent)
    {
        auto it = m_names.find(&parent);
        if (it == m_names.end()) {
            it = m_names.insert(&parent, Names());
            for (const FolderListPtr& c : parent)
                it->taken.insert(c->key());
        }
        return *it;
    }

    QHash<const FolderList*, Names> m_names;
};

// A stored folder name made fit for the tree: forbidden characters become "@" (remembered for the message), a name
// that a sibling already bears gets a number. True when the name changed (the caller writes it back to FOLDERT).
bool repairFolderName(const FolderList& siblings, QString& name, SiblingNames& taken, RenamedFolders& renamed)
{
    const QString stored = name;
    const bool forbidden = hasForbiddenCharacter(name);
    if (forbidden)
        name = ToSafeFileName(name);
    name = taken.take(siblings, name);
    if (forbidden)
        renamed.append({stored, name});
    return name != stored;
}

// Folder numbers and the names the load gave them, to be stored in FOLDERT.
using RepairedNames = QList<QPair<qint32, QString>>;

// Stores the repaired names in one transaction: one commit for the whole tree instead of one per folder.
void storeRepairedNames(SqlDatabase& db, const RepairedNames& names)
{
    if (names.isEmpty())
        return;
    try {
        SqlTransaction transaction(db);
        for (const auto& [number, name] : names)
            FolHenkanDB(db, number, name);
        transaction.commit();
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("FolHenkanDB"), e);
    }
}

void yieldTo(ProgressState* progress)
{
    if (progress)
        progress->keepGoing(); // the load cannot be stopped: only lets the window repaint
}

int percentOf(int count, int total)
{
    return total > 0 ? int(qint64(count) * 50 / total) : 0;
}

// The paths of the tree's folder numbers; the first node found depth first wins, as GetFolPathFromFolNum finds it.
void collectFolderPaths(const FolderList& node, QHash<qint32, QString>& paths)
{
    for (const FolderListPtr& child : node) {
        if (!paths.contains(child->FolNumber()))
            paths.insert(child->FolNumber(), child->FullPath());
        collectFolderPaths(*child, paths);
    }
}

} // namespace

bool AlbumLoader::CheckFolderKey(const FolderList& parent, const QString& name)
{
    return parent.IsExists(name);
}

bool AlbumLoader::CheckFolderKeyHenkan(const FolderList& parent, QString& name)
{
    if (!CheckFolderKey(parent, name))
        return false;
    name = SiblingNames().take(parent, name);
    return true;
}

AlbumLoader::AlbumLoader(SqlDatabase& db, const QString& kensaKind)
    : m_db(db), m_kensaKind(kensaKind)
{
}

void AlbumLoader::loadFolderRows(FolderList& root, ProgressState* progress)
{
    SqlDatabase& db = m_db;
    if (progress) {
        progress->setOperation(kFolderOperation);
        progress->setItem(QString());
    }
    MiseiriFolAddDB(db, m_kensaKind);
    m_folderTotal = GetRecordCount(db, QStringLiteral("FOLDERT")) + 1;
    m_folderCount = 0;
    yieldTo(progress);

    QSet<qint32> ancestors; // a damaged table whose parents loop must not recurse for ever
    SiblingNames taken;
    RenamedFolders renamed;
    RepairedNames repaired;
    std::function<void(qint32, FolderList*)> loadUnder = [&](qint32 parentNo, FolderList* parent) {
        const QList<FolderRow> rows = FolderRowsUnder(db, parentNo);
        for (const FolderRow& row : rows) {
            QString name = row.FolderMei;
            const bool changed = repairFolderName(parent ? *parent : root, name, taken, renamed);
            FolderListPtr node = root.newFolder(name, row.FolderType);
            node->setFolNumber(row.FolderNo);
            node->setRoot(&root);
            root.Add(parent, node);
            if (changed)
                repaired.append({row.FolderNo, name});
            ++m_folderCount;
            if (progress && m_folderCount <= m_folderTotal) {
                progress->setValue(percentOf(m_folderCount, m_folderTotal));
                yieldTo(progress);
            }
            if (ancestors.contains(row.FolderNo))
                continue;
            ancestors.insert(row.FolderNo);
            loadUnder(row.FolderNo, node.get());
            ancestors.remove(row.FolderNo);
        }
    };
    loadUnder(-1, nullptr);
    storeRepairedNames(db, repaired);
    warnForbiddenNames(renamed);

    if (progress) {
        progress->setValue(50);
        yieldTo(progress);
    }
}

void AlbumLoader::loadFileTree(const XmlNode& element, FolderList& root, ProgressState* progress)
{
    SqlDatabase& db = m_db;
    if (progress) {
        progress->setOperation(kFolderOperation);
        progress->setItem(QString());
    }
    m_folderTotal = GetRecordCount(db, QStringLiteral("FOLDERT")) + 1;
    m_folderCount = 0;
    yieldTo(progress);
    MiseiriFolAddDB(db, m_kensaKind);

    SiblingNames taken;
    RenamedFolders renamed;
    RepairedNames repaired;
    std::function<void(const XmlNode&, FolderList*)> loadUnder = [&](const XmlNode& parentElement, FolderList* parent) {
        for (const XmlNode& e : parentElement.childElements(QStringLiteral("Folder"))) {
            QString name = e.attribute(QStringLiteral("Key"));
            const QString type = e.attribute(QStringLiteral("FolderType"));
            bool ok = false;
            const qint32 number = e.attribute(QStringLiteral("FolderNo")).trimmed().toInt(&ok);
            if (!ok)
                throw TypeMismatchError(QStringLiteral("AlbumPersisterQma"));
            FolderListPtr node;
            if (type != FolderType::Master) {
                const bool changed = repairFolderName(parent ? *parent : root, name, taken, renamed);
                node = root.newFolder(name, type);
                node->setFolNumber(number);
                node->setRoot(&root);
                root.Add(parent, node);
                if (changed)
                    repaired.append({number, name});
            } else {
                if (hasForbiddenCharacter(name)) {
                    const QString stored = name;
                    name = ToSafeFileName(name);
                    renamed.append({stored, name});
                }
                // The master's own tree comes from its master file; the element's children are not taken.
                if (m_masterLoader) {
                    const int before = root.ChildsCount();
                    m_masterLoader(root, name);
                    taken.noteAddedChildren(root, before);
                }
            }
            ++m_folderCount;
            if (progress && m_folderCount <= m_folderTotal) {
                progress->setValue(percentOf(m_folderCount, m_folderTotal));
                yieldTo(progress);
            }
            if (node)
                loadUnder(e, node.get());
        }
    };
    loadUnder(element, nullptr);
    storeRepairedNames(db, repaired);
    warnForbiddenNames(renamed);

    if (progress) {
        progress->setValue(50);
        yieldTo(progress);
    }
}

void AlbumLoader::loadPhotos(PhotoList& photos, const FolderList* tree, ProgressState* progress)
{
    SqlDatabase& db = m_db;
    if (progress)
        progress->setOperation(kPhotoOperation);
    const int total = GetRecordCount(db, QStringLiteral("PHOTOT")) + 1;
    int count = 0;
    yieldTo(progress);

    // Folder keys by folder number, from the tree loaded before.
    QHash<qint32, QString> folderPaths;
    if (tree)
        collectFolderPaths(*tree, folderPaths);

    // The rows stream past once: a small page cache while they do, so that the cache does not grow to the size of the
    // table beside the photos in memory. The connection's own size is restored afterwards.
    struct StreamingCache {
        SqlDatabase& db;
        qint64 previous;
        explicit StreamingCache(SqlDatabase& d) : db(d), previous(d.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
        {
            db.exec(QStringLiteral("PRAGMA cache_size = -256"));
        }
        ~StreamingCache()
        {
            try {
                db.exec(QStringLiteral("PRAGMA cache_size = ") + QString::number(previous));
                db.exec(QStringLiteral("PRAGMA shrink_memory"));
            } catch (const DbError&) {
            }
        }
    } streamingCache(db);

    // The drawing rows of every photo in one pass, each photo's rows in the order of the table.
    using DrawingRow = std::array<QVariant, 5>;
    QHash<qint32, QList<DrawingRow>> drawings;
    {
        SqlStatement st = db.prepare(QStringLiteral(
            "SELECT PhotoNo, DCol1, DCol2, DCol3, DCol4, DCol5 FROM main.DRAFTT ORDER BY rowid"), false);
        while (st.next()) {
            DrawingRow row;
            for (int c = 0; c < 5; ++c)
                row[c] = st.value(c + 1);
            drawings[qint32(st.integer(0))].append(row);
        }
    }
    const PropertyListPtr model = photos.PhotoPropertyList() ? photos.PhotoPropertyList() : std::make_shared<PropertyList>();
    // The one attribute-to-column mapping of the album database; drawing items have no column.
    const QList<int> columnNumbers = AttributeColumnNumbers(*model);

    // The rows in the order of the table, put in the order of the list (PListNo, then FolderNo) in memory: the
    // engine's sort would hold a copy of every row in memory at once beside the photos being made.
    SqlStatement st = db.prepare(QStringLiteral("SELECT rowid, * FROM PHOTOT ORDER BY rowid"), false);
    const int fileNameColumn = st.columnIndex(QStringLiteral("PhotoFileName"));
    const int folderColumn = st.columnIndex(QStringLiteral("FolderNo"));
    const int listColumn = st.columnIndex(QStringLiteral("PListNo"));
    const int titleColumn = st.columnIndex(QStringLiteral("PCol5"));
    QList<int> valueColumns;
    valueColumns.reserve(columnNumbers.size());
    for (int k : columnNumbers)
        valueColumns << (k > 0 ? st.columnIndex(AttributeColumnName(k)) : -2);
    // Most attribute columns repeat a few values (flags, work types, dates): equal values share one string, found by
    // the row's own bytes. A column whose values mostly differ (file names, titles) stops being pooled once it has
    // shown so over kPoolTrial values: then at most every second of its values is new.
    constexpr qsizetype kPoolTrial = 512;
    struct Pool {
        QHash<QByteArray, QString> texts;
        qsizetype seen = 0;
        bool closed = false;
    };
    QList<Pool> pools(valueColumns.size());
    auto pooled = [&pools](qsizetype column, QByteArrayView raw) {
        Pool& pool = pools[column];
        if (raw.isEmpty() || pool.closed)
            return QString::fromUtf8(raw);
        ++pool.seen;
        const auto found = pool.texts.constFind(QByteArray::fromRawData(raw.data(), raw.size()));
        if (found != pool.texts.constEnd())
            return found.value();
        QString text = QString::fromUtf8(raw);
        if (pool.texts.size() >= kPoolTrial && 2 * pool.texts.size() >= pool.seen) {
            pool.closed = true; // from now on this column's values stand alone
            pool.texts = {};
        } else {
            pool.texts.insert(raw.toByteArray(), text);
        }
        return text;
    };

    // The photos' shared layout: the template's items as they are now (later changes to the template reach no photo
    // through it). Its values serve only the drawing items, which have no column.
    std::shared_ptr<const PropertyList> layout = model->Clone();
    QList<QVariant> layoutValues;
    for (const PropertyPtr& p : layout->items())
        layoutValues << p->value();
    QList<QVariant> values(layoutValues.size());
    // The items "...001" the first drawing row of a photo fills (none in an album whose drawings are "参考図1" to
    // "参考図3": FillOldDrawingItems fills those).
    const bool oldDrawingItems = layout->IsExists(QStringLiteral("参考図1"))
        && !layout->IsExists(QStringLiteral("参考図ファイル名001"));
    const QStringList stems = DrawingItemStems();
    QList<qsizetype> firstDrawingItems;
    for (const QString& stem : stems) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < layoutValues.size() && index < 0 && !oldDrawingItems; ++i) {
            if (layout->items().at(i)->key() == stem + QStringLiteral("001"))
                index = i;
        }
        firstDrawingItems << index;
    }

    // The place of a row in the list: its PListNo and FolderNo (NULL first, as the engine sorts), in the order of
    // the table where they are equal.
    struct Placed {
        qint64 listNo;
        qint64 folderNo;
        qint64 rowid;
        PhotoPtr photo;
        bool listNull;
        bool folderNull;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(std::max(total - 1, 0)));
    bool otherKeys = false; // a text or real PListNo or FolderNo: the engine orders the rows
    const auto keyOf = [&](int column, qint64& number, bool& null) {
        null = column < 0 || st.isNull(column);
        number = 0;
        if (!null) {
            otherKeys = otherKeys || !st.isInteger(column);
            number = st.integer(column);
        }
    };
    const QString progressItemTail = QStringLiteral("を処理しています。");
    const QString progressTotal = QLatin1Char('/') + QString::number(total) + QLatin1Char(')');

    while (st.next()) {
        Placed row;
        row.rowid = st.integer(0);
        keyOf(listColumn, row.listNo, row.listNull);
        keyOf(folderColumn, row.folderNo, row.folderNull);

        const QString fileName = st.text(fileNameColumn);
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString key = dot >= 0 ? fileName.left(dot) : QString();

        // The photo holds its values only, beside the layout every photo shares (its Property objects are made when
        // a caller first asks for them).
        for (qsizetype i = 0; i < values.size(); ++i) {
            const int c = valueColumns.at(i);
            if (c == -2) {
                values[i] = layoutValues.at(i); // a drawing item: the template's value unless DRAFTT says otherwise
                continue;
            }
            const QByteArrayView raw = c < 0 ? QByteArrayView() : st.utf8(c);
            if (raw.isNull())
                values[i] = QVariant();
            else
                values[i] = pooled(i, raw);
        }
        const auto found = drawings.constFind(QStringView(key).right(7).toInt());
        if (found != drawings.constEnd() && !found->isEmpty()) {
            // The first drawing row fills the items "...001" of the template.
            for (int c = 0; c < stems.size(); ++c) {
                const qsizetype i = firstDrawingItems.at(c);
                if (i >= 0)
                    values[i] = found->first()[c];
            }
        }
        PropertyListPtr list = PropertyList::WithValues(layout, values);

        if (found != drawings.constEnd() && FillOldDrawingItems(*list, *found)) {
            // an album without a version: its drawings are the items "参考図1" to "参考図3"
        } else if (found != drawings.constEnd() && found->size() > 1) {
            // Further rows add copies of the drawing items (the first row's values, set above, are set again).
            SetDrawingItemsFromRows(*list, *found);
        }
        auto photo = std::make_shared<Photo>(std::move(list));
        photo->setParent(&photos);
        photo->setPhotoFolder(photos.PhotoFolder());
        photo->setStampFolder(photos.StampFolder());
        photo->setKey(key);
        photo->setStampFileName(StampFileNameForKey(key));
        photo->setIsRemake(true);
        photo->setFolderKey(folderPaths.value(qint32(st.integer(folderColumn))));
        photo->setIsRemake(false);
        row.photo = std::move(photo);
        placed.push_back(std::move(row));

        ++count;
        if (progress) {
            progress->setItem((titleColumn >= 0 ? st.text(titleColumn) : QString()) + progressItemTail);
            progress->setOperation(QLatin1Char('(') + QString::number(count) + progressTotal);
            if (count <= total)
                progress->setValue(percentOf(count, total) + 50);
            yieldTo(progress);
        }
    }
    st = SqlStatement();

    if (otherKeys) {
        // Keys the engine compares by its own rules: its order of the row numbers.
        QHash<qint64, qsizetype> rank;
        rank.reserve(qsizetype(placed.size()));
        SqlStatement order = db.prepare(QStringLiteral("SELECT rowid FROM PHOTOT ORDER BY PListNo ASC,FolderNo ASC"), false);
        while (order.next())
            rank.insert(order.integer(0), rank.size());
        std::stable_sort(placed.begin(), placed.end(), [&rank](const Placed& a, const Placed& b) {
            return rank.value(a.rowid, -1) < rank.value(b.rowid, -1);
        });
    } else {
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            if (a.listNull != b.listNull)
                return a.listNull;
            if (a.listNo != b.listNo)
                return a.listNo < b.listNo;
            if (a.folderNull != b.folderNull)
                return a.folderNull;
            return a.folderNo < b.folderNo;
        });
    }
    for (Placed& row : placed)
        photos.Add(std::move(row.photo));

    if (progress) {
        progress->setValue(100);
        yieldTo(progress);
    }
}

void AlbumLoader::loadDrafts(DraftList& drafts)
{
    SqlDatabase& db = m_db;
    SqlStatement st = db.prepare(QStringLiteral("SELECT DraftNo, DraftFileName FROM main.DRAFTT ORDER BY rowid"), false);
    while (st.next()) {
        DraftPtr d = drafts.Add();
        d->setKey(QStringLiteral("D") + QStringLiteral("%1").arg(st.integer(0), 7, 10, QLatin1Char('0')));
        d->setDraftFileName(st.text(1));
    }
}
