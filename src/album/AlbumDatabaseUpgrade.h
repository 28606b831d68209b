#pragma once
// Schema upgrades and the clean-up that run on an album's database every time the album is opened: ConvForData gives
// the database its version table, ConvData12 brings version 1 to version 2, DeleteDumpData repairs rows that lost
// their folder and names drawing rows whose photo is not found. The album's open runs them on the connection it holds from its first look at the database
// to its end (so that no other program takes the album in between), after the generation backup of the database as
// it was, all three in one transaction: the database is brought to the current form whole, or left as it was. With
// an album open, "FileOpen" tries them on the chosen album's database and undoes them before it closes the open
// album, so that a database they cannot bring to the current form is refused while that album stays open.
//
// A step that fails is told in the program's words (the engine's own goes to the diagnostic log). The forms that
// take a database file connect to it exclusively and let go again.
#include <QString>

class AppError;
class SqlDatabase;
struct DamagedRows;

// The three steps in order on an open connection, in one transaction; false after the refusal naming the album
// (UpgradeRefusalText, titled "アルバムOPENエラー"), the database then as it was. The photo rows the clean-up moved to
// the unsorted box are added to `damaged`.
bool UpgradeAlbumDatabase(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath,
                          DamagedRows* damaged = nullptr);
// The same steps tried and undone, whatever happens: true (after the same refusal) when they cannot bring the
// database to the current form. Nothing of the database changes.
bool RefuseAlbumUpgrade(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath);
// Why the steps cannot bring the database of `albumFilePath` to the current form, in the program's words; "" when
// they can (or did, with `keep`: otherwise they are undone). The photo rows the clean-up moved go to `damaged`.
QString RunAlbumUpgrades(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath, bool keep,
                         DamagedRows* damaged = nullptr);
// The refusal of an album whose database the upgrades cannot bring to the current form: the album file, that it
// cannot be opened, and why (`reason`, from RunAlbumUpgrades).
QString UpgradeRefusalText(const QString& albumFilePath, const QString& reason);
// Why a step failed, in the program's words: the step's own reason for what it refuses itself, else the engine's
// failure by its number (the engine's text goes to the diagnostic log with `step`).
QString UpgradeFailureReason(const AppError& error, const QString& step);

// Each step alone on an open connection, in a transaction of its own; false after a box titled with the step's
// name that says why in the program's words (the database then as it was).
bool ConvForData(SqlDatabase& db);
bool ConvData12(SqlDatabase& db, const QString& templateFolder, const QString& albumFilePath);
bool DeleteDumpData(SqlDatabase& db, DamagedRows* damaged = nullptr);

// ConvForData: creates the table "Data" with one row Ver = 1 when the database has none. False after a message.
bool ConvForData(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// ConvData12: a version-1 database gets the columns DigestFlg (position 5) and DaihyoFlg, its attribute columns
// move up by one from PCol4 (PCol4 becomes "しない"; a value the old PCol40 held is kept in an added column PCol41),
// DaihyoFlg takes the representative-photo column named by the album's template, the digest list is emptied, the
// named indexes are made and Ver becomes 2. A database whose PHOTOT already has both columns gets only the indexes
// and Ver 2. Other versions are left alone. A database that already holds the table the rebuild makes (PHOTOT_v2:
// an upgrade of another program stopped half-way) or a table at the name of an index is refused. False after a
// message; the database is then unchanged.
bool ConvData12(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// DeleteDumpData: photo rows whose folder no longer exists are moved to the end of the unsorted box (folder 1);
// drawing rows whose photo is not found (DrawingOwnerNumber) are kept and named (DamagedRows). False after the box
// titled "DeleteDumpData" (rolled back), or after the in-use message naming `albumFilePath` when another connection
// holds the database.
bool DeleteDumpData(const QString& databasePath, const QString& albumFilePath = QString());

// The three steps in order on one connection to the database file, in one transaction; false as soon as one fails
// (after the refusal naming the album).
bool UpgradeAlbumDatabase(const QString& templateFolder, const QString& albumFilePath, const QString& databasePath);

// The attribute column (PCol n, version-2 layout) of the representative-photo attribute "代表写真" of the template the
// album file names: the 1-based count of the template's photo attributes up to it, drawing items left out. 0 when
// the template has no such attribute. False with `error` set (in the program's words, naming the file; no message
// is shown) when the album file or the template cannot be read, or the template name is no bare file name.
bool RepresentativeColumnOfAlbum(const QString& templateFolder, const QString& albumFilePath, int* column,
                                 QString* error);

// The schema version of an open database: Ver of "Data", 0 when the table is missing.
int AlbumSchemaVersion(SqlDatabase& db);
// Creates the named indexes of the version-2 layout that are missing; a table or view at the name of one is refused
// (AppError in the program's words).
void CreateAlbumIndexes(SqlDatabase& db);
