// Every CP932 text file the program writes decodes: one table of characters goes through each writer (the
// attribute CSV, the box list, profiles, a master file and its list, the estimation link file, the data check's
// result CSV, the mail data file of both senders, the mail receiver's order file, the standards order), the file is
// decoded strictly as code page 932 and compared. The forms other systems type for JIS X 0208 cells are written as those cells; a character the
// code page lacks is written as "?" and named in the writer's message.
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "check/CheckResults.h"
#include "common/AppState.h"
#include "common/Cp932Losses.h"
#include "common/CsvText.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailSettings.h"
#include "exchange/PhotoMail.h"
#include "exchange/UnsentMail.h"
#include "exchange/mdl_Eq.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/FolderListCsv.h"
#include "mainwindow/MasterFiles.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"
#include "startmenu/ModeOrder.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace mainwindow_Cp932WritersTest {

struct Cp932Case {
    const char* name;
    const char* typed;   // the value as typed
    const char* written; // the value as the file decodes
    const char* lost;    // the characters the message names ("" when none)
};

void PrintTo(const Cp932Case& c, std::ostream* os)
{
    *os << c.name;
}

class Cp932Writers : public ::testing::TestWithParam<Cp932Case> {
protected:
    QTemporaryDir dir;
    ScriptedMessageSeam seam;
    // Field initializers run when gtest constructs the fixture for one row, where GetParam is
    // already usable; the table's literals are UTF-8 source text, hence fromUtf8.
    QString typed = QString::fromUtf8(GetParam().typed);
    QString written = QString::fromUtf8(GetParam().written);
    QString lost = QString::fromUtf8(GetParam().lost);

    // The writers report through the global message seam, so it is set per test and cleared in
    // TearDown, leaving no pointer to a destroyed fixture's seam.
    void SetUp() override { setMessageSeam(&seam); }
    void TearDown() override { setMessageSeam(nullptr); }

    QString decoded(const QString& path)
    {
        // Strict decoding gives no value when any byte is not valid CP932, so a writer that emits
        // UTF-8 or a stray byte fails here; the empty string returned then also makes the caller's
        // comparison fail.
        const std::optional<QString> text = testsupport::strictlyDecoded(testsupport::readFile(path), "CP932");
        EXPECT_TRUE(text.has_value()) << path.toStdString();
        return text.value_or(QString());
    }

    // The last message names every lost character (`named`, when the file held another one), or nothing speaks
    // of a loss.
    void expectLossNamed(const QString& where, const std::optional<QString>& named = std::nullopt)
    {
        // Only the last message counts, so a writer's loss message must come after anything else
        // it shows; with no message at all, last is empty and only a lossless row can pass.
        const QString last = seam.messages().isEmpty() ? QString() : seam.messages().last().text;
        if (lost.isEmpty()) {
            EXPECT_FALSE(last.contains(QStringLiteral("「?」"))) << last.toStdString();
            return;
        }
        EXPECT_TRUE(last.contains(QStringLiteral("「?」"))) << last.toStdString();
        EXPECT_TRUE(last.contains(where)) << last.toStdString();
        // The lost character must appear in the form ShownCharacter gives it, between single
        // quotes; `named` overrides it for the standards order, whose file held U+FFFD rather than
        // the typed character.
        EXPECT_TRUE(last.contains(QLatin1Char('\'') + ShownCharacter(named.value_or(lost)) + QLatin1Char('\'')))
            << last.toStdString();
    }

    // Builds one photo in box "A" with a file-name property and a title property holding the typed
    // value; each photo-based writer below reads the title from this list.
    PhotoPtr photo(PhotoList& photos)
    {
        auto list = std::make_shared<PropertyList>();
        const auto add = [&](const QString& key, const QString& caption, const QString& value) {
            PropertyPtr p = list->Add();
            p->setKey(key);
            p->setCaption(caption);
            p->setValue(value);
        };
        add(kPhotoFileNameKey, QStringLiteral("写真ファイル名"), QStringLiteral("P0000001.JPG"));
        add(QStringLiteral("写真タイトル"), QStringLiteral("写真タイトル"), typed);
        PhotoPtr p = photos.Add();
        p->setPropertyList(list);
        p->setKey(QStringLiteral("P0000001"));
        p->setPhotoFileName(QStringLiteral("P0000001.JPG"));
        p->setFolderKey(QStringLiteral("A"));
        return p;
    }

    // The mail data file as the sender got it, by the photo list's send (the standard form: the title is visible
    // and essential) or the customer edition's send of its unsent photos (the subject first).
    QString mailData(bool unsentList)
    {
        PhotoList photos;
        const PhotoPtr p = photo(photos);
        // The title is made visible and essential so that the photo list's send writes it into the
        // data file as a line of its own.
        const PropertyPtr title = p->propertyList()->Item(QStringLiteral("写真タイトル"));
        title->setVisible(true);
        title->setEssential(true);
        QByteArray sent;
        // The callback takes the data file's bytes at the moment of sending and returns false, so
        // both senders report NotSent and the decoding happens after the sender has returned.
        const auto send = [&sent](MailDataFile& file, const QString&) {
            sent = testsupport::readFile(file.path());
            return false;
        };
        if (unsentList) {
            UnsentMail::SendContext c;
            c.photos = &photos;
            // In the unsent-photos path the typed value is also the subject, so the file carries
            // it twice and the loss message must name both places.
            c.subject = typed;
            c.editionCode = QStringLiteral("12");
            c.mailFolder = dir.path();
            c.send = send;
            EXPECT_EQ(UnsentMail::Send(c, {p->key()}), UnsentMail::Outcome::NotSent);
        } else {
            PhotoMailContext c;
            c.photos = &photos;
            c.editionCode = QStringLiteral("0");
            c.mailFolder = dir.path();
            c.send = send;
            EXPECT_EQ(SendPhotoMail(c, {p}, MailSendState::UnsentListTable()), PhotoMailOutcome::NotSent);
        }
        const std::optional<QString> text = testsupport::strictlyDecoded(sent, "CP932");
        EXPECT_TRUE(text.has_value());
        return text.value_or(QString());
    }
};

// Each block writes its own file in the shared temporary directory; the seam is shared too, so
// each expectLossNamed reads the message of the block just run.
TEST_P(Cp932Writers, EveryFileDecodesAndNamesWhatItLost)
{
    {
        SCOPED_TRACE("attribute CSV");
        PhotoList photos;
        photo(photos);
        const QString csv = dir.filePath(QStringLiteral("attributes.csv"));
        // These answers script the dialogs ExportBox shows: the save dialog returns the csv path
        // and the following message is accepted.
        seam.answer(MsgResult::Ok);
        seam.answerSave(csv);
        ASSERT_TRUE(AttributeCsv::ExportBox(QStringLiteral("A"), photos, false));
        const QList<QStringList> records = ParseCsv(decoded(csv));
        // With one photo the export gives two records; the second is the photo's, and its second
        // field is the title.
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[1].value(1), written);
        expectLossNamed(QStringLiteral("P0000001.JPG 写真タイトル"));
        if (lost.isEmpty())
            EXPECT_EQ(seam.messages().last().text, QStringLiteral("正常に出力しました"));
    }
    {
        SCOPED_TRACE("box list CSV");
        PhotoList photos;
        const PhotoPtr p = photo(photos);
        const QString csv = dir.filePath(QStringLiteral("boxes.csv"));
        Cp932Losses losses;
        const QList<FolderListCsv::BoxEntry> boxes{{1, QStringLiteral("A"), CsvField(QStringLiteral("A"), CsvQuoting::Always)}};
        ASSERT_TRUE(FolderListCsv::WriteFolderListCsv(
            csv, FolderListCsv::FolderListCsvLines(boxes, {p}, FolderListCsv::Mode::AllPhotos, &losses)));
        const QList<QStringList> records = ParseCsv(decoded(csv));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].last(), written);
        // The box list writer only gathers losses into the object passed in; the test shows the
        // message itself with MsgBox so expectLossNamed has something to read.
        EXPECT_EQ(losses.isEmpty(), lost.isEmpty());
        MsgBox(losses.text(csv));
        expectLossNamed(QStringLiteral("P0000001.JPG 写真タイトル"));
    }
    {
        SCOPED_TRACE("profile");
        const QString ini = dir.filePath(QStringLiteral("Orvane.ini"));
        ASSERT_TRUE(WriteIniFile(QStringLiteral("Path"), QStringLiteral("ReadPath"), typed, ini));
        // The whole file is compared: one section line and one key line, both ending in CRLF, with
        // the location named as section:key.
        EXPECT_EQ(decoded(ini), QStringLiteral("[Path]\r\nReadPath=") + written + QStringLiteral("\r\n"));
        expectLossNamed(QStringLiteral("Path:ReadPath"));
    }
    {
        SCOPED_TRACE("master file and its list");
        const QString masters = dir.filePath(QStringLiteral("Master"));
        // A list that already holds a line shows that MakeMaster puts the new master's line first
        // and keeps the old one after it.
        testsupport::writeCp932(masters + QStringLiteral("/MasterRow.ini"), QStringLiteral("古い\r\n"));
        XmlDocument doc = XmlDocument::create();
        XmlNode eq = doc.setDocumentElement(doc.createElement(QStringLiteral("EQ")));
        eq.appendElement(QStringLiteral("基本情報")).setAttribute(QStringLiteral("Name"), typed);
        // The nested element's attribute, with an extra character appended, checks that values
        // below the document element are written the same way.
        eq.appendElement(QStringLiteral("body"))
            .appendElement(QStringLiteral("f"))
            .setAttribute(QStringLiteral("Name"), typed + QStringLiteral("工"));
        ASSERT_TRUE(MakeMaster(eq, masters));
        // The master file is XML: a character the code page lacks is a reference, read back as typed.
        const QString back = lost.isEmpty() ? written : typed;
        // The master's file name is derived from the typed value, so the test looks it up the same
        // way the writer named it.
        const QString master = masters + QLatin1Char('/') + MasterFileName(typed);
        const QString text = decoded(master);
        const XmlDocument read = XmlDocument::parse(testsupport::readFile(master));
        ASSERT_FALSE(read.isNull()) << text.toStdString();
        EXPECT_EQ(read.documentElement().attribute(QStringLiteral("Name")), back);
        EXPECT_EQ(read.documentElement().firstChildElement().attribute(QStringLiteral("Name")), back + QStringLiteral("工"));
        EXPECT_EQ(decoded(masters + QStringLiteral("/MasterRow.ini")), written + QStringLiteral("\r\n古い\r\n"));
        expectLossNamed(typed);
    }
    {
        SCOPED_TRACE("mail settings");
        const MailSettings settings(dir.path(), dir.path(), false);
        MailSettingsValues values;
        values.name = typed;
        Cp932Losses losses;
        ASSERT_TRUE(settings.save(values, nullptr, &losses));
        // contains is used because the user file holds other keys besides Name.
        EXPECT_TRUE(decoded(settings.userFile()).contains(QStringLiteral("\r\nName=") + written + QStringLiteral("\r\n")));
        EXPECT_EQ(losses.isEmpty(), lost.isEmpty());
        MsgBox(losses.text(settings.userFile()));
        expectLossNamed(QStringLiteral("Mail:Name"));
    }
    {
        SCOPED_TRACE("estimation link file");
        // SetEQInfo writes into Glob().DataFolder, so the folder is swapped for the temporary one
        // and restored straight after, before any assertion can return early.
        const QString saved = Glob().DataFolder;
        Glob().DataFolder = dir.path();
        EqLinkInfo info;
        info.databasePath = typed;
        info.workNo = 3;
        SetEQInfo(info, EqProgram::First);
        Glob().DataFolder = saved;
        EXPECT_TRUE(decoded(dir.filePath(QStringLiteral("EQINFO.ini")))
                        .startsWith(QStringLiteral("データベースパス=") + written + QStringLiteral("\r\n")));
        expectLossNamed(QStringLiteral("データベースパス"));
    }
    {
        SCOPED_TRACE("data check result CSV");
        CheckResults results;
        // The typed value is passed as the title; the result CSV has four records here, the last
        // being this error row with the title in its second field.
        results.PutError2(QStringLiteral("2"), QStringLiteral("P0000001.JPG"), typed, QStringLiteral("画素数"),
                          QStringLiteral("不足"));
        const QString csv = dir.filePath(QStringLiteral("check.csv"));
        ASSERT_TRUE(OutputCheckResults(csv, QStringLiteral("アルバム"), results));
        const QList<QStringList> records = ParseCsv(decoded(csv));
        ASSERT_EQ(records.size(), 4);
        EXPECT_EQ(records[3].value(1), written);
        expectLossNamed(QStringLiteral("1行目 写真タイトル"));
        EXPECT_TRUE(seam.messages().last().text.startsWith(QStringLiteral("チェック結果表を出力しました。")));
    }
    for (const bool unsentList : {false, true}) {
        SCOPED_TRACE(unsentList ? "mail data file of the unsent photos" : "mail data file of the photo list");
        const QString data = mailData(unsentList);
        EXPECT_TRUE(data.contains(QStringLiteral("\r\n写真タイトル\t") + written + QStringLiteral("\r\n")))
            << data.toStdString();
        if (unsentList)
            EXPECT_TRUE(data.startsWith(QStringLiteral("件名：") + written + QStringLiteral("\r\n")));
        expectLossNamed(QStringLiteral("P0000001.JPG 写真タイトル"));
        // Both checks read the same last message, so for the unsent list a single message must
        // name the title's place and the subject.
        if (unsentList)
            expectLossNamed(QStringLiteral("件名"));
    }
    {
        SCOPED_TRACE("mail receiver's order file");
        // Receive writes an order file and hands it to the launch callback; reading the file named
        // by the first argument and returning false keeps anything from being launched, so Receive
        // returns false.
        MailReceiver receiver(dir.filePath(QStringLiteral("data")), dir.path());
        QByteArray order;
        EXPECT_FALSE(receiver.Receive({QStringLiteral("pop.example.jp"), typed, QStringLiteral("c3RvcmVk")}, nullptr,
                                      [&](const platform::OutsideLaunch& launch) {
                                          order = testsupport::readFile(launch.arguments.value(0));
                                          return false;
                                      }));
        const std::optional<QString> text = testsupport::strictlyDecoded(order, "CP932");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->contains(QStringLiteral("\r\nAccount,") + written + QStringLiteral("\r\n")));
        expectLossNamed(QStringLiteral("Account"));
    }
    {
        SCOPED_TRACE("standards order");
        // The order writes back the status file's own lines: a character it lacks can only come from a byte that
        // is no character (0x80 here for each), which reads as U+FFFD.
        QByteArray field;
        // A character beyond the basic plane is two QChars; width 2 keeps the pair together so it
        // becomes one 0x80 byte, and the bound check leaves a trailing lone high surrogate at
        // width 1.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            const qsizetype width = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
            const QString one = typed.mid(i, width);
            field += platform::isCp932Encodable(one) ? platform::toCp932(one) : QByteArray("\x80");
            i += width - 1;
        }
        const QString status = dir.filePath(QStringLiteral("Ystatus.ini"));
        testsupport::writeFile(status, "OrvaneA.env,0," + field + "\r\n");
        Cp932Losses losses;
        // Save rewrites the listed line with the new value and copies its third field unchanged,
        // so a byte that is no character decodes as U+FFFD and is reported only through losses.
        ASSERT_EQ(ModeOrder::Save(status, {{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("OrvaneA.env")}},
                                  &losses),
                  ModeOrder::SaveResult::Written);
        EXPECT_EQ(decoded(status), QStringLiteral("OrvaneA.env,1,") + written + QStringLiteral("\r\n"));
        MsgBox(losses.text(status));
        expectLossNamed(QStringLiteral("OrvaneA.env"), QString(QChar::ReplacementCharacter));
    }
}

// Each row's name becomes the test's suffix, so the names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932Writers,
    ::testing::Values(Cp932Case{"Ascii", "A-1 ~_", "A-1 ~_", ""},
                      Cp932Case{"WaveDash", "1\u301C2", "1～2", ""},
                      Cp932Case{"MinusSign", "\u22125", "－5", ""},
                      Cp932Case{"DoubleVerticalLine", "a\u2016b", "a∥b", ""},
                      Cp932Case{"EmDash", "a\u2014b", "a―b", ""},
                      Cp932Case{"CentPoundNot", "\u00A2\u00A3\u00AC", "￠￡￢", ""},
                      Cp932Case{"CodePageOwn", "①髙ｱ", "①髙ｱ", ""},
                      Cp932Case{"Accented", "caf\u00E9", "caf?", "\u00E9"},
                      Cp932Case{"Emoji", "晴れ\U0001F600", "晴れ?", "\U0001F600"},
                      Cp932Case{"BeyondTheBasicPlane", "\U00020BB7野家", "?野家", "\U00020BB7"},
                      // The converter's code for U+F86F is that of "№".
                      Cp932Case{"WrittenAsAnother", "No\uF86F1", "No?1", "\uF86F"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace mainwindow_Cp932WritersTest
using namespace mainwindow_Cp932WritersTest;
