#pragma once
// One stored print job: an album print rendered once and kept as a job file beside the job list, so that it can be
// printed again later without the album. The list (Batchlist) gives it its key when it is added.
#include <QString>

#include <memory>

class Batchlist;

class Batch {
public:
    // The list that holds the job; nullptr once it was taken out.
    Batchlist* Parent() const { return m_parent; }
    void setParent(Batchlist* parent) { m_parent = parent; }
    // "B" followed by seven digits (more once the numbers need them), unique within the list.
    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // The job name the user gave.
    const QString& BatchName() const { return m_name; }
    void setBatchName(const QString& name) { m_name = name; }
    // The job file's name (no folder): the key followed by ".BATCH" when the job was registered.
    const QString& BatchFileName() const { return m_fileName; }
    void setBatchFileName(const QString& fileName) { m_fileName = fileName; }
    // The job file in the list's folder; "" without a list, and for a stored file name that is not a bare file name
    // (such a file is never opened or deleted).
    QString BatchFullPath() const;

private:
    Batchlist* m_parent = nullptr;
    QString m_key;
    QString m_name;
    QString m_fileName;
};

using BatchPtr = std::shared_ptr<Batch>;
