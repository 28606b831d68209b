#pragma once
// Schema upgrades and the clean-up that run on an album's database every time the album is opened: ConvForData gives
// the database its version table, ConvData12 brings version 1 to version 2, DeleteDumpData repairs rows that lost
// their folder or photo. The album's open runs them on the connection it holds from its first look at the database
// to its end (so that no other program takes the album in between), after the generation backup of the database as
// it was. Each step changes the database in one transaction, so an interrupted step leaves it as it was. The forms
// that take a database file connect to it exclusively and let go again.
#include <QString>

class SqlDatabase;

// The three steps in order on an open connection; false as soon as one fails (it has shown its message).
bool UpgradeAlbumDatabase(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath);
bool ConvForData(SqlDatabase& db);
bool ConvData12(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath);
bool DeleteDumpData(SqlDatabase& db);

// ConvForData: creates the table "Data" with one row Ver = 1 when the database has none. False after a message.
bool ConvForData(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// ConvData12: a version-1 database gets the columns DigestFlg (position 5) and DaihyoFlg, its attribute columns
// move up by one from PCol4 (PCol4 becomes "しない"; a value the old PCol40 held is kept in an added column PCol41),
// DaihyoFlg takes the representative-photo column named by the album's template, the digest list is emptied, the
// named indexes are made and Ver becomes 2. A database whose PHOTOT already has both columns gets only the indexes
// and Ver 2. Other versions are left alone. False after a message; the database is then unchanged.
bool ConvData12(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// DeleteDumpData: photo rows whose folder no longer exists are moved to the end of the unsorted box (folder 1);
// drawing rows whose photo no longer exists are deleted. False after the box titled "DeleteDumpData" (rolled back),
// or after the in-use message naming `albumFilePath` when another connection holds the database.
bool DeleteDumpData(const QString& databasePath, const QString& albumFilePath = QString());

// The three steps in order on one connection to the database file; false as soon as one fails (it has shown its
// message).
bool UpgradeAlbumDatabase(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// The attribute column (PCol n, version-2 layout) of the representative-photo attribute "代表写真" of the template the
// album file names: the 1-based count of the template's photo attributes up to it, drawing items left out. 0 when
// the template has no such attribute. False with `error` set when the album file or the template cannot be read, or
// the template name is no bare file name.
bool RepresentativeColumnOfAlbum(const QString& templateFolder, const QString& albumFilePath, int* column,
                                 QString* error);

// The schema version of an open database: Ver of "Data", 0 when the table is missing.
int AlbumSchemaVersion(SqlDatabase& db);
// Creates the named indexes of the version-2 layout that are missing.
void CreateAlbumIndexes(SqlDatabase& db);
