#include "album/AlbumLoader.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/ModelErrors.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "common/XmlStream.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <numeric>
#include <optional>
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

// The "Folder" elements of a folder section of a settings file in document order, read as a stream whether the
// section is held as its text or is a tree: `enter` is asked for each folder whose parent folder was entered (the
// section's own folders at level 0) whether its folders are read too; `leave` follows the last of those. What the
// callbacks throw ends the read and is thrown again after it: nothing may pass through the parser.
class FolderSectionWalk : public XmlStreamHandler {
public:
    using Enter = std::function<bool(const XmlStreamAttributes& attributes, int level)>;
    using Leave = std::function<void()>;

    static void walk(const XmlNode& section, const Enter& enter, const Leave& leave)
    {
        if (section.isNull())
            return;
        FolderSectionWalk w(enter, leave);
        const bool read = XmlStreamElement(section, w);
        if (w.m_thrown)
            std::rethrow_exception(w.m_thrown);
        // The held text of a section is what the pruned read wrote: it reads as the file did.
        if (!read)
            throw TypeMismatchError(QStringLiteral("AlbumPersisterQma"));
    }

    bool startElement(const QString& name, const XmlStreamAttributes& attributes) override
    {
        if (m_open.isEmpty()) {
            m_open.append(Open::Section);
            return true;
        }
        const Open parent = m_open.last();
        if (parent == Open::Skipped || name != QLatin1String("Folder")) {
            m_open.append(Open::Skipped);
            return true;
        }
        try {
            m_open.append(m_enter(attributes, m_entered) ? Open::Entered : Open::Skipped);
        } catch (...) {
            m_thrown = std::current_exception();
            return false;
        }
        if (m_open.last() == Open::Entered)
            ++m_entered;
        return true;
    }
    bool endElement() override
    {
        if (m_open.takeLast() != Open::Entered)
            return true;
        --m_entered;
        try {
            m_leave();
        } catch (...) {
            m_thrown = std::current_exception();
            return false;
        }
        return true;
    }
    bool text(QStringView) override { return true; }

private:
    FolderSectionWalk(const Enter& enter, const Leave& leave) : m_enter(enter), m_leave(leave) {}
    enum class Open { Section, Entered, Skipped };
    const Enter& m_enter;
    const Leave& m_leave;
    QList<Open> m_open;
    int m_entered = 0;
    std::exception_ptr m_thrown;
};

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

// The names the load gave folders, to be stored in FOLDERT: each over the one row it was made from - the row itself
// (`rowid`), or (a folder of the file's tree, `rowid` 0) the row of its number while that row still holds the name
// the repair was made from (`stored`) - never over another row of its number or a row named otherwise since.
struct RepairedName {
    qint64 rowid = 0;
    qint32 number = 0;
    QString stored;
    QString name;
};
using RepairedNames = QList<RepairedName>;

// Stores the repaired names in one transaction: one commit for the whole tree instead of one per folder.
void storeRepairedNames(SqlDatabase& db, const RepairedNames& names)
{
    if (names.isEmpty())
        return;
    try {
        SqlTransaction transaction(db);
        for (const RepairedName& n : names) {
            if (n.rowid != 0)
                db.execute(QStringLiteral("UPDATE main.FOLDERT SET FolderMei=? WHERE rowid=?"), {n.name, n.rowid});
            else
                db.execute(QStringLiteral("UPDATE main.FOLDERT SET FolderMei=? WHERE FolderNo=? AND FolderMei=?"),
                           {n.name, n.number, n.stored});
        }
        transaction.commit();
    } catch (const DbError& e) {
        ShowDbError(QStringLiteral("FolHenkanDB"), e);
    }
}

// Writes each folder of a loop that is shown at the top as a top-level row after the others, as a move to the top
// writes it: its parents led back to itself, so its row held no place to keep, and a move of a folder below it would
// otherwise carry it along unseen. One transaction for all.
void storeLoopBreaks(SqlDatabase& db, const QList<qint32>& numbers)
{
    if (numbers.isEmpty())
        return;
    try {
        SqlTransaction transaction(db);
        qint32 order = GetMaxValue(db, QStringLiteral("FOLDERT"), {DbEq(QStringLiteral("ParentNo"), -1)},
                                   QStringLiteral("POrder"));
        for (qint32 number : numbers)
            MoveFolderData(db, number, -1, order = OrderAfter(order));
        transaction.commit();
    } catch (const AppError& e) {
        ShowDbError(QStringLiteral("MoveFolderData"), e);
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

// What a number column of the current row holds when it is a value and no number of the rows (SqlStatement::number):
// a text, a real, a blob or an integer beyond the program's numbers, as "column：value"; "" for a number and for
// none (NULL), which every reader reads as none too.
QString notANumber(const SqlStatement& st, int column)
{
    if (!st.holdsOtherThanNumber(column))
        return QString();
    const QVariant value = st.value(column);
    const QString shown = value.typeId() == QMetaType::QByteArray
        ? QStringLiteral("バイナリ %1 バイト").arg(value.toByteArray().size())
        : value.toString();
    return st.columnName(column) + QStringLiteral("：") + shown;
}

// One FOLDERT row as the tree is built from it. A number or a parent number that is not a whole number is none.
struct StoredFolder {
    QString name;
    QString type;
    qint64 rowid = 0;
    qint32 number = 0;
    qint32 parent = 0;
    bool numbered = false;
    bool parented = false;
    QString beyondNumber; // a number or parent number outside the program's numbers, as the row holds it
    QString beyondParent;
    QString otherOrder; // a POrder that is no number (notANumber): the row is ordered after its numbered siblings
};

// Every row of a folder table, in the order siblings are shown (POrder, then the order of the table).
QList<StoredFolder> readFolderRows(SqlDatabase& db, const QString& table)
{
    QList<StoredFolder> rows;
    SqlStatement st = db.prepare(QStringLiteral("SELECT FolderNo, FolderMei, FolderType, ParentNo, rowid, POrder FROM ")
                                     + db.tableRef(table) + QStringLiteral(" ORDER BY POrder, rowid"),
                                 false);
    while (st.next()) {
        StoredFolder row;
        row.rowid = st.integer(4);
        const std::optional<qint32> number = st.number(0);
        row.numbered = number.has_value();
        row.number = number.value_or(0);
        if (!number && st.isInteger(0))
            row.beyondNumber = st.text(0);
        row.name = st.text(1);
        row.type = st.text(2);
        const std::optional<qint32> parent = st.number(3);
        row.parented = parent.has_value();
        row.parent = parent.value_or(0);
        if (!parent && st.isInteger(3))
            row.beyondParent = st.text(3);
        row.otherOrder = notANumber(st, 5);
        rows.append(row);
    }
    return rows;
}

// The kinds of folder the tree shows at the top as what they are: the user's folders and master folders, and one
// of each box - the unsorted box (a "Temp" folder of that name) and the management boxes - which show neither
// folders under them nor, but for the unsorted box, photos. The tree shows any other folder at the top not at all.
class TopLevelKinds {
public:
    // Whether the row fits at the top as its kind; `box` tells which of the boxes it is.
    bool fits(const StoredFolder& row, ShownFolderTree::Box* box)
    {
        *box = ShownFolderTree::Box::None;
        const QString type = row.type.toLower();
        if (type == QLatin1String("user") || type == QLatin1String("master"))
            return true;
        const bool unsortedBox = type == QLatin1String("temp") && row.name == kUnsortedBoxName;
        if (!unsortedBox && type != QLatin1String("index_c") && type != QLatin1String("index_d"))
            return false;
        if (m_boxes.contains(type))
            return false;
        m_boxes.insert(type);
        *box = unsortedBox ? ShownFolderTree::Box::Unsorted : ShownFolderTree::Box::Management;
        return true;
    }

private:
    QSet<QString> m_boxes;
};

// The paths of the tree's folder numbers; the first node found depth first wins, as GetFolPathFromFolNum finds it.
void collectFolderPaths(const FolderList& node, QHash<qint32, QString>& paths)
{
    for (const FolderListPtr& child : node) {
        if (!paths.contains(child->FolNumber()))
            paths.insert(child->FolNumber(), child->FullPath());
        collectFolderPaths(*child, paths);
    }
}

// The management boxes at the top of the tree, which show no photos: their names by number.
QHash<qint32, QString> managementBoxes(const FolderList& root)
{
    QHash<qint32, QString> boxes;
    for (const FolderListPtr& child : root) {
        const QString type = child->FolderType().toLower();
        if ((type == QLatin1String("index_c") || type == QLatin1String("index_d"))
            && !boxes.contains(child->FolNumber()))
            boxes.insert(child->FolNumber(), child->key());
    }
    return boxes;
}

} // namespace

QString DamagedRowsText(const QString& albumFile, const DamagedRows& damaged)
{
    using Kind = DamagedRows::Kind;
    const QString crlf = QStringLiteral("\r\n");
    // Each kind: its heading, and the line of one folder or photo from its name and detail.
    struct Section {
        Kind kind;
        QString heading;
        std::function<QString(const QString& name, const QString& detail)> line;
    };
    const auto quoted = [](const QString& name) { return QStringLiteral("「") + name + QStringLiteral("」"); };
    const Section sections[] = {
        {Kind::FolderLoop, QStringLiteral("■親フォルダをたどると自分に戻るため、最上位へ移したフォルダ："),
         [](const QString& name, const QString& detail) {
             return name + QStringLiteral("（親をたどると ") + detail + QStringLiteral(" と戻ります）");
         }},
        {Kind::MissingParent, QStringLiteral("■親フォルダがないため、最上位に表示したフォルダ："),
         [](const QString& name, const QString& detail) {
             return name
                 + (detail.isEmpty()
                        ? QStringLiteral("（親フォルダの番号がありません）")
                        : QStringLiteral("（親フォルダの番号 ") + detail + QStringLiteral(" のフォルダがありません）"));
         }},
        {Kind::FolderInBox, QStringLiteral("■未整理箱や管理情報の下にあったため、最上位に表示したフォルダ："),
         [&](const QString& name, const QString& detail) {
             return name + QStringLiteral("（") + quoted(detail) + QStringLiteral("の下にありました）");
         }},
        {Kind::UnshownFolderKind, QStringLiteral("■最上位に置けない種類のため、通常のフォルダとして表示したフォルダ："),
         [](const QString& name, const QString& detail) {
             return name + QStringLiteral("（種類：") + (detail.isEmpty() ? QStringLiteral("なし") : detail)
                 + QStringLiteral("）");
         }},
        {Kind::DuplicateFolder,
         QStringLiteral(
             "■フォルダ番号が重複しているため、表示していないフォルダ（その番号の写真とフォルダは、同じ番号のフォルダに"
             "表示しています）："),
         [&](const QString& name, const QString& detail) {
             return name + QStringLiteral("（") + quoted(detail) + QStringLiteral("と同じ番号です）");
         }},
        {Kind::FolderWithoutNumber,
         QStringLiteral("■フォルダ番号がないため、表示していないフォルダ（写真は入っていません）："),
         [](const QString& name, const QString& detail) {
             // A number the row holds beyond the program's numbers is none: its photos are in the unsorted box.
             return detail.isEmpty() ? name
                                     : name + QStringLiteral("（フォルダ番号 ") + detail
                     + QStringLiteral(" は扱える範囲（") + QString::number(std::numeric_limits<qint32>::min())
                     + QStringLiteral("～") + QString::number(std::numeric_limits<qint32>::max())
                     + QStringLiteral("）の外です）");
         }},
        {Kind::PhotoMoved, QStringLiteral("■フォルダが存在しないため、未整理箱へ移した写真："),
         [](const QString& name, const QString& detail) {
             return name + QStringLiteral("（フォルダ番号 ") + detail + QStringLiteral("）");
         }},
        {Kind::PhotoInBox, QStringLiteral("■写真を置けないフォルダにあったため、未整理箱に表示した写真："),
         [&](const QString& name, const QString& detail) {
             return name + QStringLiteral("（") + quoted(detail) + QStringLiteral("にありました）");
         }},
        {Kind::PhotoOutsideTree, QStringLiteral("■フォルダが見つからないため、未整理箱に表示した写真："),
         [](const QString& name, const QString& detail) {
             return name + QStringLiteral("（フォルダ番号 ") + (detail.isEmpty() ? QStringLiteral("なし") : detail)
                 + QStringLiteral("）");
         }},
        {Kind::DuplicatePhoto, QStringLiteral("■同じ写真の行が重複しているため、表示していない行："),
         [&](const QString& name, const QString& detail) {
             return name + QStringLiteral("（同じ写真を") + quoted(detail) + QStringLiteral("に表示しています）");
         }},
        {Kind::NotANumber,
         QStringLiteral("■番号の欄に番号として読めない値がある行（その欄は番号なしとして読んでいます）："),
         [](const QString& name, const QString& detail) { return name + QStringLiteral("（") + detail + QStringLiteral("）"); }},
        {Kind::DrawingWithoutPhoto, QStringLiteral("■その番号の写真がないため、どの写真にも表示していない参考図："),
         [](const QString& name, const QString& detail) {
             return name + QStringLiteral("（写真番号 ") + detail + QStringLiteral("）");
         }},
    };

    QString text =
        QStringLiteral("アルバム") + crlf + crlf + QStringLiteral("『") + albumFile + QStringLiteral("』") + crlf + crlf
        + QStringLiteral(
            "のデータベースに正しくない行がありました。すべての写真が見えるよう、次のように表示しています。");
    bool written = false; // a folder moved to the top, photos moved to the unsorted box
    bool shownOnly = false;
    for (const Section& section : sections) {
        QStringList lines;
        for (const DamagedRows::Item& item : damaged.items) {
            if (item.kind == section.kind)
                lines << QStringLiteral("　") + section.line(VisibleName(item.name), VisibleName(item.detail));
        }
        if (lines.isEmpty())
            continue;
        (section.kind == Kind::FolderLoop || section.kind == Kind::PhotoMoved ? written : shownOnly) = true;
        text += crlf + crlf + section.heading + ListWithRest(lines, 10, crlf);
    }
    // What was written (what was moved), and that the rest is only how the album is shown.
    if (written)
        text += crlf + crlf + QStringLiteral("移したフォルダと写真は、その位置をデータベースに記録しました。");
    if (shownOnly) {
        text += crlf + crlf
            + (written ? QStringLiteral("ほかはデータベースの行をそのままにしています。")
                       : QStringLiteral("データベースの行はそのままにしています。"))
            + QStringLiteral("フォルダや写真を移動すると、その位置がデータベースに記録されます。");
    }
    return text;
}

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

ShownFolderTree::ShownFolderTree(SqlDatabase& db, const QString& table)
{
    using Kind = DamagedRows::Kind;
    // Every row at once, in the order of the walk among siblings; the children of each number in that order.
    const QList<StoredFolder> rows = readFolderRows(db, table);
    QHash<qint32, QList<qsizetype>> childrenOf;
    QHash<qint32, qsizetype> firstOfNumber;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const StoredFolder& row = rows.at(i);
        if (row.numbered && !firstOfNumber.contains(row.number))
            firstOfNumber.insert(row.number, i);
        if (row.parented)
            childrenOf[row.parent].append(i);
    }

    std::vector<bool> done(size_t(rows.size()), false); // each row is placed, or passed over, once
    TopLevelKinds kinds;

    // Places the row under the folder `under` (at the top without one) with everything under it, depth first; its
    // place in m_folders, or -1 when the row is not shown. `moved`: shown at the top though its row stays elsewhere.
    std::function<qsizetype(qsizetype, qsizetype, bool)> place = [&](qsizetype i, qsizetype under,
                                                                     bool moved) -> qsizetype {
        if (done[size_t(i)])
            return -1;
        done[size_t(i)] = true;
        const StoredFolder& row = rows.at(i);
        if (!row.numbered) {
            m_notes.append({Kind::FolderWithoutNumber, row.name, -1, -1, row.beyondNumber});
            return -1;
        }
        if (const auto first = m_index.constFind(row.number); first != m_index.constEnd()) {
            m_notes.append({Kind::DuplicateFolder, row.name, -1, *first, QString()});
            return -1;
        }
        Folder folder;
        folder.number = row.number;
        folder.rowid = row.rowid;
        folder.under = under;
        folder.parent = under < 0 ? -1 : m_folders.at(under).number;
        folder.name = row.name;
        folder.type = row.type;
        folder.moved = moved;
        if (under < 0 && !kinds.fits(row, &folder.box)) {
            m_notes.append({Kind::UnshownFolderKind, row.name, -1, -1, row.type});
            folder.type = FolderType::User;
        }
        if (folder.box == Box::Unsorted)
            m_unsortedBox = folder.number;
        const qsizetype index = m_folders.size();
        if (!row.otherOrder.isEmpty())
            m_notes.append({Kind::NotANumber, row.name, index, -1, row.otherOrder});
        m_folders.append(folder);
        m_index.insert(row.number, index);
        m_children[folder.parent].append(row.number);
        // The boxes show no folders: what stands under one is shown at the top (below).
        if (folder.box == Box::None) {
            for (qsizetype c : childrenOf.value(row.number))
                place(c, index, false);
        }
        return index;
    };
    for (qsizetype i : childrenOf.value(-1))
        place(i, -1, false);

    // The rows the walk from the top did not reach, in the order they were made. Each is shown under the top with
    // everything under it, from the row where its way up ends: a parent number that names no folder, a box that
    // shows no folders, or a loop (then from the folder of the loop made first).
    QList<qsizetype> madeOrder(rows.size());
    std::iota(madeOrder.begin(), madeOrder.end(), qsizetype(0));
    std::sort(madeOrder.begin(), madeOrder.end(),
              [&rows](qsizetype a, qsizetype b) { return rows.at(a).rowid < rows.at(b).rowid; });
    for (qsizetype i : std::as_const(madeOrder)) {
        if (done[size_t(i)])
            continue;
        const StoredFolder& row = rows.at(i);
        if (!row.numbered || m_index.contains(row.number)) {
            place(i, -1, true); // passed over, and noted
            continue;
        }
        QList<qsizetype> way = {i};
        QHash<qint32, qsizetype> onWay = {{row.number, 0}};
        qsizetype top = i;
        Kind kind;
        qsizetype box = -1;
        QString detail;
        for (;;) {
            const StoredFolder& r = rows.at(top);
            if (!r.parented || !firstOfNumber.contains(r.parent)) {
                kind = Kind::MissingParent;
                detail = r.parented ? QString::number(r.parent) : r.beyondParent;
                break;
            }
            if (const auto shown = m_index.constFind(r.parent); shown != m_index.constEnd()) {
                kind = Kind::FolderInBox;
                box = *shown;
                break;
            }
            if (const auto loopStart = onWay.constFind(r.parent); loopStart != onWay.constEnd()) {
                kind = Kind::FolderLoop;
                const QList<qsizetype> loop = way.mid(*loopStart);
                top = *std::min_element(loop.begin(), loop.end(), [&rows](qsizetype a, qsizetype b) {
                    return rows.at(a).rowid < rows.at(b).rowid;
                });
                // Each folder, then its parent, back to the first.
                QStringList names;
                for (qsizetype m : loop)
                    names << rows.at(m).name;
                detail = names.join(QStringLiteral(" → ")) + QStringLiteral(" → ") + names.first();
                break;
            }
            top = firstOfNumber.value(r.parent);
            onWay.insert(r.parent, way.size());
            way.append(top);
        }
        const bool breaksLoop = kind == Kind::FolderLoop;
        if (const qsizetype shown = place(top, -1, !breaksLoop); shown >= 0) {
            m_notes.append({kind, rows.at(top).name, shown, box, detail});
            if (breaksLoop)
                m_loopBreaks.append(m_folders.at(shown).number);
        }
    }
}

qint32 ShownFolderTree::photoFolderOf(std::optional<qint32> folderNo) const
{
    const auto found = folderNo ? m_index.constFind(*folderNo) : m_index.constEnd();
    if (found == m_index.constEnd() || m_folders.at(*found).box == Box::Management)
        return m_unsortedBox;
    return *folderNo;
}

QString ShownFolderTree::pathOf(qint32 number) const
{
    const auto found = m_index.constFind(number);
    if (found == m_index.constEnd())
        return QString();
    QStringList names;
    for (qsizetype at = *found; at >= 0; at = m_folders.at(at).under)
        names.prepend(m_folders.at(at).name);
    return names.join(QLatin1Char('\\'));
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

    const ShownFolderTree shown(db);
    SiblingNames taken;
    RenamedFolders renamed;
    RepairedNames repaired;
    QList<FolderList*> nodes; // the node of each shown folder
    nodes.reserve(shown.folders().size());
    for (const ShownFolderTree::Folder& folder : shown.folders()) {
        FolderList* parent = folder.under < 0 ? nullptr : nodes.at(folder.under);
        QString name = folder.name;
        const bool changed = repairFolderName(parent ? *parent : root, name, taken, renamed);
        FolderListPtr node = root.newFolder(name, folder.type);
        node->setFolNumber(folder.number);
        node->setRoot(&root);
        root.Add(parent, node);
        nodes.append(node.get());
        // A folder shown at the top though it stays elsewhere in the database gets only the repair of its forbidden
        // characters written back: the number that sets it apart from the folders at the top is not its row's.
        if (changed && !folder.moved)
            repaired.append({folder.rowid, folder.number, folder.name, name});
        else if (folder.moved && hasForbiddenCharacter(folder.name))
            repaired.append({folder.rowid, folder.number, folder.name, ToSafeFileName(folder.name)});
        ++m_folderCount;
        if (progress && m_folderCount <= m_folderTotal) {
            progress->setValue(percentOf(m_folderCount, m_folderTotal));
            yieldTo(progress);
        }
    }
    // The notes name the folders as the tree shows them.
    for (const ShownFolderTree::Note& note : shown.notes()) {
        QString detail = note.detail;
        if (note.other >= 0) {
            const FolderList* other = nodes.at(note.other);
            detail = note.kind == DamagedRows::Kind::DuplicateFolder ? other->FullPath() : other->key();
        }
        m_damaged.add(note.kind, note.folder >= 0 ? nodes.at(note.folder)->FullPath() : note.name, detail);
    }

    storeRepairedNames(db, repaired);
    storeLoopBreaks(db, shown.loopBreaks());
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

    SiblingNames taken;
    RenamedFolders renamed;
    RepairedNames repaired;
    QList<FolderList*> parents{nullptr}; // of the folders being read: the folder entered last
    const auto enter = [&](const XmlStreamAttributes& e, int) {
        FolderList* parent = parents.last();
        QString name = e.value(QStringLiteral("Key"));
        const QString type = e.value(QStringLiteral("FolderType"));
        bool ok = false;
        const qint32 number = e.value(QStringLiteral("FolderNo")).trimmed().toInt(&ok);
        if (!ok)
            throw TypeMismatchError(QStringLiteral("AlbumPersisterQma"));
        FolderListPtr node;
        if (type != FolderType::Master) {
            const QString stored = name;
            const bool changed = repairFolderName(parent ? *parent : root, name, taken, renamed);
            node = root.newFolder(name, type);
            node->setFolNumber(number);
            node->setRoot(&root);
            root.Add(parent, node);
            if (changed)
                repaired.append({0, number, stored, name});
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
        if (!node)
            return false;
        parents.append(node.get());
        return true;
    };
    FolderSectionWalk::walk(element, enter, [&] { parents.removeLast(); });
    storeRepairedNames(db, repaired);
    warnForbiddenNames(renamed);

    if (progress) {
        progress->setValue(50);
        yieldTo(progress);
    }
}

AlbumLoader::FileFolderSection AlbumLoader::ReadFileFolderSection(const XmlNode& element)
{
    FileFolderSection section;
    QList<qint32> parents{-1}; // the number of the folder entered last; -1 at the top
    FolderSectionWalk::walk(
        element,
        [&section, &parents](const XmlStreamAttributes& e, int level) {
            if (level == 0) {
                ++section.topFolders;
                section.hasUnsortedBox = section.hasUnsortedBox || e.value(QStringLiteral("Key")) == kUnsortedBoxKey;
            }
            const QString type = e.value(QStringLiteral("FolderType"));
            if (type == FolderType::Master)
                return false;
            bool ok = false;
            const qint32 number = e.value(QStringLiteral("FolderNo")).trimmed().toInt(&ok);
            if (!ok) {
                section.lacksANumber = true;
                parents.append(-1);
                return true;
            }
            section.repeatsANumber = section.repeatsANumber || section.folders.contains(number);
            section.folders.insert(number, {e.value(QStringLiteral("Key")), type, parents.last()});
            parents.append(number);
            return true;
        },
        [&parents] { parents.removeLast(); });
    return section;
}

bool AlbumLoader::FileTreeIsTheRows(const FileFolderSection& section, SqlDatabase& db)
{
    if (section.topFolders < 2 || !section.hasUnsortedBox || section.repeatsANumber || section.lacksANumber)
        return false;
    QSet<qint32> rows;
    for (const StoredFolder& row : readFolderRows(db, QStringLiteral("FOLDERT"))) {
        // A row without a whole number, of a number the file does not name, or of a number another row holds is not
        // a folder of the file's tree; nor is one the file names otherwise, or places elsewhere (a folder renamed or
        // moved after the file was written).
        const auto folder = section.folders.constFind(row.number);
        if (!row.numbered || folder == section.folders.constEnd() || rows.contains(row.number) || !row.parented
            || folder->parent != row.parent || folder->name != row.name || folder->type != row.type)
            return false;
        rows.insert(row.number);
    }
    // And every folder of the file has its row.
    return rows.size() == section.folders.size();
}

void AlbumLoader::loadFolderTree(const XmlNode& section, FolderList& root, ProgressState* progress)
{
    if (section.isNull()) {
        loadFolderRows(root, progress);
        return;
    }
    // The boxes have their rows before the file's numbers are held against the rows'.
    MiseiriFolAddDB(m_db, m_kensaKind);
    if (FileTreeIsTheRows(ReadFileFolderSection(section), m_db))
        loadFileTree(section, root, progress);
    else
        loadFolderRows(root, progress);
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
    QHash<qint32, QString> boxes;
    if (tree) {
        collectFolderPaths(*tree, folderPaths);
        boxes = managementBoxes(*tree);
    }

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
            // A photo number no photo can have belongs to no photo.
            if (const std::optional<qint32> photoNo = st.number(0))
                drawings[*photoNo].append(row);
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
    // The number columns of the table (its photo number, list number and flags; the folder number is looked at with
    // the folders below): a value in one that is no number is named.
    QList<int> numberColumns;
    for (const SqlColumnInfo& column : db.columns(QStringLiteral("PHOTOT"))) {
        if (column.type == SqlColumnType::Integer && column.name.compare(QLatin1String("FolderNo"), Qt::CaseInsensitive))
            numberColumns << st.columnIndex(column.name);
    }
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
        QString fileName;
        std::optional<DamagedRows::Kind> unsorted; // why it is shown in the unsorted box instead of its folder
        QString unsortedFrom;                      // the box it is in, or the folder number it holds
        bool listNull;
        bool folderNull;
    };
    std::vector<Placed> placed;
    // The number columns that hold no number (notANumber), of the rows (by rowid) that have such.
    QHash<qint64, QStringList> notNumbersOf;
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
        for (const int c : std::as_const(numberColumns)) {
            if (const QString other = notANumber(st, c); !other.isEmpty())
                notNumbersOf[row.rowid] << other;
        }
        const QString key = PhotoKeyOfFileName(fileName);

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
        // The photo's drawing rows by the one rule every writer of them follows.
        const auto found = drawings.constFind(DrawingOwnerNumber(fileName));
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
        // A photo whose folder shows no photos, or is not in the tree, is shown in the unsorted box.
        const std::optional<qint32> folderNo = folderColumn < 0 ? std::nullopt : st.number(folderColumn);
        const auto path = folderNo ? folderPaths.constFind(*folderNo) : folderPaths.constEnd();
        if (path == folderPaths.constEnd()) {
            row.unsorted = DamagedRows::Kind::PhotoOutsideTree;
            row.unsortedFrom = folderColumn < 0 ? QString() : st.text(folderColumn);
            photo->setFolderKey(kUnsortedBoxKey);
        } else if (const auto box = boxes.constFind(path.key()); box != boxes.constEnd()) {
            row.unsorted = DamagedRows::Kind::PhotoInBox;
            row.unsortedFrom = box.value();
            photo->setFolderKey(kUnsortedBoxKey);
        } else {
            photo->setFolderKey(path.value());
        }
        row.fileName = fileName;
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
    // One photo of each key: the model, the thumbnails and every row writer know a photo by it (the rows by its file
    // name, without regard to case). The first row in list order is shown.
    QHash<QString, QString> shownFolderOfKey;
    shownFolderOfKey.reserve(qsizetype(placed.size()));
    for (Placed& row : placed) {
        const QString key = row.photo->key().toUpper();
        if (const auto first = shownFolderOfKey.constFind(key); first != shownFolderOfKey.constEnd()) {
            m_damaged.add(DamagedRows::Kind::DuplicatePhoto, row.fileName, first.value());
            for (const QString& other : notNumbersOf.value(row.rowid))
                m_damaged.add(DamagedRows::Kind::NotANumber, row.fileName, other);
            continue;
        }
        shownFolderOfKey.insert(key, row.photo->FolderKey());
        if (row.unsorted)
            m_damaged.add(*row.unsorted, row.fileName, row.unsortedFrom);
        for (const QString& other : notNumbersOf.value(row.rowid))
            m_damaged.add(DamagedRows::Kind::NotANumber, row.fileName, other);
        photos.Add(std::move(row.photo));
    }

    if (progress) {
        progress->setValue(100);
        yieldTo(progress);
    }
}

void AlbumLoader::loadDrafts(DraftList& drafts)
{
    SqlDatabase& db = m_db;
    SqlStatement st =
        db.prepare(QStringLiteral("SELECT DraftNo, DraftFileName, PhotoNo FROM main.DRAFTT ORDER BY rowid"), false);
    while (st.next()) {
        DraftPtr d = drafts.Add();
        const QString fileName = st.text(1);
        // A drawing is keyed by its number; one without (a damaged row) by its file's name, which is its key.
        const std::optional<qint32> number = st.number(0);
        d->setKey(number ? QStringLiteral("D") + QStringLiteral("%1").arg(*number, 7, 10, QLatin1Char('0'))
                         : QFileInfo(fileName).completeBaseName());
        d->setDraftFileName(fileName);
        for (const int c : {0, 2}) {
            if (const QString other = notANumber(st, c); !other.isEmpty())
                m_damaged.add(DamagedRows::Kind::NotANumber, fileName, other);
        }
    }
}
