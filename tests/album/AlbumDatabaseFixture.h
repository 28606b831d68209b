#pragma once
// A fresh album database for every test: a copy of the built template in a temporary album's files folder, opened
// as the album's connection, with a scripted message seam.
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

class AlbumDatabaseTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString albumFile;
    QString dbPath;
    DbHandle connection; // the album's exclusive connection

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        albumFile = state.dir() + QStringLiteral("/Album.qma");
        dbPath = AlbumDatabasePath(albumFile, false);
        ASSERT_TRUE(CreateAlbumDatabase(dbPath));
        ASSERT_TRUE(ConnectDB(dbPath, connection, albumFile));
    }

    void TearDown() override
    {
        connection.reset();
        PhotoListDBSorted() = false;
    }

    SqlDatabase& db() { return *connection; }

    // A FOLDERT row written directly.
    void folder(qint32 no, const QString& name, const QString& type, qint32 parent, qint32 order)
    {
        db().execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) VALUES (?,?,?,?,?)"),
                     {no, name, type, parent, order});
    }

    // The values of one column over a query, as text.
    QStringList column(const QString& sql, const QVariantList& binds = {})
    {
        QStringList values;
        SqlStatement st = db().prepare(sql, false);
        st.bindAll(binds);
        while (st.next())
            values << st.text(0);
        return values;
    }
};

// An attribute list with the given keys (values empty).
inline PropertyListPtr attributeList(const QStringList& keys)
{
    auto list = std::make_shared<PropertyList>();
    for (const QString& k : keys)
        list->Add()->setKey(k);
    return list;
}
