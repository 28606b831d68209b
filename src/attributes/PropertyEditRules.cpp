/*
 * Holds the rules of the template item editor over two 14-column grid models, one for album items
 * and one for photo items, whose columns follow ColumnAttributes in order. Activate builds the
 * template list from the installation folder, the per-user folder and the album's own attributes,
 * reads the AllowCustomize flags of the default template and chooses the first entry. The load
 * methods then fill the grids, lock the rows that may not be edited and add an empty row for
 * typing. Edits set m_dirty, which the discard questions consult. Add and update write the grids
 * as Shift_JIS XML through the lock-holding user-file calls, and read and close set m_chosen for
 * the caller.
 */
#include "attributes/PropertyEditRules.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "album/PhotoList.h"
#include "attributes/NameRules.h"
#include "common/MessageSeam.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "platform/LockFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Grid columns count from 1: column c holds the attribute at index c-1 of ColumnAttributes, so
// kCaption, kDescription, kKey and kAllow are Caption, Description, Key and AllowCustomize.
constexpr int kColumns = 14;
constexpr int kCaption = 1;
constexpr int kDescription = 2;
constexpr int kKey = 3;
constexpr int kAllow = 14;
// The photo grid takes at most 40 rows, counting the empty row kept for typing; gridChanged
// enforces this.
constexpr int kPhotoRowLimit = 40;

// The written template ends every line with CRLF.
const QString kValueCrLf = QStringLiteral("\r\n");
const QString kItemTitle = QStringLiteral("項目名エラー");
const QString kNameTitle = QStringLiteral("テンプレート名エラー");
const QString kNameTakenText = QStringLiteral("指定されたテンプレート名は既に存在します。別の名前を指定してください。");
const QString kNoSuchNameText = QStringLiteral("指定されたテンプレート名は存在しません。");
const QString kDiscardItems = QStringLiteral("項目の変更が無効になります。よろしいですか？");
const QString kDiscardTemplate = QStringLiteral("テンプレートの変更が無効になります。よろしいですか？");

// The order the attributes are written in, as columns.
constexpr int kWriteOrder[kColumns] = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void appendRow(CellGridModel& grid, const QStringList& texts)
{
    // Rows count from 1: with 3 rows, the new row is row 4, filled from column 1 with the texts in
    // order.
    const int row = grid.MaxRows() + 1;
    grid.setMaxRows(row);
    grid.setRowTexts(row, 1, texts);
}

QString cell(const CellGridModel& grid, int col, int row)
{
    // Cells are compared and written trimmed, so a caption made only of spaces counts as empty.
    return grid.text(col, row).trimmed();
}

void lockRow(CellGridModel& grid, int row, bool locked)
{
    for (int col = 1; col <= kColumns; ++col)
        grid.setLocked(col, row, locked);
}

void warnOfValue(const QString& text, const QString& title)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation, title);
}

bool askYesNo(const QString& text)
{
    return MsgBox(text, MB::YesNo | MB::Question | MB::DefaultButton2) == MsgResult::Yes;
}

void writeElement(QString& out, const CellGridModel& grid, int row)
{
    // Each non-empty cell becomes one attribute on its own CRLF-ended line, indented four tabs, in
    // kWriteOrder with Key first. A row holding only a caption writes just Caption. Values are
    // escaped for CP932.
    out += QStringLiteral("\t\t<Property");
    const QStringList& names = UserTemplateFile::ColumnAttributes();
    for (const int col : kWriteOrder) {
        const QString value = cell(grid, col, row);
        if (!value.isEmpty())
            out += kValueCrLf + QStringLiteral("\t\t\t\t") + names.at(col - 1) + QStringLiteral("=\"")
                + EscapeXmlTextCp932(value) + QLatin1Char('"');
    }
    out += kValueCrLf + QStringLiteral("\t\t/>") + kValueCrLf;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The user template file

const QStringList& UserTemplateFile::ColumnAttributes()
{
    // Index i names grid column i+1 and the XML attribute written for it; loading finds a column
    // with indexOf on this list.
    static const QStringList names = {
        QStringLiteral("Caption"),     QStringLiteral("Description"),   QStringLiteral("Key"),
        QStringLiteral("ExportXML"),   QStringLiteral("Visible"),       QStringLiteral("PropertyType"),
        QStringLiteral("SelectItems"), QStringLiteral("Value"),         QStringLiteral("Locked"),
        QStringLiteral("Essential"),   QStringLiteral("Length"),        QStringLiteral("DataType"),
        QStringLiteral("Sample"),      QStringLiteral("AllowCustomize")};
    return names;
}

void UserTemplateFile::FillMissingKeys(CellGridModel& grid)
{
    // A row with a caption but no key takes its caption as its key, so caption "A" with an empty
    // key gets key "A"; rows without a caption keep an empty key.
    for (int row = 1; row <= grid.MaxRows(); ++row) {
        const QString caption = cell(grid, kCaption, row);
        if (!caption.isEmpty() && cell(grid, kKey, row).isEmpty())
            grid.setText(kKey, row, caption);
    }
}

QByteArray UserTemplateFile::Bytes(const CellGridModel& albumGrid, const CellGridModel& photoGrid)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>") + kValueCrLf
        + QStringLiteral("<OrvaneTemplateUserCreate>") + kValueCrLf;
    const std::pair<const CellGridModel*, QString> lists[] = {{&albumGrid, QStringLiteral("AlbumPropertyList")},
                                                              {&photoGrid, QStringLiteral("PhotoPropertyList")}};
    for (const auto& [grid, name] : lists) {
        out += QStringLiteral("\t<") + name + QLatin1Char('>') + kValueCrLf;
        // Rows with an empty caption, such as the trailing row kept for typing, are left out of
        // the file.
        for (int row = 1; row <= grid->MaxRows(); ++row) {
            if (!cell(*grid, kCaption, row).isEmpty())
                writeElement(out, *grid, row);
        }
        out += QStringLiteral("\t</") + name + QLatin1Char('>') + kValueCrLf;
    }
    out += QStringLiteral("</OrvaneTemplateUserCreate>") + kValueCrLf;
    // The text is encoded as CP932 to match the Shift_JIS declaration on the first line.
    return platform::toCp932(out);
}

// ---------------------------------------------------------------------------------------------------------------
// Set-up and state

PropertyEditRules::PropertyEditRules(CellGridModel& albumGrid, CellGridModel& photoGrid)
    : m_album(albumGrid), m_photo(photoGrid)
{
    m_album.setMaxCols(kColumns);
    m_photo.setMaxCols(kColumns);
}

void PropertyEditRules::setAlbum(Album* album)
{
    m_albumObject = album;
    // A null album keeps the folder already set.
    if (album)
        m_folder = album->TemplateFolder();
}

bool PropertyEditRules::reflectShown() const
{
    // The reflect button is shown in new-album mode, or when the album has an attribute list to
    // reflect into.
    return m_newAlbum || (m_albumObject && m_albumObject->propertyList());
}

QString PropertyEditRules::UserFolder() const
{
    return AlbumTemplate::UserTemplateFolder(m_folder);
}

QString PropertyEditRules::TemplatePath(const QString& name) const
{
    QString folder = m_folder;
    // A '/' is added when the folder ends in neither separator, so folder "T" and name "A" give
    // "T/A" before ResolvePath.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return AlbumTemplate::ResolvePath(folder + name);
}

bool PropertyEditRules::TemplateExists(const QString& name) const
{
    return QFileInfo(TemplatePath(name)).isFile();
}

void PropertyEditRules::fillTemplateList()
{
    m_list.clear();
    // The own-attributes entry comes first, and only outside new-album mode when the album has an
    // attribute list.
    if (m_albumObject && m_albumObject->propertyList() && !m_newAlbum)
        m_list << kOwnAttributes;
    // The installation folder comes before the per-user folder, each sorted by name. A name
    // already listed is not added again, and the default template never appears in the list.
    for (const QString& folder : {m_folder, UserFolder()}) {
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            // The lock a change of a user template takes beside it is no template.
            if (name != kDefaultTemplate && !m_list.contains(name) && !platform::isLockFile(folder + name))
                m_list << name;
        }
    }
}

void PropertyEditRules::Activate()
{
    // Order matters here. readDefaultCustomize uses the grids as scratch and clears them, so it
    // must run before an entry is loaded. Clearing m_name keeps chooseEntry(0) from skipping the
    // entry as the one already shown, and m_dirty being false spares the discard question.
    fillTemplateList();
    m_dirty = false;
    m_isChange = false;
    m_buttons = Buttons::New;
    m_name.clear();
    m_selected = -1;
    readDefaultCustomize();
    m_editing = !m_newAlbum;
    applyEditing();
    if (!m_list.isEmpty())
        chooseEntry(0);
}

void PropertyEditRules::readDefaultCustomize()
{
    m_albumDefaults.clear();
    m_photoDefaults.clear();
    // Editing is off during this load, so LoadTemplateFile appends no empty row. The defaults were
    // cleared first, so AllowCustomize keeps each row's own flag from the file.
    const bool editing = std::exchange(m_editing, false);
    if (LoadTemplateFile(TemplatePath(kDefaultTemplate))) {
        QList<QPair<QString, QString>> albumPairs;
        QList<QPair<QString, QString>> photoPairs;
        // The pairs keep the raw, untrimmed caption and flag texts.
        for (int row = 1; row <= m_album.MaxRows(); ++row)
            albumPairs.append({m_album.text(kCaption, row), m_album.text(kAllow, row)});
        for (int row = 1; row <= m_photo.MaxRows(); ++row)
            photoPairs.append({m_photo.text(kCaption, row), m_photo.text(kAllow, row)});
        // If the default template cannot be read, both lists stay empty, and later loads keep each
        // item's own flag.
        m_albumDefaults = albumPairs;
        m_photoDefaults = photoPairs;
    }
    m_editing = editing;
    clearGrids();
}

QString PropertyEditRules::AllowCustomize(const QList<QPair<QString, QString>>& defaults, const QString& caption,
                                          const QString& own)
{
    // With empty defaults the item's own flag is kept. A listed caption gets its default flag,
    // where anything other than exactly "True" becomes "False"; an unlisted caption gets "True".
    // With defaults {("A","False")}, "A" gives "False" and "B" gives "True", whatever the template
    // says.
    if (defaults.isEmpty())
        return own;
    for (const auto& [c, allow] : defaults) {
        if (c == caption)
            return allow == QLatin1String("True") ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QStringLiteral("True");
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

void PropertyEditRules::clearGrids()
{
    m_album.setMaxRows(0);
    m_photo.setMaxRows(0);
}

void PropertyEditRules::appendEmptyRow(CellGridModel& grid, bool preset)
{
    // A preset row has ExportXML (index 3, column 4) set to False and AllowCustomize set to True.
    // While editing, a preset row is unlocked and a non-preset row is locked; outside editing
    // every appended row is locked.
    QStringList texts(kColumns);
    if (preset) {
        texts[3] = QStringLiteral("False");
        texts[kAllow - 1] = QStringLiteral("True");
    }
    appendRow(grid, texts);
    lockRow(grid, grid.MaxRows(), m_editing ? !preset : true);
}

bool PropertyEditRules::loadPropertyList(const XmlNode& list, bool photoGrid)
{
    CellGridModel& grid = photoGrid ? m_photo : m_album;
    // The grid is emptied first, so a second list of the same kind replaces the first.
    grid.setMaxRows(0);
    const QStringList& names = UserTemplateFile::ColumnAttributes();
    for (const XmlNode& item : list.childElements()) {
        QStringList texts(kColumns);
        for (const auto& [name, value] : item.attributes()) {
            // Attribute names not in ColumnAttributes are ignored, and attributes that are missing
            // leave their cells empty.
            const int col = int(names.indexOf(name));
            if (col >= 0)
                texts[col] = value;
        }
        // The default template's flag overrides the item's own AllowCustomize as AllowCustomize
        // decides.
        texts[kAllow - 1] = AllowCustomize(defaultCustomize(photoGrid), texts.at(kCaption - 1), texts.at(kAllow - 1));
        appendRow(grid, texts);
    }
    return true;
}

bool PropertyEditRules::LoadTemplateFile(const QString& path)
{
    // A user template is read as its update writes it again, recording what stood there; the installation's are
    // never written.
    std::optional<QByteArray> bytes;
    // The path is recorded even when reading fails, because writeTemplateFile compares it with the
    // path it writes.
    m_seenPath = path;
    // A file under the per-user folder is read with m_seen recording what stood there, for a later
    // update; any other file is read as an outside file. Both reads are limited to kMaxFileBytes.
    if (path.startsWith(UserFolder()))
        bytes = platform::readUserFile(path, m_seen, nullptr, XmlDocument::kMaxFileBytes);
    else
        bytes = platform::readOutsideFile(path, nullptr, platform::OutsideFileLimits{XmlDocument::kMaxFileBytes});
    const XmlDocument doc =
        bytes ? XmlDocument::parse(*bytes, nullptr, path, XmlDocument::kMostKeptNodes) : XmlDocument();
    const XmlNode root = doc ? doc.documentElement() : XmlNode();
    if (!root) {
        warnOfValue(QStringLiteral("テンプレート読込みエラー（") + QDir::toNativeSeparators(path)
                        + QStringLiteral("）"),
                    QString());
        clearGrids();
        return false;
    }
    // The namespace prefix is dropped, so "p:OrvaneTemplateUserCreate" gives
    // "OrvaneTemplateUserCreate", which marks a user template.
    const QString rootName = root.name().section(QLatin1Char(':'), -1);
    m_userTemplate = rootName.contains(QStringLiteral("UserCreate"));
    for (const XmlNode& child : root.childElements()) {
        const QString name = child.name();
        const bool photo = name == QLatin1String("PhotoPropertyList");
        // Children other than the two property lists are skipped.
        if (!photo && name != QLatin1String("AlbumPropertyList"))
            continue;
        loadPropertyList(child, photo);
        // While editing, each loaded list gets a preset empty row for typing.
        if (m_editing)
            appendEmptyRow(photo ? m_photo : m_album, true);
    }
    // Rows are locked by their AllowCustomize flag; because the empty row is already last, no
    // further row is added.
    applyEditing();
    return true;
}

bool PropertyEditRules::loadAlbumAttributes()
{
    // The album's own attributes never count as a user template, so update and delete refuse them.
    m_userTemplate = false;
    clearGrids();
    if (!m_albumObject || !m_albumObject->propertyList()) {
        warnOfValue(QStringLiteral("テンプレート読込みエラー（自アルバム）"), QString());
        return false;
    }
    // The photo list may be absent, in which case the photo grid gets only the empty editing row.
    const PropertyListPtr photoItems =
        m_albumObject->photoList() ? m_albumObject->photoList()->PhotoPropertyList() : PropertyListPtr();
    const std::pair<PropertyList*, bool> lists[] = {{m_albumObject->propertyList().get(), false},
                                                    {photoItems.get(), true}};
    for (const auto& [list, photoGrid] : lists) {
        CellGridModel& grid = photoGrid ? m_photo : m_album;
        if (list) {
            for (const PropertyPtr& p : *list) {
                // Cells follow ColumnAttributes order, with booleans written as "True"/"False" and
                // the length as a decimal number.
                appendRow(grid,
                          {p->Caption(), p->Description(), p->key(), boolText(p->ExportXML()), boolText(p->Visible()),
                           p->PropertyType(), p->SelectItems(), p->text(), boolText(p->Locked()),
                           boolText(p->Essential()), QString::number(p->length()), p->DataType(), p->Sample(),
                           AllowCustomize(defaultCustomize(photoGrid), p->Caption(), boolText(p->AllowCustomize()))});
            }
        }
        if (m_editing)
            appendEmptyRow(grid, true);
    }
    applyEditing();
    return true;
}

bool PropertyEditRules::loadDefaultTemplate()
{
    if (LoadTemplateFile(TemplatePath(kDefaultTemplate))) {
        // Loading the default template counts as no change.
        m_dirty = false;
        return true;
    }
    warnOfValue(QStringLiteral("テンプレート設定エラー"), QString());
    return false;
}

void PropertyEditRules::setEditing(bool on)
{
    m_editing = on;
    applyEditing();
}

void PropertyEditRules::applyEditing()
{
    for (CellGridModel* grid : {&m_album, &m_photo}) {
        // A row is editable only while editing and only when its AllowCustomize is exactly "True".
        for (int row = 1; row <= grid->MaxRows(); ++row)
            lockRow(*grid, row, !m_editing || grid->text(kAllow, row) != QLatin1String("True"));
        // While editing, a grid whose last row has a caption gets an extra row without presets;
        // that row has no "True" flag, so it is locked. An empty grid gets no row.
        if (m_editing && grid->MaxRows() > 0 && !cell(*grid, kCaption, grid->MaxRows()).isEmpty())
            appendEmptyRow(*grid, false);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// What the user does

bool PropertyEditRules::askDiscard(const QString& text)
{
    // Asks only when items changed; true means the caller may go on.
    return !m_dirty || askYesNo(text);
}

void PropertyEditRules::chooseEntry(int index)
{
    // An index out of range, the entry already shown, or a No to the question leaves everything
    // unchanged.
    if (index < 0 || index >= m_list.size())
        return;
    const QString entry = m_list.at(index);
    if (entry == m_name || !askDiscard(kDiscardItems))
        return;
    m_name = entry;
    m_selected = index;
    m_buttons = Buttons::UpdateDelete;
    m_dirty = false;
    // The own-attributes entry is filled from the album and any other entry from its file. A
    // failed load leaves empty grids while the name and buttons still show the entry.
    const bool loaded = entry == kOwnAttributes ? loadAlbumAttributes() : LoadTemplateFile(TemplatePath(entry));
    if (!loaded)
        clearGrids();
}

void PropertyEditRules::setNameText(const QString& text)
{
    // m_name keeps the text as typed, while the lookup uses it trimmed: " T " finds "T" and shows
    // Update/Delete without loading it.
    m_name = text;
    const QString name = text.trimmed();
    const int listed = int(m_list.indexOf(name));
    if (listed >= 0) {
        m_buttons = Buttons::UpdateDelete;
        return;
    }
    m_selected = -1;
    m_buttons = Buttons::Add;
    // An unlisted name shows Add. The default template is loaded only while the photo grid is
    // empty, so later keystrokes keep the rows already there.
    if (!name.isEmpty() && m_photo.MaxRows() == 0)
        loadDefaultTemplate();
}

void PropertyEditRules::gridChanged(bool photoGrid, int row)
{
    // Any edit marks the items as changed.
    m_dirty = true;
    CellGridModel& grid = photoGrid ? m_photo : m_album;
    // Only an edit of the last row can grow the grid, and only when that row has a caption or a
    // description.
    if (row != grid.MaxRows())
        return;
    const QString caption = cell(grid, kCaption, row);
    if (caption.isEmpty() && cell(grid, kDescription, row).isEmpty())
        return;
    // At 41 rows the edit is undone: the caption is cleared, or the description when there is no
    // caption, and no row is added.
    if (photoGrid && grid.MaxRows() > kPhotoRowLimit) {
        warnOfValue(QStringLiteral("これ以上、項目を設定出来ません"), QStringLiteral("項目編集"));
        grid.setText(caption.isEmpty() ? kDescription : kCaption, row, QString());
        return;
    }
    appendEmptyRow(grid, true);
}

QString PropertyEditRules::NewTemplateName() const
{
    const QString stem = QStringLiteral("新しいテンプレート");
    // Tries the stem, then the stem followed by 1, 2 and so on up to 1000000, and returns the
    // first name for which TemplateExists is false; it is empty when none is free.
    for (int n = 0; n <= 1000000; ++n) {
        const QString name = n == 0 ? stem : stem + QString::number(n);
        if (!TemplateExists(name))
            return name;
    }
    return QString();
}

void PropertyEditRules::cmdNew()
{
    // No discard question is asked here; the default template replaces the grid contents and
    // clears m_dirty.
    m_name = NewTemplateName();
    m_selected = -1;
    loadDefaultTemplate();
    m_buttons = Buttons::Add;
}

bool PropertyEditRules::checkItemGrid(const CellGridModel& grid)
{
    const int rows = grid.MaxRows();
    for (int row = 1; row <= rows; ++row) {
        const QString caption = cell(grid, kCaption, row);
        const QString description = cell(grid, kDescription, row);
        // A description without a caption is refused, as is a forbidden character in either the
        // caption or the description.
        if (caption.isEmpty() && !description.isEmpty()) {
            warnOfValue(QStringLiteral("項目名が入力されていません。"), kItemTitle);
            return false;
        }
        if (HasForbiddenCharacter(caption)) {
            warnOfValue(QStringLiteral("項目名に次の文字は使えません。") + ForbiddenCharacterLine(), kItemTitle);
            return false;
        }
        if (HasForbiddenCharacter(description)) {
            warnOfValue(QStringLiteral("説明文に次の文字は使えません。") + ForbiddenCharacterLine(),
                 QStringLiteral("説明文エラー"));
            return false;
        }
    }
    // Each captioned row i is compared with every later row j: the same caption, or row i's key
    // equal to row j's caption, is refused. Row 2 with key "X" and row 5 with caption "X" fails;
    // row 5 with key "X" and row 2 with caption "X" passes this check.
    for (int i = 1; i < rows; ++i) {
        const QString caption = cell(grid, kCaption, i);
        if (caption.isEmpty())
            continue;
        const QString key = cell(grid, kKey, i);
        for (int j = i + 1; j <= rows; ++j) {
            const QString other = cell(grid, kCaption, j);
            if (other == caption) {
                warnOfValue(QStringLiteral("項目名が重複しています。") + kValueCrLf + QLatin1Char('[') + caption + QLatin1Char(']'),
                     kItemTitle);
                return false;
            }
            if (!key.isEmpty() && key == other) {
                warnOfValue(QStringLiteral("この項目名は既にキーとして使用されています。項目名を変更してください。") + kValueCrLf
                         + QLatin1Char('[') + key + QLatin1Char(']'),
                     kItemTitle);
                return false;
            }
        }
    }
    return true;
}

bool PropertyEditRules::CheckItemGrids()
{
    // The first failure warns and stops, and the photo grid is checked only when the album grid
    // passes.
    return checkItemGrid(m_album) && checkItemGrid(m_photo);
}

bool PropertyEditRules::checkTemplateName(const QString& name)
{
    if (name.isEmpty()) {
        warnOfValue(QStringLiteral("テンプレート名を入力してください。"), kNameTitle);
        return false;
    }
    if (HasForbiddenCharacter(name)) {
        warnOfValue(QStringLiteral("テンプレート名に次の文字は使えません。") + ForbiddenCharacterLine(), kNameTitle);
        return false;
    }
    // Also refuses "." and "..": a name is a file inside the template folder.
    if (name.endsWith(QLatin1Char('.'))) {
        warnOfValue(QStringLiteral("テンプレート名の最後に'.'は指定できません。"), kNameTitle);
        return false;
    }
    // A name taken by a template file, by the default template or by the own-attributes entry is
    // refused.
    if (TemplateExists(name) || name == kDefaultTemplate || name == kOwnAttributes) {
        warnOfValue(kNameTakenText, kNameTitle);
        return false;
    }
    return true;
}

bool PropertyEditRules::writeTemplateFile(const QString& name, const QString& failureText, bool adding)
{
    // Keys are filled into the grids themselves before writing, so the shown grids match what is
    // written.
    UserTemplateFile::FillMissingKeys(m_album);
    UserTemplateFile::FillMissingKeys(m_photo);
    const QByteArray bytes = UserTemplateFile::Bytes(m_album, m_photo);
    QString error;
    if (!QDir().mkpath(UserFolder())) {
        warnOfValue(failureText + QStringLiteral("フォルダを作成できません。"), QString());
        return false;
    }
    // The file is replaced only by a complete new one: a failed write keeps the template as it was. Another program
    // of the user may add, update or delete templates meanwhile: what is written is decided by the file as it
    // stands, holding its lock (platform/UserFile.h). An addition never writes over a template another program
    // added under this name; an update writes over only the template as this editor read it (one another program
    // changed since is asked about, naming it), and never makes again one another program deleted.
    const QString path = UserFolder() + name;
    QString refused;
    bool written = false;
    if (adding) {
        written = platform::ChangeUserFile(
            path,
            [&](const std::optional<QByteArray>& current) {
                // The callback receives the file as it stands under the lock; any existing file
                // refuses the addition with the taken-name text.
                if (current)
                    refused = kNameTakenText;
                return refused.isEmpty() ? platform::UserFileResult::write(bytes)
                                         : platform::UserFileResult::refuse(refused);
            },
            &error);
    } else {
        // The read record is used only when this path is the one last loaded; otherwise an
        // unreadable record is passed instead.
        platform::UserFileSeen seen = path == m_seenPath ? m_seen : platform::UserFileSeen::unreadable();
        const auto overwrite = [&](bool standsNow) {
            // If the file no longer stands, the update is refused with the no-such-name text
            // rather than creating the file again. If it does stand, the user decides whether to
            // write over it.
            if (!standsNow) {
                refused = kNoSuchNameText;
                return false;
            }
            return askYesNo(QStringLiteral("テンプレート「") + name
                            + QStringLiteral("」は、この画面で読み込んだ後にほかで変更されています。上書きしますか？"));
        };
        const platform::AsReadWrite result = platform::ReplaceUserFileAsRead(path, bytes, seen, overwrite, &error);
        // A No to that question ends the update quietly; a write declined because of a refusal
        // goes on to the warning below.
        if (result == platform::AsReadWrite::Declined && refused.isEmpty())
            return false; // the user kept the other program's template
        written = result == platform::AsReadWrite::Written;
        // After a successful write, m_seen takes the record, so a further update of the same
        // template counts the file as read here.
        if (written)
            m_seen = seen;
    }
    // A refusal is warned about in place of the general failure message.
    if (!refused.isEmpty()) {
        warnOfValue(refused, kNameTitle);
        return false;
    }
    if (!written) {
        warnOfValue(QStringLiteral("テンプレートの登録に失敗しました。 ") + error, QString());
        return false;
    }
    return true;
}

void PropertyEditRules::afterFileChange()
{
    // The grids and the name are cleared after any file change, and m_isChange tells the caller,
    // through IsChange, that templates changed.
    clearGrids();
    m_name.clear();
    m_selected = -1;
    m_buttons = Buttons::New;
    m_dirty = false;
    m_isChange = true;
}

void PropertyEditRules::cmdAdd()
{
    // The grids are checked first, then the name, and only then is the file written.
    if (!CheckItemGrids())
        return;
    const QString name = m_name.trimmed();
    if (!checkTemplateName(name)
        || !writeTemplateFile(name, QStringLiteral("テンプレートの追加に失敗しました。 "), true))
        return;
    // The new name is appended at the end of the list, not sorted into place.
    m_list << name;
    afterFileChange();
}

void PropertyEditRules::cmdUpdate()
{
    if (!CheckItemGrids())
        return;
    const QString name = m_name.trimmed();
    // Only a user template of the per-user folder is written over.
    if (!m_userTemplate || !QFileInfo(UserFolder() + name).isFile()) {
        if (TemplateExists(name) || name == kOwnAttributes)
            warnOfValue(QStringLiteral(
                     "指定されたテンプレートはシステムの規定値ため変更できません。別の名前で登録してください。"),
                 kNameTitle);
        else
            warnOfValue(kNoSuchNameText, kNameTitle);
        return;
    }
    // The template as this editor read it is updated after the question; one changed since is asked about by the
    // write, naming it.
    const QString path = UserFolder() + name;
    // The confirmation is asked only when this path was the last one loaded and still stands as
    // read; otherwise the write's own overwrite question takes its place.
    if (path == m_seenPath && m_seen.standsAt(path, XmlDocument::kMaxFileBytes)
        && !askYesNo(name + QStringLiteral("を更新します。よろしいですか？")))
        return;
    if (!writeTemplateFile(name, QStringLiteral("テンプレートの更新に失敗しました。 "), false))
        return;
    afterFileChange();
}

void PropertyEditRules::cmdDelete()
{
    const QString name = m_name.trimmed();
    if (!m_userTemplate || !QFileInfo(UserFolder() + name).isFile()) {
        if (TemplateExists(name) || name == kOwnAttributes)
            warnOfValue(QStringLiteral("指定されたテンプレートはシステムの規定値ため削除できません。"), kNameTitle);
        else
            warnOfValue(kNoSuchNameText, kNameTitle);
        return;
    }
    if (!askYesNo(name + QStringLiteral("を削除します。よろしいですか？")))
        return;
    // A name missing from the list ends the delete with no message once the question is answered.
    const int entry = int(m_list.indexOf(name));
    if (entry < 0)
        return;
    // Removed holding its lock, as every change of a user template is made.
    platform::UserFileLock lock(UserFolder() + name);
    QString why;
    QFile file(UserFolder() + name);
    if (!lock.take(&why) || !file.remove()) {
        warnOfValue(QStringLiteral("テンプレートの削除に失敗しました。 ") + (why.isEmpty() ? file.errorString() : why),
                    QString());
        return;
    }
    // On success the entry leaves the list and the grids are cleared.
    m_list.removeAt(entry);
    afterFileChange();
}

void PropertyEditRules::cmdClear()
{
    // Clearing asks before discarding changed items; a No keeps everything.
    if (!askDiscard(kDiscardItems))
        return;
    m_dirty = false;
    m_name.clear();
    m_selected = -1;
    m_buttons = Buttons::New;
    clearGrids();
}

bool PropertyEditRules::cmdRead()
{
    const QString name = m_name.trimmed();
    // The trimmed name has to be one of the listed entries.
    if (!m_list.contains(name)) {
        warnOfValue(QStringLiteral("テンプレートが選択されていません。"), QString());
        return false;
    }
    // With unregistered changes the grids are checked first. Outside new-album mode the user
    // confirms that the changes go to the album only, and the choice becomes the album's current
    // template name; in new-album mode the user is asked to discard them.
    if (m_dirty) {
        if (!CheckItemGrids())
            return false;
        if (!m_newAlbum) {
            if (!askYesNo(
                    QStringLiteral("テンプレートの変更が登録されていません。変更内容は自アルバムにのみ反映されます。")
                    + kValueCrLf + QStringLiteral("よろしいですか？")))
                return false;
            m_chosen = m_albumObject ? m_albumObject->TemplateName() : QString();
        } else if (!askYesNo(kDiscardTemplate)) {
            return false;
        }
    }
    // Outside new-album mode, any entry but the own attributes is confirmed and chosen. A changed
    // entry T gives two questions and m_chosen ends as T; a clean own-attributes entry asks
    // nothing and leaves m_chosen as it was.
    if (!m_newAlbum && name != kOwnAttributes) {
        if (!askYesNo(QStringLiteral("自アルバムのテンプレートを変更します。よろしいですか？")))
            return false;
        m_chosen = name;
    }
    m_dirty = false;
    // In new-album mode the listed name is always the choice.
    if (m_newAlbum)
        m_chosen = name;
    return true;
}

bool PropertyEditRules::cmdClose()
{
    // Close keeps m_chosen; only the close box clears it.
    if (!askDiscard(kDiscardTemplate))
        return false;
    m_dirty = false;
    return true;
}

bool PropertyEditRules::closeBox()
{
    if (!askDiscard(kDiscardTemplate))
        return false;
    m_dirty = false;
    // The window is unloaded: the caller finds no template chosen.
    m_chosen.clear();
    return true;
}
