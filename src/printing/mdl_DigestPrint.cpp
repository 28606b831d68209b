#include "printing/mdl_DigestPrint.h"

#include "album/Album.h"
#include "album/AlbumDatabaseDrafts.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/StringFunctions.h"
#include "printing/AlbumPageDataReader.h"
#include "printing/DigestWorkbook.h"

namespace mdl_DigestPrint {

bool GetDigestDataForXLS(SqlDatabase& db, PageDataReader& reader, QList<DigestPhoto>& photos)
{
    photos.clear();
    try {
        for (const DigestRow& row : DigestRows(db)) {
            const std::optional<QHash<QString, QString>> columns = reader.PhotoColumns(row.PhotoNo);
            if (!columns)
                throw AppError(3021, QStringLiteral("写真番号 %1 の写真がアルバムにありません。").arg(row.PhotoNo));
            photos.append({row.PhotoNo, row.Mokuji, QString::number(row.NewPageFlg),
                           columns->value(QStringLiteral("PhotoFileName"))});
        }
        return true;
    } catch (const AppError& e) {
        photos.clear();
        MsgBox(QStringLiteral("GetDigestDataForXLS") + e.description(), MB::OKOnly | MB::Exclamation);
        return false;
    }
}

QStringList CoverValues(const PropertyList& albumAttributes)
{
    static const QStringList keys = {QStringLiteral("工事番号"), QStringLiteral("工事名称"),
                                     QStringLiteral("請負者名")};
    QStringList values;
    for (const PropertyPtr& p : albumAttributes) {
        if (keys.contains(p->key()) && values.size() < 3)
            values << p->text();
    }
    return values;
}

QString EntryText(int number, const Photo* photo, const QStringList& chosenKeys)
{
    QString text = QString::number(number) + QLatin1Char('\n');
    if (!photo || !photo->propertyList())
        return text;
    for (const QString& key : chosenKeys) {
        if (const PropertyPtr p = photo->propertyList()->Item(key))
            text += p->Caption() + QLatin1Char(':') + p->text() + QLatin1Char('\n');
    }
    return text;
}

namespace {

// The copy window for the length of a scope.
class Animation {
public:
    explicit Animation(CopySink* copy) : m_copy(copy)
    {
        if (m_copy)
            m_copy->begin(QStringLiteral("ダイジェスト版作成"), QStringLiteral("ダイジェスト版を作成しています･･･"));
    }
    ~Animation()
    {
        if (m_copy)
            m_copy->end();
    }
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

private:
    CopySink* m_copy;
};

} // namespace

bool MakeDigestXLS(Album& album, const QString& path, const QStringList& chosenKeys, CopySink* copy,
                   const std::function<bool()>& stopped)
{
    if (!album.database())
        return false;
    QList<DigestPhoto> photos;
    DigestWorkbookData data;
    QString reason;
    bool made = false;
    {
        Animation animation(copy);
        if (stopped && stopped())
            return false;
        WriteDiagnosticLog(QStringLiteral(", ダイジェスト版作成開始"));
        WriteDiagnosticLog(QStringLiteral(", ダイジェスト版ファイル：") + path);
        data.cover = CoverValues(*album.propertyList());
        data.generalAlbum = album.isGeneralAlbum();
        AlbumPageDataReader reader(*album.database());
        const bool read = GetDigestDataForXLS(*album.database(), reader, photos);
        WriteDiagnosticLog(QStringLiteral(", ダイジェストデータの構築：結果=")
                           + QLatin1String(read ? "True" : "False"));
        if (!read)
            return false;
        int number = 0;
        for (const DigestPhoto& d : photos) {
            DigestWorkbookEntry entry;
            entry.contents = d.Mokuji;
            entry.newPage = d.NewPageFlg == u"-1";
            const PhotoPtr photo =
                d.PhotoFileName.isEmpty() ? nullptr : album.photoList()->Item(StripExtension(d.PhotoFileName));
            if (photo)
                entry.pictureFile = photo->PhotoFullPath();
            entry.text = EntryText(++number, photo.get(), chosenKeys);
            data.entries << entry;
        }
        if (stopped && stopped())
            return false;
        WriteDiagnosticLog(QStringLiteral(", エクセルファイルの生成"));
        made = WriteDigestWorkbook(path, data, &reason);
        WriteDiagnosticLog(QStringLiteral(", エクセルファイルの生成：結果=") + QLatin1String(made ? "True" : "False"));
    }
    if (!made)
        MsgBox(reason, MB::OKOnly | MB::Exclamation, QStringLiteral("CreateXLS"));
    return made;
}

} // namespace mdl_DigestPrint
