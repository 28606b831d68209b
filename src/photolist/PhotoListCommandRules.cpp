#include "photolist/PhotoListCommandRules.h"

#include "album/PhotoList.h"
#include "album/PhotoRemovalBatch.h"
#include "common/FileBatches.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoArrivals.h"

#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

constexpr qint64 kDeleteBatchMsecs = 250;

} // namespace

QString PhotoDeleteQuestion(int count, const QString& name)
{
    if (count == 1)
        return name + QStringLiteral(" を削除します、よろしいですか？");
    return QString::number(count) + QStringLiteral(" 個の写真を削除します、よろしいですか？");
}

QString DigestQuestion(int count, const QString& title)
{
    if (count == 1)
        return QStringLiteral("【写真タイトル】") + title + QStringLiteral(" をダイジェスト版作成に設定します、よろしいですか？");
    return QString::number(count) + QStringLiteral(" 個の写真をダイジェスト版作成に設定します、よろしいですか？");
}

PhotoDeleteResult DeletePhotos(PhotoList& photos, const QStringList& keys, ProgressState* progress)
{
    PhotoDeleteResult result;
    const int count = int(keys.size());
    // The rows are committed about every quarter second (one commit per photo would make a large delete wait on the
    // disk for every photo); a photo's files are deleted only once its rows are committed.
    PhotoRemovalBatch batch(photos);
    // A photo without a blackboard picture or thumbnail would have that file's folder listed for its name in
    // another case: each folder is listed once for the whole delete.
    const NativePathCache listings;
    // The photos by key, found once: a photo deleted meanwhile is no longer in the list, which the batch sees.
    QHash<QString, PhotoPtr> byKey;
    byKey.reserve(photos.count());
    for (const PhotoPtr& p : photos) {
        if (!byKey.contains(p->key()))
            byKey.insert(p->key(), p);
    }
    QElapsedTimer batchTime;
    batchTime.start();
    auto commit = [&] {
        const int size = batch.size();
        if (batch.Commit())
            result.removed += size;
        batchTime.restart();
    };
    for (int i = 1; i <= count; ++i) {
        if (progress) {
            if (StopConfirmed(*progress)) {
                result.stopped = true;
                break;
            }
            progress->setOperation(QStringLiteral("写真ファイル削除中") + QStringLiteral("   ") + QString::number(i)
                                   + QLatin1Char('/') + QString::number(count));
        }
        // A photo whose rows could not be deleted stays (the store has said why); the others go on.
        if (const PhotoPtr photo = byKey.value(keys.at(i - 1)))
            batch.Add(photo);
        if (batchTime.elapsed() >= kDeleteBatchMsecs)
            commit();
        if (progress) {
            progress->setValue(i * 100 / count);
            progress->keepGoing();
        }
    }
    commit();
    return result;
}

QString PhotoExportFileName(const QString& name, const QString& extension)
{
    QString safe = ToSafeFileName(name);
    for (QChar& c : safe) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('@');
    }
    if (safe.trimmed().isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return {};
    return extension.isEmpty() ? safe : safe + QLatin1Char('.') + extension.toLower();
}

std::optional<QString> PhotoExportPath(const QString& folder, const QString& name, const QString& extension)
{
    const QString fileName = PhotoExportFileName(name, extension);
    if (fileName.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(fileName));
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(dir.absolutePath()))
        return std::nullopt;
    return path;
}

QString PhotoSaveFilter(const QString& extension)
{
    const QString ext = extension.isEmpty() ? QStringLiteral("jpg") : extension.toLower();
    return QStringLiteral("写真ファイル(*.") + ext + QStringLiteral(")");
}

QString PhotoExportDoneText(int saved, int skipped, int unnamed)
{
    QString text = QString::number(saved) + QStringLiteral("枚の写真を保存しました");
    if (skipped > 0)
        text += QStringLiteral("\r\n") + QString::number(skipped)
            + QStringLiteral("枚の写真は既に同名のファイルが存在するので保存しませんでした");
    if (unnamed > 0)
        text += QStringLiteral("\r\n") + QString::number(unnamed)
            + QStringLiteral("枚の写真はタイトルをファイル名にできないので保存しませんでした");
    return text;
}

// ---- Attribute values as text -----------------------------------------------------------------------------------

QString CellBlockText(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << (cell.contains(QLatin1String("\r\n")) ? QLatin1Char('"') + cell + QLatin1Char('"') : cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\r'));
}

QList<QStringList> ParseCellBlockText(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    QList<QStringList> rows;
    if (lines.isEmpty())
        return rows;
    const qsizetype width = lines.first().split(QLatin1Char('\t')).size();
    for (const QString& line : std::as_const(lines)) {
        QStringList fields = line.split(QLatin1Char('\t'));
        fields.resize(width);
        rows << fields;
    }
    return rows;
}

QString CellBlockCompareText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('"'))
            out += c;
    }
    return out.toLower();
}
