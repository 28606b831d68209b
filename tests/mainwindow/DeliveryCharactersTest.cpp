// Every character as a photo title through the delivery export (PHOTO.XML as the export writes it, in Shift_JIS and,
// for a template that asks for it, in UTF-8) and the program's own import of delivery data: each title comes back as
// it was, or the data check names the title and the character before the export. Line breaks are left out (the
// delivery files hold none in a value: their writers leave them out, and the check does not name them).
#include "TreeDropFixture.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "album/Photo.h"
#include "check/CheckCharacters.h"
#include "check/DataCheck.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "delivery/AlbumPersisterXml.h"
#include "delivery/DeliveryExportState.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

#include <iostream>
#include <map>
#include <string>

namespace mainwindow_DeliveryCharactersTest {

const QString kH28 = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

class DeliveryCharacters : public TreeDropTest {
protected:
    QString program;   // the installation's program folder (templates, DTDs, character tables)
    QString templates; // its templates, ending with "/"
    QString albumFiles;
    std::unique_ptr<Album> exported;
    QList<QString> titles; // of the exported photos, in order

    void SetUp() override
    {
        TreeDropTest::SetUp();
        program = testsupport::builtProgramFolder();
        platform::setProgramFolder(program);
        templates = state.dir() + QStringLiteral("/Template/");
        QDir().mkpath(templates);
        albumFiles = state.dir() + QStringLiteral("/出力元/");
        Glob().DataFolder = state.dir() + QStringLiteral("/data");
        QDir().mkpath(Glob().DataFolder + QStringLiteral("/IniFiles"));
        ASSERT_TRUE(QFile::copy(program + QStringLiteral("/IniFiles/SConvert.ini"),
                                Glob().DataFolder + QStringLiteral("/IniFiles/SConvert.ini")));
    }
    void TearDown() override
    {
        exported.reset();
        TreeDropTest::TearDown();
    }

    // The album of the installation's template `name` (H28 unless named; its delivery encoding changed to
    // `encoding`), its photos titled with the characters, as many a title as its length takes.
    void makeAlbum(const QString& encoding, const QList<char32_t>& characters, const QString& name = kH28)
    {
        QString text = platform::fromCp932(testsupport::readFile(program + QStringLiteral("/Template/") + name));
        ASSERT_TRUE(text.contains(QStringLiteral("<Nohin encoding=\"shift_jis\"/>")));
        text.replace(QStringLiteral("<Nohin encoding=\"shift_jis\"/>"),
                     QStringLiteral("<Nohin encoding=\"%1\"/>").arg(encoding));
        testsupport::writeCp932(templates + name, text);
        exported = std::make_unique<Album>();
        exported->setTemplateFolder(templates);
        exported->setAlbumFolder(albumFiles);
        ASSERT_TRUE(exported->CreateAlbum(name));
        PhotoList& list = *exported->photoList();
        list.setPhotoFolder(albumFiles + QStringLiteral("Photo/"));
        QDir().mkpath(list.PhotoFolder());
        const QByteArray jpeg = fixtures::encode(fixtures::twoColourImage(16, 12), "JPEG");
        titles.clear();
        // 120 characters a title: within the 127 of two bytes each that the template's title holds.
        for (qsizetype from = 0; from < characters.size(); from += 120) {
            QString title;
            for (const char32_t c : characters.mid(from, 120))
                title += QString::fromUcs4(&c, 1);
            const PhotoPtr p = list.Add();
            p->setKey(list.GetNewKey());
            p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
            testsupport::writeFile(p->PhotoFullPath(), jpeg);
            p->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(title);
            p->propertyList()->Item(QStringLiteral("写真区分"))->setValue(QStringLiteral("施工状況写真"));
            p->setFolderKey(QStringLiteral("A"));
            titles << title;
        }
    }

    // The data check of the whole album: per title, the messages of its rows.
    std::map<QString, QStringList> checkFindings()
    {
        CheckEnvironment environment;
        environment.programFolder = program;
        environment.dataFolder = Glob().DataFolder;
        environment.standardKind = QStringLiteral("koji");
        DataCheck check(environment, CheckHooks{});
        check.setAlbum(exported.get());
        check.setIsAllAlbum(true);
        EXPECT_TRUE(check.Prepare()) << seam.texts().join('|').toStdString();
        check.CheckAction();
        std::map<QString, QStringList> findings;
        for (const CheckResultRow& row : check.results().rows())
            findings[row.cell(2)] << row.cell(7);
        return findings;
    }

    // The export of the whole album into `out`; the PHOTO.XML it wrote.
    QString exportAlbum(const QString& out)
    {
        QDir().mkpath(out);
        DeliveryExportState s;
        s.setMediaCapacity(DeliveryExportState::kNoSplit);
        DeliveryWriterOptions options;
        options.indent = true;
        AlbumPersisterXml persister(s, options, [](const QString&) {}, nullptr);
        persister.setConnectionString(out + QLatin1Char('/'));
        persister.setIsAllAlbum(true);
        EXPECT_TRUE(exported->saveAlbum(persister)) << seam.texts().join('|').toStdString();
        return out + QStringLiteral("/disk1/PHOTO/PHOTO.XML");
    }

    // The titles the program's import takes from the PHOTO.XML, in order.
    QStringList importTitles(const QString& photoXml)
    {
        QString refusal;
        const std::optional<DeliveryXml> xml = ReadDeliveryXml(photoXml, &refusal);
        EXPECT_TRUE(xml) << refusal.toStdString();
        if (!xml)
            return {};
        const qsizetype before = photos.count();
        DeliveryXmlImportContext c;
        static_cast<TreeImportContext&>(c) = pane->importContext();
        ProgressState progress;
        const DeliveryXmlOutcome outcome =
            ImportXMLPhotoData(c, *xml, QFileInfo(photoXml).absolutePath() + QLatin1Char('/'), progress);
        EXPECT_TRUE(outcome.completed);
        QStringList taken;
        for (qsizetype i = before; i < photos.count(); ++i)
            taken << photos.items().at(i)->propertyList()->Item(QStringLiteral("写真タイトル"))->text();
        return taken;
    }

    // Each title imported against the title exported, character by character: the same, or the check named the
    // title and the character (a character left out, or come back as another). The characters named and not named
    // that did not come back as they were.
    void expectEqualOrNamed(const QStringList& imported, const std::map<QString, QStringList>& findings,
                            QList<char32_t>* changedUnnamed, QList<char32_t>* named)
    {
        ASSERT_EQ(imported.size(), titles.size());
        for (qsizetype t = 0; t < titles.size(); ++t) {
            const QList<uint> sent = titles[t].toUcs4();
            const QList<uint> back = imported[t].toUcs4();
            const auto found = findings.find(titles[t]);
            const QStringList rows = found == findings.end() ? QStringList() : found->second;
            const auto changed = [&](uint c) {
                const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
                const bool isNamed = std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
                    return row.contains(QLatin1Char('\'') + ShownCharacter(character) + QLatin1Char('\''));
                });
                (isNamed ? named : changedUnnamed)->append(char32_t(c));
            };
            qsizetype j = 0;
            for (qsizetype i = 0; i < sent.size(); ++i) {
                if (j < back.size() && sent[i] == back[j]) {
                    ++j;
                    continue;
                }
                changed(sent[i]);
                // Come back as another character (as many left on both sides), or left out.
                if (sent.size() - i == back.size() - j)
                    ++j;
            }
            EXPECT_EQ(j, back.size()) << "title " << t << " came back with characters it did not hold";
        }
    }
};

// Shift_JIS, as the standards' delivery files are: the JIS X 0208 cells typed with other code points ("〜" "—" "‖"
// "−" "¢" "£" "¬") go into the file as their cells, which the import reads as the code page's own characters; the
// check names each of them with its title (and what it would become) before the export. A DEL, which every XML writer
// leaves out, the check names as a character the standard forbids. Every other character comes back as it was (as its
// bytes, or as a reference where the code page lacks it or adds it to JIS X 0208).
// Every template the program installs with a Shift_JIS delivery, whichever writer its standard's PHOTO.XML takes.
class DeliveryCharactersOfTemplate : public DeliveryCharacters, public ::testing::WithParamInterface<QString> {};

QStringList shiftJisDeliveryTemplates()
{
    const QString folder = testsupport::builtProgramFolder() + QStringLiteral("/Template/");
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (platform::fromCp932(testsupport::readFile(folder + name)).contains(QStringLiteral("<Nohin encoding=\"shift_jis\"/>")))
            names << name;
    }
    return names;
}

TEST_P(DeliveryCharactersOfTemplate, EveryCharacterOfATitleComesBackFromAShiftJisDeliveryOrIsNamedByTheCheck)
{
    const QList<char32_t> all = testsupport::xmlCharacters(false);
    makeAlbum(QStringLiteral("shift_jis"), all, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::map<QString, QStringList> findings = checkFindings();
    const QString photoXml = exportAlbum(state.dir() + QStringLiteral("/納品"));
    ASSERT_TRUE(QFileInfo(photoXml).isFile());
    // (The writers of the older standards spell the name in capitals.)
    EXPECT_TRUE(testsupport::readFile(photoXml).toLower().startsWith("<?xml version=\"1.0\" encoding=\"shift_jis\""));
    seam.answer(MsgResult::Ok);
    const QStringList imported = importTitles(photoXml);
    QList<char32_t> changedUnnamed;
    QList<char32_t> named;
    expectEqualOrNamed(imported, findings, &changedUnnamed, &named);
    EXPECT_TRUE(changedUnnamed.isEmpty()) << changedUnnamed.size() << " characters changed unnamed, the first U+"
                                          << std::hex << (changedUnnamed.isEmpty() ? 0u : uint(changedUnnamed.first()));
    std::cout << named.size() << " characters named by the check that came back as others\n";
    // Those named that the writer writes as bytes read back as another are named with what they become.
    for (const char32_t c : named) {
        const QString character = QString::fromUcs4(&c, 1);
        const QString back = platform::shiftJisXmlReadBack(character);
        if (back == character)
            continue; // left out by the writers (a control character), named as one the standard forbids
        bool told = false;
        for (const auto& [title, rows] : findings) {
            if (title.contains(character))
                told = told || rows.contains(DeliveryReadBackText(character, back));
        }
        EXPECT_TRUE(told) << "U+" << std::hex << uint(c);
    }
    EXPECT_GE(named.size(), 7);
}

INSTANTIATE_TEST_SUITE_P(Installed, DeliveryCharactersOfTemplate, ::testing::ValuesIn(shiftJisDeliveryTemplates()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return "template" + std::to_string(info.index);
                         });

// UTF-8, as a template may ask: the document is written in UTF-8 from its first byte (its template read before it),
// every character comes back as it was but what every XML writer leaves out (DEL), which the check names, and the
// check names none as coming back as another.
TEST_F(DeliveryCharacters, EveryCharacterOfATitleComesBackFromAUtf8Delivery)
{
    const QList<char32_t> all = testsupport::xmlCharacters(false);
    makeAlbum(QStringLiteral("utf-8"), all);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<QString, QStringList> findings = checkFindings();
    for (const auto& [title, rows] : findings) {
        for (const QString& row : rows)
            EXPECT_FALSE(row.contains(QStringLiteral("電子納品データに書き出すと"))) << row.toStdString();
    }
    const QString photoXml = exportAlbum(state.dir() + QStringLiteral("/納品"));
    ASSERT_TRUE(QFileInfo(photoXml).isFile());
    EXPECT_TRUE(testsupport::readFile(photoXml).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    seam.answer(MsgResult::Ok);
    const QStringList imported = importTitles(photoXml);
    QList<char32_t> changedUnnamed;
    QList<char32_t> named;
    expectEqualOrNamed(imported, findings, &changedUnnamed, &named);
    EXPECT_TRUE(changedUnnamed.isEmpty()) << changedUnnamed.size() << " characters changed unnamed";
    for (const char32_t c : named)
        EXPECT_TRUE(XmlSafeText(QString::fromUcs4(&c, 1)).isEmpty()) << "U+" << std::hex << uint(c);
}

} // namespace mainwindow_DeliveryCharactersTest
