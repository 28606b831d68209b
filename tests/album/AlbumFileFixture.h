/*
 * Builds albums on disk for the album-file tests and flattens an album's in-memory state into text
 * lines. writeTemplate turns key/caption/value attribute lists into a CP932, CR LF template, and
 * AlbumFileTest::SetUp writes one under a temporary Template folder and sets the global
 * environment names. createOnDisk, addPhoto, reopen, savePro and saveFull then drive an Album
 * through the same calls the album lifecycle uses, and every one that reads or writes the file
 * builds its own QMA persister bound to that file. generalAlbum must be set before createOnDisk,
 * reopen or filesFolder, since all three read it. dumpAlbum produces the lines a test compares
 * before close and after reopen.
 */
#pragma once
// Albums on disk for the album-file tests: a small template written by the test, a new album made the way the album
// lifecycle makes one (files folder, database copied from the built template, reserved folder rows, InitSave), and a
// dump of everything an album holds in memory so that an album can be compared with itself after close and reopen.
#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumPersisterQma.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace albumfile {

// The template the fixtures use.
inline const QString kTemplateName = QStringLiteral("試験用 写真管理基準");

// One template item: the attributes of its element, in order.
using Item = QList<QPair<QString, QString>>;

// Key, Caption and Value always come first and in that order, then `more` is appended; item("A",
// "B") gives Key=A, Caption=B and a Value that listXml writes as an empty attribute.
inline Item item(const QString& key, const QString& caption, const QString& value = QString(), Item more = {})
{
    Item i = {{QStringLiteral("Key"), key}, {QStringLiteral("Caption"), caption}, {QStringLiteral("Value"), value}};
    i += more;
    return i;
}

// A hidden, multi-valued item with an empty value; Visible and MultiValue follow the three base
// attributes.
inline Item drawingItem(const QString& key, const QString& caption)
{
    return item(key, caption, QString(),
                {{QStringLiteral("Visible"), QStringLiteral("False")}, {QStringLiteral("MultiValue"), QStringLiteral("True")}});
}

// '&' must be replaced first, or the '&' of the entities added after it would be escaped again;
// `a"<` becomes `a&quot;&lt;`. '>' and apostrophes stay, which XML allows inside a double-quoted
// attribute.
inline QString escapeAttribute(QString v)
{
    v.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    v.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    v.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return v;
}

// One tab-indented element named `name` with a self-closing Property child per item, attributes in
// item order, every line ending in CR LF; an empty item list yields only the opening and closing
// tags.
inline QString listXml(const QString& name, const QList<Item>& items)
{
    QString s = QStringLiteral("\t<") + name + QStringLiteral(">\r\n");
    for (const Item& i : items) {
        s += QStringLiteral("\t\t<Property");
        for (const auto& [k, v] : i)
            s += QLatin1Char(' ') + k + QStringLiteral("=\"") + escapeAttribute(v) + QLatin1Char('"');
        s += QStringLiteral("/>\r\n");
    }
    return s + QStringLiteral("\t</") + name + QStringLiteral(">\r\n");
}

// A template file in the form the installation ships (CP932, CR LF).
inline void writeTemplate(const QString& path, const QList<Item>& albumItems, const QList<Item>& photoItems)
{
    // The prolog names Shift_JIS to match the CP932 bytes written below, and BasePropertyList is
    // always empty.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate>\r\n")
        + QStringLiteral("\t<BasePropertyList/>\r\n") + listXml(QStringLiteral("AlbumPropertyList"), albumItems)
        + listXml(QStringLiteral("PhotoPropertyList"), photoItems) + QStringLiteral("</OrvaneTemplate>\r\n");
    testsupport::writeCp932(path, text);
}

// Seven album items; only the third sets extra attributes (AllowCustomize, Length 127,
// Description), and the fourth and fifth carry default values.
inline QList<Item> fixtureAlbumItems()
{
    return {
        item(QStringLiteral("アルバム名"), QStringLiteral("アルバム名")),
        item(QStringLiteral("工事名称"), QStringLiteral("工事名称")),
        item(QStringLiteral("備考"), QStringLiteral("備考"), QString(),
             {{QStringLiteral("AllowCustomize"), QStringLiteral("True")}, {QStringLiteral("Length"), QStringLiteral("127")},
              {QStringLiteral("Description"), QStringLiteral("自由記入")}}),
        item(QStringLiteral("写真整理フラグ"), QStringLiteral("写真整理"), QStringLiteral("工事写真帳として提出")),
        item(QStringLiteral("電子納品対象"), QStringLiteral("電子納品"), QStringLiteral("しない")),
        item(QStringLiteral("工事件名org"), QStringLiteral("工事件名")),
        item(QStringLiteral("請負者名org"), QStringLiteral("請負者名")),
    };
}

// The first item is Locked and the fifth hidden; the six drawing items share the 001 suffix, and
// three items carry default values.
inline QList<Item> fixturePhotoItems()
{
    return {
        item(QStringLiteral("写真ファイル名"), QStringLiteral("写真ファイル名"), QString(), {{QStringLiteral("Locked"), QStringLiteral("True")}}),
        item(QStringLiteral("印刷対象"), QStringLiteral("印刷"), QStringLiteral("する")),
        item(QStringLiteral("電子納品対象"), QStringLiteral("電子納品"), QStringLiteral("する")),
        item(QStringLiteral("ダイジェスト対象"), QStringLiteral("ﾀﾞｲｼﾞｪｽﾄ"), QStringLiteral("しない")),
        item(QStringLiteral("シリアル番号"), QStringLiteral("シリアル番号"), QString(), {{QStringLiteral("Visible"), QStringLiteral("False")}}),
        item(QStringLiteral("写真区分"), QStringLiteral("写真区分")),
        item(QStringLiteral("工種"), QStringLiteral("工種")),
        item(QStringLiteral("種別"), QStringLiteral("種別")),
        item(QStringLiteral("細別"), QStringLiteral("細別")),
        item(QStringLiteral("写真タイトル"), QStringLiteral("写真タイトル")),
        drawingItem(QStringLiteral("記録形式001"), QStringLiteral("記録形式1")),
        drawingItem(QStringLiteral("参考図ファイル名001"), QStringLiteral("参考図ファイル名1")),
        drawingItem(QStringLiteral("参考図ファイル日本語名001"), QStringLiteral("参考図ファイル日本語名1")),
        drawingItem(QStringLiteral("参考図タイトル001"), QStringLiteral("参考図タイトル1")),
        drawingItem(QStringLiteral("参考図-MIME001"), QStringLiteral("参考図-MIME1")),
        drawingItem(QStringLiteral("付加情報予備001"), QStringLiteral("付加情報予備1")),
        item(QStringLiteral("撮影年月日"), QStringLiteral("撮影年月日")),
    };
}

// ---- Dump ------------------------------------------------------------------------------------------------------

inline QString fullProperty(const Property& p)
{
    // Fifteen fields joined by '|'; a null value prints as <null>, so it stays distinct from an
    // empty text, and each flag prints as 1 or 0.
    return QStringList{p.key(), p.value().isNull() ? QStringLiteral("<null>") : p.text(), p.Caption(), p.Description(),
                       p.DataType(), p.Sample(), p.PropertyType(), p.SelectItems(), QString::number(p.length()),
                       QString::number(p.Visible()), QString::number(p.Locked()), QString::number(p.ExportXML()),
                       QString::number(p.Essential()), QString::number(p.AllowCustomize()),
                       QString::number(p.MultiValue())}
        .join(QLatin1Char('|'));
}

// Key, caption and text only; the print, list-print and level lines compare nothing more.
inline QString shortProperty(const Property& p)
{
    return p.key() + QLatin1Char('|') + p.Caption() + QLatin1Char('|') + p.text();
}

// Depth-first, each folder's line before its children's; the last field is 1 when the folder has a
// non-null Root().
inline void dumpFolders(const FolderList& node, QStringList& out)
{
    for (const FolderListPtr& c : node) {
        out << QStringLiteral("folder ") + c->FullPath() + QLatin1Char('|') + c->FolderType() + QLatin1Char('|')
                + QString::number(c->FolNumber()) + QLatin1Char('|') + QString::number(c->Root() != nullptr);
        dumpFolders(*c, out);
    }
}

// Nine significant digits are enough to tell any two floats apart, so a value that drifts on save
// shows up; 0.1f prints as 0.100000001.
inline QString floatText(float v)
{
    return QString::number(double(v), 'g', 9);
}

// Everything the album holds, one line per fact. Photos in key order (their list order is the database's).
inline QStringList dumpAlbum(const Album& a)
{
    // Header lines first, then album properties, folders, photo list, report style, set-folder
    // settings and export flags, always in this order.
    QStringList out;
    out << QStringLiteral("version ") + a.Version() << QStringLiteral("template ") + a.TemplateName()
        << QStringLiteral("albumFolder ") + a.AlbumFolder();
    for (const PropertyPtr& p : *a.propertyList())
        out << QStringLiteral("album ") + fullProperty(*p);
    dumpFolders(*a.folderList(), out);

    const PhotoList& photos = *a.photoList();
    out << QStringLiteral("folders ") + photos.PhotoFolder() + QLatin1Char('|') + photos.StampFolder() + QLatin1Char('|')
            + photos.DraftFolder();
    for (const PropertyPtr& p : *photos.PhotoPropertyList())
        out << QStringLiteral("photoModel ") + fullProperty(*p);
    // A copy is sorted, so the album's own order is left alone; keys compare as strings, so "10"
    // sorts before "9".
    QList<PhotoPtr> sorted = photos.items();
    std::sort(sorted.begin(), sorted.end(), [](const PhotoPtr& x, const PhotoPtr& y) { return x->key() < y->key(); });
    for (const PhotoPtr& ph : sorted) {
        // The last field is 1 only when the photo's Parent() points at this photo list, so a
        // reopen that leaves photos unparented shows as 0.
        out << QStringLiteral("photo ") + ph->key() + QLatin1Char('|') + ph->FolderKey() + QLatin1Char('|')
                + ph->PhotoFileName() + QLatin1Char('|') + ph->StampFileName() + QLatin1Char('|') + ph->PhotoFolder()
                + QLatin1Char('|') + ph->StampFolder() + QLatin1Char('|') + QString::number(ph->Parent() == &photos);
        for (const PropertyPtr& p : *ph->propertyList())
            out << QStringLiteral("  ") + fullProperty(*p);
    }
    // Drafts are listed in list order, not sorted.
    for (const DraftPtr& d : *photos.draftList())
        out << QStringLiteral("draft ") + d->key() + QLatin1Char('|') + d->DraftFileName() + QLatin1Char('|')
                + d->DraftFolder();

    ReportStyle& r = *a.reportStyle();
    // Every report style field in one line; float fields go through floatText so a rounding change
    // is visible.
    out << QStringLiteral("layout ")
            + QStringList{r.FormatName, QString::number(r.PhotoCountHorizontal), QString::number(r.PhotoCountVertical),
                          floatText(r.SeparatorTwips), floatText(r.MarginTwipsTop), floatText(r.MarginTwipsLeft),
                          floatText(r.MarginTwipsBottom), floatText(r.MarginTwipsRight), floatText(r.AMarginTwipsTop),
                          floatText(r.AMarginTwipsLeft), floatText(r.AMarginTwipsBottom), floatText(r.AMarginTwipsRight),
                          floatText(r.PMarginTwipsTop), floatText(r.PMarginTwipsLeft), floatText(r.PMarginTwipsBottom),
                          floatText(r.PMarginTwipsRight), QString::number(r.PageNumberEnabled),
                          QString::number(r.PageNumberStart), QString::number(r.DraftEnabled),
                          QString::number(r.DraftLarge), QString::number(r.DigeastEnabled),
                          QString::number(r.BoardEnabled), QString::number(r.PhotoPropertyListEnabled),
                          QString::number(r.PhotoPropertyNameEnabled), floatText(r.PreviewQuality), r.PhotoFontName,
                          QString::number(r.PhotoFontSize), QString::number(r.PhotoFontBold),
                          QString::number(r.PhotoFontItalic), r.PageNFontName, QString::number(r.PageNFontSize),
                          QString::number(r.PageNFontBold), QString::number(r.PageNFontItalic), r.PageNPrefixStr,
                          QString::number(r.StartPage), QString::number(r.EndPage), r.PageNPosition,
                          floatText(r.PageNPosition1), QString::number(r.NextPageFolder),
                          QString::number(r.NextPageNumberFolder), QString::number(r.PrintQuality),
                          QString::number(r.PrintOnePageSpool), QString::number(r.PrintJobPage)}
                  .join(QLatin1Char('|'));
    for (const PropertyPtr& p : *r.PhotoPropertyList())
        out << QStringLiteral("print ") + shortProperty(*p);
    for (const PropertyPtr& p : *r.PPhotoPropertyList())
        out << QStringLiteral("listPrint ") + shortProperty(*p);
    // One line per print-style slot, kSlotCount in all, with its name and four margins.
    for (int i = 0; i < ReportStyle::kSlotCount; ++i)
        out << QStringLiteral("slot %1 %2 %3 %4 %5 %6")
                   .arg(i)
                   .arg(r.PrintStyleName[i])
                   .arg(r.PrintStyleMarginTop[i])
                   .arg(r.PrintStyleMarginLeft[i])
                   .arg(r.PrintStyleMarginBottom[i])
                   .arg(r.PrintStyleMarginRight[i]);

    // The set-folder move flag and level list, then the two export flags as 1 or 0.
    out << QStringLiteral("sortMove ") + QString::number(a.setFolder()->SetFolderMoveEnabled());
    for (const PropertyPtr& p : *a.setFolder()->PhotoPropertyList())
        out << QStringLiteral("level ") + shortProperty(*p);
    out << QStringLiteral("export %1 %2").arg(a.exportXML()->DataCheckEnabled()).arg(a.exportXML()->StyleSheetEnabled());
    return out;
}

// ---- Fixture ---------------------------------------------------------------------------------------------------

class AlbumFileTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    // Template names are appended straight onto this path.
    QString templateFolder; // ends with "/"
    QString albumFile;
    bool generalAlbum = false; // the kind of the albums the fixture makes and opens

    // The program folder points at the build so the database template that createOnDisk copies is
    // the built one; the album lives under a sub-folder that mkpath makes here, because create and
    // reopen take the album folder from the file's absolute path.
    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        templateFolder = state.dir() + QStringLiteral("/Template/");
        writeTemplate(templateFolder + kTemplateName, fixtureAlbumItems(), fixturePhotoItems());
        albumFile = state.dir() + QStringLiteral("/現場/Album.qma");
        QDir().mkpath(QFileInfo(albumFile).absolutePath());
        // Global names read by the album code; they are set for every test before any album is
        // made.
        AppState& g = Glob();
        g.EnvFileName = QStringLiteral("Orvane2.env");
        g.KensaModeFile = QStringLiteral("MLIT_KOJI_H2803.xml");
        g.KensaKind = QStringLiteral("koji");
    }

    // The files folder for the current album kind, with a trailing '/' so sub-folder names can be
    // appended directly.
    QString filesFolder(const QString& file) const { return AlbumFilesFolder(file, generalAlbum) + QLatin1Char('/'); }

    // A new album made as the album lifecycle makes one: CreateAlbum, the files folder with its sub-folders, the
    // database from the built template with the reserved folder rows, then InitSave.
    void createOnDisk(Album& album, const QString& file, const QString& templateName = kTemplateName)
    {
        // The kind, template folder and album folder are set before CreateAlbum; the order after
        // it matters too: the sub-folders exist before the photo list points at them, and the
        // database is created and connected before the reserved folder rows go in, with InitSave
        // last.
        album.setGeneralAlbum(generalAlbum);
        album.setTemplateFolder(templateFolder);
        album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
        // An ASSERT in this void helper only returns from the helper, so a caller that must stop
        // on failure has to check HasFatalFailure().
        ASSERT_TRUE(album.CreateAlbum(templateName));
        const QString files = filesFolder(file);
        // Board is created, though the photo list has no path setter for it.
        for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
            ASSERT_TRUE(QDir().mkpath(files + QLatin1String(sub)));
        PhotoList& photos = *album.photoList();
        photos.setPhotoFolder(files + QStringLiteral("Photo/"));
        photos.setStampFolder(files + QStringLiteral("Stamp/"));
        photos.setDraftFolder(files + QStringLiteral("Draft/"));
        ASSERT_TRUE(CreateAlbumDatabase(AlbumDatabasePath(file, generalAlbum)));
        ASSERT_TRUE(album.connectDatabase(file));
        ASSERT_TRUE(InsertReservedFolderRows(*album.database(), *album.folderList()));
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        ASSERT_TRUE(album.InitSave(persister));
    }

    // A photo added as the intake adds one: next key, file name, row in the unsorted box; then moved to `folder`.
    PhotoPtr addPhoto(Album& album, const FolderListPtr& folder, const QList<QPair<QString, QString>>& values)
    {
        PhotoList& photos = *album.photoList();
        PhotoPtr p = photos.Add();
        const QString key = photos.GetNewKey();
        p->setKey(key);
        p->setPhotoFileName(key + QStringLiteral(".JPG"));
        p->setStampFileName(StampFileNameForKey(key));
        // An unknown key fails the expectation with the key in the message and is skipped, so the
        // rest of the values are still set.
        for (const auto& [k, v] : values) {
            const PropertyPtr prop = p->propertyList()->Item(k);
            EXPECT_TRUE(prop) << k.toStdString();
            if (prop)
                prop->setValue(v);
        }
        // The row is first written into the unsorted box; with a folder it is then moved by its
        // number, and the in-memory folder key becomes the folder's full path, otherwise
        // kUnsortedBoxKey.
        EXPECT_TRUE(AddPhotoData(*album.database(), *p));
        if (folder) {
            EXPECT_TRUE(UpdatePhotoFolderData(*album.database(), *p, folder->FolNumber(), {generalAlbum}));
            p->setFolderKey(folder->FullPath());
        } else {
            p->setFolderKey(kUnsortedBoxKey);
        }
        return p;
    }

    // Opens the album file into `album` as the album lifecycle does.
    bool reopen(Album& album, const QString& file)
    {
        // The same kind and folders as createOnDisk, so the reopened album resolves the same
        // paths; openAlbum's result is returned so a test can check a failed open.
        album.setGeneralAlbum(generalAlbum);
        album.setTemplateFolder(templateFolder);
        album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        return album.openAlbum(persister);
    }

    // Each save helper builds a fresh persister bound to the file, so no persister state carries
    // over from one save to the next.
    bool savePro(Album& album, const QString& file)
    {
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        return album.SavePro(persister, 0);
    }

    bool saveFull(Album& album, const QString& file)
    {
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        return album.saveAlbum(persister);
    }

    // The text of the album file (CP932).
    QString fileText(const QString& file) const { return platform::fromCp932(testsupport::readFile(file)); }

    // The document element of the album file.
    XmlNode fileRoot(const QString& file) const
    {
        // A file that fails to load yields a null XmlNode instead of an element.
        const XmlDocument doc = XmlDocument::load(file);
        return doc ? doc.documentElement() : XmlNode();
    }
};

} // namespace albumfile
