#pragma once
// Albums for the benchmarks: made with the installation's public-works template (from the build's program folder)
// and opened as the album lifecycle opens them.
#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumSession.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace bench {

inline const QString kTemplate = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

// The build's installation as the program folder, settings kept under `folder`, the template's standard chosen.
inline void useInstallation(const QString& folder)
{
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    platform::SettingsStore::setBaseFolder(folder + QStringLiteral("/settings"));
    AppState& g = Glob();
    g.KensaKind = QStringLiteral("koji");
    g.KensaModeFile = QStringLiteral("MLIT_KOJI_H2803.xml");
}

// The file of a site album in a folder "現場" made in `folder`, whose settings the build's installation keeps there
// (useInstallation).
inline QString siteAlbumFile(const QString& folder)
{
    useInstallation(folder);
    QDir().mkpath(folder + QStringLiteral("/現場"));
    return folder + QStringLiteral("/現場/Site.qma");
}

inline QString templateFolder()
{
    return platform::programFolder() + QStringLiteral("/Template/");
}

// A new album at `file`, its database filled by `fill` (given the photo attributes) before the album is saved and
// closed; false when it could not be made.
inline bool makeAlbum(const QString& file, const std::function<void(SqlDatabase&, const PropertyList&)>& fill = {})
{
    Album album;
    album.setTemplateFolder(templateFolder());
    album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    if (!album.CreateAlbum(kTemplate))
        return false;
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
        QDir().mkpath(files + QLatin1String(sub));
    album.photoList()->setPhotoFolder(files + QStringLiteral("Photo/"));
    album.photoList()->setStampFolder(files + QStringLiteral("Stamp/"));
    album.photoList()->setDraftFolder(files + QStringLiteral("Draft/"));
    const QString dbPath = AlbumDatabasePath(file, false);
    if (!CreateAlbumDatabase(dbPath) || !album.connectDatabase(file))
        return false;
    if (fill)
        fill(*album.database(), *album.photoList()->PhotoPropertyList());
    AlbumPersisterQma persister;
    persister.setConnectionString(file);
    const bool saved = album.InitSave(persister) && album.SavePro(persister, 0);
    album.CloseAlbum();
    return saved;
}

// Opens the album at `file` into `album`, its loading shown on `progress` when one is given.
inline bool openAlbum(Album& album, const QString& file, ProgressSink* progress = nullptr)
{
    album.setTemplateFolder(templateFolder());
    album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    AlbumPersisterQma persister;
    persister.setConnectionString(file);
    persister.setProgressSink(progress);
    return album.openAlbum(persister);
}

// "FileOpen" as the main window runs it: `file` chosen in the open dialog and, when an album is open, its close
// question answered Yes. False when the open did not complete or said anything else; the messages are cleared.
inline bool fileOpen(AlbumSession& session, const QString& file)
{
    auto* seam = dynamic_cast<ScriptedMessageSeam*>(&messageSeam());
    if (!seam)
        return false;
    const bool wasOpen = session.isOpen();
    seam->answerOpen({file});
    if (wasOpen)
        seam->answer(MsgResult::Yes);
    const bool done = session.openFile(QString()) == AlbumSession::Result::Done;
    const bool quiet = seam->messages().size() == (wasOpen ? 1 : 0);
    if (!quiet)
        std::fprintf(stderr, "%s\n", qPrintable(seam->texts().join(QLatin1Char('\n'))));
    seam->clear();
    return done && quiet;
}

// The shape of a site album: photos spread over top folders with sub-folders, every n-th photo with a drawing.
struct SiteAlbumShape {
    int photos = 0;
    int topFolders = 1;
    int subFolders = 0;
    int drawingEvery = 0; // 0: no drawings
    bool unsortedBox = false; // every photo in the unsorted box (the folders made all the same, empty)
};

// What a site album holds in an attribute: file names and titles differ from photo to photo, flags, work types,
// places and dates repeat.
inline QString siteValue(const QString& key, int n, int leaf, const QString& fileName, int subFolders)
{
    static const QStringList kinds = {"着手前及び完成写真", "施工状況写真", "安全管理写真", "使用材料写真", "品質管理写真",
                                      "出来形管理写真", "災害写真", "事故写真", "その他"};
    if (key == QStringLiteral("写真ファイル名"))
        return fileName;
    if (key == QStringLiteral("印刷対象") || key == QStringLiteral("電子納品対象"))
        return QStringLiteral("する");
    if (key == QStringLiteral("ダイジェスト対象"))
        return QStringLiteral("しない");
    if (key == QStringLiteral("メディア番号"))
        return QStringLiteral("1");
    if (key == QStringLiteral("写真-大分類"))
        return QStringLiteral("工事");
    if (key == QStringLiteral("写真区分"))
        return kinds.at(n % kinds.size());
    if (key == QStringLiteral("工種"))
        return QStringLiteral("工種%1").arg(leaf / (subFolders + 1) + 1);
    if (key == QStringLiteral("種別"))
        return QStringLiteral("種別%1").arg(leaf % (subFolders + 1));
    if (key == QStringLiteral("細別"))
        return QStringLiteral("細別%1").arg(n % 5);
    if (key == QStringLiteral("写真タイトル"))
        return QStringLiteral("配筋状況 No.%1").arg(n);
    if (key == QStringLiteral("撮影箇所"))
        return QStringLiteral("測点No.%1").arg(n % 50);
    if (key == QStringLiteral("撮影年月日"))
        return QDate(2024, 4, 1).addDays(n / 40).toString(Qt::ISODate);
    if (key == QStringLiteral("代表写真") || key == QStringLiteral("提出頻度写真"))
        return n % 20 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (key == QStringLiteral("請負者説明文"))
        return n % 3 == 0 ? QStringLiteral("第%1層 転圧後").arg(n % 4 + 1) : QString();
    return QString();
}

// Rows written straight into the database in one transaction (the set-up is not what is measured).
inline void fillSiteAlbum(SqlDatabase& db, const PropertyList& attributes, const SiteAlbumShape& shape)
{
    SqlTransaction transaction(db);
    const QString folderSql = QStringLiteral(
        "INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,?,?,?)");
    db.execute(folderSql, {0, QStringLiteral("工事管理情報"), QStringLiteral("INDEX_C"), -1, 0});
    db.execute(folderSql, {1, QStringLiteral("未整理箱"), QStringLiteral("Temp"), -1, 1});
    QList<qint32> leaves;
    qint32 next = 2;
    for (int t = 0; t < shape.topFolders; ++t) {
        const qint32 top = next++;
        db.execute(folderSql, {top, QStringLiteral("工種%1").arg(t + 1), QStringLiteral("User"), -1, t + 2});
        leaves << top;
        for (int s = 0; s < shape.subFolders; ++s) {
            const qint32 sub = next++;
            db.execute(folderSql, {sub, QStringLiteral("種別%1").arg(s + 1), QStringLiteral("User"), top, s + 1});
            leaves << sub;
        }
    }

    const QList<int> columns = AttributeColumnNumbers(attributes);
    int columnCount = 0;
    QStringList columnKeys = {QString()}; // column k's attribute key at index k
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i] > 0) {
            columnCount = std::max(columnCount, columns[i]);
            columnKeys << attributes.items().at(i)->key();
        }
    }
    QStringList names = {"PhotoNo", "FolderNo", "PrintFlg", "NohinFlg", "PListNo", "DigestFlg", "PhotoFileName",
                         "NewPageFlg", "DaihyoFlg"};
    for (int k = 1; k <= columnCount; ++k)
        names << AttributeColumnName(k);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    const QString photoSql = QStringLiteral("INSERT INTO PHOTOT (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString draftSql = QStringLiteral(
        "INSERT INTO DRAFTT (DraftNo,PhotoNo,DraftFileName,DCol1,DCol2,DCol3,DCol4,DCol5) VALUES (?,?,?,?,?,?,?,?)");
    int drafts = 0;
    for (int n = 1; n <= shape.photos; ++n) {
        const QString fileName = QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
        const int leaf = n % leaves.size();
        QVariantList values = shape.unsortedBox
            ? QVariantList{n, 1, -1, -1, n, 0, fileName, 0, 0}
            : QVariantList{n, leaves.at(leaf), -1, -1, n / leaves.size() + 1, 0, fileName, 0, 0};
        for (int k = 1; k <= columnCount; ++k)
            values << siteValue(columnKeys.at(k), n, leaf, fileName, shape.subFolders);
        db.execute(photoSql, values);
        if (shape.drawingEvery > 0 && n % shape.drawingEvery == 0) {
            ++drafts;
            const QString draft = QStringLiteral("D%1.JPG").arg(drafts, 7, 10, QLatin1Char('0'));
            db.execute(draftSql, {drafts, n, draft, QStringLiteral("JPG"), draft, QStringLiteral("配筋図.jpg"),
                                  QStringLiteral("配筋図"), QString()});
        }
    }
    transaction.commit();
}

// Which files of a site album are there besides every photo's thumbnail and the drawings' files: the photo files but
// of one photo in `missingEvery`, the blackboard pictures of one photo in `boardEvery` (0: none of either).
struct SiteAlbumFiles {
    int missingEvery = 0;
    int boardEvery = 0;
};

// The files of a site album at `file` whose rows fillSiteAlbum wrote with `shape`, as `which` says, all hard links
// of one small JPEG (a delete or a move works on names, not on data). False when a file could not be made.
inline bool linkSiteAlbumFiles(const QString& file, const SiteAlbumShape& shape, const SiteAlbumFiles& which = {})
{
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    const QString shared = QFileInfo(file).absolutePath() + QStringLiteral("/shared.JPG");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    if (!image.save(shared, "JPEG"))
        return false;
    const auto link = [&](const QString& folder, const QString& head, int n, const char* extension) {
        const QString to = files + folder + head + QStringLiteral("%1.").arg(n, 7, 10, QLatin1Char('0'))
            + QLatin1String(extension);
        return ::link(QFile::encodeName(shared).constData(), QFile::encodeName(to).constData()) == 0;
    };
    for (int n = 1; n <= shape.photos; ++n) {
        const bool missing = which.missingEvery > 0 && n % which.missingEvery == 0;
        const bool board = which.boardEvery > 0 && n % which.boardEvery == 0;
        if ((!missing && !link(QStringLiteral("Photo/"), QStringLiteral("P"), n, "JPG"))
            || !link(QStringLiteral("Stamp/"), QStringLiteral("P"), n, "BMP")
            || (board && !link(QStringLiteral("Board/"), QStringLiteral("P"), n, "BMP")))
            return false;
    }
    const int drawings = shape.drawingEvery > 0 ? shape.photos / shape.drawingEvery : 0;
    for (int d = 1; d <= drawings; ++d) {
        if (!link(QStringLiteral("Draft/"), QStringLiteral("D"), d, "JPG"))
            return false;
    }
    return true;
}

} // namespace bench
