// The clipboard export: the size rules as a table, the window driven offscreen, and the way in.
#include "common/Errors.h"
#include "imaging/ClipboardExportSize.h"
#include "imaging/ImageEditing.h"
#include "imaging/PhotoListManagerExportClipboardUI.h"

#include "../photolist/InsideDamage.h"
#include "EditorFixtures.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace imaging_ClipboardExportTest {

using namespace imaging_test;
using Side = ClipboardExportSize::Side;

// One step on the rules: a typed value for a side, or the check box.
struct Step {
    enum Kind { Type, Check } kind;
    Side side;
    QString text;
    bool on;
};
Step type(Side side, const char* text)
{
    return {Step::Type, side, QString::fromUtf8(text), false};
}
Step check(bool on)
{
    return {Step::Check, Side::Width, {}, on};
}

struct SizeCase {
    const char* name;
    QSize photo;
    std::vector<Step> steps;
    QSize expected;
    int widthMaximum;
    int heightMaximum;
    QString refusal;      // the message of the last step, "" when accepted
    QString refusalTitle;
};

class ExportSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ExportSizes, Rules)
{
    const SizeCase& c = GetParam();
    ClipboardExportSize size;
    size.load(c.photo);
    std::optional<ClipboardExportSize::Refusal> refusal;
    for (const Step& s : c.steps) {
        if (s.kind == Step::Type)
            refusal = size.enter(s.side, s.text);
        else
            size.setKeepAspect(s.on);
    }
    EXPECT_EQ(size.size(), c.expected);
    EXPECT_EQ(size.widthMaximum(), c.widthMaximum);
    EXPECT_EQ(size.heightMaximum(), c.heightMaximum);
    EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal);
    EXPECT_EQ(refusal ? refusal->title : QString(), c.refusalTitle);
}

const QString kRange24575 = QStringLiteral("1 から 24575 の範囲で入力して下さい");
const QString kRange32767 = QStringLiteral("1 から 32767 の範囲で入力して下さい");
const QString kNumber = QStringLiteral("数値で指定して下さい");
const QString kWidthTitle = QStringLiteral("幅の指定");
const QString kHeightTitle = QStringLiteral("高さの指定");

INSTANTIATE_TEST_SUITE_P(
    ClipboardExport, ExportSizes,
    ::testing::Values(
        SizeCase{"OpensAtThePhotosSize", {4000, 3000}, {}, {4000, 3000}, 32767, 24575, {}, {}},
        SizeCase{"WidthGivesHeight", {4000, 3000}, {type(Side::Width, "1000")}, {1000, 750}, 32767, 24575, {}, {}},
        SizeCase{"HalvesGoToEven", {4000, 3000}, {type(Side::Width, "6")}, {6, 4}, 32767, 24575, {}, {}},
        SizeCase{"TypedSideKeepsItsValue", {4000, 3000}, {type(Side::Width, "10")}, {10, 8}, 32767, 24575, {}, {}},
        SizeCase{"UncheckedHeightKeepsWidth", {4000, 3000},
                 {type(Side::Width, "1000"), check(false), type(Side::Height, "500")}, {1000, 500}, 32767, 32767,
                 {}, {}},
        SizeCase{"HeightGivesWidth", {4000, 3000}, {type(Side::Height, "300")}, {400, 300}, 32767, 24575, {}, {}},
        SizeCase{"PortraitLowersTheWidthMaximum", {3000, 4000}, {}, {3000, 4000}, 24575, 32767, {}, {}},
        SizeCase{"PortraitWidthOutOfRange", {3000, 4000}, {type(Side::Width, "30000")}, {3000, 4000}, 24575, 32767,
                 kRange24575, kWidthTitle},
        SizeCase{"Zero", {4000, 3000}, {type(Side::Width, "0")}, {4000, 3000}, 32767, 24575, kRange32767,
                 kWidthTitle},
        SizeCase{"NotANumber", {4000, 3000}, {type(Side::Width, "abc")}, {4000, 3000}, 32767, 24575, kNumber,
                 kWidthTitle},
        SizeCase{"HeightMessagesHaveTheirTitle", {4000, 3000}, {type(Side::Height, "")}, {4000, 3000}, 32767, 24575,
                 kNumber, kHeightTitle},
        SizeCase{"HeightOutOfRange", {4000, 3000}, {type(Side::Height, "24576")}, {4000, 3000}, 32767, 24575,
                 kRange24575, kHeightTitle},
        SizeCase{"FullWidthDigits", {4000, 3000}, {type(Side::Width, "１０００")}, {1000, 750}, 32767, 24575, {}, {}},
        SizeCase{"CheckedAgainFollowsTheLongerSide", {4000, 3000},
                 {check(false), type(Side::Height, "100"), check(true)}, {4000, 3000}, 32767, 24575, {}, {}},
        SizeCase{"NeverBelowOnePixel", {4000, 100}, {type(Side::Width, "10")}, {10, 1}, 32767, 819, {}, {}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// ---- The window -------------------------------------------------------------------------------------------------

class ExportWindow : public EditorTest {
protected:
    QString photo;
    void SetUp() override
    {
        photo = path("P0000001.JPG");
        fixtures::writeImage(photo, filledImage(4000, 3000, QColor(30, 90, 200)), "jpeg");
    }
};

TEST_F(ExportWindow, OpensAtThePhotosSizeWithItsTitle)
{
    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(photo);
    window.setPhotoTittle(QStringLiteral("着工前"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("クリップボードへの出力  （着工前）"));
    EXPECT_EQ(window.ocxNewWidth->text(), "4000");
    EXPECT_EQ(window.ocxNewHeight->text(), "3000");
    EXPECT_EQ(window.ocxNewWidthScrollBar->value(), 4000);
    EXPECT_EQ(window.ocxNewHeightScrollBar->maximum(), 24575);
    EXPECT_TRUE(window.ocxKeepAspect->isChecked());

    // The scroll bar: the other side follows once.
    window.ocxNewWidthScrollBar->setValue(1000);
    EXPECT_EQ(window.ocxNewWidth->text(), "1000");
    EXPECT_EQ(window.ocxNewHeight->text(), "750");
    EXPECT_EQ(window.ocxNewHeightScrollBar->value(), 750);
    window.ocxKeepAspect->click();
    EXPECT_EQ(window.ocxNewHeightScrollBar->maximum(), 32767);
}

TEST_F(ExportWindow, RefusedValueKeepsTheFocusInItsBox)
{
    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(photo);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const char* typed : {"0", "abc"}) {
        seam.clear();
        window.ocxNewWidth->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.ocxNewWidth->hasFocus());
        window.ocxNewWidth->setText(QString::fromLatin1(typed));
        window.ocxNewHeight->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(seam.messages().size(), 1) << typed;
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("幅の指定"));
        EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Critical);
        EXPECT_TRUE(window.ocxNewWidth->hasFocus()) << typed;
        EXPECT_EQ(window.ocxNewWidthScrollBar->value(), 4000);
    }
    // A good value is taken as the box is left.
    seam.clear();
    window.ocxNewWidth->setText("1000");
    window.ocxNewHeight->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(window.ocxNewHeight->text(), "750");
    EXPECT_TRUE(window.ocxNewHeight->hasFocus());
}

TEST_F(ExportWindow, OkPutsTheChosenSizeOnTheClipboard)
{
    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(photo);
    window.ocxNewWidth->setText("1000");
    ASSERT_TRUE(window.leaveBox(Side::Width));
    window.ocxCommandOK->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(1000, 750));
    EXPECT_NEAR(qBlue(copied.pixel(500, 375)), 200, 8);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("クリップボードへ出力しました"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("クリップボードへの出力"));
    EXPECT_EQ(seam.messages()[0].style, MB::OKOnly | MB::Information);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ExportWindow, OkChecksATypedValueFirst)
{
    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(photo);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    window.ocxNewHeight->setText("abc");
    window.ocxCommandOK->click();
    EXPECT_EQ(seam.texts(), QStringList{kNumber});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ExportWindow, CancelLeavesTheClipboardAsItWas)
{
    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(photo);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    window.ocxCommandCancel->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(ExportWindow, TooLongASideAnswersFalseWithoutAWindow)
{
    const QString wide = path("wide.png");
    saveImage(wide, filledImage(40000, 2), "png");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    EXPECT_FALSE(ImageEditing::ExportPhotoToClipboard(wide, QStringLiteral("t")));
    EXPECT_FALSE(ImageEditing::ExportPhotoToClipboard(path("missing.jpg"), QStringLiteral("t")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // Each says why it did nothing, naming the photo.
    ASSERT_EQ(seam.texts().size(), 2);
    EXPECT_TRUE(seam.texts()[0].startsWith(ImageEditing::ClipboardExportRefusedText(wide, QString())));
    EXPECT_EQ(seam.texts()[1], ImageEditing::ClipboardExportRefusedText(path("missing.jpg"), kSourceNotFoundText));
}

TEST_F(ExportWindow, WayInAnswersTrueOnceShown)
{
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<PhotoListManagerExportClipboardUI*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("（着工前）")));
        window->ocxCommandCancel->click();
    });
    EXPECT_TRUE(ImageEditing::ExportPhotoToClipboard(photo, QStringLiteral("着工前")));
}

// The window refuses the photo at `inAlbum` with `reason` before anything is decoded, and the way in answers False
// without showing it.
void expectRefusedWithItsReason(ScriptedMessageSeam& seam, const QString& inAlbum, const QString& reason)
{
    {
        PhotoListManagerExportClipboardUI window;
        try {
            window.setPhotoFullPath(inAlbum);
            ADD_FAILURE() << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description(), reason);
        }
    }
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    seam.clear();
    EXPECT_FALSE(ImageEditing::ExportPhotoToClipboard(inAlbum, QStringLiteral("t")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // The command says why it did nothing, once, naming the photo.
    EXPECT_EQ(seam.texts(), QStringList{ImageEditing::ClipboardExportRefusedText(inAlbum, reason)});
}

class ExportUnusablePicture : public EditorTest, public ::testing::WithParamInterface<fixtures::AtName> {};

// What stands at the photo's name in place of a whole picture (a FIFO nobody writes into, a device, a folder, a link
// out of the album, a picture of each type cut short, which would be put out half grey): the window refuses it with
// its reason before anything is decoded, and the way in answers False without showing it.
TEST_P(ExportUnusablePicture, IsRefusedWithItsReason)
{
    const QString inAlbum = path("a.Files/Photo/P0000001.JPG");
    QDir().mkpath(QFileInfo(inAlbum).absolutePath());
    ASSERT_TRUE(fixtures::putAtName(inAlbum, GetParam()));
    expectRefusedWithItsReason(seam, inAlbum, fixtures::reasonAtName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Names, ExportUnusablePicture, ::testing::ValuesIn(fixtures::kEveryAtName),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

class ExportInsideDamage : public EditorTest, public ::testing::WithParamInterface<fixtures::Inside> {};

// A large photo damaged where its ends do not show it (a read that fails halfway, a marker that belongs nowhere or a
// second start of image in its scan, a scan that ends early, which only its decode meets): the window refuses it
// with its reason, and the way in answers False without showing it.
TEST_P(ExportInsideDamage, IsRefusedWithItsReason)
{
    const QString inAlbum = path("a.Files/Photo/P0000001.JPG");
    QDir().mkpath(QFileInfo(inAlbum).absolutePath());
    const fixtures::InsideDamage damage(inAlbum, GetParam());
    expectRefusedWithItsReason(seam, inAlbum, fixtures::reasonOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Damage, ExportInsideDamage, ::testing::ValuesIn(fixtures::kEveryInsideDecoded),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

class EditorInsideDamage : public EditorTest, public ::testing::WithParamInterface<fixtures::Inside> {};

// The photo editor opening such a photo, with every warning of every logging category off (as QT_LOGGING_RULES or a
// user's qtlogging.ini can set them): the damage is counted by the reader's own decoder, the editor shows its one
// box naming why and no picture, so that nothing made of the damaged photo can be saved over it; the file stays.
TEST_P(EditorInsideDamage, IsNamedAndNothingIsOpened)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    const QString inAlbum = path("a.Files/Photo/P0000001.JPG");
    QDir().mkpath(QFileInfo(inAlbum).absolutePath());
    const fixtures::InsideDamage damage(inAlbum, GetParam());
    const QByteArray before = testsupport::readFile(inAlbum);
    seam.clear();
    editor.setViewSize({100, 100});
    editor.setPhotoFullPath(inAlbum);
    const int number = GetParam() == fixtures::Inside::ReadErrorMidway ? 57 : 481;
    EXPECT_EQ(seam.texts(),
              QStringList{PhotoImageEditor::ErrorBoxText(QStringLiteral("GI_LoadImage"), number,
                                                         fixtures::reasonOf(GetParam()),
                                                         QStringLiteral("ファイルを表示できません。"))});
    EXPECT_TRUE(editor.image().isNull());
    EXPECT_EQ(testsupport::readFile(inAlbum), before);
    QLoggingCategory::setFilterRules(QString());
}

INSTANTIATE_TEST_SUITE_P(Damage, EditorInsideDamage, ::testing::ValuesIn(fixtures::kEveryInsideDecoded),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

// ---- Pictures claiming more than their files hold ------------------------------------------------------------

struct ClaimCase {
    const char* name;
    QByteArray (*bytes)();
    const char* fileName;
};

void PrintTo(const ClaimCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClaimedPicture : public EditorTest, public ::testing::WithParamInterface<ClaimCase> {};

// The clipboard export and the photo editor ask the file's verdict before they decode it: a file of a few hundred
// bytes or kilobytes whose header claims 20000 × 20000 pixels is refused as damaged, the export's way in answering
// False without a window and the editor showing its one box with no picture, each within 300 MB more than the
// process has (decoding the claim first took 1.2 to 1.6 GB, and the editor opened the JPEG as that picture).
TEST_P(ClaimedPicture, IsRefusedBeforeItIsDecoded)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any cap";
#endif
    const ClaimCase& c = GetParam();
    const QString inAlbum = path("a.Files/Photo/") + QString::fromUtf8(c.fileName);
    QDir().mkpath(QFileInfo(inAlbum).absolutePath());
    const QByteArray bytes = c.bytes();
    ASSERT_LT(bytes.size(), 16 * 1024);
    testsupport::writeFile(inAlbum, bytes);
    const qint64 cap = qint64(300) << 20;

    EXPECT_EQ(fixtures::underMemoryCap(cap,
                                       [&] {
                                           PhotoListManagerExportClipboardUI window;
                                           try {
                                               window.setPhotoFullPath(inAlbum);
                                               return QStringLiteral("not refused");
                                           } catch (const AppError& e) {
                                               return e.description();
                                           }
                                       }),
              kDamagedPictureText);
    EXPECT_EQ(fixtures::underMemoryCap(cap,
                                       [&] {
                                           bool shown = false;
                                           QTimer::singleShot(0, [&] {
                                               if (QWidget* modal = QApplication::activeModalWidget()) {
                                                   shown = true;
                                                   modal->close();
                                               }
                                           });
                                           const bool exported =
                                               ImageEditing::ExportPhotoToClipboard(inAlbum, QStringLiteral("t"));
                                           QCoreApplication::processEvents();
                                           return QStringLiteral("%1 %2").arg(exported).arg(shown);
                                       }),
              QStringLiteral("0 0"));
    EXPECT_EQ(fixtures::underMemoryCap(cap,
                                       [&] {
                                           seam.clear();
                                           editor.setViewSize({100, 100});
                                           editor.setPhotoFullPath(inAlbum);
                                           return seam.texts().join(QLatin1Char('|'))
                                               + (editor.image().isNull() ? QString() : QStringLiteral(" <shown>"));
                                       }),
              PhotoImageEditor::ErrorBoxText(QStringLiteral("GI_LoadImage"), 481, kDamagedPictureText,
                                             QStringLiteral("ファイルを表示できません。")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClaimedPicture,
    ::testing::Values(ClaimCase{"TiffStored", [] { return fixtures::tiffClaimingAHugePicture(1); }, "P0000001.TIF"},
                      ClaimCase{"TiffDeflated", [] { return fixtures::tiffClaimingAHugePicture(8); }, "P0000001.TIF"},
                      ClaimCase{"Jpeg", [] { return fixtures::jpegClaimingAHugePicture(QSize(48, 48)); },
                                "P0000001.JPG"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

class SoundArithmeticPicture : public EditorTest, public ::testing::WithParamInterface<ClaimCase> {};

// An arithmetic-coded photo whose coder spent next to nothing on it, as libjpeg writes it (a flat picture of 4096 x
// 4096 in a few bytes of scan, a smooth ramp of 6000 x 4000 in 5 KB), opens in the export window
// at its size and in the photo editor without a box: no count of bytes judges an arithmetic-coded scan.
TEST_P(SoundArithmeticPicture, OpensInTheExportAndTheEditor)
{
    const ClaimCase& c = GetParam();
    const QString inAlbum = path("a.Files/Photo/") + QString::fromUtf8(c.fileName);
    QDir().mkpath(QFileInfo(inAlbum).absolutePath());
    const QByteArray bytes = c.bytes();
    testsupport::writeFile(inAlbum, bytes);
    const QSize size = QImageReader(inAlbum).size();
    ASSERT_GE(size.width(), 4096);

    PhotoListManagerExportClipboardUI window;
    window.setPhotoFullPath(inAlbum);
    EXPECT_EQ(window.ocxNewWidth->text(), QString::number(size.width()));
    EXPECT_EQ(window.ocxNewHeight->text(), QString::number(size.height()));

    seam.clear();
    editor.setViewSize({100, 100});
    editor.setPhotoFullPath(inAlbum);
    EXPECT_EQ(seam.texts(), QStringList());
    EXPECT_EQ(editor.image().size(), size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundArithmeticPicture,
    ::testing::Values(ClaimCase{"Flat", [] { return fixtures::flatArithmeticJpeg(QSize(4096, 4096)); }, "P0000001.JPG"},
                      ClaimCase{"Ramp", [] { return fixtures::rampArithmeticJpeg(QSize(6000, 4000)); },
                                "P0000001.JPG"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

} // namespace imaging_ClipboardExportTest
using namespace imaging_ClipboardExportTest;
