// The album object: states and flags, a new album from a template, dirty marking, and how it calls its persister.
#include "AlbumFileFixture.h"

#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"

using namespace albumfile;

namespace {

// A persister that records what the album asks of it and answers as told.
class RecordingPersister : public AlbumPersister {
public:
    // Returned as the connection string; the album derives its database path from it before it
    // calls openAlbum, so a path whose database is missing never reaches openAlbum (opens stays
    // 0).
    QString path;
    // What openAlbum and every save return, so a test can take the failure branch without an
    // exception.
    bool answer = true;
    // Makes SavePro throw an AppError, but only after it has recorded the save type, so a save
    // that threw still appears in saveTypes.
    bool throwError = false;
    // One entry per save call, in call order; saveAlbum and InitSave both record 0, so any other
    // value here comes from a direct SavePro call.
    QList<qint16> saveTypes;
    // Runs inside openAlbum while the album is still loading, so a test can fill or inspect the
    // album from the persister's side.
    std::function<void(Album&)> onOpen;
    int opens = 0;

    QString getConnectionString() const override { return path; }
    void setConnectionString(const QString& p) override { path = p; }
    bool openAlbum(Album& album) override
    {
        // Counted before the callback and the answer, so an open that returns false is counted
        // too.
        ++opens;
        if (onOpen)
            onOpen(album);
        return answer;
    }
    bool SavePro(Album& album, qint16 saveType) override
    {
        Q_UNUSED(album);
        // Recorded before the throw check, so a throwing save is listed as well.
        saveTypes << saveType;
        if (throwError)
            throw AppError(75, QStringLiteral("パス/ファイル アクセス エラーです。"));
        return answer;
    }
    // Both entry points funnel into SavePro with type 0, so their calls show up in saveTypes as 0.
    bool saveAlbum(Album& album) override { return SavePro(album, 0); }
    bool InitSave(Album& album) override { return SavePro(album, 0); }
};

class AlbumObject : public AlbumFileTest {};

// Passes only when the call throws InvalidStateError with number 445 and the given description. A
// call that returns adds a failure, and any other exception type escapes and fails the test.
void expectStateError(const std::function<void()>& call, const QString& text)
{
    try {
        call();
        ADD_FAILURE() << "no error raised";
    } catch (const InvalidStateError& e) {
        EXPECT_EQ(e.number(), 445);
        EXPECT_EQ(e.description(), text);
    }
}

// Every call here needs an open album. Each one is refused with the same not-open text, and the
// persister is never reached.
TEST_F(AlbumObject, AnEmptyAlbumRefusesWhatNeedsAnOpenAlbum)
{
    Album album;
    EXPECT_FALSE(album.Enabled());
    EXPECT_TRUE(album.IsNew());
    RecordingPersister persister;
    expectStateError([&] { album.IsDirty(); }, kTextNotOpen);
    expectStateError([&] { album.Dirty(true); }, kTextNotOpen);
    expectStateError([&] { album.getName(); }, kTextNotOpen);
    expectStateError([&] { album.CloseAlbum(); }, kTextNotOpen);
    expectStateError([&] { album.GetPropertyList(); }, kTextNotOpen);
    expectStateError([&] { album.saveAlbum(persister); }, kTextNotOpen);
    expectStateError([&] { album.InitSave(persister); }, kTextNotOpen);
    // Type 0 is refused like the other calls. A non-zero type is handled differently (see
    // ASilentSaveDuringTheOpenEnablesTheAlbum).
    expectStateError([&] { album.SavePro(persister, 0); }, kTextNotOpen);
    EXPECT_TRUE(persister.saveTypes.isEmpty());
}

TEST_F(AlbumObject, CreateAlbumBuildsANewAlbumInMemoryOnly)
{
    Album album;
    album.setTemplateFolder(templateFolder);
    ASSERT_TRUE(album.CreateAlbum(kTemplateName));
    EXPECT_TRUE(album.Enabled());
    EXPECT_TRUE(album.IsNew());
    EXPECT_FALSE(album.IsDirty());
    EXPECT_EQ(album.TemplateName(), kTemplateName);
    EXPECT_EQ(album.Name(), kNewAlbumName);
    // The album's attribute list has one entry per album item of the template. The photo list
    // starts empty, but its property template is already filled from the template's photo items.
    EXPECT_EQ(album.propertyList()->count(), fixtureAlbumItems().size());
    EXPECT_EQ(album.photoList()->PhotoPropertyList()->count(), fixturePhotoItems().size());
    EXPECT_EQ(album.photoList()->count(), 0);
    EXPECT_TRUE(album.exportXML()->DataCheckEnabled());
    EXPECT_FALSE(album.exportXML()->StyleSheetEnabled());
    EXPECT_EQ(album.reportStyle()->FormatName, LayoutFormat::ThreePhotos);
    // CreateAlbum writes nothing: the folder of the album file is still empty afterwards.
    EXPECT_TRUE(QDir(QFileInfo(albumFile).absolutePath()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries));
    // A second CreateAlbum on an enabled album is refused with the already-open text instead of
    // replacing the album.
    expectStateError([&] { album.CreateAlbum(kTemplateName); }, kTextAlreadyOpen);
}

// Every album gets the program version, also under the first environment: a file without one is refused as an old
// format when it is opened again.
TEST_F(AlbumObject, EveryNewAlbumCarriesTheProgramVersion)
{
    // Both environment files are run, so the version is stamped whichever environment is active.
    for (const char* env : {"Orvane2.env", "Orvane1.env"}) {
        Glob().EnvFileName = QString::fromLatin1(env);
        Album album;
        album.setTemplateFolder(templateFolder);
        ASSERT_TRUE(album.CreateAlbum(kTemplateName));
        EXPECT_EQ(album.Version(), GetAppVersionText()) << env;
        EXPECT_FALSE(album.Version().isEmpty());
    }
    // Written and probed as an album file chosen for opening: of the current format.
    Glob().EnvFileName = QStringLiteral("Orvane1.env");
    Album album;
    createOnDisk(album, albumFile);
    // createOnDisk reports through gtest assertions; this stops the test if any of them failed.
    ASSERT_FALSE(HasFatalFailure());
    album.CloseAlbum();
    // The probe classifies the written file as the current format, which relies on the version
    // stamped at creation.
    EXPECT_EQ(CheckAlbumTemplate(albumFile).format, AlbumFormat::Current);
}

TEST_F(AlbumObject, TopLevelFoldersFollowTheStandardsKind)
{
    // Each row gives a standards kind and the expected top-level folders as
    // "key|FolderType|FolNumber". "Koji" does not match "koji" and gets the same single folder as
    // an empty kind.
    const struct {
        const char* kind;
        QStringList expected;
    } cases[] = {
        {"koji", {"工事管理情報|INDEX_C|0", "未整理箱|Temp|1"}},
        {"kojiH28", {"工事管理情報|INDEX_C|0", "未整理箱|Temp|1"}},
        {"sekkei", {"業務管理情報|INDEX_D|0", "未整理箱|Temp|1"}},
        {"", {"未整理箱|Temp|1"}},
        {"Koji", {"未整理箱|Temp|1"}},
    };
    for (const auto& c : cases) {
        Glob().KensaKind = QString::fromLatin1(c.kind);
        Album album;
        album.setTemplateFolder(templateFolder);
        ASSERT_TRUE(album.CreateAlbum(kTemplateName));
        QStringList top;
        for (const FolderListPtr& f : *album.folderList()) {
            top << f->key() + QLatin1Char('|') + f->FolderType() + QLatin1Char('|') + QString::number(f->FolNumber());
            // Every top-level folder has the list itself as its root and no parent.
            EXPECT_EQ(f->Root(), album.folderList().get());
            EXPECT_EQ(f->Parent(), nullptr);
        }
        EXPECT_EQ(top, c.expected) << c.kind;
    }
}

TEST_F(AlbumObject, SortingLevelsOfBothKindsOfAlbum)
{
    // Lists the sorting levels as "key|Caption|text"; the album kind is set before CreateAlbum
    // builds them. A normal album numbers its levels 0 to 5 with the shooting date at 0. A general
    // album puts 電子納品対象 first and gives every level 0.
    auto levels = [this](bool general) {
        Album album;
        album.setGeneralAlbum(general);
        album.setTemplateFolder(templateFolder);
        EXPECT_TRUE(album.CreateAlbum(kTemplateName));
        QStringList out;
        for (const PropertyPtr& p : *album.setFolder()->PhotoPropertyList())
            out << p->key() + QLatin1Char('|') + p->Caption() + QLatin1Char('|') + p->text();
        return out;
    };
    EXPECT_EQ(levels(false), (QStringList{"ダイジェスト対象|ﾀﾞｲｼﾞｪｽﾄ|0", "写真区分|写真区分|1", "工種|工種|2", "種別|種別|3",
                                          "細別|細別|4", "写真タイトル|写真タイトル|5", "撮影年月日|撮影年月日|0"}));
    EXPECT_EQ(levels(true), (QStringList{"電子納品対象|電子納品|0", "ダイジェスト対象|ﾀﾞｲｼﾞｪｽﾄ|0", "写真区分|写真区分|0",
                                         "工種|工種|0", "種別|種別|0", "細別|細別|0", "撮影年月日|撮影年月日|0"}));
}

TEST_F(AlbumObject, ATemplateThatCannotBeUsedGivesFalse)
{
    Album missing;
    missing.setTemplateFolder(templateFolder);
    EXPECT_FALSE(missing.CreateAlbum(QStringLiteral("ない基準")));
    EXPECT_FALSE(missing.Enabled());
    // A missing template produces exactly one message, built from the template folder and the
    // template name joined directly.
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text,
              QStringLiteral("テンプレート読込みエラー（") + templateFolder + QStringLiteral("ない基準）"));

    QList<Item> withoutName = fixtureAlbumItems();
    // Drops the template's first album item; a template written without it also makes CreateAlbum
    // return false.
    withoutName.removeFirst();
    writeTemplate(templateFolder + QStringLiteral("名前なし"), withoutName, fixturePhotoItems());
    Album nameless;
    nameless.setTemplateFolder(templateFolder);
    EXPECT_FALSE(nameless.CreateAlbum(QStringLiteral("名前なし")));
    EXPECT_FALSE(nameless.Enabled());
}

TEST_F(AlbumObject, ChangesMakeTheOpenAlbumDirty)
{
    Album album;
    album.setTemplateFolder(templateFolder);
    ASSERT_TRUE(album.CreateAlbum(kTemplateName));
    // Adding a photo alone leaves the album clean; setting a value on one of its properties marks
    // it dirty.
    PhotoPtr photo = album.photoList()->Add();
    EXPECT_FALSE(album.IsDirty());
    photo->propertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("基礎工"));
    EXPECT_TRUE(album.IsDirty());

    // Resets the flag so that each following change is checked on its own.
    album.Dirty(false);
    album.propertyList()->Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("護岸工事"));
    EXPECT_TRUE(album.IsDirty());

    // A replaced attribute list is listened to instead of the old one.
    album.Dirty(false);
    const PropertyListPtr old = album.propertyList();
    // The clone replaces the list: a change to the old list must leave the album clean, and a
    // change to the new one must mark it dirty.
    album.setPropertyList(old->Clone());
    old->Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("古い一覧"));
    EXPECT_FALSE(album.IsDirty());
    album.propertyList()->Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("新しい一覧"));
    EXPECT_TRUE(album.IsDirty());

    // A save through the persister leaves the album clean and no longer new.
    RecordingPersister persister;
    // A successful save clears both the dirty and the new flags.
    ASSERT_TRUE(album.saveAlbum(persister));
    EXPECT_FALSE(album.IsDirty());
    EXPECT_FALSE(album.IsNew());

    // A failed or faulty save keeps the flags.
    album.Dirty(true);
    album.SetNew(true);
    persister.answer = false;
    // With answer false, InitSave returns false and leaves both flags set.
    EXPECT_FALSE(album.InitSave(persister));
    persister.answer = true;
    persister.throwError = true;
    // The AppError from the persister is caught inside SavePro and turned into false; an escaping
    // exception would fail this check.
    EXPECT_FALSE(album.SavePro(persister, 0));
    EXPECT_TRUE(album.IsDirty());
    EXPECT_TRUE(album.IsNew());
}

// The persister fills the album while it is loading: values set then leave it clean; a silent save with a save type
// other than 0 enables the album for the persister.
TEST_F(AlbumObject, OpeningFillsTheAlbumWithoutDirtyMarks)
{
    Album made;
    createOnDisk(made, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    made.CloseAlbum();

    RecordingPersister persister;
    persister.path = albumFile;
    // During the load the album is loading and not yet enabled, yet GetPropertyList is allowed.
    // Values set here must not mark the album dirty.
    persister.onOpen = [&persister](Album& album) {
        EXPECT_TRUE(album.isLoading());
        EXPECT_FALSE(album.Enabled());
        EXPECT_NO_THROW(album.GetPropertyList());
        album.propertyList()->Add()->setKey(QStringLiteral("アルバム名"));
        album.propertyList()->Item(QStringLiteral("アルバム名"))->setValue(QStringLiteral("開いた"));
        PhotoPtr p = album.photoList()->Add();
        p->propertyList()->Add()->setValue(QStringLiteral("値"));
        // A save of type 1 during the load enables the album, and the persister records only {1}.
        EXPECT_TRUE(album.SavePro(persister, 1));
        EXPECT_TRUE(album.Enabled());
    };
    Album album;
    ASSERT_TRUE(album.openAlbum(persister));
    EXPECT_EQ(persister.saveTypes, QList<qint16>{1});
    EXPECT_TRUE(album.Enabled());
    EXPECT_FALSE(album.isLoading());
    EXPECT_FALSE(album.IsDirty());
    EXPECT_FALSE(album.IsNew());
    // The album name is read from the アルバム名 property filled in during the load.
    EXPECT_EQ(album.Name(), QStringLiteral("開いた"));
    ASSERT_TRUE(album.database());
    EXPECT_EQ(QFileInfo(album.database()->path()).canonicalFilePath(),
              QFileInfo(AlbumDatabasePath(albumFile, false)).canonicalFilePath());
    album.CloseAlbum();
    // CloseAlbum drops the database connection.
    EXPECT_FALSE(album.database());
}

// A general album's database lies in "<name>I.Files".
TEST_F(AlbumObject, AGeneralAlbumsDatabaseLiesInItsIFilesFolder)
{
    // For a general album, the database lies in a folder named after the file's base name plus
    // "I.Files": B.qmb → BI.Files/B.db.
    const QString file = state.dir() + QStringLiteral("/一般/B.qmb");
    const QString db = state.dir() + QStringLiteral("/一般/BI.Files/B.db");
    ASSERT_TRUE(CreateAlbumDatabase(db));
    RecordingPersister persister;
    persister.path = file;
    Album album;
    album.setGeneralAlbum(true);
    ASSERT_TRUE(album.openAlbum(persister));
    ASSERT_TRUE(album.database());
    EXPECT_EQ(QFileInfo(album.database()->path()).canonicalFilePath(), QFileInfo(db).canonicalFilePath());
}

TEST_F(AlbumObject, AMissingDatabaseFailsTheOpenBeforeThePersister)
{
    RecordingPersister persister;
    // No database exists under this folder, so the open fails before the persister is consulted
    // and leaves no loading flag and no connection.
    persister.path = state.dir() + QStringLiteral("/無い/X.qma");
    Album album;
    EXPECT_FALSE(album.openAlbum(persister));
    EXPECT_EQ(persister.opens, 0);
    EXPECT_FALSE(album.Enabled());
    EXPECT_FALSE(album.isLoading());
    EXPECT_FALSE(album.database());
}

TEST_F(AlbumObject, ASilentSaveDuringTheOpenEnablesTheAlbum)
{
    Album album;
    RecordingPersister persister;
    // On a closed album, type 0 is refused with the not-open error, while type 1 enables the album
    // and reaches the persister.
    expectStateError([&] { album.SavePro(persister, 0); }, kTextNotOpen);
    ASSERT_TRUE(album.SavePro(persister, 1));
    EXPECT_TRUE(album.Enabled());
    EXPECT_EQ(persister.saveTypes, QList<qint16>{1});
}

// An album filled from a delivery listing has no database: its lists write no rows, and closing it leaves the open
// album's database and index data alone.
TEST_F(AlbumObject, AListingAlbumLeavesTheOpenAlbumAlone)
{
    Album open;
    createOnDisk(open, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    // This index data is checked again after the listing album closes, to show that the close left
    // it alone.
    open.setIndexData(XmlDocument::parseText(QStringLiteral("<Index><P/></Index>")).documentElement());

    struct Reader : AlbumListingReader {
        bool HTMLOpen(Album& album) override
        {
            EXPECT_TRUE(album.isLoading());
            album.propertyList()->Add()->setKey(kAlbumNameKey);
            return true;
        }
    } reader;
    Album listing;
    // The reader fills the album while it is loading. Afterwards the album is enabled, not new and
    // clean, and its lists have no store.
    ASSERT_TRUE(listing.HTMLOpen(reader));
    EXPECT_TRUE(listing.Enabled());
    EXPECT_FALSE(listing.IsNew());
    EXPECT_FALSE(listing.IsDirty());
    EXPECT_EQ(listing.photoList()->store(), nullptr);
    EXPECT_EQ(listing.folderList()->store(), nullptr);
    // Closing the listing album must leave the other album's connection, index data and photo
    // store untouched.
    listing.CloseAlbum();
    EXPECT_TRUE(open.database());
    EXPECT_FALSE(open.indexData().isNull());
    EXPECT_NE(open.photoList()->store(), nullptr);

    struct Failing : AlbumListingReader {
        bool HTMLOpen(Album&) override { throw AppError(53, QStringLiteral("ファイルが見つかりません。")); }
    } failing;
    Album other;
    // A reader that throws makes HTMLOpen return false and leaves the album disabled.
    EXPECT_FALSE(other.HTMLOpen(failing));
    EXPECT_FALSE(other.Enabled());
}

TEST_F(AlbumObject, NameAndTheCustomerEditionsFileName)
{
    Album album;
    album.setTemplateFolder(templateFolder);
    ASSERT_TRUE(album.CreateAlbum(kTemplateName));
    // The check is true only once both 工事件名org and 請負者名org hold values. HalFilename joins them in
    // that order ("鉄塔建替" + "山田建設"), while getName stays empty.
    EXPECT_FALSE(album.HalFilenameCheck());
    album.propertyList()->Item(QStringLiteral("工事件名org"))->setValue(QStringLiteral("鉄塔建替"));
    EXPECT_FALSE(album.HalFilenameCheck());
    album.propertyList()->Item(QStringLiteral("請負者名org"))->setValue(QStringLiteral("山田建設"));
    EXPECT_TRUE(album.HalFilenameCheck());
    EXPECT_EQ(album.HalFilename(), QStringLiteral("鉄塔建替山田建設"));
    EXPECT_EQ(album.getName(), QString());
}

// The album's lists write their rows through the database open at the time of each call, also for a new album whose
// database was made after CreateAlbum.
TEST_F(AlbumObject, ANewAlbumsTreeWritesItsRowsOnceTheDatabaseIsOpen)
{
    Album album;
    createOnDisk(album, albumFile);
    ASSERT_FALSE(HasFatalFailure());
    // The new folder's row is written through the database that createOnDisk opened after
    // CreateAlbum, under the folder's new number.
    const FolderListPtr added = album.folderList()->Copy(
        nullptr, *album.folderList()->newFolder(QStringLiteral("新しいフォルダ"), FolderType::User), QString());
    ASSERT_TRUE(added);
    EXPECT_EQ(album.database()->scalar(QStringLiteral("SELECT FolderMei FROM FOLDERT WHERE FolderNo=?"), {added->FolNumber()})
                  .toString(),
              QStringLiteral("新しいフォルダ"));
    EXPECT_TRUE(album.folderList()->searchRemove(QStringLiteral("新しいフォルダ")));
    // After the removal, only the two rows a new album's FOLDERT holds are left.
    EXPECT_EQ(GetRecordCount(*album.database(), QStringLiteral("FOLDERT")), 2);
}

} // namespace
