// The user's print jobs: the job list with its keys, list file and safe file names, the job-name window, the job
// file written page by page and replayed without the pictures' files, and the batch print window (printing only
// the checked jobs in list order, a job whose file is missing, deleting).
#include "../photolist/ImageFixtures.h"
#include "PageOps.h"

#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "common/PrintSink.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPrintBatchRegistUI.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/Batchlist.h"
#include "printing/PrintJobReader.h"
#include "printing/PrintJobWriter.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace printing_PrintJobsTest {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& bytes)
{
    fixtures::write(path, bytes);
}

// Records the jobs it is sent: each job's pages by their footer text.
class JobSink : public PrintSink {
public:
    QList<QStringList> jobs;
    QSizeF paper;
    bool StartJob(const PageDocument& document) override
    {
        jobs.append(QStringList());
        paper = document.paperSize;
        return true;
    }
    bool PrintPage(const PageDocument& document, int index) override
    {
        jobs.last().append(document.pages.at(size_t(index)).footer.centre);
        return true;
    }
    bool EndJob() override { return true; }
    QString PrinterName() const override { return QStringLiteral("試験プリンタ"); }
};

class PrintJobsTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString folder; // the "Batch" folder, with its trailing separator
    Batchlist list;

    void SetUp() override
    {
        folder = state.dir() + QStringLiteral("/Batch/");
        ASSERT_TRUE(QDir().mkpath(folder));
        list.setBatchFolder(folder);
        list.setBatchFileName(QStringLiteral("BatchList.xml"));
    }

    // A job as the registration makes one: key, name, file name key + ".BATCH", in the list file (which the batch
    // print window shows).
    BatchPtr addJob(const QString& name)
    {
        BatchPtr job = list.Add();
        job->setBatchName(name);
        job->setBatchFileName(job->key() + kBatchFileExtension);
        EXPECT_TRUE(list.Save());
        return job;
    }

    // A job file of `pages` pages whose footers read "<tag> 1", "<tag> 2" ...
    void writeJobFile(const QString& path, const QString& tag, int pages)
    {
        PageDocument document;
        document.paperSize = QSizeF(11906, 16838);
        document.margins = QMarginsF(1418, 1418, 1418, 1418);
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PrintJobWriter writer(file);
        ASSERT_TRUE(writer.begin(document));
        for (int p = 1; p <= pages; ++p) {
            Page page;
            page.footer.centre = tag + QStringLiteral(" %1").arg(p);
            page.ops.emplace_back(TextPageOp{QPointF(1418, 1418), tag, PageFont{QStringLiteral("ＭＳ ゴシック"), 10}});
            ASSERT_TRUE(writer.writePage(page));
        }
        ASSERT_TRUE(writer.finish());
        ASSERT_TRUE(file.commit());
    }

    QStringList keys() const
    {
        QStringList out;
        for (const BatchPtr& job : list.items())
            out << job->key() + QLatin1Char('=') + job->BatchFileName();
        return out;
    }
};

// ---- The list -------------------------------------------------------------------------------------------------

TEST_F(PrintJobsTest, FirstJobOfAnEmptyList)
{
    const BatchPtr job = addJob(QStringLiteral("現場"));
    EXPECT_EQ(job->key(), QStringLiteral("B0000000"));
    EXPECT_EQ(job->BatchFileName(), QStringLiteral("B0000000.BATCH"));
    EXPECT_EQ(job->BatchFullPath(), folder + QStringLiteral("B0000000.BATCH"));
    EXPECT_EQ(job->Parent(), &list);
    EXPECT_EQ(list.Item(QStringLiteral("B0000000")), job);
    EXPECT_EQ(list.IndexOfBatch(QStringLiteral("B0000000")), 1);
    EXPECT_EQ(list.IndexOfBatch(QStringLiteral("B0000001")), 0);
    EXPECT_EQ(list.Item(QStringLiteral("B0000001")), nullptr);
    EXPECT_EQ(addJob(QStringLiteral("次"))->key(), QStringLiteral("B0000001"));
}

// Three jobs, the first deleted, reload as B0000000 and B0000001 with their stored files; a new job then takes the
// first key whose file belongs to no job, and the two files stay as they were.
TEST_F(PrintJobsTest, ReloadedKeysAndANewJobThatOverwritesNothing)
{
    for (int i = 0; i < 3; ++i) {
        const BatchPtr job = addJob(QStringLiteral("ジョブ%1").arg(i));
        writeText(job->BatchFullPath(), QByteArray::number(i));
    }
    ASSERT_TRUE(list.Save());
    list.Remove(QStringLiteral("B0000000"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("B0000000.BATCH")));
    ASSERT_TRUE(list.Save());

    Batchlist reloaded;
    reloaded.setBatchFolder(folder);
    reloaded.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(reloaded.Load());
    QStringList loaded;
    for (const BatchPtr& job : reloaded.items())
        loaded << job->key() + QLatin1Char('=') + job->BatchFileName() + QLatin1Char('=') + job->BatchName();
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("B0000000=B0000001.BATCH=ジョブ1"),
                                   QStringLiteral("B0000001=B0000002.BATCH=ジョブ2")}));
    const BatchPtr added = reloaded.Add();
    EXPECT_EQ(added->key(), QStringLiteral("B0000003"));
    EXPECT_EQ(readAll(folder + QStringLiteral("B0000001.BATCH")), QByteArray("1"));
    EXPECT_EQ(readAll(folder + QStringLiteral("B0000002.BATCH")), QByteArray("2"));
}

// Loaded jobs are numbered with the first keys no job of the list has, in file order, whatever keys the jobs listed
// before hold and whatever files the entries and the folder name: a list loaded into a fresh list, and into one
// whose keys skip numbers.
TEST_F(PrintJobsTest, LoadedJobsTakeTheFirstFreeKeysInFileOrder)
{
    struct Case {
        const char* name;
        int added;            // jobs added before the load (B0000000 ...)
        QStringList removed;  // of those, the keys removed again
        QStringList expected; // the keys of the loaded jobs
    };
    const Case cases[] = {
        {"fresh list", 0, {}, {"B0000000", "B0000001", "B0000002", "B0000003", "B0000004"}},
        {"keys with gaps",
         6,
         {"B0000001", "B0000003", "B0000004"},
         {"B0000001", "B0000003", "B0000004", "B0000006", "B0000007"}},
    };
    // The entries name files of keys the numbering gives and skips; the folder holds them too.
    const QStringList files = {"B0000003.BATCH", "B0000001.BATCH", "B0000001.BATCH", "B0000000.BATCH", "X.BATCH"};
    QByteArray entries;
    for (int i = 0; i < files.size(); ++i)
        entries +=
            "<Batch BatchName=\"j" + QByteArray::number(i) + "\" BatchFileName=\"" + files[i].toLatin1() + "\"/>";
    const QString listFile = state.dir() + QStringLiteral("/BatchList.xml");
    writeText(listFile, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>" + entries + "</BatchList>\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batchlist jobs;
        jobs.setBatchFolder(folder);
        jobs.setBatchFileName(QStringLiteral("../BatchList.xml"));
        for (int i = 0; i < c.added; ++i)
            jobs.Add()->setBatchFileName(QStringLiteral("added%1").arg(i));
        for (const QString& key : c.removed)
            jobs.Remove(key);
        for (const QString& file : files)
            writeText(folder + file, "job");
        const int before = jobs.Count();
        ASSERT_TRUE(jobs.Load());
        QStringList loaded;
        for (qsizetype i = before; i < jobs.items().size(); ++i) {
            const BatchPtr& job = jobs.items().at(i);
            EXPECT_EQ(job->BatchName(), QStringLiteral("j%1").arg(i - before));
            EXPECT_EQ(job->BatchFileName(), files.at(i - before));
            EXPECT_EQ(jobs.Item(job->key()), job);
            loaded << job->key();
        }
        EXPECT_EQ(loaded, c.expected);
        for (const QString& file : files)
            QFile::remove(folder + file);
    }
}

// A file in the folder that no job lists (in any case) is not taken either.
TEST_F(PrintJobsTest, NewKeyAvoidsFilesInTheFolder)
{
    writeText(folder + QStringLiteral("b0000000.batch"), "orphan");
    EXPECT_EQ(list.NewBatchKey(), QStringLiteral("B0000001"));
}

// The list file byte for byte: Shift_JIS, no indentation, a name outside code page 932 as a character reference.
TEST_F(PrintJobsTest, ListFileByteForByte)
{
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(readAll(list.ListFilePath()),
              QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList/>\r\n"));
    addJob(QStringLiteral("現場 & \"A\""));
    addJob(QStringLiteral("Ağ"));
    ASSERT_TRUE(list.Save());
    const QByteArray expected = QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>")
        + platform::toCp932(QStringLiteral("<Batch BatchName=\"現場 &amp; &quot;A&quot;\" BatchFileName=\"B0000000.BATCH\"/>"))
        + QByteArray("<Batch BatchName=\"A&#287;\" BatchFileName=\"B0000001.BATCH\"/></BatchList>\r\n");
    EXPECT_EQ(readAll(list.ListFilePath()), expected);
    Batchlist reloaded;
    reloaded.setBatchFolder(folder);
    reloaded.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(reloaded.Load());
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_EQ(reloaded.items()[1]->BatchName(), QStringLiteral("Ağ"));
}

// No list file: false and no jobs, without a word; an entry without one of its attributes ends the load and keeps the
// jobs before it.
TEST_F(PrintJobsTest, LoadFailures)
{
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(seam.texts().isEmpty());
    writeText(list.ListFilePath(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>"
                                   "<Batch BatchName=\"a\" BatchFileName=\"B0000000.BATCH\"/><Batch BatchName=\"b\"/>"
                                   "<Batch BatchName=\"c\" BatchFileName=\"B0000002.BATCH\"/></BatchList>");
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(keys(), QStringList{QStringLiteral("B0000000=B0000000.BATCH")});
}

// A stored file name that is not a bare name stays listed, but its file is never opened or deleted.
class UnsafeFileNameTest : public PrintJobsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnsafeFileNameTest, IsNeverOpenedOrDeleted)
{
    const QString stored = QString::fromUtf8(GetParam());
    const QString victim = state.dir() + QStringLiteral("/victim.BATCH");
    writeJobFile(victim, QStringLiteral("victim"), 1);
    QString attribute = stored;
    attribute.replace(QStringLiteral("{dir}"), state.dir());
    writeText(list.ListFilePath(), (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BatchList><Batch BatchName=\"x\" BatchFileName=\"")
                                    + attribute.toHtmlEscaped() + QStringLiteral("\"/></BatchList>"))
                                       .toUtf8());
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.Count(), 1);
    const BatchPtr job = list.items()[0];
    EXPECT_EQ(job->BatchFileName(), attribute);
    EXPECT_TRUE(job->BatchFullPath().isEmpty());

    AlbumPrintBatchUI window;
    JobSink sink;
    window.setPrintSink(&sink);
    window.setBatchlist(&list);
    window.PrintCheckedBatches();
    EXPECT_TRUE(sink.jobs.isEmpty());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QStringLiteral("\rx")));
    list.Remove(job->key());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(victim));
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeFileNameTest,
                         ::testing::Values("../victim.BATCH", "{dir}/victim.BATCH", "..\\victim.BATCH", "C:victim.BATCH",
                                           "..", ".", ""));

TEST(BatchFileName, BareNames)
{
    EXPECT_TRUE(Batchlist::IsBareFileName(QStringLiteral("B0000000.BATCH")));
    EXPECT_TRUE(Batchlist::IsBareFileName(QStringLiteral("..BATCH")));
    EXPECT_FALSE(Batchlist::IsBareFileName(QStringLiteral("a/b")));
}

// ---- The job-name window ----------------------------------------------------------------------------------------

struct NameCase {
    const char* typed;
    const char* message; // "" when the name is taken
};

class JobNameTest : public PrintJobsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(JobNameTest, ChecksTheName)
{
    addJob(QStringLiteral("現場"));
    addJob(QStringLiteral(" 写真帳 "));
    AlbumPrintBatchRegistUI window;
    window.setBatchlist(&list);
    window.setBatchName(QString::fromUtf8(GetParam().typed));
    window.ok();
    const QString message = QString::fromUtf8(GetParam().message);
    if (message.isEmpty()) {
        EXPECT_TRUE(seam.messages().isEmpty());
        EXPECT_FALSE(window.Canceled());
        EXPECT_EQ(window.BatchName(), QString::fromUtf8(GetParam().typed)); // as typed, blanks kept
    } else {
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].text, message);
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("一括印刷登録"));
        EXPECT_EQ(seam.messages()[0].style & MB::IconMask, MB::Exclamation);
        EXPECT_TRUE(window.Canceled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, JobNameTest,
    ::testing::Values(NameCase{"", "印刷ジョブ名を入力して下さい。"},
                      NameCase{"現場 ", "指定されたジョブ名は既に使われています。別の名前を指定してください。"},
                      NameCase{"写真帳", "指定されたジョブ名は既に使われています。別の名前を指定してください。"},
                      NameCase{"   ", ""}, NameCase{"現場2", ""}, NameCase{"現場　", ""}));

TEST_F(PrintJobsTest, JobNameWindowCancel)
{
    AlbumPrintBatchRegistUI window;
    window.setBatchName(QStringLiteral("アルバム"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("一括印刷登録"));
    EXPECT_EQ(window.txtBatchName->text(), QStringLiteral("アルバム"));
    EXPECT_EQ(window.cmdCancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    window.cancel();
    EXPECT_TRUE(window.Canceled());
}

// ---- The job file -----------------------------------------------------------------------------------------------

// A page written into a job file comes back with its bands and operations; its picture is embedded at 300 dpi of its
// box (never above its own size) and paints after the picture's file is gone.
TEST_F(PrintJobsTest, JobFileReplaysItsPages)
{
    const QString photo = state.dir() + QStringLiteral("/P0000001.JPG");
    fixtures::writeImage(photo, fixtures::twoColourImage(1200, 900), "JPEG");
    const QString small = state.dir() + QStringLiteral("/D0000001.JPG");
    fixtures::writeImage(small, fixtures::twoColourImage(40, 30), "JPEG");
    PageDocument document;
    document.paperSize = QSizeF(16838, 11906);
    document.margins = QMarginsF(1000, 1100, 1200, 1300);
    Page page;
    page.header.setText(QStringLiteral("左|中央|右"));
    page.header.font = PageFont{QStringLiteral("ＭＳ 明朝"), 12, true, false};
    page.header.distance = 300;
    page.footer.setText(QStringLiteral("| 1 |"));
    page.footer.colour = Qt::white;
    page.ops.emplace_back(PicturePageOp{photo, QRectF(1440, 1440, 1440, 1080), QStringLiteral("P0000001.JPG,1"), 0.5});
    page.ops.emplace_back(PicturePageOp{small, QRectF(3000, 1440, 1440, 1080), QString(), 1});
    page.ops.emplace_back(TextPageOp{QPointF(3000, 1500), QStringLiteral("工種:土工"), PageFont{QStringLiteral("ＭＳ ゴシック"), 10, false, true}, Qt::red});
    page.ops.emplace_back(LinePageOp{QPointF(1, 2), QPointF(3, 4)});
    page.ops.emplace_back(RectanglePageOp{QPointF(5, 6), QPointF(7, 8)});
    document.pages.push_back(page);
    document.pages.push_back(Page());

    const QString path = folder + QStringLiteral("B0000000.BATCH");
    {
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PrintJobWriter writer(file);
        ASSERT_TRUE(writer.begin(document));
        for (const Page& p : document.pages)
            ASSERT_TRUE(writer.writePage(p));
        ASSERT_TRUE(writer.finish());
        ASSERT_TRUE(file.commit());
    }
    QFile::remove(photo);
    QFile::remove(small);

    PageDocument replayed;
    ASSERT_TRUE(PrintJobReader::ReadFile(path, replayed));
    EXPECT_EQ(replayed.paperSize, document.paperSize);
    EXPECT_EQ(replayed.margins, document.margins);
    ASSERT_EQ(replayed.pageCount(), 2);
    const Page& r = replayed.pages[0];
    EXPECT_EQ(r.header.text(), page.header.text());
    EXPECT_EQ(r.header.font, page.header.font);
    EXPECT_EQ(r.header.distance, 300);
    EXPECT_EQ(r.footer.text(), page.footer.text());
    EXPECT_EQ(r.footer.colour, QColor(Qt::white));
    ASSERT_EQ(r.ops.size(), page.ops.size());
    const std::vector<PicturePageOp> pics = pictures(r);
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].box, QRectF(1440, 1440, 1440, 1080));
    EXPECT_EQ(pics[0].tag, QStringLiteral("P0000001.JPG,1"));
    EXPECT_EQ(pics[0].file, photo);
    // 300 dpi of a one-inch box is 300 pixels, within half the picture's own 1,200 (its quality 0.5).
    EXPECT_EQ(QImage::fromData(pics[0].data).size(), QSize(300, 225));
    // A small picture stays at its own size.
    EXPECT_EQ(QImage::fromData(pics[1].data).size(), QSize(40, 30));
    const std::vector<TextPageOp> textOps = texts(r);
    ASSERT_EQ(textOps.size(), 1u);
    EXPECT_EQ(textOps[0].text, QStringLiteral("工種:土工"));
    EXPECT_EQ(textOps[0].at, QPointF(3000, 1500));
    EXPECT_EQ(textOps[0].font, (PageFont{QStringLiteral("ＭＳ ゴシック"), 10, false, true}));
    EXPECT_EQ(textOps[0].colour, QColor(Qt::red));
    EXPECT_EQ(opsOf<LinePageOp>(r).at(0).to, QPointF(3, 4));
    EXPECT_EQ(opsOf<RectanglePageOp>(r).at(0).from, QPointF(5, 6));
    EXPECT_TRUE(replayed.pages[1].ops.empty());

    // Painted without the files: the photo's red upper half shows.
    QImage sheet(int(16838 / 15), int(11906 / 15), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    PagePainter().paint(painter, replayed, 0);
    painter.end();
    const QRgb top = sheet.pixel(int((1440 + 720) / 15), int((1440 + 200) / 15));
    EXPECT_GT(qRed(top), 150);
    EXPECT_LT(qBlue(top), 100);
}

// A job file that ends early or is no job file is not read and not printed.
TEST_F(PrintJobsTest, IncompleteJobFileIsRefused)
{
    const QString path = folder + QStringLiteral("B0000000.BATCH");
    writeJobFile(path, QStringLiteral("a"), 3);
    QByteArray bytes = readAll(path);
    writeText(path, bytes.left(bytes.size() - 1)); // without its end mark
    PageDocument document;
    EXPECT_FALSE(PrintJobReader::ReadFile(path, document));
    JobSink sink;
    EXPECT_EQ(PrintJobReader::PrintFile(path, sink), PrintJobResult::Unreadable);
    EXPECT_TRUE(sink.jobs.isEmpty());
    writeText(path, "PictorumPrintJob");
    EXPECT_EQ(PrintJobReader::PrintFile(path, sink), PrintJobResult::Unreadable);
    EXPECT_EQ(PrintJobReader::PrintFile(folder + QStringLiteral("none.BATCH"), sink), PrintJobResult::Unreadable);
    EXPECT_TRUE(sink.jobs.isEmpty());
}

// A list file that is a link to /dev/zero, a FIFO, a folder, larger than its limit or no XML lists no job, at once,
// and says why.
TEST_F(PrintJobsTest, AHostileOrBrokenListFileIsSaid)
{
    const QString path = list.ListFilePath();
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        QDir(path).removeRecursively();
        QFile::remove(path);
        testsupport::makeHostileFile(path, kind, Batchlist::kMaxListBytes);
        seam.clear();
        Batchlist loaded;
        loaded.setBatchFolder(folder);
        loaded.setBatchFileName(list.BatchFileName());
        testsupport::expectReturnsPromptly(path, [&] { EXPECT_FALSE(loaded.Load()); });
        EXPECT_EQ(loaded.Count(), 0);
        ASSERT_EQ(seam.texts().size(), 1);
        EXPECT_TRUE(seam.texts().first().startsWith(path + QStringLiteral("の読み込みに失敗しました。")));
        EXPECT_TRUE(
            seam.texts().first().endsWith(QStringLiteral("エラー内容：") + testsupport::hostileFileReason(kind)));
    }
    QDir(path).removeRecursively();
    QFile::remove(path);
    writeText(path, "<BatchList><Batch");
    seam.clear();
    EXPECT_FALSE(list.Load());
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().startsWith(path + QStringLiteral("の読み込みに失敗しました。")));
}

// ---- The batch print window -------------------------------------------------------------------------------------

// With no list file, the window is empty and both buttons are off.
TEST_F(PrintJobsTest, WindowWithoutListFile)
{
    EXPECT_FALSE(list.Load());
    AlbumPrintBatchUI window;
    window.setBatchlist(&list);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("一括印刷"));
    EXPECT_EQ(window.lvwBatch->headerItem()->text(0), QStringLiteral("印刷ジョブ名"));
    EXPECT_EQ(window.lvwBatch->topLevelItemCount(), 0);
    EXPECT_FALSE(window.cmdBatchPrint->isEnabled());
    EXPECT_FALSE(window.cmdBatchDelete->isEnabled());
    EXPECT_EQ(window.cmdBatchPrint->objectName(), QStringLiteral("BatchPrint"));
    EXPECT_EQ(window.cmdBatchDelete->objectName(), QStringLiteral("BatchDelete"));
}

// Every job is listed checked; only the checked ones print, in list order, each as one job.
TEST_F(PrintJobsTest, OnlyCheckedJobsPrintInListOrder)
{
    for (const QString& name : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        writeJobFile(addJob(name)->BatchFullPath(), name, 2);
    AlbumPrintBatchUI window;
    JobSink sink;
    window.setPrintSink(&sink);
    window.setBatchlist(&list);
    ASSERT_EQ(window.lvwBatch->topLevelItemCount(), 3);
    EXPECT_TRUE(window.cmdBatchPrint->isEnabled());
    EXPECT_FALSE(window.cmdBatchDelete->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.lvwBatch->topLevelItem(i)->checkState(0), Qt::Checked);
    window.lvwBatch->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    window.PrintCheckedBatches();
    EXPECT_EQ(sink.jobs, (QList<QStringList>{{QStringLiteral("一 1"), QStringLiteral("一 2")},
                                              {QStringLiteral("三 1"), QStringLiteral("三 2")}}));
    EXPECT_EQ(sink.paper, QSizeF(11906, 16838));
    EXPECT_TRUE(seam.messages().isEmpty());
    // Nothing checked prints nothing.
    for (int i = 0; i < 3; ++i)
        window.lvwBatch->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    sink.jobs.clear();
    window.PrintCheckedBatches();
    EXPECT_TRUE(sink.jobs.isEmpty());
}

// The window handed the same list again (the batch print chosen again): the jobs listed keep their ticks and the
// job selected, a job registered meanwhile comes ticked, and only the ticked jobs print. Another list is other jobs:
// every one of them comes ticked.
TEST_F(PrintJobsTest, ChosenAgainTheJobsKeepTheirTicks)
{
    for (const QString& name : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        writeJobFile(addJob(name)->BatchFullPath(), name, 1);
    AlbumPrintBatchUI window;
    JobSink sink;
    window.setPrintSink(&sink);
    window.setBatchlist(&list);
    QTreeWidget* jobs = window.lvwBatch;
    jobs->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    jobs->setCurrentItem(jobs->topLevelItem(2));
    writeJobFile(addJob(QStringLiteral("四"))->BatchFullPath(), QStringLiteral("四"), 1);

    window.setBatchlist(&list);
    const auto ticks = [jobs] {
        QList<Qt::CheckState> out;
        for (int i = 0; i < jobs->topLevelItemCount(); ++i)
            out << jobs->topLevelItem(i)->checkState(0);
        return out;
    };
    EXPECT_EQ(ticks(), (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked}));
    ASSERT_NE(jobs->currentItem(), nullptr);
    EXPECT_EQ(jobs->currentItem()->text(0), QStringLiteral("三"));
    EXPECT_TRUE(window.cmdBatchDelete->isEnabled());
    window.PrintCheckedBatches();
    EXPECT_EQ(sink.jobs,
              (QList<QStringList>{{QStringLiteral("一 1")}, {QStringLiteral("三 1")}, {QStringLiteral("四 1")}}));

    ASSERT_TRUE(list.Save());
    Batchlist other;
    other.setBatchFolder(folder);
    other.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(other.Load());
    window.setBatchlist(&other);
    EXPECT_EQ(ticks(), QList<Qt::CheckState>(4, Qt::Checked));
    EXPECT_TRUE(jobs->selectedItems().isEmpty());
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A job whose file is missing is named in a message while the others print; deleting it removes the entry.
TEST_F(PrintJobsTest, MissingJobFileIsNamedAndCanBeDeleted)
{
    writeJobFile(addJob(QStringLiteral("一"))->BatchFullPath(), QStringLiteral("一"), 1);
    addJob(QStringLiteral("消えた"));
    writeJobFile(addJob(QStringLiteral("三"))->BatchFullPath(), QStringLiteral("三"), 1);
    ASSERT_TRUE(list.Save());
    AlbumPrintBatchUI window;
    JobSink sink;
    window.setPrintSink(&sink);
    window.setBatchlist(&list);
    window.PrintCheckedBatches();
    EXPECT_EQ(sink.jobs, (QList<QStringList>{{QStringLiteral("一 1")}, {QStringLiteral("三 1")}}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QStringLiteral("\r消えた")));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("一括印刷"));

    window.lvwBatch->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(window.cmdBatchDelete->isEnabled());
    seam.answer(MsgResult::Yes);
    window.DeleteSelectedBatch();
    EXPECT_EQ(seam.messages().last().text, QStringLiteral("消えた を削除します、よろしいですか？"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(window.lvwBatch->topLevelItemCount(), 2);
    EXPECT_FALSE(readAll(list.ListFilePath()).contains(platform::toCp932(QStringLiteral("消えた"))));
}

// Job files that are a link to /dev/zero, a FIFO, a folder or over the limit are refused at once, named in the one
// message, while the good job prints.
TEST_F(PrintJobsTest, HostileJobFilesAreRefusedAtOnceAndNamed)
{
    writeJobFile(addJob(QStringLiteral("一"))->BatchFullPath(), QStringLiteral("一"), 1);
    QStringList names;
    QString fifo;
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        const BatchPtr job = addJob(QString::fromLatin1(testsupport::hostileFileName(kind)));
        names << job->BatchName();
        if (kind == testsupport::HostileFile::Fifo)
            fifo = job->BatchFullPath();
        testsupport::makeHostileFile(job->BatchFullPath(), kind, PrintJobReader::kMaxFileBytes);
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        testsupport::expectReturnsPromptly(job->BatchFullPath(), [&] {
            PageDocument document;
            EXPECT_FALSE(PrintJobReader::ReadFile(job->BatchFullPath(), document));
            JobSink sink;
            EXPECT_EQ(PrintJobReader::PrintFile(job->BatchFullPath(), sink), PrintJobResult::Unreadable);
            EXPECT_TRUE(sink.jobs.isEmpty());
        });
    }
    ASSERT_TRUE(list.Save());
    AlbumPrintBatchUI window;
    JobSink sink;
    window.setPrintSink(&sink);
    window.setBatchlist(&list);
    testsupport::expectReturnsPromptly(fifo, [&] { window.PrintCheckedBatches(); });
    EXPECT_EQ(sink.jobs, (QList<QStringList>{{QStringLiteral("一 1")}}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QLatin1Char('\r') + names.join(QLatin1Char('\r'))));
}

// Deleting asks; No changes nothing, Yes removes the item, the "Batch" element and the job file.
TEST_F(PrintJobsTest, DeleteRemovesElementAndFile)
{
    const BatchPtr first = addJob(QStringLiteral("一"));
    const BatchPtr second = addJob(QStringLiteral("二"));
    writeJobFile(first->BatchFullPath(), QStringLiteral("一"), 1);
    writeJobFile(second->BatchFullPath(), QStringLiteral("二"), 1);
    ASSERT_TRUE(list.Save());
    AlbumPrintBatchUI window;
    window.setBatchlist(&list);
    window.lvwBatch->topLevelItem(0)->setSelected(true);
    seam.answer(MsgResult::No);
    window.DeleteSelectedBatch();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("削除確認"));
    EXPECT_EQ(seam.messages()[0].style & MB::ButtonMask, MB::YesNo);
    EXPECT_EQ(seam.messages()[0].style & MB::IconMask, MB::Question);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("B0000000.BATCH")));

    seam.answer(MsgResult::Yes);
    window.DeleteSelectedBatch();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(window.lvwBatch->topLevelItemCount(), 1);
    EXPECT_EQ(window.lvwBatch->topLevelItem(0)->text(0), QStringLiteral("二"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("B0000000.BATCH")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("B0000001.BATCH")));
    EXPECT_EQ(readAll(list.ListFilePath()),
              QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>")
                  + platform::toCp932(QStringLiteral("<Batch BatchName=\"二\" BatchFileName=\"B0000001.BATCH\"/>"))
                  + QByteArray("</BatchList>\r\n"));
    EXPECT_FALSE(window.cmdBatchDelete->isEnabled());
}

// The window shows the list file as it stands, another program registering and deleting jobs too: chosen again, a
// job the other registered meanwhile comes ticked and one it deleted goes, the others keeping their ticks; deleting
// takes only the chosen entry out of the file as it stands (and then its file), the other's new job staying; a job
// the other deleted already leaves the window without a word.
TEST_F(PrintJobsTest, TheWindowShowsTheListFileAsItStands)
{
    for (const QString& name : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
        writeJobFile(addJob(name)->BatchFullPath(), name, 1);
    ASSERT_TRUE(list.Save());
    AlbumPrintBatchUI window;
    window.setBatchlist(&list);
    QTreeWidget* jobs = window.lvwBatch;
    jobs->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    const auto shown = [jobs] {
        QStringList out;
        for (int i = 0; i < jobs->topLevelItemCount(); ++i)
            out << jobs->topLevelItem(i)->text(0) + (jobs->topLevelItem(i)->checkState(0) == Qt::Checked ? "+" : "-");
        return out;
    };

    // The other program, with the list as the file holds it: "一" deleted, "四" registered.
    Batchlist other;
    other.setBatchFolder(folder);
    other.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(other.Load());
    ASSERT_TRUE(other.Unregister(other.items().at(0)->key()));
    const QString fourth = other.ReserveJobFile();
    writeJobFile(folder + fourth, QStringLiteral("四"), 1);
    ASSERT_TRUE(other.Register(QStringLiteral("四"), fourth));

    window.setBatchlist(&list);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("二+"), QStringLiteral("三-"), QStringLiteral("四+")}));

    // This window deletes "二"; the other registers "五" between this one's look and its delete.
    jobs->topLevelItem(0)->setSelected(true);
    const QString fifth = other.ReserveJobFile();
    writeJobFile(folder + fifth, QStringLiteral("五"), 1);
    ASSERT_TRUE(other.Register(QStringLiteral("五"), fifth));
    seam.answer(MsgResult::Yes);
    window.DeleteSelectedBatch();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("三-"), QStringLiteral("四+"), QStringLiteral("五+")}));
    ASSERT_TRUE(other.Reload());
    QStringList stored;
    for (const BatchPtr& job : other.items())
        stored << job->BatchName();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五")}));
    QStringList files = {QStringLiteral("B0000002.BATCH"), fourth, fifth};
    files.sort();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.BATCH")}, QDir::Files), files);

    // "三", deleted by the other program after this window showed it: deleting it here says nothing more.
    ASSERT_TRUE(other.Unregister(other.items().at(0)->key()));
    jobs->topLevelItem(0)->setSelected(true);
    seam.answer(MsgResult::Yes);
    window.DeleteSelectedBatch();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("四+"), QStringLiteral("五+")}));
    EXPECT_EQ(seam.messages().size(), 2); // the two questions
}

// The window works between the jobs it prints. What the user does there as the first job prints - 印刷 again, 削除
// of the job printed or of one still to print, the batch print chosen again once another program deleted the job
// printed - neither prints a job twice nor leaves out one that was ticked when 印刷 was pressed: both buttons are off
// until the run ends (nobody is asked anything), and the jobs print as the window listed them then. A tick taken off
// a job still to print leaves it out.
TEST_F(PrintJobsTest, WhatIsDoneInTheWindowWhileItPrintsLeavesNoJobOutOrTwice)
{
    class HookedSink : public JobSink {
    public:
        std::function<void()> firstJob;
        bool StartJob(const PageDocument& document) override
        {
            if (jobs.isEmpty() && firstJob)
                QTimer::singleShot(0, firstJob); // done as the window works after this job
            return JobSink::StartJob(document);
        }
    };
    struct Row {
        const char* name;
        std::function<void(AlbumPrintBatchUI& window)> act;
        QStringList printed = {QStringLiteral("一 1"), QStringLiteral("二 1"), QStringLiteral("三 1")};
    };
    const auto click = [](AlbumPrintBatchUI& window, QAction* action) {
        QWidget* button = window.tbrBatch->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto deleteAt = [click](int row) {
        return [click, row](AlbumPrintBatchUI& window) {
            window.lvwBatch->setCurrentItem(window.lvwBatch->topLevelItem(row));
            click(window, window.cmdBatchDelete);
        };
    };
    const Row rows[] = {
        {"印刷 again", [click](AlbumPrintBatchUI& window) { click(window, window.cmdBatchPrint); }},
        {"削除 of the job printed", deleteAt(0)},
        {"削除 of a job still to print", deleteAt(2)},
        {"chosen again, the job printed deleted by another program",
         [this](AlbumPrintBatchUI& window) {
             Batchlist other;
             other.setBatchFolder(folder);
             other.setBatchFileName(QStringLiteral("BatchList.xml"));
             ASSERT_TRUE(other.Load());
             ASSERT_TRUE(other.Unregister(other.items().at(0)->key()));
             window.setBatchlist(&list);
         }},
        {"the tick of a job still to print taken off",
         [](AlbumPrintBatchUI& window) { window.lvwBatch->topLevelItem(1)->setCheckState(0, Qt::Unchecked); },
         {QStringLiteral("一 1"), QStringLiteral("三 1")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const BatchPtr& job : list.items())
            QFile::remove(job->BatchFullPath());
        QFile::remove(list.ListFilePath());
        ASSERT_TRUE(list.Reload());
        for (const QString& name : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")})
            writeJobFile(addJob(name)->BatchFullPath(), name, 1);
        AlbumPrintBatchUI window;
        HookedSink sink;
        window.setPrintSink(&sink);
        window.setBatchlist(&list);
        window.show();
        seam.clear();
        seam.answer(MsgResult::Yes); // were a question asked
        sink.firstJob = [&] { row.act(window); };
        click(window, window.cmdBatchPrint);
        QCoreApplication::processEvents();
        QStringList printed;
        for (const QStringList& job : sink.jobs)
            printed << job.join(QLatin1Char('/'));
        EXPECT_EQ(printed, row.printed);
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
        // The run over, the window's buttons are as its list and selection make them.
        EXPECT_EQ(window.cmdBatchPrint->isEnabled(), window.lvwBatch->topLevelItemCount() > 0);
        EXPECT_EQ(window.cmdBatchDelete->isEnabled(), !window.lvwBatch->selectedItems().isEmpty());
    }
}

} // namespace printing_PrintJobsTest
using namespace printing_PrintJobsTest;
