// Opening an album of 10,000 photos in 200 sorting folders (1,000 of them with a reference drawing), made with the
// installation's public-works template: the settings file is read, the tree, the photos with their attribute values
// and drawing items and the drawing list are loaded from the database with the progress window shown, and the file
// is rewritten, as every open does. Each iteration opens and closes the album. The album is made by a child process
// of this program, so that the peak memory of this one (run it under /usr/bin/time -v) is that of the opens.
#include "BenchAlbum.h"

#include "album/AlbumDatabasePhotos.h"
#include "common/MessageSeam.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 10000;
constexpr int kTopFolders = 20;
constexpr int kSubFolders = 9; // per top folder: 20 + 20 x 9 = 200 folders
constexpr int kDrawingEvery = 10;
const QString kMakeAlbum = QStringLiteral("--make-album");

QString albumFileIn(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

// The album of the benchmark, made in `folder` (by the child process).
struct AlbumMaker {
    static bool make(const QString& folder)
    {
        bench::useInstallation(folder);
        return bench::makeAlbum(albumFileIn(folder), fill);
    }

    // What a site album holds in an attribute: file names and titles differ from photo to photo, flags, work types,
    // places and dates repeat.
    static QString siteValue(const QString& key, int n, int leaf, const QString& fileName)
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
            return QStringLiteral("工種%1").arg(leaf / (kSubFolders + 1) + 1);
        if (key == QStringLiteral("種別"))
            return QStringLiteral("種別%1").arg(leaf % (kSubFolders + 1));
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
    static void fill(SqlDatabase& db, const PropertyList& attributes)
    {
        SqlTransaction transaction(db);
        const QString folderSql = QStringLiteral(
            "INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,?,?,?)");
        db.execute(folderSql, {0, QStringLiteral("工事管理情報"), QStringLiteral("INDEX_C"), -1, 0});
        db.execute(folderSql, {1, QStringLiteral("未整理箱"), QStringLiteral("Temp"), -1, 1});
        QList<qint32> leaves;
        qint32 next = 2;
        for (int t = 0; t < kTopFolders; ++t) {
            const qint32 top = next++;
            db.execute(folderSql, {top, QStringLiteral("工種%1").arg(t + 1), QStringLiteral("User"), -1, t + 2});
            leaves << top;
            for (int s = 0; s < kSubFolders; ++s) {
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
        for (int n = 1; n <= kPhotos; ++n) {
            const QString fileName = QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            const int leaf = n % leaves.size();
            QVariantList values = {n, leaves.at(leaf), -1, -1, n / leaves.size() + 1, 0, fileName, 0, 0};
            for (int k = 1; k <= columnCount; ++k)
                values << siteValue(columnKeys.at(k), n, leaf, fileName);
            db.execute(photoSql, values);
            if (n % kDrawingEvery == 0) {
                ++drafts;
                const QString draft = QStringLiteral("D%1.JPG").arg(drafts, 7, 10, QLatin1Char('0'));
                db.execute(draftSql, {drafts, n, draft, QStringLiteral("JPG"), draft, QStringLiteral("配筋図.jpg"),
                                      QStringLiteral("配筋図"), QString()});
            }
        }
        transaction.commit();
    }
};

void BM_OpenAlbum(benchmark::State& state)
{
    QTemporaryDir root;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, root.path()}) != 0) {
        state.SkipWithError("album not made");
        return;
    }
    bench::useInstallation(root.path());
    const QString file = albumFileIn(root.path());
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    for (auto _ : state) {
        Album album;
        // The load shows its progress window, as the main window's open does.
        if (!bench::openAlbum(album, file, &progressWindow) || album.photoList()->count() != kPhotos) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(album.photoList()->count());
        state.PauseTiming();
        album.CloseAlbum();
        state.ResumeTiming();
    }
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_OpenAlbum)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageSeam seam; // a message would stop the run; none is expected
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kMakeAlbum)
        return AlbumMaker::make(QString::fromLocal8Bit(argv[2])) && seam.messages().isEmpty() ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!seam.messages().isEmpty())
        qWarning("%s", qPrintable(seam.texts().join(QLatin1Char('\n'))));
    return 0;
}
