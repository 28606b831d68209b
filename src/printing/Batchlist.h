#pragma once
// The user's print jobs: the list file "BatchList.xml" in the folder "Batch" of the per-user data folder, and a job
// file per job beside it. The main window makes one list when it prepares itself and hands it to the album print
// dialog (which registers jobs) and to the batch print window (which prints and deletes them).
//
// Two programs of the user register and delete jobs at the same time: a registration or a deletion changes the list
// file as it stands (Register, Unregister: read, changed and written holding its lock, platform/UserFile.h), never
// the copy this program read earlier, and the list in memory then becomes what was written; the batch print window
// shows the list file as it stands (Reload).
//
// The list file is Shift_JIS XML: the declaration, the root "BatchList" and one "Batch" element per job with the
// attributes "BatchName" and "BatchFileName" in this order, no indentation. Keys are not stored: a loaded list
// numbers its jobs afresh from B0000000 in file order, while each job keeps its stored file name. A new job's key is
// therefore chosen so that its file name (key + ".BATCH") belongs to no listed job and to no file in the folder.
//
// A stored file name is used only as a bare file name inside the folder; any other entry stays listed, but its file
// is never opened or deleted.
#include "printing/Batch.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class Batchlist {
public:
    Batchlist() = default;
    ~Batchlist();
    Batchlist(const Batchlist&) = delete;
    Batchlist& operator=(const Batchlist&) = delete;

    // The list file's name ("BatchList.xml").
    const QString& BatchFileName() const { return m_fileName; }
    void setBatchFileName(const QString& fileName) { m_fileName = fileName; }
    // The folder of the list file and of the job files, with a trailing separator.
    const QString& BatchFolder() const { return m_folder; }
    void setBatchFolder(const QString& folder) { m_folder = folder; }
    // The list file's path.
    QString ListFilePath() const { return m_folder + m_fileName; }

    // Appends a new job with this list as its parent and a free key (NewBatchKey).
    BatchPtr Add();
    // Takes the job of `key` out of the list and deletes its job file; nothing when no job has that key.
    void Remove(const QString& key);
    // The job of `key`; nullptr when none has it.
    BatchPtr Item(const QString& key) const;
    // The jobs in list order.
    const QList<BatchPtr>& items() const { return m_items; }
    int Count() const { return int(m_items.size()); }

    // Appends the jobs of the list file: keys numbered afresh (the first "B" + n no job has), the stored names and
    // file names. False when there is no list file; false after the parse-error message when it is refused (not a
    // regular file, larger than kMaxListBytes) or does not parse; false when an entry lacks one of its two
    // attributes (the jobs read before it stay).
    bool Load();
    // The largest list file read: a line per print job.
    static constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;
    // Writes the list file as this list holds it, replacing it whole whatever it holds. False when it cannot be
    // written (the file stays as it was), with `errorText` (when given) saying why, naming the file.
    bool Save(QString* errorText = nullptr) const;

    // Makes the list what the list file holds now, without a word: a job listed before keeps its key and its Batch
    // (found by its stored file name, case ignored), a job new to the list takes a key this list never gave, a job
    // the file no longer names goes. No list file is an empty list. False, the list left as it was, with
    // `errorText` (naming the file) when the file is refused, does not parse or has an entry without its two
    // attributes.
    bool Reload(QString* errorText = nullptr);
    // Registers the job `name` whose file `fileName` lies in the folder: holding the list file's lock, the job is
    // added at the end of the list as the file holds it now and the file written; the list becomes what was written.
    // False, nothing written, with `errorText` (naming the file) when the list file cannot be read whole (as Reload)
    // or written.
    bool Register(const QString& name, const QString& fileName, QString* errorText = nullptr);
    // Takes the job of `key` out of the list file as it holds it now (the entry of its stored file name, case
    // ignored; holding the file's lock), then deletes its job file; the list becomes what was written. A job the
    // file no longer names (another program took it out) only leaves this list. False, nothing changed or deleted,
    // with `errorText` as Register.
    bool Unregister(const QString& key, QString* errorText = nullptr);
    // Makes an empty job file of a name no job and no file of the folder has ("B" + digits + ".BATCH", made with
    // O_EXCL: of two programs choosing at once each gets its own) and answers its name; "" with `errorText` naming
    // the file when none can be made. The registration writes the job into it and then registers it.
    QString ReserveJobFile(QString* errorText = nullptr) const;
    // Removes from the folder what a registration killed on its way left there: the list's and the job files' marked
    // temporaries, and job files ("B" + digits + ".BATCH") that the list file, read afresh, does not name. Only while
    // no registration holds the folder (platform::FolderAlone; a registration holds it from before its job file is
    // made until the list names it), and nothing when the list file cannot be read whole. The number of files
    // removed.
    int RemoveDeadJobFiles() const;

    // The first free key "B" + n (seven digits at least) for n = 0, 1, 2 ...: no job has it as key, and its file
    // name key + ".BATCH" is neither a listed job's file name nor a file in the folder (case ignored).
    QString NewBatchKey() const;
    bool ExistsBatch(const QString& key) const { return IndexOfBatch(key) > 0; }
    // The 1-based position of the job of `key`; 0 when none.
    int IndexOfBatch(const QString& key) const;

    // Whether `name` is taken: equal to a listed job's name once leading and trailing blanks are removed from both.
    bool NameInUse(const QString& name) const;
    // A stored file name that may be used inside the folder: not empty, no "/", "\" or ":", not "." or "..".
    static bool IsBareFileName(const QString& fileName);

private:
    // Appends a job of `key`.
    BatchPtr append(const QString& key);
    // The list becomes `entries` (name, file name), the jobs listed before keeping their keys (Reload).
    void adopt(const QList<QPair<QString, QString>>& entries);
    // Changes the list file as it holds it now (holding its lock): `edit` changes its entries and answers whether to
    // write them; the list then becomes what was written.
    bool changeList(const std::function<bool(QList<QPair<QString, QString>>&)>& edit, QString* errorText);

    QString m_fileName;
    QString m_folder;
    QList<BatchPtr> m_items;
    qint64 m_keysGiven = 0; // one above the highest key number this list has given
    void noteKey(const QString& key);
};

// A registration of a new job on its way, as the print dialog makes one: what registrations killed on their way left
// goes first (RemoveDeadJobFiles), then the folder is held (platform::holdFolder: no other registration's sweep
// takes the job file while no list names it) and a job file reserved (ReserveJobFile) until the job is registered
// (Register) or given up (its file deleted), which the end of this does unless it was registered.
class JobRegistration {
public:
    explicit JobRegistration(Batchlist& list);
    ~JobRegistration();
    JobRegistration(const JobRegistration&) = delete;
    JobRegistration& operator=(const JobRegistration&) = delete;

    // The job file's path; "" when none could be made (failure() says why, naming the file).
    const QString& filePath() const { return m_path; }
    const QString& failure() const { return m_failure; }
    // Adds the job `name` to the list (Batchlist::Register); false with `errorText` as that gives it (the job file
    // stays until this ends).
    bool registerAs(const QString& name, QString* errorText = nullptr);
    // Deletes the job file at once.
    void giveUp();

private:
    Batchlist& m_list;
    int m_hold = -1;
    QString m_fileName;
    QString m_path;
    QString m_failure;
    bool m_registered = false;
};

// The extension of the job files.
inline const QString kBatchFileExtension = QStringLiteral(".BATCH");
