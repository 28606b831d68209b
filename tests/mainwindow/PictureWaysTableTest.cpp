// One table over every way a picture of the album, or one coming into it, is decoded: each kind of JPEG - sound ones
// (baseline with restart markers, progressive, arithmetic-coded, progressive ones of 48 megapixels as a camera codes
// them and with full chroma, arithmetic-coded ones larger than 4096 × 4096 of one colour, 6000 × 4000, and of a noise-free sky,
// 5000 × 3750), ones damaged inside their scan (a zeroed run, changed bits of an arithmetic-coded scan) and tiny ones
// whose frame claims 20000 × 20000 pixels (progressive, arithmetic baseline, arithmetic progressive) - met by each
// way as the main window runs it: the intakes (the tree's files, the photo list's, the unsorted box's, a folder with
// its tree), a thumbnail made again, the photo window, a blackboard picture, the editor's load and save, the joining,
// "再登録", the clipboard export, PDF, print, Word, the digest, the delivery export, the mail and the data check.
// Each cell runs in a child process whose memory may grow by 300 MB at most and that is ended after a while: every
// sound file is taken (the 48 MP one with full chroma, whose coefficients alone pass the reader's bound of 256 MiB, is
// instead named as too large by every way that decodes it at a size, never as damaged; it runs again with room and is
// taken by the ways that take it whole at its own size), every damaged or claiming one is named, and nothing is written over the
// album's photo. One-bit drawings of a few KB that hold what they claim (a blank fax page and a one-bit PNG of
// 30000 × 30000, an A0 drawing at 400 dpi) run the ways that reduce them - the thumbnail, the photo window, the PDF -
// with the memory seam giving 1 GB: each within the 300 MB, never damaged nor unreadable, none waiting. The camera's
// 48 MP photo runs with that seam too: taken within the 300 MB by every way that decodes it at a size (a printed cell
// of it reduced as its rows come).
// The damaged rows run again with warnings switched off by a logging rule, as a user's environment or
// "qtlogging.ini" may: damage is not heard through a log channel.
//
// Cells that still fail are listed in one place (kKnownFailing): they run, and their outcome is printed, only with
// PICTORUM_KNOWN_FAILING=1 in the environment.
#include "AlbumLifecycleFixture.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/PhotoPropertyUI.h"
#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "common/pictures/PictureChecks.h"
#include "delivery/AlbumExportXML.h"
#include "delivery/ExportRules.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailDataWriter.h"
#include "exchange/MailSendState.h"
#include "exchange/PhotoMail.h"
#include "imaging/EditedImageFile.h"
#include "imaging/ImageEditing.h"
#include "imaging/PhotoJoinPhotoUI0.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "photolist/ThumbnailCache.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/DigestPrintUI.h"
#include "printing/DigestWorkbook.h"
#include "ui/PdfPrinter.h"
#include "ui/PhotoViewer.h"

#include "JpegEncoding.h"
#include "PictureKinds.h"
#include "TestSupport.h"

#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"

#include <QApplication>
#include <QImageReader>
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <iostream>
#include <malloc.h>
#include <set>
#include <unistd.h>

namespace mainwindow_PictureWaysTableTest {

// ---- The rows: kinds of JPEG ------------------------------------------------------------------------------------

enum class Kind {
    Baseline,
    Progressive,
    Arithmetic,
    Progressive48MP444,
    Progressive48MP420,
    ZeroedRun,
    FlippedBits,
    ClaimProgressive,
    ClaimArithmetic,
    ClaimArithmeticProgressive,
    FlatArithmetic,
    SkyArithmetic,
    G4Page30000,
    A0Drawing,
    OneBitPng30000,
    GreyA0Tiff,
    StoredGreyA0Tiff,
    GreyA0Png,
    Generated, // a picture of another type than JPEG made in the test (PictureKinds.h): its type and layout in the row
};

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Baseline: return "Baseline";
    case Kind::Progressive: return "Progressive";
    case Kind::Arithmetic: return "Arithmetic";
    case Kind::Progressive48MP444: return "Progressive48MP444";
    case Kind::Progressive48MP420: return "Progressive48MP420";
    case Kind::ZeroedRun: return "ZeroedRun";
    case Kind::FlippedBits: return "FlippedBits";
    case Kind::ClaimProgressive: return "ClaimProgressive";
    case Kind::ClaimArithmetic: return "ClaimArithmetic";
    case Kind::ClaimArithmeticProgressive: return "ClaimArithmeticProgressive";
    case Kind::FlatArithmetic: return "FlatArithmetic";
    case Kind::SkyArithmetic: return "SkyArithmetic";
    case Kind::G4Page30000: return "G4Page30000";
    case Kind::A0Drawing: return "A0Drawing";
    case Kind::OneBitPng30000: return "OneBitPng30000";
    case Kind::GreyA0Tiff: return "GreyA0Tiff";
    case Kind::StoredGreyA0Tiff: return "StoredGreyA0Tiff";
    case Kind::GreyA0Png: return "GreyA0Png";
    case Kind::Generated: return "Generated";
    }
    return "";
}

// One-bit drawings that hold what they claim in a few KB: they run the ways that reduce them (the thumbnail, the
// photo window), with the memory seam giving 1 GB.
bool isDrawing(Kind k)
{
    return k == Kind::G4Page30000 || k == Kind::A0Drawing || k == Kind::OneBitPng30000;
}

bool isSound(Kind k)
{
    return k == Kind::Baseline || k == Kind::Progressive || k == Kind::Arithmetic || k == Kind::Progressive48MP444
        || k == Kind::Progressive48MP420 || k == Kind::FlatArithmetic || k == Kind::SkyArithmetic || isDrawing(k);
}

struct Row {
    Kind kind;
    bool quiet = false; // warnings switched off by a logging rule
    // The child may grow by 2 GB, not 300 MB: room enough for the largest picture (a 48 MP progressive one with full
    // chroma holds 288 MB of coefficients while it is decoded, and its picture takes 144 MB and more).
    bool withRoom = false;
    // Of a Generated row: the picture's type as the decoders name it, and its layout.
    std::string type;
    picturekinds::Layout layout = picturekinds::Layout::Colour;
};

std::string rowName(const Row& row)
{
    if (row.kind == Kind::Generated)
        return QByteArray::fromStdString(row.type).toUpper().toStdString() + picturekinds::layoutName(row.layout);
    return std::string(kindName(row.kind)) + (row.quiet ? "WarningsOff" : "") + (row.withRoom ? "WithRoom" : "");
}

// A small JPEG of noise coded as `how` says whose frame header claims 20000 × 20000 pixels: a few kilobytes whose
// decoder, asked for the claim, would make a picture of 1.2 GB and more.
QByteArray claimingJpeg(testsupport::JpegEncoding how)
{
    QByteArray jpeg = testsupport::encodeJpeg(fixtures::sitePicture().scaled(100, 68), how);
    // The frame header: baseline, progressive, arithmetic sequential or arithmetic progressive.
    for (const char code : {'\xC0', '\xC2', '\xC9', '\xCA'}) {
        const qsizetype frame = jpeg.indexOf(QByteArray("\xFF", 1) + code);
        if (frame > 0) {
            jpeg.replace(frame + 5, 4, QByteArray("\x4E\x20\x4E\x20", 4)); // its height and width
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// A site photograph of 8000 × 6000 pixels, progressive, of some 2 MB as a camera writes it (made once: it takes some
// seconds). With full chroma its scans hold 288 MB of coefficients while it is decoded, far more than 64 times its size
// and more than the reader's bound; with the chroma halved both ways, as cameras code it, 144 MB.
QByteArray progressive48MPOf(bool fullChroma)
{
    const QSize size(8000, 6000);
        return testsupport::encodeJpeg(
            size,
            [w = size.width()](int y, unsigned char* rgb) {
                unsigned state = unsigned(y) * 2654435761u;
                for (int x = 0; x < w; ++x) {
                    state = state * 1103515245u + 12345u;
                    const int noise = int((state >> 16) % 5) - 2;
                    rgb[3 * x] = uchar(qBound(0, 60 + x * 150 / 8000 + noise, 255));
                    rgb[3 * x + 1] = uchar(qBound(0, 90 + y * 120 / 6000 + noise, 255));
                    rgb[3 * x + 2] = uchar(qBound(0, 130 + ((x ^ y) & 31) + noise, 255));
                }
            },
            {75, 0, false, true, fullChroma});
}

const QByteArray& progressive48MP()
{
    static const QByteArray bytes = progressive48MPOf(true);
    return bytes;
}

QByteArray bytesOf(Kind k)
{
    switch (k) {
    case Kind::Baseline: return fixtures::cameraJpeg();
    case Kind::Progressive: return testsupport::encodeJpeg(fixtures::sitePicture(), {92, 0, false, true});
    case Kind::Arithmetic: return fixtures::cameraJpeg(true);
    case Kind::Progressive48MP444: return progressive48MP();
    case Kind::Progressive48MP420: return progressive48MPOf(false);
    case Kind::ZeroedRun: return fixtures::pageZeroedJpeg();
    case Kind::FlippedBits: return fixtures::arithmeticFlippedJpeg();
    case Kind::ClaimProgressive: return claimingJpeg({75, 0, false, true});
    case Kind::ClaimArithmetic: return claimingJpeg({75, 0, true});
    case Kind::ClaimArithmeticProgressive: return claimingJpeg({75, 0, true, true});
    case Kind::FlatArithmetic: return testsupport::flatArithmeticJpeg();
    case Kind::SkyArithmetic: return testsupport::skyArithmeticJpeg(QSize(5000, 3750));
    case Kind::G4Page30000: return fixtures::blankFaxPage(30000, 30000);
    case Kind::A0Drawing: return fixtures::a0Drawing();
    case Kind::OneBitPng30000: return fixtures::blankOneBitPng(30000, 30000);
    }
    return {};
}

// ---- The columns: ways the pictures are decoded -----------------------------------------------------------------

// What a way did: it took the picture (the photo taken in, shown, put out, sent, checked without a finding), and what
// it said (the boxes shown, a reason a window showed in place of the picture, the findings).
struct Outcome {
    bool taken = false;
    QStringList told;
};

// Where a row's file stands for a way: as the album's photo, as its blackboard picture (the photo sound), or outside
// the album as the file chosen (the album's photo sound).
enum class Placement { Photo, Board, Outside };

class PictureWaysTable;

struct Way {
    const char* name;
    Placement placement;
    Outcome (PictureWaysTable::*run)();
};

// The memory a cell's child may take beyond what the test program has (kRoomyCellMemory for a row with room), and the
// time it may run.
constexpr qint64 kCellMemory = qint64(300) << 20;
constexpr qint64 kRoomyCellMemory = qint64(2048) << 20;
constexpr unsigned kCellSeconds = 30;

QString encodeOutcome(const Outcome& o)
{
    return (o.taken ? QStringLiteral("1") : QStringLiteral("0")) + QChar(0x1f) + o.told.join(QChar(0x1e));
}

Outcome decodeOutcome(const QString& text)
{
    Outcome o;
    if (!text.startsWith(QLatin1Char('0')) && !text.startsWith(QLatin1Char('1'))) {
        o.told << text; // the child ended otherwise
        return o;
    }
    o.taken = text.startsWith(QLatin1Char('1'));
    const QString told = text.mid(2);
    if (!told.isEmpty())
        o.told = told.split(QChar(0x1e));
    return o;
}

// Whether what was said names the picture as too large for the memory this process may take (no damage).
bool saysTooLarge(const QStringList& told)
{
    for (const QString& t : told)
        if (t.contains(QStringLiteral("画像が大きすぎる")))
            return true;
    return false;
}

// Whether anything said calls a picture damaged or unreadable.
bool saysDamage(const QStringList& told)
{
    for (const QString& t : told)
        if (t.contains(kDamagedPictureText) || t.contains(kUnreadablePictureText) || t.contains(QStringLiteral("壊れ"))
            || t.contains(QStringLiteral("ピクチャが不正")))
            return true;
    return false;
}

class PictureWaysTable : public AlbumLifecycle, public ::testing::WithParamInterface<Row> {
public:
    QString site;
    QString files;      // the album's files folder
    PhotoPtr subject;   // the photo whose file is the row's
    PhotoPtr partner;   // a sound photo beside it (the joining takes two)
    QString photoPath;  // the subject's file
    QString stampPath;  // its thumbnail
    QString boardPath;  // its blackboard picture
    QString sourcePath; // the row's file outside the album
    QString sourceName;
    QByteArray rowBytes;
    QByteArray soundPhoto;
    int round = 0;

    void SetUp() override { setUpWith(bytesOf(GetParam().kind), QLatin1String(kindName(GetParam().kind))); }

    // The album with its photo, and `bytes` as the row's file of the kind `kind`.
    void setUpWith(const QByteArray& bytes, const QString& kind)
    {
        AlbumLifecycle::SetUp();
        setPrinterInstalledProbe([] { return false; });
        site = dir + QStringLiteral("/現場/現場W.qma");
        ASSERT_NO_FATAL_FAILURE(startNewAlbum(site));
        files = QDir::cleanPath(filesFolder(site));
        const QString shot = dir + QStringLiteral("/in/shot.jpg");
        fixtures::write(shot, fixtures::encode(fixtures::twoColourImage(160, 120), "JPEG"));
        subject = window->photoListManager()->AddPhotoFromFile(shot);
        partner = window->photoListManager()->AddPhotoFromFile(shot);
        ASSERT_TRUE(subject && partner);
        photoPath = NativePath(subject->PhotoFullPath());
        stampPath = NativePath(subject->StampFullPath());
        boardPath = BoardImagePath(subject->PhotoFolder(), subject->PhotoFileName());
        ASSERT_TRUE(QFileInfo(stampPath).isFile());
        // The subject goes into the digest.
        ASSERT_TRUE(AddDigestData(*session().database(), PhotoNumberOf(subject->key())));
        window->DispatchCommand(QStringLiteral("FileSave"));
        soundPhoto = testsupport::readFile(photoPath);
        rowBytes = bytes;
        if (qEnvironmentVariableIsSet("TABLE_TRACE"))
            std::cerr << kind.toStdString() << ": " << rowBytes.size() << " bytes\n";
        sourceName = QStringLiteral("写真_%1.jpg").arg(kind);
        sourcePath = dir + QStringLiteral("/持込/") + kind + QLatin1Char('/') + sourceName;
        fixtures::write(sourcePath, rowBytes);
        // The panes' thumbnails of the new photos loaded and delivered: no load may be under way when a cell's child
        // is made (its threads would not be there for it to wait on).
        settle();
        seam.clear();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(100);
            QThreadPool::globalInstance()->waitForDone();
        }
    }

    void TearDown() override
    {
        setPrinterInstalledProbe({});
        AlbumLifecycle::TearDown();
    }

    // ---- The state of the album's files, kept before a cell and put back after it -------------------------------

    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> kept;
        QDirIterator it(QFileInfo(site).absolutePath(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            kept.insert(path, testsupport::readFile(path));
        }
        return kept;
    }

    // Every file as it was, written in place (the album's database too: the connection the test holds keeps its
    // handle), and what the cell made removed.
    void putBack(const QMap<QString, QByteArray>& kept) const
    {
        QDirIterator it(QFileInfo(site).absolutePath(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!kept.contains(path))
                QFile::remove(path);
        }
        for (auto i = kept.begin(); i != kept.end(); ++i) {
            if (testsupport::readFile(i.key()) == i.value())
                continue;
            QFile f(i.key());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(0));
            ASSERT_EQ(f.write(i.value()), i.value().size());
        }
    }

    // ---- The ways -----------------------------------------------------------------------------------------------

    int photoRows() const
    {
        SqlStatement rows = session().database()->prepare(QStringLiteral("SELECT count(*) FROM PHOTOT"));
        return rows.next() ? int(rows.integer(0)) : -1;
    }

    // The tree's "ファイルから" into the unsorted box.
    Outcome treeFiles()
    {
        const int before = photoRows();
        window->ocxSortPhotoFolder()->changeCurrentFolder(QStringLiteral("未整理箱"));
        seam.answerOpen({sourcePath});
        window->ocxSortPhotoFolder()->doCommand(QStringLiteral("EditPhotoInportFile"));
        return {photoRows() == before + 1, seam.texts()};
    }

    // The photo list's "写真の取込み" into the folder it shows.
    Outcome listFiles()
    {
        const int before = photoRows();
        ListPhotoFolderCtl* pane = window->ocxListPhotoFolder();
        PhotoListNode node;
        node.FullPath = node.Key = node.Text = subject->FolderKey();
        pane->setCurrentNode(node);
        QApplication::processEvents();
        seam.answerOpen({sourcePath});
        pane->doCommand(QStringLiteral("EditPhotoInportFile"));
        return {photoRows() == before + 1, seam.texts()};
    }

    // The unsorted box's "写真の取込み".
    Outcome unsortedBoxFiles()
    {
        const int before = photoRows();
        seam.answerOpen({sourcePath});
        window->ocxTempPhotoFolder()->Command_EditPhotoInportFile();
        return {photoRows() == before + 1, seam.texts()};
    }

    // "選択フォルダごと取込み" of the folder the file lies in, into the unsorted box.
    Outcome folderWithItsTree()
    {
        const int before = photoRows();
        window->ocxSortPhotoFolder()->changeCurrentFolder(QStringLiteral("未整理箱"));
        seam.answerFolder(QFileInfo(sourcePath).absolutePath());
        seam.answer(MsgResult::Yes);
        window->ocxSortPhotoFolder()->doCommand(QStringLiteral("EditFolderInportFile"));
        QStringList told = seam.texts();
        if (!told.isEmpty())
            told.removeFirst(); // the question before the import
        return {photoRows() == before + 1, told};
    }

    // The thumbnail that is missing made again as the photo list shows it.
    Outcome thumbnailAgain()
    {
        QFile::remove(stampPath);
        QString reason;
        const QImage shown = ReadThumbnail(subject->StampFullPath(), subject->PhotoFullPath(), QString(), &reason);
        Outcome o{!shown.isNull() && QFileInfo(stampPath).isFile(), seam.texts()};
        if (!reason.isEmpty()) // shown at the photo's item, under its name
            o.told << photoPath + QStringLiteral(": ") + reason;
        return o;
    }

    // The floating photo window's picture.
    Outcome photoWindow()
    {
        QString why;
        const QImage shown = DecodeImageToFit(subject->PhotoFullPath(), QSize(1000, 1000), &why);
        Outcome o{!shown.isNull(), seam.texts()};
        if (!why.isEmpty())
            o.told << photoPath + QStringLiteral(": ") + why;
        return o;
    }

    // The blackboard picture the photo list's grid draws.
    Outcome blackboard()
    {
        ThumbnailCache cache;
        ThumbnailCache::Source source;
        source.stampPath = subject->StampFullPath();
        source.photoPath = subject->PhotoFullPath();
        source.boardPath = boardPath;
        cache.picture(ThumbnailCache::Kind::Board, subject->key(), source);
        cache.waitForIdle(int(kCellSeconds) * 1000);
        const QPixmap shown = cache.picture(ThumbnailCache::Kind::Board, subject->key(), source);
        Outcome o{!shown.isNull(), seam.texts()};
        if (const QString problem = cache.problem(ThumbnailCache::Kind::Board, subject->key()); !problem.isEmpty())
            o.told << problem;
        return o;
    }

    // The photo editor's file read and written back.
    Outcome editor()
    {
        try {
            const EditedImageFile::Loaded loaded = EditedImageFile::Load(photoPath);
            EditedImageFile::Save(photoPath, loaded.image, loaded.format, loaded.original);
            return {true, seam.texts()};
        } catch (const AppError& e) {
            return {false, seam.texts() << e.source() + QStringLiteral(": ") + e.description()};
        }
    }

    // The move-and-rotate joining of the photo and its partner.
    Outcome joining()
    {
        PhotoJoinPhotoUI0 join;
        join.setSelectedPhotoList({subject, partner});
        join.setPhotoListManager(window->photoListManager());
        return {join.join().hasCanvas(), seam.texts()};
    }

    // "再登録" in the photo information window the photo list opens.
    Outcome reRegister()
    {
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
            if (!info)
                return;
            seam.answerOpen({sourcePath});
            info->cmdReRegist->click();
            clicked = true;
            info->cmdClose_Click();
        });
        window->ocxListPhotoFolder()->Command_EditPhotoProperty(subject, QString());
        // (A failure raised in the child would not reach the test: what went wrong is said in the outcome.)
        if (!clicked)
            return {false, seam.texts() << QStringLiteral("<the photo information window did not open>")};
        return {testsupport::readFile(photoPath) == rowBytes, seam.texts()};
    }

    // The clipboard export's window.
    Outcome clipboard()
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = true;
                modal->close();
            }
        });
        const bool exported = ImageEditing::ExportPhotoToClipboard(photoPath, QStringLiteral("題"));
        QCoreApplication::processEvents();
        return {exported && shown, seam.texts()};
    }

    AlbumPrintSettingUI* printDialog()
    {
        window->DispatchCommand(QStringLiteral("FilePrintSetting"));
        AlbumPrintSettingUI* dialog = window->printDialog();
        if (dialog)
            dialog->WaitForPreview();
        return dialog;
    }

    Outcome pdf()
    {
        AlbumPrintSettingUI* dialog = printDialog();
        if (!dialog)
            return {false, seam.texts() << QStringLiteral("<no print dialog>")};
        const QString file = dir + QStringLiteral("/出力%1.PDF").arg(++round);
        seam.answerSave(file);
        dialog->ExportPDF();
        QStringList told = seam.texts();
        const bool done = told.removeAll(QStringLiteral("PDF形式の出力が完了しました")) == 1;
        dialog->close();
        return {done && QFileInfo(file).size() > 0 && told.isEmpty(), told};
    }

    Outcome word()
    {
        AlbumPrintSettingUI* dialog = printDialog();
        if (!dialog)
            return {false, seam.texts() << QStringLiteral("<no print dialog>")};
        const QString file = dir + QStringLiteral("/出力%1.docx").arg(++round);
        seam.answerSave(file);
        dialog->ExportWord();
        QStringList told = seam.texts();
        const bool done = told.removeAll(QStringLiteral("WORD形式の出力が完了しました")) == 1;
        dialog->close();
        return {done && QFileInfo(file).size() > 0 && told.isEmpty(), told};
    }

    // The direct print, to a PDF file where no printer is installed.
    Outcome print()
    {
        const bool printed = printDirectTo(dir + QStringLiteral("/印刷%1.pdf").arg(++round));
        return {printed && seam.texts().isEmpty(), seam.texts()};
    }

    Outcome digest()
    {
        struct QuietProgress : ProgressSink {
            ProgressState state;
            ProgressState& begin() override { return state; }
            void end() override {}
        } progress;
        DigestPrintUI digest;
        digest.setProgressSink(&progress);
        digest.setAlbum(window->album(), 0);
        digest.setPhotoPropertyList(window->album()->photoList()->PhotoPropertyList());
        const QString file = dir + QStringLiteral("/要約%1.xlsx").arg(++round);
        seam.answerSave(file);
        digest.MakeDigest();
        QStringList told = seam.texts();
        return {QFileInfo(file).size() > 0 && !saysDamage(told), told};
    }

    Outcome deliveryExport()
    {
        const QString out = dir + QStringLiteral("/納品先%1").arg(++round);
        const QStringList told = exportThroughWindow(out);
        const QString copied = out + QStringLiteral("/納品/disk1/PHOTO/PIC/") + subject->PhotoFileName();
        return {testsupport::readFile(copied) == rowBytes, told};
    }

    Outcome mail()
    {
        PhotoMailContext mail;
        mail.photos = window->album()->photoList().get();
        mail.editionCode = session().editionCode();
        mail.subject = [] { return QStringLiteral("件名"); };
        mail.filesFolder = files;
        mail.store = window->album()->store();
        mail.routine = QStringLiteral("Command_SendMail");
        mail.mailFolder = dir;
        bool handed = false;
        mail.send = [&handed](MailDataFile& file, const QString&) {
            handed = true;
            file.remove();
            return true;
        };
        const PhotoMailOutcome sent = SendPhotoMail(mail, {subject}, MailSendState::PhotoListTable());
        return {sent == PhotoMailOutcome::Sent && handed, seam.texts()};
    }

    Outcome dataCheck()
    {
        frm_Check* check = DataCheckEntry::Command_ToolCheck(window->album(), QString(), {}, window.get());
        if (!check)
            return {false, seam.texts() << QStringLiteral("<no check window>")};
        check->chkPixel->setChecked(true);
        check->txtPixel0->setText(QStringLiteral("1"));
        check->txtPixel1->setText(QStringLiteral("999999999"));
        const CheckRunResult result = check->cmd_Check_Click();
        QStringList told = seam.texts();
        for (const QString& line : checkRows(*check))
            if (line.contains(subject->PhotoFileName()))
                told << line;
        check->cmd_Close_Click();
        return {result.status == CheckRunStatus::Completed && !saysDamage(told) && !saysTooLarge(told), told};
    }
};

const Way kWays[] = {
    {"TreeFiles", Placement::Outside, &PictureWaysTable::treeFiles},
    {"ListFiles", Placement::Outside, &PictureWaysTable::listFiles},
    {"UnsortedBoxFiles", Placement::Outside, &PictureWaysTable::unsortedBoxFiles},
    {"FolderWithItsTree", Placement::Outside, &PictureWaysTable::folderWithItsTree},
    {"ThumbnailAgain", Placement::Photo, &PictureWaysTable::thumbnailAgain},
    {"PhotoWindow", Placement::Photo, &PictureWaysTable::photoWindow},
    {"Blackboard", Placement::Board, &PictureWaysTable::blackboard},
    {"Editor", Placement::Photo, &PictureWaysTable::editor},
    {"Joining", Placement::Photo, &PictureWaysTable::joining},
    {"ReRegister", Placement::Outside, &PictureWaysTable::reRegister},
    {"Clipboard", Placement::Photo, &PictureWaysTable::clipboard},
    {"Pdf", Placement::Photo, &PictureWaysTable::pdf},
    {"Print", Placement::Photo, &PictureWaysTable::print},
    {"Word", Placement::Photo, &PictureWaysTable::word},
    {"Digest", Placement::Photo, &PictureWaysTable::digest},
    {"Export", Placement::Photo, &PictureWaysTable::deliveryExport},
    {"Mail", Placement::Photo, &PictureWaysTable::mail},
    {"DataCheck", Placement::Photo, &PictureWaysTable::dataCheck},
};

// Whether a way takes the picture whole at its own size (the editor, the joining, the clipboard export): its caller
// holds it whole whatever it is, and its decode is weighed against what the machine has free.
bool takesItWhole(const Way& way)
{
    return way.run == &PictureWaysTable::editor || way.run == &PictureWaysTable::joining
        || way.run == &PictureWaysTable::clipboard;
}

// The cells that still fail: "<way>/<row>" (a row name of the table, WarningsOff and WithRoom included), the one place
// they are listed. None does.
const std::set<std::string> kKnownFailing = {};

bool runKnownFailing()
{
    return qEnvironmentVariableIntValue("PICTORUM_KNOWN_FAILING") == 1;
}

TEST_P(PictureWaysTable, SoundFilesAreTakenDamagedOnesNamedAndNothingWrittenOverThePhoto)
{
    const Row row = GetParam();
    const bool sound = isSound(row.kind);
    for (const Way& way : kWays) {
        // A drawing stands here at the photo's name (".JPG"): the outputs name it as another type than its name
        // before any decode, so only the ways that show what is there run it.
        if (isDrawing(row.kind) && way.run != &PictureWaysTable::thumbnailAgain
            && way.run != &PictureWaysTable::photoWindow)
            continue;
        const std::string cell = std::string(way.name) + "/" + rowName(row);
        const bool known = kKnownFailing.count(cell) > 0;
        if (known && !runKnownFailing())
            continue;
        SCOPED_TRACE(cell);
        // The row's file where the way meets it.
        if (way.placement == Placement::Photo)
            fixtures::write(photoPath, rowBytes);
        if (way.placement == Placement::Board)
            fixtures::write(boardPath, rowBytes);
        const QMap<QString, QByteArray> kept = snapshot();
        QCoreApplication::processEvents();
        seam.clear();
        const auto inChild = [&](qint64 cap, const std::function<QString()>& work) {
            return qEnvironmentVariableIsSet("TABLE_IN_PROCESS") ? work() : fixtures::underMemoryCap(cap, work);
        };
        const Outcome outcome = decodeOutcome(inChild(row.withRoom ? kRoomyCellMemory : kCellMemory, [&] {
            ::alarm(kCellSeconds);
            ::mallopt(M_ARENA_MAX, 2); // the address space of a thread's arena is counted against the cap
            if (isDrawing(row.kind) || row.kind == Kind::Progressive48MP420)
                pictures::setMemoryWithinReach([] { return qint64(1) << 30; });
            if (row.quiet) {
                qputenv("QT_LOGGING_RULES", "*.warning=false");
                QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
            }
            return encodeOutcome((this->*way.run)());
        }));
        const QByteArray photoAfter = testsupport::readFile(photoPath);
        const bool stampMade = QFileInfo(stampPath).isFile();
        putBack(kept);
        if (way.placement == Placement::Photo)
            fixtures::write(photoPath, soundPhoto);
        if (way.placement == Placement::Board)
            QFile::remove(boardPath);
        if (HasFatalFailure())
            return;

        const QString told = outcome.told.join(QStringLiteral(" | "));
        const QString named = way.placement == Placement::Outside ? sourceName
            : way.placement == Placement::Board                ? QFileInfo(boardPath).fileName()
                                                               : subject->PhotoFileName();
        bool holds = true;
        const auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                holds = false;
                if (!known)
                    ADD_FAILURE() << cell << ": " << what << " | " << told.toStdString();
            }
        };
        if (sound) {
            // The one whose coefficients pass the reader's bound may be named as too large by any way; with room, the
            // ways that take it whole at its own size (weighed against what the machine has free) take it.
            // A camera's (144 MB of coefficients) is taken by every way that decodes it at a size; whole at its own
            // size (192 MB more) it may be too large for the 300 MB.
            const bool mayBeTooLarge = (row.kind == Kind::Progressive48MP444 && (!row.withRoom || !takesItWhole(way)))
                || (row.kind == Kind::Progressive48MP420 && takesItWhole(way));
            expect(outcome.taken || (mayBeTooLarge && told.contains(named) && saysTooLarge(outcome.told)),
                   "a sound file is taken");
            expect(!saysDamage(outcome.told), "a sound file is never called damaged");
        } else {
            expect(!outcome.taken, "a damaged or claiming file is not taken");
            expect(told.contains(named), "it is named");
            // Nothing written over the album's photo, nor a thumbnail made of the damaged file.
            expect(way.placement != Placement::Photo || photoAfter == rowBytes, "the album's photo stays");
            expect(way.placement != Placement::Outside || photoAfter == soundPhoto, "the album's photo stays");
            if (way.run == &PictureWaysTable::thumbnailAgain)
                expect(!stampMade, "no thumbnail is made of it");
        }
        if (known || qEnvironmentVariableIsSet("TABLE_TRACE"))
            std::cerr << cell << (known ? " (known failing)" : "") << ": " << (outcome.taken ? "taken" : "not taken")
                      << (holds ? ", holds" : ", fails") << " | " << told.toStdString() << "\n";
    }
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (const Kind k : {Kind::Baseline, Kind::Progressive, Kind::Arithmetic, Kind::Progressive48MP444,
                         Kind::Progressive48MP420, Kind::ZeroedRun, Kind::FlippedBits, Kind::ClaimProgressive, Kind::ClaimArithmetic,
                         Kind::ClaimArithmeticProgressive, Kind::FlatArithmetic, Kind::SkyArithmetic,
                         Kind::G4Page30000, Kind::A0Drawing, Kind::OneBitPng30000})
        rows.push_back({k, false});
    for (const Kind k : {Kind::ZeroedRun, Kind::FlippedBits})
        rows.push_back({k, true});
    rows.push_back({Kind::Progressive48MP444, false, true});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKindEveryWay, PictureWaysTable, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return rowName(info.param); });

// A received album's photo P0000001.JPG that holds a sound PNG: every output names it as a picture of another type
// than its name, as the intake and 再登録 do, and puts nothing of it out (the export neither converts nor copies it).
class OtherTypeThanItsName : public PictureWaysTable {
    void SetUp() override { setUpWith(fixtures::encode(fixtures::twoColourImage(160, 120), "PNG"), "PngNamedJpg"); }
};

TEST_F(OtherTypeThanItsName, EveryOutputNamesIt)
{
    const Way outputs[] = {
        {"Clipboard", Placement::Photo, &PictureWaysTable::clipboard},
        {"Pdf", Placement::Photo, &PictureWaysTable::pdf},
        {"Print", Placement::Photo, &PictureWaysTable::print},
        {"Word", Placement::Photo, &PictureWaysTable::word},
        {"Digest", Placement::Photo, &PictureWaysTable::digest},
        {"Export", Placement::Photo, &PictureWaysTable::deliveryExport},
        {"Mail", Placement::Photo, &PictureWaysTable::mail},
        {"DataCheck", Placement::Photo, &PictureWaysTable::dataCheck},
    };
    const QString reason = OtherTypeThanNameText("png", photoPath);
    ASSERT_EQ(reason, QStringLiteral("ファイルの内容（PNG）が拡張子の形式（JPG）と異なります。"));
    fixtures::write(photoPath, rowBytes);
    for (const Way& way : outputs) {
        SCOPED_TRACE(way.name);
        seam.clear();
        const Outcome outcome = (this->*way.run)();
        const QString told = outcome.told.join(QStringLiteral(" | "));
        // The data check runs to its end with the finding; every other output puts nothing of it out.
        if (way.run != &PictureWaysTable::dataCheck)
            EXPECT_FALSE(outcome.taken) << told.toStdString();
        EXPECT_TRUE(told.contains(subject->PhotoFileName())) << told.toStdString();
        EXPECT_TRUE(told.contains(reason)) << told.toStdString();
        EXPECT_EQ(testsupport::readFile(photoPath), rowBytes);
    }
}

// A third of A0's sides at 400 dpi (some 27.5 megapixels), the reader's bound an eighth of its own (32 MiB): as at A0
// under 256 MiB, a picture of colour decoded whole at 32 bits (110 MB) passes the bound several times and one of
// grey at 8 bits stays within it, a grey scan stored uncoded (31 MB) is near it, and a progressive JPEG of colour holds
// coefficients (93 MB) beyond it, so that what holds here holds there. A camera's photograph is scaled so too: a
// progressive 48-megapixel one (4:2:0, 144 MB of coefficients under 256 MiB) as one of 6 megapixels (18 MB).
constexpr quint32 kScaledWidth = fixtures::kA0Width / 3;
constexpr quint32 kScaledHeight = fixtures::kA0Height / 3;
constexpr qint64 kScaledBound = pictures::kMostPictureMemory / 8;
constexpr quint32 kScaledPhotoWidth = 2828; // 8000 / sqrt(8)
constexpr quint32 kScaledPhotoHeight = 2121;

QSize generatedSize(const Row& row)
{
    if (row.layout == picturekinds::Layout::CameraPhoto)
        return QSize(int(kScaledPhotoWidth), int(kScaledPhotoHeight));
    // A BMP holds its pixels as they are: its largest within the bound is a quarter of that (A2 for A0).
    const int side = row.type == "bmp" ? 2 : 1;
    return QSize(int(kScaledWidth) / side, int(kScaledHeight) / side);
}

// ---- Drawings: registered and put out ---------------------------------------------------------------------------

// Scanned drawings as a site registers them as reference drawings, each holding what it claims: a grey A0 drawing at
// 400 dpi as a deflated TIFF, as a stored TIFF (its 248 MB file read where it stands by the reader, a strip at a time),
// as a grey PNG, and a blank one-bit PNG of 30000 × 30000 (some 110 KB). Each runs the ways that take a drawing whole -
// its registration through the photo information window, the delivery export that makes a JPEG of it - in a child
// whose memory may grow by 300 MB at most, the memory seam giving 1 GB: the drawing is registered or put out, or named
// as too large for that memory; never another message, never ended by the system. The stored one is taken.
class DrawingWays : public PictureWaysTable {
public:
    QString drawingFile; // the drawing as the site has it
    QString drawingName;

    void SetUp() override
    {
        const Kind kind = GetParam().kind;
        setUpWith(QByteArray(), QLatin1String(kindName(kind)));
        if (HasFatalFailure())
            return;
        const QString extension = kind == Kind::GreyA0Tiff || kind == Kind::StoredGreyA0Tiff ? QStringLiteral("tif")
                                                                                                : QStringLiteral("png");
        drawingName = QStringLiteral("図面_%1.%2").arg(QLatin1String(kindName(kind)), extension);
        drawingFile = dir + QStringLiteral("/図面/") + drawingName;
        bool written = false;
        switch (kind) {
        case Kind::GreyA0Tiff: written = fixtures::writeGreyA0Tiff(drawingFile, 8, 40); break;
        case Kind::StoredGreyA0Tiff: written = fixtures::writeGreyA0Tiff(drawingFile, 1, 16); break;
        case Kind::GreyA0Png: written = fixtures::writeGreyA0Png(drawingFile); break;
        default: fixtures::write(drawingFile, bytesOf(kind)); written = QFileInfo(drawingFile).size() > 0;
        }
        ASSERT_TRUE(written) << drawingFile.toStdString();
    }

    // The drawing registered through the photo information window: whether it was, and what was said (the question
    // of approval for a type other than JPEG and TIFF answered and left out).
    Outcome registration()
    {
        bool registered = false;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
            if (!info)
                return;
            opened = true;
            info->setRegisterMode(QStringLiteral("ALL"));
            seam.answer(MsgResult::Yes);
            registered = info->AddDraft(drawingFile);
            info->cmdClose_Click();
        });
        window->ocxListPhotoFolder()->Command_EditPhotoProperty(subject, QString());
        QStringList told = seam.texts();
        told.erase(std::remove_if(told.begin(), told.end(),
                                  [](const QString& t) { return t.contains(QStringLiteral("承認")); }),
                   told.end());
        if (!opened)
            told << QStringLiteral("<the photo information window did not open>");
        return {registered, told};
    }

    // The delivery export with the drawing registered: whether a JPEG of the drawing's size was put out.
    Outcome drawingExport()
    {
        const QString out = dir + QStringLiteral("/納品先%1").arg(++round);
        QStringList told = exportThroughWindow(out);
        bool made = false;
        QStringList put;
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/DRA/")))
                continue;
            PictureReader reader = PictureReader::ofOutsideFile(path);
            const PictureHeader header = reader.header();
            put << QStringLiteral("%1 %2x%3").arg(path).arg(header.shown.width()).arg(header.shown.height());
            // Converted to a JPEG, or (a type the export does not convert) copied as it is.
            made = header.ok && (header.format == "jpeg" || GetFileExtension(drawingName) == GetFileExtension(path))
                && header.shown == drawingShown();
        }
        if (!made && told.isEmpty())
            told << QStringLiteral("<no drawing of its size put out: %1>").arg(put.join(QLatin1Char(',')));
        return {made, told};
    }

    // The drawing put out with nothing said, or named as too large, never as damaged.
    void expectPutOutOrTooLarge(const Outcome& outcome) const
    {
        const QString told = outcome.told.join(QStringLiteral(" | "));
        if (outcome.taken) {
            EXPECT_TRUE(outcome.told.isEmpty()) << told.toStdString();
            return;
        }
        EXPECT_TRUE(saysTooLarge(outcome.told)) << told.toStdString();
        // Named by its file, or (the data check's row of the photo) by the photo's item that names it.
        EXPECT_TRUE(told.contains(drawingName) || told.contains(QStringLiteral("D0000001"))
                    || told.contains(QStringLiteral("参考図ファイル名1")))
            << told.toStdString();
        EXPECT_FALSE(saysDamage(outcome.told)) << told.toStdString();
    }

    QSize drawingShown() const
    {
        switch (GetParam().kind) {
        case Kind::Generated: return generatedSize(GetParam());
        case Kind::OneBitPng30000: return QSize(30000, 30000);
        default: return QSize(int(fixtures::kA0Width), int(fixtures::kA0Height));
        }
    }
};

// The drawings a picture of their size within the bound costs a band of, their files read where they stand: taken on
// every way, never too large.
bool takenWithinTheBound(const Row& row)
{
    return row.kind == Kind::StoredGreyA0Tiff || row.layout == picturekinds::Layout::Stored
        || row.layout == picturekinds::Layout::CameraPhoto;
}

TEST_P(DrawingWays, RegisteredAndPutOutOrNamedAsTooLarge)
{
    const Row row = GetParam();
    struct Column {
        const char* name;
        Outcome (DrawingWays::*run)();
        bool registeredFirst; // the drawing registered (outside the child) before the way runs
    };
    const Column columns[] = {
        {"Registration", &DrawingWays::registration, false},
        {"Export", &DrawingWays::drawingExport, true},
    };
    for (const Column& column : columns) {
        const std::string cell = std::string(column.name) + "/" + rowName(row);
        SCOPED_TRACE(cell);
        if (column.registeredFirst) {
            seam.clear();
            const Outcome registered = registration();
            ASSERT_TRUE(registered.taken) << registered.told.join(QStringLiteral(" | ")).toStdString();
            window->DispatchCommand(QStringLiteral("FileSave"));
            settle();
        }
        seam.clear();
        QCoreApplication::processEvents();
        const Outcome outcome = decodeOutcome(fixtures::underMemoryCap(kCellMemory, [&] {
            ::alarm(2 * kCellSeconds);
            ::mallopt(M_ARENA_MAX, 2);
            pictures::setMemoryWithinReach([] { return qint64(1) << 30; });
            return encodeOutcome((this->*column.run)());
        }));
        const QString told = outcome.told.join(QStringLiteral(" | "));
        if (qEnvironmentVariableIsSet("TABLE_TRACE"))
            std::cerr << cell << ": " << (outcome.taken ? "taken" : "not taken") << " | " << told.toStdString() << "\n";
        expectPutOutOrTooLarge(outcome);
        if (takenWithinTheBound(row))
            EXPECT_TRUE(outcome.taken) << told.toStdString();
    }
}

// A drawing that cannot be taken is named with the reason: registration says why it cannot read it (the reader's
// reason, a damaged drawing named as a drawing, not as a photo), and the export names a damaged drawing so too.
class DrawingRefused : public DrawingWays {
    void SetUp() override
    {
        setUpWith(QByteArray(), QStringLiteral("Refused"));
        drawingName = QStringLiteral("位置図.png");
        drawingFile = dir + QStringLiteral("/図面/") + drawingName;
    }
};

TEST_F(DrawingRefused, RegistrationAndExportSayWhy)
{
    const QByteArray sound = fixtures::encode(fixtures::twoColourImage(400, 300), "PNG");
    const struct {
        const char* name;
        QByteArray bytes;
        bool memoryLeft; // the memory seam gives nothing when false
        QString reason;
    } cases[] = {
        {"Damaged", fixtures::cutPicture("PNG"), true, kDamagedDrawingText},
        {"TooLarge", sound, false, kTooLargePictureText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::write(drawingFile, c.bytes);
        seam.clear();
        if (!c.memoryLeft)
            pictures::setMemoryWithinReach([] { return qint64(0); });
        const Outcome outcome = registration();
        pictures::setMemoryWithinReach({});
        const QString told = outcome.told.join(QStringLiteral(" | "));
        EXPECT_FALSE(outcome.taken);
        EXPECT_EQ(told, drawingName + QStringLiteral(" を画像として読み込めません。\r\n") + c.reason);
    }
    // Registered sound, then damaged in the album: the export names it as a damaged drawing.
    fixtures::write(drawingFile, sound);
    seam.clear();
    ASSERT_TRUE(registration().taken) << seam.texts().join(QLatin1Char('|')).toStdString();
    window->DispatchCommand(QStringLiteral("FileSave"));
    QString stored;
    QDirIterator it(files, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); QFileInfo(path).fileName().startsWith(QLatin1String("D0000001")))
            stored = path;
    ASSERT_FALSE(stored.isEmpty());
    fixtures::write(stored, fixtures::cutPicture("PNG"));
    seam.clear();
    const QString told = exportThroughWindow(dir + QStringLiteral("/納品先")).join(QStringLiteral(" | "));
    EXPECT_TRUE(told.contains(kDamagedDrawingText)) << told.toStdString();
    EXPECT_FALSE(told.contains(kDamagedPictureText)) << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryDrawing, DrawingWays,
                         ::testing::Values(Row{Kind::GreyA0Tiff}, Row{Kind::StoredGreyA0Tiff}, Row{Kind::GreyA0Png},
                                           Row{Kind::OneBitPng30000}),
                         [](const ::testing::TestParamInfo<Row>& info) { return rowName(info.param); });

// ---- Every kind of picture as a drawing on every way, within the reader's bound --------------------------------

// What a way holds beside the reader: its window, the print dialog's preview drawn meanwhile, the PDF or document it
// makes, the libraries it loads (35-45 MiB for the PDF and Word of a small drawing).
constexpr qint64 kWayAllowance = qint64(56) << 20;

// Every picture type the reader tells by its content and Qt's readers decode, in every layout its writer makes
// (PictureKinds.h; of JPEG, whose kinds of damage and claim the table above has, the kinds its decoder holds whole).
std::vector<Row> everyDrawingKind()
{
    std::vector<Row> rows;
    const QList<QByteArray> decoders = QImageReader::supportedImageFormats();
    for (const QByteArray& type : PictureTypesOfHead()) {
        if (!decoders.contains(type))
            continue;
        for (const picturekinds::Layout l : picturekinds::layoutsOf(type)) {
            Row row{Kind::Generated};
            row.type = type.toStdString();
            row.layout = l;
            rows.push_back(row);
        }
    }
    return rows;
}

// A picture of each kind, of a third of A0's sides, registered as a drawing of the photo and met by every way a
// drawing is decoded - its registration through the photo information window, the delivery export, PDF and Word
// with the drawings printed, the mail's check of the files it sends, the digest's picture of it, the data check, a
// thumbnail and the floating photo window made of it - each in a child process with the memory seam giving 1 GB and
// the reader's bound at an eighth of its own: the way puts it out or names it as too large (never damaged, never
// another message), and the memory the child takes stays within the bound and what the way holds beside it. A grey
// scan stored uncoded and a camera's progressive photograph are taken on every way; a progressive drawing whose
// coefficients pass the bound is named too large by every way that decodes it.
class DrawingKinds : public DrawingWays {
public:
    void SetUp() override
    {
        const Row row = GetParam();
        setUpWith(QByteArray(), QString::fromStdString(rowName(row)));
        if (HasFatalFailure())
            return;
        const QByteArray type = QByteArray::fromStdString(row.type);
        drawingName = QStringLiteral("図面_%1.%2")
                          .arg(QString::fromStdString(rowName(row)), type == "tiff" ? QStringLiteral("tif")
                                                                     : type == "jpeg" ? QStringLiteral("jpg")
                                                                                      : QString::fromLatin1(type));
        drawingFile = dir + QStringLiteral("/図面/") + drawingName;
        const QSize size = generatedSize(row);
        ASSERT_TRUE(picturekinds::writePicture(drawingFile, type, row.layout, quint32(size.width()),
                                               quint32(size.height())));
    }

    // The album's copy of the drawing.
    QString storedDrawing() const
    {
        QDirIterator it(files, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString path = it.next(); QFileInfo(path).fileName().startsWith(QLatin1String("D0000001")))
                return path;
        return QString();
    }

    // What a way said of a picture in place of it, naming it.
    static Outcome shown(const QImage& image, const QString& path, const QString& why, const QStringList& told)
    {
        Outcome o{!image.isNull(), told};
        if (!why.isEmpty())
            o.told << path + QStringLiteral(": ") + why;
        return o;
    }

    Outcome drawingThumbnail()
    {
        QFile::remove(stampPath);
        QString why;
        const QImage image = ReadThumbnail(subject->StampFullPath(), storedDrawing(), QString(), &why);
        return shown(image, storedDrawing(), why, seam.texts());
    }

    Outcome drawingWindow()
    {
        QString why;
        const QImage image = DecodeImageToFit(storedDrawing(), QSize(1000, 1000), &why);
        return shown(image, storedDrawing(), why, seam.texts());
    }

    Outcome drawingDigest()
    {
        const DigestPicture picture = MakeDigestPicture(storedDrawing());
        Outcome o{!picture.jpeg.isEmpty(), seam.texts()};
        if (!picture.problem.isEmpty())
            o.told << storedDrawing() + QStringLiteral(": ") + picture.problem;
        return o;
    }

    // The check the mail sending makes of the files it sends, the drawings with them (as a customer's mail names them).
    Outcome drawingMail()
    {
        const QString unusable = MailDataWriter::UnusableFileText(*subject, window->album()->photoList()->draftList(),
                                                                  MailDataForm::Customer);
        Outcome o{unusable.isEmpty(), seam.texts()};
        if (!unusable.isEmpty())
            o.told << unusable;
        return o;
    }

    // PDF and Word with the drawings printed beside the photos.
    Outcome printedWithDrawings(bool pdf)
    {
        AlbumPrintSettingUI* dialog = printDialog();
        if (!dialog)
            return {false, seam.texts() << QStringLiteral("<no print dialog>")};
        dialog->ChkDraft->setChecked(true);
        const QString file = dir + QStringLiteral("/出力%1.%2").arg(++round).arg(pdf ? "PDF" : "docx");
        seam.answerSave(file);
        if (pdf)
            dialog->ExportPDF();
        else
            dialog->ExportWord();
        QStringList told = seam.texts();
        const bool done =
            told.removeAll(pdf ? QStringLiteral("PDF形式の出力が完了しました") : QStringLiteral("WORD形式の出力が完了しました")) == 1;
        dialog->close();
        return {done && QFileInfo(file).size() > 0 && told.isEmpty(), told};
    }
    // The data check run to its end: what it told besides that it ended.
    Outcome drawingCheck()
    {
        Outcome o = dataCheck();
        o.told.removeAll(QStringLiteral("納品データチェックが終了しました。"));
        return o;
    }
    Outcome pdfWithDrawings() { return printedWithDrawings(true); }
    Outcome wordWithDrawings() { return printedWithDrawings(false); }
};

TEST_P(DrawingKinds, EveryWayPutsItOutOrNamesItTooLargeWithinTheBound)
{
    const Row row = GetParam();
    struct Column {
        const char* name;
        Outcome (DrawingKinds::*run)();
    };
    const Column columns[] = {
        {"Registration", &DrawingKinds::registration},   {"Export", &DrawingKinds::drawingExport},
        {"Pdf", &DrawingKinds::pdfWithDrawings},         {"Word", &DrawingKinds::wordWithDrawings},
        {"Mail", &DrawingKinds::drawingMail},            {"Digest", &DrawingKinds::drawingDigest},
        {"DataCheck", &DrawingKinds::drawingCheck},      {"Thumbnail", &DrawingKinds::drawingThumbnail},
        {"PhotoWindow", &DrawingKinds::drawingWindow},
    };
    bool registered = false;
    for (const Column& column : columns) {
        const std::string cell = std::string(column.name) + "/" + rowName(row);
        SCOPED_TRACE(cell);
        // Registered (outside the child) before the ways that meet the album's drawing.
        if (column.run != &DrawingKinds::registration && !registered) {
            registered = true;
            seam.clear();
            pictures::setPictureMemoryBound(kScaledBound);
            const Outcome taken = registration();
            pictures::setPictureMemoryBound(0);
            ASSERT_TRUE(taken.taken || saysTooLarge(taken.told)) << taken.told.join(QStringLiteral(" | ")).toStdString();
            if (!taken.taken) // too large to be taken at all: named so, the other ways have nothing to meet
                return;
            window->DispatchCommand(QStringLiteral("FileSave"));
            settle();
        }
        seam.clear();
        QCoreApplication::processEvents();
        const QString answer = fixtures::underMemoryCap(kCellMemory, [&] {
            ::alarm(4 * kCellSeconds);
            ::mallopt(M_ARENA_MAX, 2);
            pictures::setMemoryWithinReach([] { return qint64(1) << 30; });
            pictures::setPictureMemoryBound(kScaledBound);
            QFile refs(QStringLiteral("/proc/self/clear_refs"));
            const bool reset = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
            refs.close();
            const qint64 before = fixtures::statusKiB("VmRSS");
            const QString outcome = encodeOutcome((this->*column.run)());
            const qint64 peak = reset ? fixtures::statusKiB("VmHWM") - before : -1;
            return QString::number(peak) + QChar(0x1d) + outcome;
        });
        const qsizetype split = answer.indexOf(QChar(0x1d));
        const qint64 peakKiB = split > 0 ? answer.left(split).toLongLong() : -1;
        const Outcome outcome = decodeOutcome(split > 0 ? answer.mid(split + 1) : answer);
        const QString told = outcome.told.join(QStringLiteral(" | "));
        if (qEnvironmentVariableIsSet("TABLE_TRACE"))
            std::cerr << cell << ": " << (outcome.taken ? "taken" : "not taken") << ", peak " << peakKiB / 1024
                      << " MiB | " << told.toStdString() << "\n";
        expectPutOutOrTooLarge(outcome);
        if (takenWithinTheBound(row))
            EXPECT_TRUE(outcome.taken) << told.toStdString();
        // A progressive drawing whose coefficients pass the bound: named so by every way that decodes it (its
        // registration, a JPEG's, takes it as it is).
        if (row.layout == picturekinds::Layout::Progressive && column.run != &DrawingKinds::registration)
            EXPECT_TRUE(saysTooLarge(outcome.told)) << told.toStdString();
        EXPECT_GE(peakKiB, 0) << "the peak could not be measured";
        EXPECT_LE(peakKiB * 1024, kScaledBound + kWayAllowance) << "peak " << peakKiB / 1024 << " MiB";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DrawingKinds, ::testing::ValuesIn(everyDrawingKind()),
                         [](const ::testing::TestParamInfo<Row>& info) { return rowName(info.param); });

} // namespace mainwindow_PictureWaysTableTest
