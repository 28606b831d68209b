/*
 * Holds one received mail's per-photo "still to take" flags as an ordered list plus a
 * name-to-index hash, and indexes the photos of a loaded listing by a key derived from each file
 * name. The mail's folder is always resolved through PhotoDir, so a key that fails IsUid makes
 * Remove refuse and IsStored answer false. Title supplies the mail's naming to both message texts.
 */
#include "album/RecMail.h"

#include "album/AlbumListing.h"
#include "album/ImportSource.h"
#include "album/Photo.h"
#include "common/StringFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

RecMail::RecMail(const QString& storeFolder) : m_storeFolder(storeFolder) {}

RecMail::~RecMail() = default;

bool RecMail::ExistPhotoFile(const QString& fileName) const
{
    // The hash gives the flag's place in m_flags; a name never set yields false.
    const auto at = m_flagOfName.constFind(fileName);
    return at != m_flagOfName.cend() && m_flags.at(*at).second;
}

void RecMail::setExistPhotoFile(const QString& fileName, bool exists)
{
    const auto at = m_flagOfName.constFind(fileName);
    if (at != m_flagOfName.cend()) {
        // A known name keeps its place in the order; only its flag changes.
        m_flags[*at].second = exists;
        return;
    }
    // The new name's index is the list size before the append, so hash and list stay in step: with
    // two flags, a third name gets index 2.
    m_flagOfName.insert(fileName, m_flags.size());
    m_flags.append({fileName, exists});
}

QStringList RecMail::photoFileNames() const
{
    QStringList names;
    for (const auto& flag : m_flags)
        names << flag.first;
    return names;
}

void RecMail::setListing(std::shared_ptr<const AlbumListing> listing)
{
    m_listing = std::move(listing);
    // Cleared before the null check, so a null listing leaves no keys or selection marks behind.
    m_photoOfKey.clear();
    m_selected.clear();
    if (!m_listing)
        return;
    for (int i = 0; i < m_listing->count(); ++i) {
        const QString name = m_listing->text(i, kPhotoFileNameKey);
        // Every name that fails IsSafeFileName shares the empty key, so only the first such photo
        // can be found by PhotoOfKey.
        const QString key = ImportSource::IsSafeFileName(name) ? StripExtension(name) : QString();
        // When two photos give the same key, the lower index is kept.
        if (!m_photoOfKey.contains(key))
            m_photoOfKey.insert(key, i);
    }
    // One bit per photo, all clear because the array was emptied just before.
    m_selected.resize(m_listing->count());
}

int RecMail::PhotoOfKey(const QString& key) const
{
    return m_photoOfKey.value(key, -1);
}

QString RecMail::PhotoDir() const
{
    if (!IsUid(m_key))
        return QString();
    // The trailing separator lets callers append a file name directly.
    return QDir(m_storeFolder).filePath(m_key) + QLatin1Char('/');
}

bool RecMail::Remove(const QString& fileName, QString* error)
{
    const QString folder = PhotoDir();
    const QString path = folder + fileName;
    // Refused when there is no folder, when the name is not bare, or when the joined path would
    // leave the store; the flag is left as it was.
    if (folder.isEmpty() || !ImportSource::IsSafeFileName(fileName) || !ImportSource::LiesInside(path, m_storeFolder)) {
        if (error)
            *error = QStringLiteral("写真ファイル名が正しくありません: ") + fileName;
        return false;
    }
    // isSymLink is asked as well because exists follows links and is false for a dangling one,
    // which is then still deleted.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.remove()) {
            if (error)
                *error = file.errorString();
            return false;
        }
    }
    // A file already gone still counts as removed and clears the flag.
    setExistPhotoFile(fileName, false);
    return true;
}

bool RecMail::CheckPhotoFile() const
{
    for (const auto& flag : m_flags) {
        if (flag.second)
            return true;
    }
    return false;
}

bool RecMail::IsStored() const
{
    const QString folder = PhotoDir();
    if (folder.isEmpty())
        return false;
    // Dropping the trailing separator makes QFileInfo look at the folder entry itself, so a link
    // in its place counts as stored.
    const QFileInfo info(folder.chopped(1));
    return info.isDir() || info.isSymLink();
}

QString RecMail::Title() const
{
    QStringList about;
    for (const QString& part : {m_fromName, m_dateValue})
        if (!part.isEmpty())
            about << part;
    // With subject "S", sender "A" and no date this gives 「S」(A); with neither sender nor date the
    // parentheses are empty.
    return QStringLiteral("「") + m_subject + QStringLiteral("」(") + about.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString RecMail::GoneText() const
{
    return QStringLiteral("受信メール") + Title()
        + QStringLiteral(" はメール保存フォルダにありません。ほかで取り込みまたは削除が済んだため、一覧から外します。")
        + QStringLiteral("\r\n") + QDir::toNativeSeparators(QDir(m_storeFolder).filePath(m_key));
}

QString RecMail::PhotoGoneText(const QString& fileName) const
{
    return QStringLiteral("受信メール") + Title() + QStringLiteral(" の写真 ") + fileName
        + QStringLiteral(" はメールのフォルダにないため、取り込めません。")
        + QStringLiteral("\r\n") + QDir::toNativeSeparators(PhotoDir() + fileName);
}

void RecMail::Unlist()
{
    for (auto& flag : m_flags)
        flag.second = false;
    // Clears every photo flag and the listing mark together, so CheckPhotoFile is false
    // afterwards.
    m_loading = false;
}

bool RecMail::IsUid(const QString& text)
{
    // Anchored to the whole text: "$" alone would also match before a final line break.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+=@-][A-Za-z0-9._+=@-]{0,69}")));
    // For example "ab.c" matches, while ".ab" or a 71-character text does not.
    return form.match(text).hasMatch();
}
