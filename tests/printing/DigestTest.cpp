// The digest: where its entries stand (contents pages and rows, places on the photo sheet), the workbook read back
// the way a spreadsheet program reads it (libzip, libxml2, shared strings resolved, drawing anchors turned back
// into points), the digest grid with its moves and its write-back, and the failures of the workbook.
#include "../album/AlbumFileFixture.h"
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"
#include "DocxPackage.h"
#include "EnvVar.h"
#include "FullMedium.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "attributes/CellGrid.h"
#include "attributes/PropertyListBoxCtl.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "platform/SaveFile.h"
#include "printing/DigestLayout.h"
#include "printing/DigestPrintUI.h"
#include "printing/DigestWorkbook.h"
#include "printing/mdl_ConvWord.h"
#include "printing/mdl_DigestPrint.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPageSize>
#include <QPushButton>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>

namespace printing_DigestTest {

using DigestLayout::Place;

// ---- Places -------------------------------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    int entries;
    QList<int> marked; // 1-based entries with a new-page mark
    QList<int> pages;  // contents page of each entry
};

class DigestPlacesTest : public ::testing::TestWithParam<PlaceCase> {};

QList<Place> placesOf(int entries, const QList<int>& marked)
{
    QList<bool> marks;
    for (int n = 1; n <= entries; ++n)
        marks << marked.contains(n);
    return DigestLayout::Places(marks);
}

// Each entry's contents page is the page its picture stands on in the photo sheet.
TEST_P(DigestPlacesTest, PagesOfContentsAndPhotosAgree)
{
    const PlaceCase& c = GetParam();
    const QList<Place> places = placesOf(c.entries, c.marked);
    QList<int> pages;
    for (const Place& p : places) {
        pages << p.page;
        EXPECT_EQ(int((p.top - DigestLayout::kFirstTop) / DigestLayout::kPageStep) + 1, p.page) << c.name;
    }
    EXPECT_EQ(pages, c.pages) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DigestPlacesTest,
                         ::testing::Values(PlaceCase{"nine", 9, {}, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
                                           PlaceCase{"third", 7, {3}, {1, 1, 2, 2, 2, 2, 3}},
                                           PlaceCase{"first", 3, {1}, {2, 2, 2}},
                                           PlaceCase{"fourth", 6, {4}, {1, 1, 1, 2, 2, 2}},
                                           PlaceCase{"fifth", 6, {5}, {1, 1, 1, 1, 2, 2}}));

// The places of the layout's worked cases: nine entries without marks (the second photo page at 781, left and right
// entries at 0/200 and 555/755), a mark on the first entry and one on the fourth (a new-page entry's picture at 270,
// page 1 left empty when the first is marked), and fifty entries (entry 21 in row 29 of the contents, one contents page
// per 20, 16, 16 ... lines).
TEST(DigestPlacesTest, PlacesOnTheSheets)
{
    const QList<Place> nine = placesOf(9, {});
    EXPECT_EQ(nine[4].top, 781);
    EXPECT_EQ(nine[2].top, 403);
    EXPECT_EQ(nine[0].textLeft, 0);
    EXPECT_EQ(nine[0].pictureLeft, 200);
    EXPECT_EQ(nine[1].textLeft, 555);
    EXPECT_EQ(nine[1].pictureLeft, 755);
    EXPECT_EQ(nine[1].top, 25);

    const QList<Place> first = placesOf(2, {1});
    EXPECT_EQ(first[0].top, 781);
    EXPECT_EQ(first[0].pictureLeft, 270);
    EXPECT_EQ(first[1].pictureLeft, 755);

    const QList<Place> fourth = placesOf(5, {4});
    EXPECT_TRUE(fourth[3].left);
    EXPECT_EQ(fourth[3].textLeft, 0);
    EXPECT_EQ(fourth[3].pictureLeft, 270);
    EXPECT_EQ(fourth[3].top, 781);
    EXPECT_FALSE(fourth[4].left);
    EXPECT_EQ(fourth[4].top, 781);

    const QList<Place> many = placesOf(50, {});
    const int rows[][2] = {{1, 6}, {20, 25}, {21, 29}, {36, 44}, {37, 48}, {41, 52}};
    for (const auto& [entry, row] : rows)
        EXPECT_EQ(many[entry - 1].contentsRow, row) << entry;
    EXPECT_EQ(DigestLayout::ContentsPageStarts(50), QList<int>({27, 46}));
    EXPECT_TRUE(DigestLayout::ContentsPageStarts(20).isEmpty());
    EXPECT_EQ(DigestLayout::FolderPathText(QStringLiteral("A\\B")), QStringLiteral("「A」-「B」"));
}

// ---- The workbook read back ------------------------------------------------------------------------------------

// A workbook as a spreadsheet program reads it.
class Workbook {
public:
    explicit Workbook(const QString& path) : m_package(path)
    {
        for (const XmlNode& si : m_package.xml(QStringLiteral("xl/sharedStrings.xml"))
                                     .selectNodes(QStringLiteral("//*[local-name()='si']")))
            m_strings << si.text();
    }
    bool ok() const { return m_package.ok(); }
    // Every text of the workbook's cells (its shared strings).
    const QStringList& strings() const { return m_strings; }
    XmlDocument xml(const QString& part) const { return m_package.xml(part); }
    XmlDocument sheet(int sheet) const { return xml(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)); }

    // An attribute of the first element of `name` in sheet `sheet` ("" when there is none).
    QString sheetAttribute(int sheet, const char* name, const char* attribute) const
    {
        return this->sheet(sheet)
            .selectSingleNode(QStringLiteral("//*[local-name()='%1']").arg(QLatin1String(name)))
            .attribute(QLatin1String(attribute));
    }

    // The print area of sheet `sheet` (1-based) as the workbook names it.
    QString printArea(int sheet) const
    {
        return xml(QStringLiteral("xl/workbook.xml"))
            .selectSingleNode(QStringLiteral("//*[local-name()='definedName'][@name='_xlnm.Print_Area'][@localSheetId='%1']")
                                  .arg(sheet - 1))
            .text();
    }

    // How a spreadsheet program turns a column's stored width, counted in digits of the workbook's default face,
    // into points: in whole pixels of the face's widest digit (rounded to a pixel), or by the digit's own width.
    enum class WidthRule { WholePixels, DigitWidth };

    // The default face (the first font of the styles) and its size in points.
    std::pair<QString, double> defaultFace() const
    {
        const XmlNode font = xml(QStringLiteral("xl/styles.xml"))
                                 .selectSingleNode(QStringLiteral("//*[local-name()='fonts']/*[local-name()='font']"));
        const auto value = [&font](const char* child) {
            return font.selectSingleNode(QStringLiteral("*[local-name()='%1']").arg(QLatin1String(child)))
                .attribute(QStringLiteral("val"));
        };
        return {value("name"), value("sz").toDouble()};
    }

    // The width of column `column` (0-based) of sheet `sheet` in points by `rule`, the default face's widest digit
    // being `digitPoints` wide; a column not listed has the default width of 64 pixels.
    double columnPoints(int sheet, int column, WidthRule rule, double digitPoints) const
    {
        for (const XmlNode& c : this->sheet(sheet).selectNodes(QStringLiteral("//*[local-name()='col']"))) {
            if (column + 1 < c.attribute(QStringLiteral("min")).toInt()
                || column + 1 > c.attribute(QStringLiteral("max")).toInt())
                continue;
            const double width = c.attribute(QStringLiteral("width")).toDouble();
            if (rule == WidthRule::DigitWidth)
                return width * digitPoints;
            const double digit = std::round(digitPoints / 0.75);
            return std::trunc((256 * width + std::trunc(128.0 / digit)) / 256 * digit) * 0.75;
        }
        return 64 * 0.75;
    }

    // The font size of a cell's style, in points.
    double fontSize(int sheet, const QString& ref) const
    {
        const XmlNode c =
            this->sheet(sheet).selectSingleNode(QStringLiteral("//*[local-name()='c'][@r='%1']").arg(ref));
        const XmlDocument styles = xml(QStringLiteral("xl/styles.xml"));
        const XmlNode xf = styles.selectNodes(QStringLiteral("//*[local-name()='cellXfs']/*[local-name()='xf']"))
                               .value(c.attribute(QStringLiteral("s")).toInt());
        return styles.selectNodes(QStringLiteral("//*[local-name()='fonts']/*[local-name()='font']"))
            .value(xf.attribute(QStringLiteral("fontId")).toInt())
            .selectSingleNode(QStringLiteral("*[local-name()='sz']"))
            .attribute(QStringLiteral("val"))
            .toDouble();
    }

    // The merged ranges of sheet `sheet`.
    QStringList mergedRanges(int sheet) const
    {
        QStringList ranges;
        for (const XmlNode& m : this->sheet(sheet).selectNodes(QStringLiteral("//*[local-name()='mergeCell']")))
            ranges << m.attribute(QStringLiteral("ref"));
        return ranges;
    }

    // The font face and family of a cell's style, and whether it shrinks its text to fit: "face|family|shrink".
    QString cellFont(int sheet, const QString& ref) const
    {
        const XmlNode c =
            this->sheet(sheet).selectSingleNode(QStringLiteral("//*[local-name()='c'][@r='%1']").arg(ref));
        const XmlDocument styles = xml(QStringLiteral("xl/styles.xml"));
        const QList<XmlNode> xfs = styles.selectNodes(QStringLiteral("//*[local-name()='cellXfs']/*[local-name()='xf']"));
        const XmlNode xf = xfs.value(c.attribute(QStringLiteral("s")).toInt());
        const QList<XmlNode> fonts = styles.selectNodes(QStringLiteral("//*[local-name()='fonts']/*[local-name()='font']"));
        const XmlNode font = fonts.value(xf.attribute(QStringLiteral("fontId")).toInt());
        const auto value = [&font](const char* child) {
            return font.selectSingleNode(QStringLiteral("*[local-name()='%1']").arg(QLatin1String(child)))
                .attribute(QStringLiteral("val"));
        };
        const XmlNode alignment = xf.selectSingleNode(QStringLiteral("*[local-name()='alignment']"));
        return value("name") + QLatin1Char('|') + value("family") + QLatin1Char('|')
            + alignment.attribute(QStringLiteral("shrinkToFit"));
    }

    QStringList sheetNames() const
    {
        QStringList names;
        for (const XmlNode& s :
             m_package.xml(QStringLiteral("xl/workbook.xml")).selectNodes(QStringLiteral("//*[local-name()='sheet']")))
            names << s.attribute(QStringLiteral("name"));
        return names;
    }

    // The text of a cell of sheet `sheet` (1-based), "" when it is empty.
    QString cell(int sheet, const QString& ref) const
    {
        const XmlDocument doc = m_package.xml(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
        const XmlNode c = doc.selectSingleNode(QStringLiteral("//*[local-name()='c'][@r='%1']").arg(ref));
        if (c.isNull())
            return QString();
        const QString v = c.selectSingleNode(QStringLiteral("*[local-name()='v']")).text();
        return c.attribute(QStringLiteral("t")) == u"s" ? m_strings.value(v.toInt()) : v;
    }

    // The pictures of the photo sheet: their top left corner in points and their size in centimetres.
    struct Picture {
        QPointF at;
        QSizeF cm;
    };
    QList<Picture> pictures() const
    {
        QList<Picture> out;
        const XmlDocument doc = m_package.xml(QStringLiteral("xl/drawings/drawing1.xml"));
        for (const XmlNode& anchor : doc.selectNodes(QStringLiteral("//*[local-name()='twoCellAnchor']"))) {
            auto value = [&anchor](const QString& path) { return anchor.selectSingleNode(path).text().toDouble(); };
            const QString from = QStringLiteral("*[local-name()='from']/*[local-name()='%1']");
            const double x = value(from.arg("col")) * 15 + value(from.arg("colOff")) / 12700;
            const double y = value(from.arg("row")) * 15 + value(from.arg("rowOff")) / 12700;
            const XmlNode ext =
                anchor.selectSingleNode(QStringLiteral(".//*[local-name()='xfrm']/*[local-name()='ext']"));
            out << Picture{QPointF(x, y),
                           QSizeF(ext.attribute("cx").toDouble() / 360000, ext.attribute("cy").toDouble() / 360000)};
        }
        return out;
    }

private:
    docx::Package m_package;
    QStringList m_strings;
};

// Records the progress window's calls and what it showed; `onStep` is called at every step the window shows.
class RecordingProgress : public ProgressSink {
public:
    ProgressState state;
    int begun = 0;
    int ended = 0;
    QList<int> values; // the bar's values as they came
    std::function<void()> onStep;
    RecordingProgress()
    {
        QObject::connect(&state, &ProgressState::changed, &state, [this] {
            if (values.isEmpty() || values.last() != state.value())
                values << state.value();
            if (onStep)
                onStep();
        });
    }
    ProgressState& begin() override
    {
        ++begun;
        state.reset();
        return state;
    }
    void end() override { ++ended; }
};

class DigestAlbumTest : public albumfile::AlbumFileTest {
protected:
    Album album;
    RecordingProgress copy;
    std::unique_ptr<DigestPrintUI> window;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        createOnDisk(album, albumFile);
    }

    // A photo with a picture of `width` × `height` in `folder` (nullptr: the unsorted box), entered in the digest.
    PhotoPtr digestPhoto(const QString& title, int width = 80, int height = 60, const FolderListPtr& folder = nullptr)
    {
        PhotoPtr p =
            addPhoto(album, folder, {{kPhotoTitleKey, title}, {QStringLiteral("工種"), title + QStringLiteral("工")}});
        fixtures::writeImage(album.photoList()->PhotoFolder() + p->PhotoFileName(),
                             fixtures::twoColourImage(width, height), "JPEG");
        EXPECT_TRUE(AddDigestData(*album.database(), PhotoNumberOf(p->key())));
        return p;
    }

    DigestPrintUI& open()
    {
        window = std::make_unique<DigestPrintUI>();
        window->setProgressSink(&copy);
        window->setAlbum(&album, 0);
        window->setPhotoPropertyList(album.photoList()->PhotoPropertyList());
        return *window;
    }

    // The digest made over an old file while the photo `file` cannot be put out: the workbook is not made, its
    // message names the file with `reason`, and the old file stays as it was.
    void expectNamedAndTheOldFileKept(const QString& file, const QString& reason)
    {
        const QString path = state.dir() + QStringLiteral("/old.xlsx");
        testsupport::writeFile(path, "old");
        DigestPrintUI& w = open();
        seam.answerSave(path);
        w.MakeDigest();
        ASSERT_EQ(seam.texts().size(), 2);
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CreateXLS"));
        EXPECT_EQ(seam.texts()[0], reason + file);
        EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
    }

    QStringList digest() const
    {
        QStringList out;
        for (const DigestRow& r : DigestRows(*album.database()))
            out << QStringLiteral("%1|%2|%3|%4").arg(r.PhotoNo).arg(r.POrder).arg(r.Mokuji).arg(r.NewPageFlg);
        return out;
    }

    // The workbook of `entries` digest photos of `width` × `height`, made through the window.
    QString madeWorkbook(int entries, int width, int height)
    {
        for (int i = 1; i <= entries; ++i)
            digestPhoto(QStringLiteral("写真%1").arg(i), width, height);
        const QString path = state.dir() + QStringLiteral("/made.xlsx");
        seam.answerSave(path);
        open().MakeDigest();
        return path;
    }

    void choose(const QStringList& keys)
    {
        QListWidget* list = window->ocxPhotoPropertyList->list();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(keys.contains(list->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                                     : Qt::Unchecked);
    }
};

// The cover, the contents and the photo sheet read back: the contractor in C1 when 請負者名 comes before 工事番号,
// the contents lines in D and L, the text blocks with caption and value per chosen attribute, and every picture
// fitted into 11 × 9 cm with its shape, at its place.
TEST_F(DigestAlbumTest, WorkbookReadsBack)
{
    PropertyList& info = *album.propertyList();
    info.Remove(QStringLiteral("工事名称"));
    const QList<QPair<QString, QString>> cover = {
        {"請負者名", "山田建設"}, {"工事番号", "R6-0123"}, {"工事名称", "橋梁補修"}};
    for (const auto& [k, v] : cover) {
        PropertyPtr p = info.Add();
        p->setKey(k);
        p->setCaption(k);
        p->setValue(v);
    }
    digestPhoto(QStringLiteral("起点"), 400, 300);
    digestPhoto(QStringLiteral("縦長"), 200, 400);
    for (int i = 3; i <= 5; ++i)
        digestPhoto(QStringLiteral("写真%1").arg(i), 300, 100);
    DigestPrintUI& w = open();
    w.Digest_Spread->setText(DigestPrintUI::ColMokuji, 1, QStringLiteral("橋台工"));
    choose({QStringLiteral("工種"), kPhotoTitleKey});
    const QString path = state.dir() + QStringLiteral("/digest");
    seam.answerSave(path);
    w.print_daigest->click();
    EXPECT_EQ(seam.texts(), QStringList({"ダイジェスト版を出力しました。"}));
    EXPECT_EQ(seam.fileDialogs().value(0).title, QStringLiteral("ダイジェスト版　ファイル出力"));
    EXPECT_EQ(copy.begun, 1);
    EXPECT_EQ(copy.ended, 1);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".xlsx")));

    const Workbook book(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.sheetNames(), QStringList({"表紙", "目次", "写真"}));
    EXPECT_EQ(book.cell(1, "A1"), kDigestCoverTitle);
    EXPECT_EQ(book.cell(1, "C1"), QStringLiteral("山田建設"));
    EXPECT_EQ(book.cell(1, "I13"), QStringLiteral("R6-0123"));
    EXPECT_EQ(book.cell(1, "P48"), QStringLiteral("橋梁補修"));
    EXPECT_EQ(book.cell(2, "D6"), QStringLiteral("1. 橋台工"));
    EXPECT_EQ(book.cell(2, "L6"), DigestLayout::ContentsPageText(1));
    EXPECT_EQ(book.cell(2, "D10"), QStringLiteral("5.  "));
    EXPECT_TRUE(book.cell(2, "L10").endsWith(QStringLiteral(" 2")));
    // The chooser's order: 工種 before 写真タイトル.
    EXPECT_EQ(book.cell(3, "A3"), QStringLiteral("1\n工種:起点工\n写真タイトル:起点\n"));
    EXPECT_EQ(book.cell(3, "AL3"), QStringLiteral("2\n工種:縦長工\n写真タイトル:縦長\n"));

    const QList<Workbook::Picture> pictures = book.pictures();
    ASSERT_EQ(pictures.size(), 5);
    const QSizeF shapes[] = {{400, 300}, {200, 400}, {300, 100}, {300, 100}, {300, 100}};
    const QPointF places[] = {{200, 25}, {755, 25}, {200, 403}, {755, 403}, {200, 781}};
    for (int i = 0; i < 5; ++i) {
        const QSizeF cm = pictures[i].cm;
        EXPECT_LE(cm.width(), 11.01) << i;
        EXPECT_LE(cm.height(), 9.01) << i;
        EXPECT_TRUE(std::abs(cm.width() - 11) < 0.02 || std::abs(cm.height() - 9) < 0.02) << i;
        EXPECT_NEAR(cm.width() / cm.height(), shapes[i].width() / shapes[i].height(), 0.02) << i;
        EXPECT_NEAR(pictures[i].at.x(), places[i].x(), 0.8) << i;
        EXPECT_NEAR(pictures[i].at.y(), places[i].y(), 0.8) << i;
    }
    // The choice is kept in the digest rows' write-back; nothing else changed.
    EXPECT_EQ(digest().value(0).section('|', 2, 2), QStringLiteral("橋台工"));
}

// Every sheet prints on A4 with margins and a print area, one page wide: the cover upright on one page with its title
// and values in merged ranges (the title shrinks to stay inside its own), the contents upright with each entry's
// text and page number inside the print area, the photos in landscape. The texts name the Japanese face the prints
// use.
// The making shows its progress: a step of the bar for every picture made, up to all of them. 中止 pressed while the
// pictures are made asks; いいえ goes on and makes the workbook, はい stops it at once: it says so, and neither the
// workbook nor anything of it is left beside it, the file of that name keeping its bytes.
TEST_F(DigestAlbumTest, ItsProgressShowsEachPictureAndItsStopLeavesNothing)
{
    constexpr int kPhotos = 12;
    for (int i = 1; i <= kPhotos; ++i)
        digestPhoto(QStringLiteral("写真%1").arg(i), 640, 480);
    const QString path = state.dir() + QStringLiteral("/out/ダイジェスト.xlsx");
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "はい" : "いいえ");
        testsupport::writeFile(path, "old");
        DigestPrintUI& w = open();
        seam.clear();
        seam.answerSave(path);
        seam.answer(answer);
        copy.values.clear();
        // 中止 as the first picture is shown made (the others may be made by then: it stops before they are placed).
        copy.onStep = [this] {
            if (copy.state.value() >= 1 && !copy.state.stopRequested() && seam.messages().isEmpty())
                copy.state.requestStop();
        };
        w.MakeDigest();
        copy.onStep = nullptr;
        ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join('|').toStdString();
        EXPECT_EQ(seam.texts()[0], QStringLiteral("中止してもよろしいですか？"));
        EXPECT_EQ(copy.begun, copy.ended);
        ASSERT_FALSE(copy.values.isEmpty());
        EXPECT_EQ(copy.state.maximum(), kPhotos);
        if (answer == MsgResult::No) {
            EXPECT_EQ(seam.texts()[1], QStringLiteral("ダイジェスト版を出力しました。"));
            EXPECT_EQ(copy.values.last(), kPhotos);
            EXPECT_TRUE(Workbook(path).ok());
        } else {
            EXPECT_EQ(seam.texts()[1], WorkStoppedText(QStringLiteral("ダイジェスト版作成"),
                                                       QStringLiteral("ダイジェスト版は作成されていません。")));
            EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
        }
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("ダイジェスト.xlsx")});
    }
}

// A digest killed while it worked left its new file, hidden and empty, with its mark beside the workbook's place: the
// next digest of that file removes it, and only it - a file of the user's that looks alike (another tail, another
// file's mark, no mark), a link or a folder of that name stay.
TEST_F(DigestAlbumTest, TheNextDigestSweepsWhatAKilledOneLeft)
{
    digestPhoto(QStringLiteral("写真"));
    const QString folder = state.dir() + QStringLiteral("/out");
    const QString path = folder + QStringLiteral("/ダイジェスト.xlsx");
    QDir().mkpath(folder);
    const QString leftover = platform::markedNameBeside(path);
    testsupport::writeLeftover(leftover, QByteArray());
    const QStringList users = {QStringLiteral(".pictorum-ダイジェスト.xlsx.backup"),
                               QStringLiteral(".pictorum-ダイジェスト.xlsx"),
                               QFileInfo(platform::markedNameBeside(folder + QStringLiteral("/別.xlsx"))).fileName(),
                               QStringLiteral("ダイジェスト.xlsx.pictorum-0123456789abc"),
                               // a text file of the user's under the very name a killed run's would have
                               QFileInfo(platform::markedNameBeside(path)).fileName()};
    for (const QString& name : users)
        testsupport::writeFile(folder + QLatin1Char('/') + name, "user's");
    const QString linked = platform::markedNameBeside(path);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/ダイジェスト.xlsx.backup"), linked));
    const QString madeFolder = platform::markedNameBeside(path);
    ASSERT_TRUE(QDir().mkpath(madeFolder));

    seam.answerSave(path);
    open().MakeDigest();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("ダイジェスト版を出力しました。")});
    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString& name : users)
        EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + name), QByteArray("user's")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo(madeFolder).isDir());
    EXPECT_TRUE(Workbook(path).ok());
}

TEST_F(DigestAlbumTest, SheetsPrintOnA4)
{
    const Workbook book(madeWorkbook(25, 40, 30));
    ASSERT_TRUE(book.ok());

    const struct {
        int sheet;
        const char* orientation;
        const char* fitToHeight;
        QString area;
    } sheets[] = {
        {1, "portrait", "1", QStringLiteral("'表紙'!$A$1:$T$48")},
        // 25 entries: the last contents line stands in row 33.
        {2, "portrait", "0", QStringLiteral("'目次'!$A$1:$L$33")},
        {3, "landscape", "0", QString()},
    };
    for (const auto& c : sheets) {
        EXPECT_EQ(book.sheetAttribute(c.sheet, "pageSetup", "paperSize"), QStringLiteral("9")) << c.sheet;
        EXPECT_EQ(book.sheetAttribute(c.sheet, "pageSetup", "orientation"), QLatin1String(c.orientation)) << c.sheet;
        EXPECT_EQ(book.sheetAttribute(c.sheet, "pageSetUpPr", "fitToPage"), QStringLiteral("1")) << c.sheet;
        // One page wide is the default width of a fit (the attribute is left out).
        EXPECT_NE(book.sheetAttribute(c.sheet, "pageSetup", "fitToWidth"), QStringLiteral("0")) << c.sheet;
        const QString height = book.sheetAttribute(c.sheet, "pageSetup", "fitToHeight");
        EXPECT_EQ(height.isEmpty() ? QStringLiteral("1") : height, QLatin1String(c.fitToHeight)) << c.sheet;
        if (c.sheet < 3) {
            EXPECT_EQ(book.sheetAttribute(c.sheet, "pageMargins", "left"), QStringLiteral("0.6")) << c.sheet;
            EXPECT_EQ(book.sheetAttribute(c.sheet, "pageMargins", "top"), QStringLiteral("0.75")) << c.sheet;
        }
        if (!c.area.isEmpty())
            EXPECT_EQ(book.printArea(c.sheet), c.area) << c.sheet;
        else
            EXPECT_TRUE(book.printArea(c.sheet).startsWith(QStringLiteral("'写真'!$A$1:"))) << c.sheet;
    }
    EXPECT_EQ(book.mergedRanges(1), QStringList({"A1:B1", "C1:T1", "I13:T15", "P48:T48"}));
    EXPECT_EQ(book.cellFont(1, "A1"), QStringLiteral("IPAPGothic|3|1"));
    EXPECT_EQ(book.cellFont(1, "I13").section('|', 0, 1), QStringLiteral("IPAPGothic|3"));
    EXPECT_EQ(book.cellFont(2, "D6").section('|', 0, 1), QStringLiteral("IPAPGothic|3"));
    EXPECT_EQ(book.cellFont(2, "L6").section('|', 0, 1), QStringLiteral("IPAPGothic|3"));
    EXPECT_EQ(book.cellFont(3, "A3").section('|', 0, 1), QStringLiteral("IPAPGothic|3"));
    // The last entry's text and page number share its row, inside the print area.
    EXPECT_EQ(book.cell(2, "D33"), QStringLiteral("25.  "));
    EXPECT_TRUE(book.cell(2, "L33").endsWith(QStringLiteral(" 7")));
}

// The photo sheet printed one page wide on its paper: the scale is the paper's width within the margins over the
// print area's width (the sum of its columns), at most 1, in whole percent as a spreadsheet program sets it. The
// columns' widths follow the workbook's default face, which must be one the set-up installs (its digits are measured
// here), by either rule the spreadsheet programs have. By both, the text blocks print at 9 points or more, a page of
// the sheet (up to its page break) fits the paper's height within the margins (its rows of a height set, not worked
// out from the face), and the print area holds the right pictures.
TEST_F(DigestAlbumTest, PhotoSheetPrintsReadable)
{
    const Workbook book(madeWorkbook(6, 400, 300));
    ASSERT_TRUE(book.ok());

    ASSERT_EQ(book.sheetAttribute(3, "pageSetup", "paperSize"), QStringLiteral("9"));
    ASSERT_EQ(book.sheetAttribute(3, "pageSetup", "orientation"), QStringLiteral("landscape"));
    const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Point).transposed();
    const auto margin = [&book](const char* side) {
        return book.sheetAttribute(3, "pageMargins", side).toDouble() * 72;
    };
    const double printableWidth = paper.width() - margin("left") - margin("right");
    const double printableHeight = paper.height() - margin("top") - margin("bottom");

    // The default face's widest digit, in points, as the installed face has it.
    const auto [faceName, faceSize] = book.defaultFace();
    QFont face(faceName);
    face.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(face);
    ASSERT_EQ(raw.familyName(), faceName) << "the workbook's default face is not installed";
    raw.setPixelSize(faceSize);
    double digitPoints = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QStringLiteral("0123456789"))))
        digitPoints = std::max(digitPoints, advance.x());

    // The print area "'写真'!$A$1:$<column>$<row>".
    const QString area = book.printArea(3);
    ASSERT_TRUE(area.startsWith(QStringLiteral("'写真'!$A$1:$"))) << qPrintable(area);
    int lastColumn = 0;
    for (const QChar ch : area.section(QLatin1Char('$'), 3, 3))
        lastColumn = lastColumn * 26 + (ch.unicode() - 'A' + 1);
    const double text = book.fontSize(3, QStringLiteral("A3"));
    EXPECT_EQ(book.fontSize(3, QStringLiteral("AL3")), text);
    ASSERT_EQ(book.sheetAttribute(3, "sheetFormatPr", "customHeight"), QStringLiteral("1"));
    const double rowPoints = book.sheetAttribute(3, "sheetFormatPr", "defaultRowHeight").toDouble();
    EXPECT_NEAR(rowPoints, 15, 0.001);
    QList<int> breaks;
    for (const XmlNode& b : book.sheet(3).selectNodes(QStringLiteral("//*[local-name()='brk']")))
        breaks << b.attribute(QStringLiteral("id")).toInt();
    ASSERT_EQ(breaks.size(), 1);
    breaks << area.section(QLatin1Char('$'), 4, 4).toInt();

    for (const auto rule : {Workbook::WidthRule::WholePixels, Workbook::WidthRule::DigitWidth}) {
        SCOPED_TRACE(rule == Workbook::WidthRule::WholePixels ? "whole pixels" : "digit width");
        double areaWidth = 0;
        for (int column = 0; column < lastColumn; ++column)
            areaWidth += book.columnPoints(3, column, rule, digitPoints);
        const double scale = std::floor(std::min(1.0, printableWidth / areaWidth) * 100) / 100;
        EXPECT_GE(text * scale, 9.0) << text << " pt at " << scale << ", digit " << digitPoints << " pt";
        // Every page, up to its page break or the print area's end, fits the paper's height.
        for (qsizetype i = 0; i < breaks.size(); ++i)
            EXPECT_LE((breaks[i] - (i > 0 ? breaks[i - 1] : 0)) * rowPoints * scale, printableHeight) << i;
        for (const Workbook::Picture& p : book.pictures())
            EXPECT_LE(p.at.x() + mdl_ConvWord::CmToPoint(float(p.cm.width())), areaWidth);
    }
}

// With no attribute chosen a text block shows the entry number only; a general album has no title in A1.
TEST_F(DigestAlbumTest, TextBlockWithoutAttributes)
{
    digestPhoto(QStringLiteral("一"));
    album.setGeneralAlbum(true);
    DigestPrintUI& w = open();
    choose({});
    const QString path = state.dir() + QStringLiteral("/d.XLSX");
    seam.answerSave(path);
    w.MakeDigest();
    const Workbook book(path);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book.cell(3, "A3"), QStringLiteral("1\n"));
    EXPECT_EQ(book.cell(1, "A1"), QString());
}

// The chooser starts from the album print's choice, else with the title ticked.
TEST_F(DigestAlbumTest, ChooserStartsFromTheAlbumPrint)
{
    open();
    EXPECT_EQ(window->ChosenKeys(), QStringList({kPhotoTitleKey}));
    PropertyListPtr choice = album.photoList()->PhotoPropertyList()->Clone();
    for (const PropertyPtr& p : *choice)
        p->setValue(p->key() == u"細別" ? QStringLiteral("1") : QStringLiteral("0"));
    album.reportStyle()->setPhotoPropertyList(choice);
    open();
    EXPECT_EQ(window->ChosenKeys(), QStringList({QStringLiteral("細別")}));
}

// An entry whose photo row is gone: its message, then the failure message, and no file at the output path.
TEST_F(DigestAlbumTest, MissingPhotoRowWritesNothing)
{
    digestPhoto(QStringLiteral("一"));
    PhotoPtr gone = digestPhoto(QStringLiteral("二"));
    DigestPrintUI& w = open();
    album.database()->execute(QStringLiteral("DELETE FROM main.PHOTOT WHERE PhotoNo=?"), {PhotoNumberOf(gone->key())});
    const QString path = state.dir() + QStringLiteral("/x.xlsx");
    seam.answerSave(path);
    w.MakeDigest();
    ASSERT_EQ(seam.texts().size(), 2);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("GetDigestDataForXLS")));
    EXPECT_GT(seam.texts()[0].size(), QStringLiteral("GetDigestDataForXLS").size());
    EXPECT_EQ(seam.texts()[1], QStringLiteral("ダイジェスト版の作成に失敗しました。"));
    EXPECT_EQ(seam.messages()[1].title, QStringLiteral("ダイジェスト版　作成失敗"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A picture that cannot be read fails the workbook and leaves the old file as it was.
TEST_F(DigestAlbumTest, UnreadablePictureKeepsTheOldFile)
{
    PhotoPtr p = digestPhoto(QStringLiteral("一"));
    const QString file = album.photoList()->PhotoFolder() + p->PhotoFileName();
    testsupport::writeFile(file, "no picture");
    expectNamedAndTheOldFileKept(file, kDamagedPictureText);
}

class DigestUnusablePictureTest : public DigestAlbumTest, public ::testing::WithParamInterface<fixtures::AtName> {};

// What stands at a photo's name in place of a whole picture (a FIFO nobody writes into, a device, a folder, a link
// out of the album, a picture of each type cut short, which would show half grey): the workbook is not made, its
// message names the file with the reason, and the old file stays as it was.
TEST_P(DigestUnusablePictureTest, IsNamedAndTheOldFileStays)
{
    PhotoPtr p = digestPhoto(QStringLiteral("一"));
    const QString file = album.photoList()->PhotoFolder() + p->PhotoFileName();
    ASSERT_TRUE(fixtures::putAtName(file, GetParam()));
    expectNamedAndTheOldFileKept(file, fixtures::reasonAtName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Names, DigestUnusablePictureTest, ::testing::ValuesIn(fixtures::kEveryAtName),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

class DigestInsidePictureTest : public DigestAlbumTest, public ::testing::WithParamInterface<fixtures::Inside> {};

// A large photo damaged where its ends do not show it (a read that fails halfway, a marker that belongs nowhere or a
// second start of image in its scan, a scan that ends early, which only its decode meets): named the same way.
TEST_P(DigestInsidePictureTest, IsNamedAndTheOldFileStays)
{
    PhotoPtr p = digestPhoto(QStringLiteral("一"));
    const QString file = album.photoList()->PhotoFolder() + p->PhotoFileName();
    const fixtures::InsideDamage damage(file, GetParam());
    expectNamedAndTheOldFileKept(file, fixtures::reasonOf(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Damage, DigestInsidePictureTest, ::testing::ValuesIn(fixtures::kEveryInsideDecoded),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

// ---- A medium that fills --------------------------------------------------------------------------------------

class DigestFullMediumTest : public DigestAlbumTest, public ::testing::WithParamInterface<testsupport::MediumKind> {};

// The workbook of five photos written onto a medium that fills part-way (8 KB left): the first of the two boxes
// names the file with the medium's reason, the second says the digest failed; nothing of the new file is left, and
// the file of that name keeps its bytes.
TEST_P(DigestFullMediumTest, IsToldNamingTheFileAndLeavesNothing)
{
    testsupport::FullMedium medium(GetParam(), state.dir(), 8192);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    for (int i = 1; i <= 5; ++i)
        digestPhoto(QStringLiteral("写真%1").arg(i));
    const QString path = medium.folder() + QStringLiteral("/ダイジェスト.xlsx");
    medium.putOld(path, "old");
    DigestPrintUI& w = open();
    seam.answerSave(path);
    medium.run([&] { w.MakeDigest(); });
    ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seam.texts()[0], medium.refusal(path));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CreateXLS"));
    EXPECT_EQ(seam.texts()[1], QStringLiteral("ダイジェスト版の作成に失敗しました。"));
    EXPECT_EQ(medium.files(), QStringList{QStringLiteral("ダイジェスト.xlsx")});
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Media, DigestFullMediumTest, ::testing::ValuesIn(testsupport::kEveryMediumKind),
                         [](const auto& info) { return testsupport::nameOf(info.param); });

// The medium of the temporary folder, the room it has left and the digest's photos.
struct TemporaryFolderCase {
    const char* name;
    testsupport::MediumKind kind;
    qint64 room;
    bool cameraSized; // noisy camera-sized photos, whose pictures are larger than the room; else small flat ones
};
const TemporaryFolderCase kTemporaryFolderCases[] = {
    {"CameraPhotosOnASmallFileSystem", testsupport::MediumKind::SmallFileSystem, 8192, true},
    {"CameraPhotosUnderAFileSizeLimit", testsupport::MediumKind::FileSizeLimit, 8192, true},
    // No room at all and pictures so small that a writer that buffers them meets the refusal only at their flush (a
    // file-size limit of nothing would refuse the album's own database first).
    {"SmallPhotosWithNoRoomAtAll", testsupport::MediumKind::SmallFileSystem, 0, false},
};
void PrintTo(const TemporaryFolderCase& situation, std::ostream* os)
{
    *os << situation.name;
}

class DigestFullTemporaryFolderTest : public DigestAlbumTest,
                                      public ::testing::WithParamInterface<TemporaryFolderCase> {};

// The workbook of three photos made through the window while the temporary folder, where its pictures and parts
// wait, is on a medium that fills (TMPDIR there, the workbook's own folder elsewhere): the first box says so - a
// temporary folder without room named as such, any other refusal naming the work file with its reason, never an
// album's sound photo - and the second that the digest failed; the file of that name keeps its bytes, and nothing is
// left beside it or in the temporary folder.
TEST_P(DigestFullTemporaryFolderTest, IsToldAsSuch)
{
    const TemporaryFolderCase& situation = GetParam();
    testsupport::FullMedium medium(situation.kind, state.dir(), situation.room);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    for (int i = 1; i <= 3; ++i) {
        const PhotoPtr p = digestPhoto(QStringLiteral("写真%1").arg(i));
        if (situation.cameraSized)
            testsupport::writeFile(album.photoList()->PhotoFolder() + p->PhotoFileName(),
                                   fixtures::noisyJpeg(false, QSize(1200, 900), 90, unsigned(i)));
    }
    const QString path = state.dir() + QStringLiteral("/ダイジェスト.xlsx");
    testsupport::writeFile(path, "old");
    DigestPrintUI& w = open();
    seam.answerSave(path);
    {
        const testsupport::EnvVar tmpdir("TMPDIR", QFile::encodeName(medium.folder()));
        ASSERT_TRUE(QDir().mkpath(medium.folder()));
        medium.run([&] { w.MakeDigest(); });
    }
    ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QString said = seam.texts()[0];
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("CreateXLS"));
    if (situation.kind == testsupport::MediumKind::SmallFileSystem) {
        EXPECT_EQ(said, medium.folder() + QStringLiteral(" : 一時フォルダの空き容量が足りません。"));
    } else {
        // A file-size limit: the picture's work file that crossed it, with the system's reason.
        EXPECT_TRUE(said.startsWith(QDir::toNativeSeparators(medium.folder()) + QLatin1Char('/'))) << qPrintable(said);
        EXPECT_TRUE(said.endsWith(QStringLiteral(" : ") + platform::writeFailureText(QString(), EFBIG)))
            << qPrintable(said);
    }
    EXPECT_FALSE(said.contains(QDir::toNativeSeparators(album.photoList()->PhotoFolder()))) << qPrintable(said);
    EXPECT_EQ(seam.texts()[1], QStringLiteral("ダイジェスト版の作成に失敗しました。"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(state.dir()).entryList({QStringLiteral("*xlsx*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ダイジェスト.xlsx")});
    EXPECT_EQ(medium.files(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, DigestFullTemporaryFolderTest, ::testing::ValuesIn(kTemporaryFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The temporary folder where the workbook's parts wait is on a medium that fills (libxlsxwriter does not look
// whether those writes took, and would pack a part cut short): the workbook of 300 entries is not made, the reason
// is a temporary folder without room, named as such, and the file of that name keeps its bytes; nothing is left
// beside it.
TEST(DigestWorkbookTest, ATemporaryFolderThatFillsIsTold)
{
    testsupport::CleanState state;
    testsupport::FullMedium medium(testsupport::MediumKind::SmallFileSystem, state.dir(), 8192);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    DigestWorkbookData data;
    for (int i = 1; i <= 300; ++i)
        data.entries << DigestWorkbookEntry{QStringLiteral("目次の行%1").arg(i), false, QString(),
                                            QStringLiteral("%1\n工種:橋梁上部工 その%1\n").arg(i)};
    const QString path = state.dir() + QStringLiteral("/ダイジェスト.xlsx");
    testsupport::writeFile(path, "old");
    QString reason;
    bool written = true;
    {
        const testsupport::EnvVar temporary("TMPDIR", QFile::encodeName(medium.folder()));
        written = WriteDigestWorkbook(path, data, &reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, medium.folder() + QStringLiteral(" : 一時フォルダの空き容量が足りません。"));
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(state.dir()).entryList({QStringLiteral("*xlsx*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ダイジェスト.xlsx")});
}

// Texts longer than a cell holds (32,767 characters: a received album's photo items, its cover values): each cell
// keeps its text's beginning, whole characters (a pair of surrogates never cut), where the library would leave the
// cell empty without a word.
TEST(DigestWorkbookTest, ATextLongerThanACellHoldsKeepsItsBeginning)
{
    testsupport::CleanState state;
    const QString wide = QString(20000, QChar(0x9577)) + QStringLiteral("𠮷") + QString(20000, QChar(0x9577));
    DigestWorkbookData data;
    data.cover = {QString(40000, QChar(0x756A)), QStringLiteral("工事"), QStringLiteral("会社")};
    data.entries << DigestWorkbookEntry{QString(40000, QChar(0x76EE)), false, QString(), wide};
    // The cut falls between two pairs of surrogates: the last one goes whole.
    data.entries << DigestWorkbookEntry{QStringLiteral("二"), false, QString(),
                                        QString(32766, 'a') + QStringLiteral("𠮷𠮷")};
    const QString path = state.dir() + QStringLiteral("/ダイジェスト.xlsx");
    QString reason;
    ASSERT_TRUE(WriteDigestWorkbook(path, data, &reason)) << qPrintable(reason);
    const Workbook book(path);
    ASSERT_TRUE(book.ok());
    const auto holds = [&](const QString& text) { return book.strings().contains(text); };
    EXPECT_TRUE(holds(QString(32767, QChar(0x756A)))) << "the cover's value";
    EXPECT_TRUE(holds(QStringLiteral("1. ") + QString(32767 - 3, QChar(0x76EE)))) << "the contents line";
    EXPECT_TRUE(holds(wide.left(20001 + 1) + QString(32767 - 20001, QChar(0x9577)))) << "the text block";
    EXPECT_TRUE(holds(QString(32766, 'a') + QStringLiteral("𠮷"))) << "the text block ending in a pair";
}

// ---- The grid ---------------------------------------------------------------------------------------------------

// The grid shows title, folder path, contents, mark and number; "↑" on the first row does nothing; a move keeps the
// active column; the photo number cannot be edited; closing writes POrder 1..n, Mokuji (" " when empty) and the
// marks by each row's own photo number.
TEST_F(DigestAlbumTest, GridMovesAndWritesBack)
{
    PhotoPtr p1 = digestPhoto(QStringLiteral("一"));
    PhotoPtr p2 = digestPhoto(QStringLiteral("二"));
    PhotoPtr p3 = digestPhoto(QStringLiteral("三"));
    p2->setFolderKey(QStringLiteral("A\\B"));
    DigestPrintUI& w = open();
    CellGrid& grid = *w.Digest_Spread;
    ASSERT_EQ(grid.DataRowCnt(), 3);
    EXPECT_EQ(grid.text(DigestPrintUI::ColTitle, 2), QStringLiteral("二"));
    EXPECT_EQ(grid.text(DigestPrintUI::ColFolder, 2), QStringLiteral("「A」-「B」"));
    EXPECT_EQ(grid.text(DigestPrintUI::ColFolder, 1), QStringLiteral("「未整理箱」"));
    EXPECT_EQ(grid.text(DigestPrintUI::ColPhotoNo, 3), QString::number(PhotoNumberOf(p3->key())));
    for (int col : {1, 2, 5})
        EXPECT_FALSE(grid.cells()->isWritable(col, 1)) << col;
    EXPECT_TRUE(grid.cells()->isWritable(DigestPrintUI::ColMokuji, 1));

    grid.setActiveCell(DigestPrintUI::ColMokuji, 1);
    w.cmdUp->click();
    EXPECT_EQ(grid.text(DigestPrintUI::ColTitle, 1), QStringLiteral("一"));
    EXPECT_EQ(grid.ActiveRow(), 1);
    w.cmdDown->click();
    EXPECT_EQ(grid.text(DigestPrintUI::ColTitle, 2), QStringLiteral("一"));
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_EQ(grid.ActiveCol(), int(DigestPrintUI::ColMokuji));
    grid.setActiveCell(DigestPrintUI::ColNewPage, 3);
    w.cmdDown->click(); // the last row
    EXPECT_EQ(grid.ActiveRow(), 3);

    grid.setText(DigestPrintUI::ColMokuji, 1, QStringLiteral("二の目次"));
    grid.setText(DigestPrintUI::ColNewPage, 3, QStringLiteral("1"));
    w.reject();
    const int n1 = PhotoNumberOf(p1->key());
    const int n2 = PhotoNumberOf(p2->key());
    const int n3 = PhotoNumberOf(p3->key());
    EXPECT_EQ(digest(),
              QStringList({QStringLiteral("%1|1|二の目次|0").arg(n2), QStringLiteral("%1|2| |0").arg(n1),
                           QStringLiteral("%1|3| |-1").arg(n3)}));
}

// A write that fails (an entry removed behind the window's back) says so and leaves every row as it was.
TEST_F(DigestAlbumTest, FailedWriteLeavesEveryRow)
{
    PhotoPtr p1 = digestPhoto(QStringLiteral("一"));
    PhotoPtr p2 = digestPhoto(QStringLiteral("二"));
    PhotoPtr p3 = digestPhoto(QStringLiteral("三"));
    DigestPrintUI& w = open();
    ASSERT_TRUE(DeleteDigestData(*album.database(), PhotoNumberOf(p2->key())));
    const QStringList before = digest();
    w.Digest_Spread->setActiveCell(DigestPrintUI::ColMokuji, 3);
    w.cmdUp->click();
    w.Digest_Spread->setText(DigestPrintUI::ColMokuji, 1, QStringLiteral("変更"));
    EXPECT_FALSE(w.SaveDigestData());
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("SaveDigestData")));
    EXPECT_EQ(digest(), before);
}

} // namespace printing_DigestTest
using namespace printing_DigestTest;
