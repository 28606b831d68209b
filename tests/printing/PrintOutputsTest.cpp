// The album print dialog's outputs besides printing, on an album made on disk: the PDF file (its name, its pages
// counted with pdfinfo, its fonts embedded, a cancelled dialog, a target that cannot be written, a stop), the Word
// document through the dialog, and the registration of a print job (replayed from its file, a stop, a list that
// cannot be saved).
#include "../photolist/InsideDamage.h"
#include "DocxPackage.h"
#include "FullMedium.h"
#include "LinkedOutput.h"
#include "PrintDialogFixture.h"
#include "PrintFakes.h"

#include "common/PictureFileCheck.h"
#include "platform/SaveFile.h"
#include "printing/AlbumWordExport.h"
#include "printing/Batchlist.h"
#include "printing/PrintJobReader.h"
#include "printing/PrintSettingRules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace printing_PrintOutputsTest {

using namespace printdialog;
using printfakes::RecordingProgress;

struct OutputNameCase {
    const char* chosen;
    const char* file;
};

class PdfFileNameTest : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(PdfFileNameTest, AppendsTheExtensionToANameWithoutOne)
{
    EXPECT_EQ(PdfOutputFileName(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Names, PdfFileNameTest,
                         ::testing::Values(OutputNameCase{"a", "a.PDF"}, OutputNameCase{"a.pdf", "a.pdf"}, OutputNameCase{"a.x", "a.x"},
                                           OutputNameCase{"/tmp/x.y/a", "/tmp/x.y/a.PDF"}, OutputNameCase{"/tmp/a.", "/tmp/a.PDF"},
                                           OutputNameCase{"/tmp/写真帳", "/tmp/写真帳.PDF"}));

// The fonts pdffonts lists, each with whether it is embedded.
QStringList pdfFonts(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {QStringLiteral("pdffonts failed")};
    QStringList out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) { // after the heading and its rule
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // name type [encoding...] emb sub uni object ID: "emb" is the fifth field from the end.
        if (fields.size() >= 6)
            out << fields.at(fields.size() - 5);
    }
    return out;
}

class PrintOutputsTest : public PrintDialogFixture {
protected:
    RecordingProgress progress;
    QString out;

    void SetUp() override
    {
        PrintDialogFixture::SetUp();
        out = state.dir() + QStringLiteral("/出力");
        ASSERT_TRUE(QDir().mkpath(out));
    }

    AlbumPrintSettingUI& openWithProgress()
    {
        AlbumPrintSettingUI& d = open();
        d.setProgressSink(&progress);
        return d;
    }

    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
};

// ---- PDF ----------------------------------------------------------------------------------------------------------

// A 7-page print gives a PDF of 7 pages with its fonts embedded; ".PDF" was appended, the album's name proposed.
TEST_F(PrintOutputsTest, PdfOfSevenPages)
{
    layout(LayoutFormat::Free, 1, 1);
    addPhotos(7);
    AlbumPrintSettingUI& d = openWithProgress();
    seam.clear();
    seam.answerSave(out + QStringLiteral("/写真帳"));
    QStringList atDone;
    seam.watchMessages([&](const MessageRequest&) { atDone = QDir(out).entryList(QDir::Files | QDir::Hidden); });
    d.ExportPDF();
    const QString pdf = out + QStringLiteral("/写真帳.PDF");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(atDone, QStringList({"写真帳.PDF"})) << "the file in its place, no partial file, as done is said";
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 7);
    const QStringList fonts = pdfFonts(pdf);
    EXPECT_FALSE(fonts.isEmpty());
    for (const QString& embedded : fonts)
        EXPECT_EQ(embedded, QStringLiteral("yes"));
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("PDF形式の出力"));
    EXPECT_EQ(seam.fileDialogs()[0].filter, QStringLiteral("Adobe Acrobat 文書 (*.PDF)"));
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, QStringLiteral("Album.PDF"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("PDF形式の出力が完了しました"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("完了確認"));
    EXPECT_EQ(seam.messages()[0].style & MB::IconMask, MB::Information);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(progress.state.operation(), QStringLiteral("文書 作成完了"));
    // The pages were let go once painted; the preview still shows its page.
    for (const Page& page : d.offscreenDocument().pages)
        EXPECT_TRUE(page.ops.empty());
    EXPECT_EQ(d.previewDocument().pageCount(), 1);
    EXPECT_EQ(d.CurrentPage(), 1);
    EXPECT_TRUE(d.isEnabled());
}

// The print button runs the output chosen; a cancelled save dialog leaves no file and no message.
TEST_F(PrintOutputsTest, CancelledPdfDialogLeavesNothing)
{
    addPhotos(2);
    AlbumPrintSettingUI& d = openWithProgress();
    seam.clear();
    d.optPrint->button(1)->click();
    d.ocxCommandPrint->click();
    EXPECT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_TRUE(filesIn(out).isEmpty());
    EXPECT_EQ(progress.begun, 0);
}

// A target that cannot be written is reported and leaves no file; a directory in its place stays as it was.
TEST_F(PrintOutputsTest, UnwritablePdfTargetIsReported)
{
    addPhotos(2);
    AlbumPrintSettingUI& d = openWithProgress();
    seam.clear();
    seam.answerSave(out + QStringLiteral("/無い/a.PDF"));
    d.ExportPDF();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(kPdfFailedText));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("PDF形式出力エラー"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/無い")));

    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/既存.PDF/中身")));
    seam.clear();
    seam.answerSave(out + QStringLiteral("/既存.PDF"));
    d.ExportPDF();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(kPdfFailedText));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/既存.PDF/中身")).isDir());
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("既存.PDF")});
    EXPECT_FALSE(progress.open);
}

// A stop confirmed in the progress window keeps the pages made so far.
TEST_F(PrintOutputsTest, StoppedPdfKeepsItsPages)
{
    layout(LayoutFormat::Free, 1, 1);
    addPhotos(5);
    AlbumPrintSettingUI& d = openWithProgress();
    seam.clear();
    // The stop is asked when page 3 is due.
    d.renderer().yield = [&] {
        if (!d.RenderToPreview() && d.offscreenDocument().pageCount() == 2)
            progress.state.requestStop();
    };
    seam.answerSave(out + QStringLiteral("/途中.pdf"));
    seam.answer(MsgResult::Yes);
    d.ExportPDF();
    EXPECT_EQ(testsupport::pdfPageCount(out + QStringLiteral("/途中.pdf")), 2);
    EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("中止してもよろしいですか？"), QStringLiteral("PDF形式の出力が完了しました")}));
    EXPECT_FALSE(progress.open);
}

// ---- Word ---------------------------------------------------------------------------------------------------------

// The Word output through the dialog: no name proposed at first, then the last one; no extension added.
TEST_F(PrintOutputsTest, WordThroughTheDialog)
{
    layout(LayoutFormat::Free, 1, 1);
    addPhotos(5);
    AlbumPrintSettingUI& d = openWithProgress();
    seam.clear();
    const QString file = out + QStringLiteral("/写真帳");
    seam.answerSave(file);
    d.ExportWord();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(docx::Package(file).document().selectNodes(QStringLiteral("//w:sectPr")).size(), 5);
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("WORD形式の出力"));
    EXPECT_EQ(seam.fileDialogs()[0].filter, QStringLiteral("Word 文書 (*.docx)"));
    EXPECT_TRUE(seam.fileDialogs()[0].defaultName.isEmpty());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("WORD形式の出力が完了しました")});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("完了確認"));
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    d.ExportWord(); // cancelled
    EXPECT_EQ(seam.fileDialogs()[1].defaultName, file);
}

// A damaged photo and a damaged drawing (drawings in cells of their own, and drawings printed small beside their
// photo) sink neither output. The Word output, chosen in the dialog and started with its print button, makes the
// whole document with their places empty, every other picture and page there, and names them once it is made in the
// words the PDF beside it names them with - the drawing as a drawing.
class DamagedPicturesTest : public PrintOutputsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DamagedPicturesTest, WordLeavesTheirPlacesEmptyAndNamesThemAsThePdfDoes)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    ReportStyle& r = *album.reportStyle();
    r.DraftEnabled = true;
    r.DraftLarge = GetParam();
    addPhotos(3);
    const QString photo = album.photoList()->PhotoFolder() + QStringLiteral("P0000002.JPG");
    fixtures::write(photo, QByteArrayLiteral("broken"));
    const QString drawing = album.photoList()->DraftFolder() + QStringLiteral("D0000001.JPG");
    fixtures::write(drawing, QByteArrayLiteral("broken drawing"));
    fixtures::writeImage(album.photoList()->DraftFolder() + QStringLiteral("D0000002.JPG"),
                         fixtures::twoColourImage(60, 80), "JPEG");
    album.database()->execute(QStringLiteral(
        "INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 1, 'D0000001.JPG'), (2, 3, 'D0000002.JPG')"));
    AlbumPrintSettingUI& d = openWithProgress();
    const QString named = UnshownPicturesText({drawing + QStringLiteral(" : ") + kDamagedDrawingText,
                                               photo + QStringLiteral(" : ") + kDamagedPictureText});
    const QString sep = QStringLiteral("\r\n\r\n");

    const QString word = out + QStringLiteral("/写真帳.docx");
    seam.clear();
    seam.answerSave(word);
    QTest::mouseClick(d.optPrint->button(2), Qt::LeftButton);
    QTest::mouseClick(d.ocxCommandPrint, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !seam.texts().isEmpty(); }, 20000));
    EXPECT_EQ(seam.texts(), QStringList{kWordDoneText + sep + named});
    EXPECT_EQ(seam.messages().value(0).style & MB::IconMask, MB::Exclamation);
    EXPECT_EQ(seam.messages().value(0).title, QStringLiteral("完了確認"));
    const XmlDocument doc = docx::Package(word).document();
    QStringList pictures;
    for (const XmlNode& page : docx::pageParagraphs(doc))
        pictures += docx::pictureNames(page);
    EXPECT_EQ(pictures, (QStringList{QStringLiteral("P0000001.JPG"), QStringLiteral("P0000003.JPG"),
                                     QStringLiteral("D0000002.JPG")}));
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//w:sectPr")).size(), d.PageTotal());

    const QString pdf = out + QStringLiteral("/写真帳.PDF");
    seam.clear();
    seam.answerSave(pdf);
    QTest::mouseClick(d.optPrint->button(1), Qt::LeftButton);
    QTest::mouseClick(d.ocxCommandPrint, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !seam.texts().isEmpty(); }, 20000));
    EXPECT_EQ(seam.texts(), QStringList{kPdfDoneText + sep + named});
    EXPECT_EQ(testsupport::pdfPageCount(pdf), d.PageTotal());
    EXPECT_FALSE(progress.open);
}

INSTANTIATE_TEST_SUITE_P(Drawings, DamagedPicturesTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "InCellsOfTheirOwn" : "BesideTheirPhoto");
});

// A file chosen for the album's outputs that is a link to a file elsewhere is refused in one box that names it;
// what the link leads to stays as it was.
TEST_F(PrintOutputsTest, OutputsRefuseALinkNamingIt)
{
    layout(LayoutFormat::Free, 1, 1);
    addPhotos(2);
    AlbumPrintSettingUI& d = openWithProgress();
    const std::pair<QString, void (AlbumPrintSettingUI::*)()> outputs[] = {
        {out + QStringLiteral("/写真帳.PDF"), &AlbumPrintSettingUI::ExportPDF},
        {out + QStringLiteral("/写真帳.docx"), &AlbumPrintSettingUI::ExportWord},
    };
    for (const auto& [file, output] : outputs) {
        SCOPED_TRACE(file.toStdString());
        const testsupport::LinkedOutput link(file, state.dir() + QStringLiteral("/elsewhere"));
        seam.clear();
        seam.answerSave(file);
        (d.*output)();
        link.expectRefusedOnce(seam.texts());
        EXPECT_FALSE(progress.open);
    }
}

// ---- Print jobs ---------------------------------------------------------------------------------------------------

// The preview shows nothing a link out of the album leads to: a photo whose file is a symbolic link to one of the
// user's own pictures is named with why where it would stand, and no picture is drawn from it; the album's other
// photo is drawn as before.
TEST_F(PrintOutputsTest, ThePreviewNamesAPhotoLinkedOutOfTheAlbum)
{
    layout(LayoutFormat::Free, 1, 2);
    addPhotos(2);
    const QString file = album.photoList()->PhotoFolder() + QStringLiteral("P0000002.JPG");
    ASSERT_TRUE(fixtures::putAtName(file, fixtures::AtName::LinkOut));
    AlbumPrintSettingUI& d = open();
    ASSERT_GE(d.previewDocument().pageCount(), 1);
    QStringList pictures;
    QStringList texts;
    for (const PageOp& op : d.previewDocument().pages.at(0).ops) {
        if (const auto* p = std::get_if<PicturePageOp>(&op))
            pictures << QFileInfo(p->file).fileName();
        else if (const auto* t = std::get_if<TextPageOp>(&op))
            texts << t->text;
    }
    EXPECT_EQ(pictures, QStringList{QStringLiteral("P0000001.JPG")});
    EXPECT_TRUE(texts.contains(QStringLiteral("P0000002.JPG"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(kLeadsOutOfAlbumText));
}

class JobRegistrationTest : public PrintOutputsTest {
protected:
    Batchlist jobs;
    QString batchFolder;
    QStringList proposed;
    std::optional<QString> answer = QStringLiteral("現場写真");

    void SetUp() override
    {
        PrintOutputsTest::SetUp();
        batchFolder = state.dir() + QStringLiteral("/Batch/");
        ASSERT_TRUE(QDir().mkpath(batchFolder));
        jobs.setBatchFolder(batchFolder);
        jobs.setBatchFileName(QStringLiteral("BatchList.xml"));
        layout(LayoutFormat::ThreePhotos, 3, 1);
        addPhotos(7);
    }

    AlbumPrintSettingUI& openForJobs()
    {
        AlbumPrintSettingUI& d = openWithProgress();
        d.setBatchlist(&jobs);
        d.setBatchNamer([this](const QString& name, const Batchlist& list) {
            EXPECT_EQ(&list, &jobs);
            proposed << name;
            return answer;
        });
        seam.clear();
        return d;
    }
};

// A registered job holds the pages and operations of the print and prints without the album's files.
TEST_F(JobRegistrationTest, RegisteredJobReplaysThePrint)
{
    AlbumPrintSettingUI& d = openForJobs();
    d.optPrint->button(3)->click();
    d.ocxCommandPrint->click();
    EXPECT_EQ(proposed, QStringList{QStringLiteral("Album")});
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("一括印刷へ登録しました")});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("一括印刷登録"));
    EXPECT_FALSE(progress.open);
    ASSERT_EQ(jobs.Count(), 1);
    EXPECT_EQ(jobs.items()[0]->BatchName(), QStringLiteral("現場写真"));
    EXPECT_EQ(jobs.items()[0]->BatchFileName(), QStringLiteral("B0000000.BATCH"));
    Batchlist stored;
    stored.setBatchFolder(batchFolder);
    stored.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(stored.Load());
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(d.previewDocument().pageCount(), 1);

    PageDocument replayed;
    ASSERT_TRUE(PrintJobReader::ReadFile(batchFolder + QStringLiteral("B0000000.BATCH"), replayed));
    // The same pages rendered off-screen again.
    d.setRenderToPreview(false);
    d.SetPreview(0, 1, d.PageTotal(), 1);
    d.setRenderToPreview(true);
    const PageDocument& made = d.offscreenDocument();
    ASSERT_EQ(replayed.pageCount(), 3);
    ASSERT_EQ(made.pageCount(), 3);
    EXPECT_EQ(replayed.paperSize, made.paperSize);
    EXPECT_EQ(replayed.margins, made.margins);
    for (int p = 0; p < 3; ++p) {
        const Page& a = replayed.pages[size_t(p)];
        const Page& b = made.pages[size_t(p)];
        EXPECT_EQ(a.footer.text(), b.footer.text()) << p;
        EXPECT_EQ(a.header.text(), b.header.text()) << p;
        ASSERT_EQ(a.ops.size(), b.ops.size()) << p;
        const auto pa = pictures(a);
        const auto pb = pictures(b);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t i = 0; i < pa.size(); ++i) {
            EXPECT_EQ(pa[i].box, pb[i].box);
            EXPECT_EQ(pa[i].tag, pb[i].tag);
            EXPECT_FALSE(pa[i].data.isEmpty());
        }
    }
    // Printed again from the job: three pages in one job.
    RecordingSink sink;
    EXPECT_EQ(PrintJobReader::PrintFile(batchFolder + QStringLiteral("B0000000.BATCH"), sink), PrintJobResult::Printed);
    EXPECT_EQ(sink.jobs, (QList<QList<int>>{{1, 2, 3}}));
}

// Another program registers a job after this one read the list (when its window prepared itself): the
// registration through the dialog adds its job to the list as the file holds it, and no registration's sweep takes
// the other's job file - nor, when the other registers again from its own earlier copy, this one's.
TEST_F(JobRegistrationTest, AJobAnotherProgramRegisteredMeanwhileStays)
{
    EXPECT_FALSE(jobs.Load()); // no list yet, as the window prepared itself
    Batchlist other;
    other.setBatchFolder(batchFolder);
    other.setBatchFileName(QStringLiteral("BatchList.xml"));
    const QString first = other.ReserveJobFile();
    testsupport::writeFile(batchFolder + first, "the other program's job");
    ASSERT_TRUE(other.Register(QStringLiteral("ほかの写真帳"), first));

    AlbumPrintSettingUI& d = openForJobs();
    d.RegistBatchPrint();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("一括印刷へ登録しました")});
    const auto names = [](const Batchlist& list) {
        QStringList out;
        for (const BatchPtr& job : list.items())
            out << job->BatchName();
        return out;
    };
    EXPECT_EQ(names(jobs), (QStringList{QStringLiteral("ほかの写真帳"), QStringLiteral("現場写真")}));

    const QString second = other.ReserveJobFile();
    testsupport::writeFile(batchFolder + second, "the other program's second job");
    ASSERT_TRUE(other.Register(QStringLiteral("ほかの二"), second));
    EXPECT_EQ(other.RemoveDeadJobFiles(), 0);
    EXPECT_EQ(jobs.RemoveDeadJobFiles(), 0);
    Batchlist stored;
    stored.setBatchFolder(batchFolder);
    stored.setBatchFileName(QStringLiteral("BatchList.xml"));
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(names(stored),
              (QStringList{QStringLiteral("ほかの写真帳"), QStringLiteral("現場写真"), QStringLiteral("ほかの二")}));
    for (const BatchPtr& job : stored.items())
        EXPECT_TRUE(QFileInfo(job->BatchFullPath()).size() > 0) << job->BatchName().toStdString();
    EXPECT_EQ(testsupport::readFile(batchFolder + first), "the other program's job");
}

// A registration stopped in the progress window registers nothing.
TEST_F(JobRegistrationTest, StoppedRegistrationRegistersNothing)
{
    AlbumPrintSettingUI& d = openForJobs();
    d.renderer().yield = [&] {
        if (!d.RenderToPreview())
            progress.state.requestStop();
    };
    seam.answer(MsgResult::Yes);
    d.RegistBatchPrint();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("中止してもよろしいですか？")});
    EXPECT_EQ(jobs.Count(), 0);
    EXPECT_TRUE(filesIn(batchFolder).isEmpty());
}

// A list that cannot be saved is reported, naming the list file; the job goes out of the list again and its new
// file is deleted.
TEST_F(JobRegistrationTest, UnsavedListTakesTheJobOut)
{
    ASSERT_TRUE(QDir().mkpath(jobs.ListFilePath())); // a folder where the list file belongs
    AlbumPrintSettingUI& d = openForJobs();
    d.RegistBatchPrint();
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("印刷ジョブの一覧を保存できませんでした。\r")
                                           + QDir::toNativeSeparators(jobs.ListFilePath()) + QStringLiteral(" : ")))
        << seam.texts()[0].toStdString();
    EXPECT_EQ(jobs.Count(), 0);
    EXPECT_EQ(filesIn(batchFolder), QStringList{QStringLiteral("BatchList.xml")});
    EXPECT_FALSE(progress.open);
}

// A cancelled job name registers nothing and renders nothing.
TEST_F(JobRegistrationTest, CancelledNameRegistersNothing)
{
    answer.reset();
    AlbumPrintSettingUI& d = openForJobs();
    d.RegistBatchPrint();
    EXPECT_EQ(proposed.size(), 1);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(jobs.Count(), 0);
    EXPECT_EQ(progress.begun, 0);
}

// ---- Pictures that cannot be shown ----------------------------------------------------------------------------

struct UnshownCase {
    const char* name;
    int output;       // the print button's choice: 0 print, 1 PDF, 2 Word, 3 print job
    const char* done; // the output's completion message; "" for the print, which has none
    const char* title;
};

void PrintTo(const UnshownCase& c, std::ostream* os)
{
    *os << c.name;
}

// The four outputs through the print button.
const UnshownCase kOutputs[] = {UnshownCase{"Print", 0, "", ""},
                                UnshownCase{"Pdf", 1, "PDF形式の出力が完了しました", "完了確認"},
                                UnshownCase{"Word", 2, "WORD形式の出力が完了しました", "完了確認"},
                                UnshownCase{"PrintJob", 3, "一括印刷へ登録しました", "一括印刷登録"}};

// The sections of the Word document at `file`.
int wordSections(const QString& file)
{
    return int(docx::Package(file).document().selectNodes(QStringLiteral("//w:sectPr")).size());
}

class UnshownPicturesTest : public JobRegistrationTest, public ::testing::WithParamInterface<UnshownCase> {};

// Seven photos on three pages through the print button, whose files the intake took in whole: the second is now cut
// short, the fourth random bytes, the fifth may not be read (the read seam: root reads anything) and the sixth is
// gone. Each output ends with one message, a warning: its completion text where it has one, then the three files
// that are there but could not be shown, each with its reason. The missing one is not named: its place stays empty
// as it always did.
TEST_P(UnshownPicturesTest, AreNamedInOneMessageAtTheEnd)
{
    const UnshownCase& c = GetParam();
    const QString folder = album.photoList()->PhotoFolder();
    const auto file = [&folder](int n) { return folder + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0')); };
    fixtures::write(file(2), fixtures::cutShortJpeg());
    fixtures::write(file(4), fixtures::randomBytes(30000));
    ASSERT_TRUE(QFile::remove(file(6)));
    struct Guard {
        ~Guard() { setReadFault({}); }
    } guard;
    setReadFault([&](const QString& path) { return path == file(5) ? EACCES : 0; });
    AlbumPrintSettingUI& d = openForJobs();
    RecordingSink sink;
    d.setPrintSink(&sink);
    answerPrintDialog();
    seam.answerSave(out + QStringLiteral("/写真帳.PDF"));
    d.optPrint->button(c.output)->click();
    d.ocxCommandPrint->click();

    const QString named = QStringLiteral("次のファイルは読み込めないため、空欄のまま出力しました。\r\n") + file(2)
        + QStringLiteral(" : 写真ファイルが壊れています。\r\n") + file(4)
        + QStringLiteral(" : 写真ファイルが壊れています。\r\n") + file(5)
        + QStringLiteral(" : ファイルを読み込む権限がありません。");
    const QString done = QString::fromUtf8(c.done);
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seam.messages()[0].text, done.isEmpty() ? named : done + QStringLiteral("\r\n\r\n") + named);
    EXPECT_EQ(seam.messages()[0].style & MB::IconMask, MB::Exclamation);
    if (*c.title)
        EXPECT_EQ(seam.messages()[0].title, QString::fromUtf8(c.title));
    // The output itself was made: the PDF's three pages, the Word document's, the job registered, the print's job
    // sent.
    switch (c.output) {
    case 0: EXPECT_EQ(sink.jobs, (QList<QList<int>>{{1, 2, 3}})); break;
    case 1: EXPECT_EQ(testsupport::pdfPageCount(out + QStringLiteral("/写真帳.PDF")), 3); break;
    case 2: EXPECT_EQ(wordSections(out + QStringLiteral("/写真帳.PDF")), 3); break;
    default: EXPECT_EQ(jobs.Count(), 1); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnshownPicturesTest, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// An output run through the print button whose one picture cannot be put out: it ends with one message, a warning,
// its completion text where it has one, then the file with the reason.
class NamedPictureTest : public JobRegistrationTest {
protected:
    void expectNamedAtTheEnd(const UnshownCase& c, PrintSink& sink, const QString& file, const QString& reason)
    {
        AlbumPrintSettingUI& d = openForJobs();
        d.setPrintSink(&sink);
        answerPrintDialog();
        seam.answerSave(out + QStringLiteral("/写真帳.PDF"));
        d.optPrint->button(c.output)->click();
        d.ocxCommandPrint->click();

        const QString named = QStringLiteral("次のファイルは読み込めないため、空欄のまま出力しました。\r\n") + file
            + QStringLiteral(" : ") + reason;
        const QString done = QString::fromUtf8(c.done);
        ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seam.messages()[0].text, done.isEmpty() ? named : done + QStringLiteral("\r\n\r\n") + named);
        EXPECT_EQ(seam.messages()[0].style & MB::IconMask, MB::Exclamation);
    }
};

class UnusablePictureTest : public NamedPictureTest,
                            public ::testing::WithParamInterface<std::tuple<UnshownCase, fixtures::AtName>> {};

// What stands at a photo's name in place of its file (a FIFO nobody writes into, a device, a folder, a link out of
// the album, a picture of each type cut short): each output ends, and its one message names the file with the reason
// beside its completion text. Nothing is read through the link.
TEST_P(UnusablePictureTest, IsNamedWithItsReasonAndTheOutputEnds)
{
    const auto& [c, at] = GetParam();
    const QString file = album.photoList()->PhotoFolder() + QStringLiteral("P0000002.JPG");
    ASSERT_TRUE(fixtures::putAtName(file, at));
    RecordingSink sink;
    expectNamedAtTheEnd(c, sink, file, fixtures::reasonAtName(at));
}

INSTANTIATE_TEST_SUITE_P(OutputsAndNames, UnusablePictureTest,
                         ::testing::Combine(::testing::ValuesIn(kOutputs), ::testing::ValuesIn(fixtures::kEveryAtName)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

class InsidePictureTest : public NamedPictureTest,
                          public ::testing::WithParamInterface<std::tuple<UnshownCase, fixtures::Inside>> {};

// A large photo damaged where its ends do not show it (a read that fails halfway, a marker that belongs nowhere or a
// second start of image in its scan, a scan that ends early, which only its decode meets while the page is drawn):
// each output names it with its reason beside its completion text, its place left empty, and the output is made.
// The print is painted as a printer's is.
TEST_P(InsidePictureTest, IsNamedWithItsReason)
{
    const auto& [c, what] = GetParam();
    const QString file = album.photoList()->PhotoFolder() + QStringLiteral("P0000002.JPG");
    const fixtures::InsideDamage damage(file, what);
    PdfPerJobSink sink(out);
    expectNamedAtTheEnd(c, sink, file, fixtures::reasonOf(what));
    switch (c.output) {
    case 0: EXPECT_EQ(testsupport::pdfPageCount(out + QStringLiteral("/job1.pdf")), 3); break;
    case 1: EXPECT_EQ(testsupport::pdfPageCount(out + QStringLiteral("/写真帳.PDF")), 3); break;
    case 2: EXPECT_EQ(wordSections(out + QStringLiteral("/写真帳.PDF")), 3); break;
    default: EXPECT_EQ(jobs.Count(), 1); break;
    }
}

INSTANTIATE_TEST_SUITE_P(OutputsAndDamage, InsidePictureTest,
                         ::testing::Combine(::testing::ValuesIn(kOutputs),
                                            ::testing::ValuesIn(fixtures::kEveryInsideDecoded)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + fixtures::nameOf(std::get<1>(info.param));
                         });

// More than five such pictures: the first five are named, then how many more there are.
TEST_F(JobRegistrationTest, ManyUnshownPicturesAreNamedFirstFiveThenCounted)
{
    const QString folder = album.photoList()->PhotoFolder();
    for (int n = 1; n <= 7; ++n)
        fixtures::write(folder + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0')), fixtures::cutShortJpeg());
    AlbumPrintSettingUI& d = openForJobs();
    seam.answerSave(out + QStringLiteral("/写真帳.PDF"));
    d.ExportPDF();
    ASSERT_EQ(seam.messages().size(), 1);
    const QStringList lines = seam.messages()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9) << seam.messages()[0].text.toStdString();
    EXPECT_EQ(lines[0], kPdfDoneText);
    EXPECT_TRUE(lines[7].endsWith(QStringLiteral("P0000005.JPG : 写真ファイルが壊れています。")));
    EXPECT_EQ(lines[8], QStringLiteral("… ほか 2 件"));
}

// ---- A medium that fills --------------------------------------------------------------------------------------

struct FullMediumCase {
    const char* name;
    int output;         // the print button's choice: 0 print (to the PDF file the print dialog chose), 1 PDF, 2 Word,
                        // 3 print job
    const char* file;   // the output's file on the medium
    const char* failed; // the box's first line
    const char* title;
};

void PrintTo(const FullMediumCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullMediumOutput : public JobRegistrationTest,
                         public ::testing::WithParamInterface<std::tuple<FullMediumCase, testsupport::MediumKind>> {};

// Each output of the album print dialog run with its print button onto a medium that fills part-way (seven photos
// of noise; 8 KB left on a small file system, or a file-size limit of 256 KB): one box, with its failure line and
// the file named with the medium's reason, and no completion. Nothing of the new file is left on the medium, and a
// file of that name that was there (the job list for the job) keeps its bytes.
TEST_P(FullMediumOutput, IsToldNamingTheFileAndLeavesNothing)
{
    const auto& [c, kind] = GetParam();
    testsupport::FullMedium medium(kind, state.dir(),
                                   kind == testsupport::MediumKind::SmallFileSystem ? 8 * 1024 : 256 * 1024);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    const QString folder = album.photoList()->PhotoFolder();
    for (int n = 1; n <= 7; ++n)
        fixtures::write(folder + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0')),
                        fixtures::noisyJpeg(false, QSize(400, 300), 95, unsigned(n)));
    const QString file = medium.folder() + QLatin1Char('/') + QString::fromUtf8(c.file);
    const QString old = c.output == 3 ? medium.folder() + QStringLiteral("/BatchList.xml") : file;
    medium.putOld(old, "old");
    jobs.setBatchFolder(medium.folder() + QLatin1Char('/'));
    AlbumPrintSettingUI& d = openForJobs();
    answerPrintDialog(0, 0, file);
    seam.answerSave(file);
    d.optPrint->button(c.output)->click();
    medium.run([&] { d.ocxCommandPrint->click(); });

    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QString text = seam.messages()[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.failed))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(medium.refusal(file))) << text.toStdString();
    if (*c.title)
        EXPECT_EQ(seam.messages()[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(medium.files(), QStringList{QFileInfo(old).fileName()});
    EXPECT_EQ(testsupport::readFile(old), QByteArray("old"));
    EXPECT_EQ(jobs.Count(), 0);
    EXPECT_FALSE(progress.open);
    EXPECT_TRUE(d.isEnabled());
}

const FullMediumCase kPrintToAFile{"PrintToAFile", 0, "写真帳.pdf", "PDFファイルを保存できませんでした。", ""};
const FullMediumCase kPdf{"Pdf", 1, "写真帳.PDF", "写真帳のPDF形式出力に失敗しました。", "PDF形式出力エラー"};
const FullMediumCase kWord{"Word", 2, "写真帳.docx", "写真帳のWord形式出力に失敗しました。", "Word形式出力エラー"};
const FullMediumCase kPrintJob{"PrintJob", 3, "B0000000.BATCH", "印刷ジョブを保存できませんでした。", "一括印刷登録"};

std::string fullMediumName(const ::testing::TestParamInfo<std::tuple<FullMediumCase, testsupport::MediumKind>>& info)
{
    return std::string(std::get<0>(info.param).name) + testsupport::nameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(OnASmallFileSystem, FullMediumOutput,
                         ::testing::Combine(::testing::Values(kPrintToAFile, kPdf, kWord, kPrintJob),
                                            ::testing::Values(testsupport::MediumKind::SmallFileSystem)),
                         fullMediumName);
// The Word output's pictures wait in temporary files of their own, which a file-size limit meets first.
INSTANTIATE_TEST_SUITE_P(UnderAFileSizeLimit, FullMediumOutput,
                         ::testing::Combine(::testing::Values(kPrintToAFile, kPdf, kPrintJob),
                                            ::testing::Values(testsupport::MediumKind::FileSizeLimit)),
                         fullMediumName);

} // namespace printing_PrintOutputsTest
using namespace printing_PrintOutputsTest;
