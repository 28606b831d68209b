// Fuzz targets of the text readers: the CSVs (the attribute CSV's fields, the CSV folder list, the command-line
// import's control file), the settings store against QSettings, the mail listing and a received mail in the store.
#include "FuzzTarget.h"

#include "album/AlbumListing.h"
#include "album/RecMail.h"
#include "album/RecMailList.h"
#include "attributes/MasterFolderFile.h"
#include "common/CsvText.h"
#include "delivery/AlbumPersisterHtml.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// The fields of a CSV, as the attribute CSV import splits its text (read from CP932).
PICTORUM_FUZZ_TARGET(csv_text)
{
    ParseCsv(platform::fromCp932(bytes));
    ParseCsv(QString::fromUtf8(bytes));
}

// The CSV folder list converted to a master, as "フォルダ読み込み" of the CSV folder tree does.
PICTORUM_FUZZ_TARGET(csv_folders)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("folders.csv"));
    if (!MasterFolderFile::IsCsvFolderFile(file))
        return;
    QString error;
    const QString xml = QFileInfo(file).absolutePath() + QStringLiteral("/folders.xml");
    if (MasterFolderFile::Henkan(file, xml, &error)) {
        FolderList tree;
        MasterFolderFile::LoadPlain(tree, xml);
    }
}

// The control file of the command-line CSV import ("pictorum /c <file>"), read and checked.
PICTORUM_FUZZ_TARGET(control_csv)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("ctl.csv"));
    mdl_Zelkor::CheckCSVImportFile(file);
}

// The settings store reads what QSettings reads from the same bytes, once QSettings has read the whole file: the
// store is an INI file that other tools (and an editor) may have written. Every value QSettings finds, under the name
// it finds it by, is the store's too, and the store is well-formed where QSettings finds it so (but for a file
// beginning with a byte-order mark, which QSettings finds badly formed only once it reads its general part).
PICTORUM_FUZZ_TARGET(settings_store)
{
    const QString folder = QFileInfo(fuzz::writeInput(bytes, QStringLiteral("orv16.ini"))).absolutePath();
    platform::SettingsStore::setBaseFolder(folder);
    platform::SettingsStore store(QStringLiteral("orv16"));
    QSettings ini(folder + QStringLiteral("/orv16.ini"), QSettings::IniFormat);
    const QStringList names = ini.allKeys();
    const QString missing = QStringLiteral("\x01missing");
    bool wellFormed = false;
    store.read(QStringLiteral("system"), QStringLiteral("k"), QString(), &wellFormed);
    if (!bytes.startsWith("\xEF\xBB\xBF") && wellFormed != (ini.status() == QSettings::NoError))
        fuzz::disagree("settings_store",
                       QStringLiteral("the store is %1well-formed, QSettings finds it %2")
                           .arg(wellFormed ? QString() : QStringLiteral("not "),
                                ini.status() == QSettings::NoError ? QStringLiteral("so") : QStringLiteral("not")));
    for (const QString& name : names) {
        if (name.isEmpty()) // a name QSettings refuses to look for
            continue;
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : name.left(slash);
        const QString key = slash < 0 ? name : name.mid(slash + 1);
        const QVariant expected = ini.value(name, missing);
        // A value of another type than text (a list, a rectangle, ...) is read as no text.
        if (expected.typeId() != QMetaType::QString)
            continue;
        const QString got = store.read(section, key, missing);
        if (got != expected.toString() || store.contains(section, key) != ini.contains(name)) {
            fuzz::disagree("settings_store",
                           QStringLiteral("[%1] %2: the store reads \"%3\", QSettings \"%4\"")
                               .arg(section, key, got, expected.toString()));
        }
    }
}

// An album listing ("PHOTO.HTML" the user picks for the mail-data import), held packed as the import holds it.
PICTORUM_FUZZ_TARGET(mail_listing)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("mail/PHOTO.HTML"));
    AlbumPersisterHtml reader;
    reader.setConnectionString(file);
    AlbumListing listing;
    reader.ReadListing(listing);
}

// A received mail in the mail store: its "mailinfo.txt" and its listing "photo.html" (the input's two parts, cut at
// the first line "--8<--"), listed and read as the received-mail window lists and shows it.
PICTORUM_FUZZ_TARGET(mail_store)
{
    const QByteArray cut = "\n--8<--\n";
    const qsizetype at = bytes.indexOf(cut);
    const QByteArray info = at < 0 ? bytes : bytes.left(at);
    const QByteArray listing = at < 0 ? QByteArray() : bytes.mid(at + cut.size());
    const QString uidFile = fuzz::writeInput("u1\r\n", QStringLiteral("Maildata/u1/uid.txt"));
    const QString mailFolder = QFileInfo(uidFile).absolutePath();
    QFile infoFile(mailFolder + QStringLiteral("/mailinfo.txt"));
    QFile listingFile(mailFolder + QStringLiteral("/photo.html"));
    if (!infoFile.open(QIODevice::WriteOnly) || infoFile.write(info) != info.size() || !listingFile.open(QIODevice::WriteOnly)
        || listingFile.write(listing) != listing.size())
        return;
    infoFile.close();
    listingFile.close();
    RecMailList list(QFileInfo(mailFolder).absolutePath());
    MailStore::LoadRecMailList(list);
    if (RecMail* mail = list.Item(QStringLiteral("u1")))
        MailStore::LoadPhoto(*mail);
}
