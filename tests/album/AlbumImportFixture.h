#pragma once
// Two albums on disk for the import of another album: the other album, made, filled and closed again, and the open
// album the import takes it into.
#include "AlbumFileFixture.h"
#include "OpenWrite.h"

#include "album/AlbumImport.h"
#include "album/AlbumStore.h"
#include "common/ProgressState.h"

#include <functional>

namespace albumimport {

using namespace albumfile;

class AlbumImportTest : public AlbumFileTest {
protected:
    QString otherFile;
    QString otherVersion = QStringLiteral("15.1.0"); // written into the other album's file
    Album open; // the album the photos are imported into

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        otherFile = state.dir() + QStringLiteral("/他現場/Other.qma");
        QDir().mkpath(QFileInfo(otherFile).absolutePath());
    }

    AlbumHeader header(const QString& version = QStringLiteral("15.1.0"), const QString& templateName = kTemplateName)
    {
        return {version, QStringLiteral("他現場アルバム"), templateName};
    }

    // A sorting box with its row, below `parent` (nullptr: at the top).
    FolderListPtr addFolder(Album& album, FolderList* parent, const QString& name)
    {
        SqlDatabase& db = *album.database();
        const qint32 parentNo = parent ? parent->FolNumber() : -1;
        FolderRow row{GetMaxValue(db, QStringLiteral("FOLDERT"), {}, QStringLiteral("FolderNo")) + 1, name,
                      FolderType::User, parentNo,
                      GetMaxValue(db, QStringLiteral("FOLDERT"), {DbEq(QStringLiteral("ParentNo"), parentNo)},
                                  QStringLiteral("POrder"))
                          + 1};
        EXPECT_TRUE(album.store()->InsertFolderData(row));
        FolderListPtr node = album.folderList()->Add(parent);
        node->setKey(name);
        node->setFolderType(FolderType::User);
        node->setFolNumber(row.FolderNo);
        return node;
    }

    // A photo with its file and thumbnail (the bytes name the photo).
    PhotoPtr addPhotoWithFiles(Album& album, const FolderListPtr& folder, const QList<QPair<QString, QString>>& values)
    {
        PhotoPtr p = addPhoto(album, folder, values);
        testsupport::writeFile(p->PhotoFullPath(), "photo " + p->key().toUtf8());
        testsupport::writeFile(p->StampFullPath(), "stamp " + p->key().toUtf8());
        return p;
    }

    // Gives a photo drawings: each name becomes its drawing item n, a file in the drawing folder and a DRAFTT row.
    void addDrawings(Album& album, const PhotoPtr& photo, const QStringList& names)
    {
        PropertyList& list = *photo->propertyList();
        for (int n = 1; n <= names.size(); ++n) {
            const QString v = names[n - 1];
            if (n == 1) {
                list.Item(QStringLiteral("記録形式001"))->setValue(QStringLiteral("PDF"));
                list.Item(QStringLiteral("参考図ファイル名001"))->setValue(v);
                list.Item(QStringLiteral("参考図タイトル001"))->setValue(QStringLiteral("図") + QString::number(n));
            } else {
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("記録形式"), n, QStringLiteral("PDF")));
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("参考図ファイル名"), n, v));
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("参考図ファイル日本語名"), n, QString()));
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("参考図タイトル"), n, QStringLiteral("図") + QString::number(n)));
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("参考図-MIME"), n, QString()));
                ASSERT_TRUE(AddMultiProperty(list, QStringLiteral("付加情報予備"), n, QString()));
            }
            if (IsBareFileName(v))
                testsupport::writeFile(album.photoList()->DraftFolder() + v, "drawing " + v.toUtf8());
        }
        ASSERT_TRUE(AddDraftData(*album.database(), *photo));
    }

    // Makes the other album: `fill` adds its boxes and photos; then it is saved and closed.
    void makeOther(const std::function<void(Album&)>& fill)
    {
        Album other;
        createOnDisk(other, otherFile);
        other.setVersion(otherVersion);
        other.propertyList()->Item(kAlbumNameKey)->setValue(QStringLiteral("他現場アルバム"));
        fill(other);
        ASSERT_TRUE(savePro(other, otherFile));
        other.CloseAlbum();
    }

    // Leaves the other album as a program killed in the middle of a write leaves it: its database part-written, and
    // beside it the journal that undoes the write (hot), held by nobody.
    void leaveOtherHalfWritten()
    {
        const QString database = AlbumDatabasePath(otherFile, false);
        const QString journal = database + QStringLiteral("-journal");
        QByteArray databaseBytes;
        QByteArray journalBytes;
        {
            DbHandle writer;
            ASSERT_TRUE(ConnectDB(database, writer));
            beginLargeWrite(*writer, 100, 1000);
            databaseBytes = testsupport::readFile(database);
            journalBytes = testsupport::readFile(journal);
            writer->exec(QStringLiteral("ROLLBACK"));
        }
        ASSERT_FALSE(journalBytes.isEmpty());
        testsupport::writeFile(database, databaseBytes);
        testsupport::writeFile(journal, journalBytes);
    }

    void makeOpen() { createOnDisk(open, albumFile); }

    AlbumImport::Result import(const AlbumHeader& h)
    {
        ProgressState progress;
        return AlbumImport::ImportAlbum(open, otherFile, h, progress, {16, {}});
    }

    SqlDatabase& db() { return *open.database(); }
    QStringList column(const QString& sql, const QVariantList& binds = {})
    {
        QStringList values;
        SqlStatement st = db().prepare(sql, false);
        st.bindAll(binds);
        while (st.next()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.text(c);
            values << row.join(QLatin1Char('|'));
        }
        return values;
    }
    QString attribute(const PhotoPtr& p, const QString& key) { return p->propertyList()->Item(key)->text(); }
    bool linked()
    {
        return db().isLink(QStringLiteral("FOLDERT2")) || db().isLink(QStringLiteral("PHOTOT2"))
            || db().isLink(QStringLiteral("DRAFTT2"));
    }
    // What the open album holds: rows of every table and its photo list.
    QStringList snapshot()
    {
        QStringList s = column(QStringLiteral("SELECT * FROM FOLDERT ORDER BY rowid"))
            + column(QStringLiteral("SELECT * FROM PHOTOT ORDER BY rowid"))
            + column(QStringLiteral("SELECT * FROM DRAFTT ORDER BY rowid"));
        for (const PhotoPtr& p : *open.photoList())
            s << p->key() + QLatin1Char('|') + p->FolderKey();
        return s;
    }
    QString filesFolderOf(const QString& file) { return filesFolder(file); }
};

} // namespace albumimport
