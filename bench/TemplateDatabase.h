#pragma once
// A fresh album database for the benchmarks: the new-album statements of data/DBT/Template.sql (PICTORUM_TEMPLATE_SQL,
// defined by the benchmark's target) run on a new file, enciphered with the default password.
#include "album/AlbumDatabaseKey.h"
#include "album/SqlEngine.h"

#include <QFile>
#include <QString>

#include <memory>

namespace bench {

inline std::unique_ptr<SqlDatabase> templateDatabase(const QString& path)
{
    QFile::remove(path);
    auto db = SqlDatabase::open(path, kDefaultAlbumDatabasePassword, SqlDatabase::Mode::Create);
    QFile sql(QStringLiteral(PICTORUM_TEMPLATE_SQL));
    if (!sql.open(QIODevice::ReadOnly))
        throw DbError(1, QStringLiteral("template SQL not found"));
    db->exec(QString::fromUtf8(sql.readAll()));
    return db;
}

} // namespace bench
