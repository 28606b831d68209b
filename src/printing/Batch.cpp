/*
 * Joins a job's stored file name to its list's folder; gives "" without a list or for a name that
 * is not bare.
 */
#include "printing/Batch.h"

#include "printing/Batchlist.h"

QString Batch::BatchFullPath() const
{
    // Batchlist::Remove and Unregister delete nothing when this gives "".
    if (!m_parent || !Batchlist::IsBareFileName(m_fileName))
        return {};
    return m_parent->BatchFolder() + m_fileName;
}
