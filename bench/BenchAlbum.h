#pragma once
// Albums for the benchmarks: made with the installation's public-works template (from the build's program folder)
// and opened as the album lifecycle opens them.
#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumPersisterQma.h"
#include "common/AppState.h"
#include "common/ProgressSink.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace bench {

inline const QString kTemplate = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

// The build's installation as the program folder, settings kept under `folder`, the template's standard chosen.
inline void useInstallation(const QString& folder)
{
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    platform::SettingsStore::setBaseFolder(folder + QStringLiteral("/settings"));
    AppState& g = Glob();
    g.KensaKind = QStringLiteral("koji");
    g.KensaModeFile = QStringLiteral("MLIT_KOJI_H2803.xml");
}

inline QString templateFolder()
{
    return platform::programFolder() + QStringLiteral("/Template/");
}

// A new album at `file`, its database filled by `fill` (given the photo attributes) before the album is saved and
// closed; false when it could not be made.
inline bool makeAlbum(const QString& file, const std::function<void(SqlDatabase&, const PropertyList&)>& fill = {})
{
    Album album;
    album.setTemplateFolder(templateFolder());
    album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    if (!album.CreateAlbum(kTemplate))
        return false;
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
        QDir().mkpath(files + QLatin1String(sub));
    album.photoList()->setPhotoFolder(files + QStringLiteral("Photo/"));
    album.photoList()->setStampFolder(files + QStringLiteral("Stamp/"));
    album.photoList()->setDraftFolder(files + QStringLiteral("Draft/"));
    const QString dbPath = AlbumDatabasePath(file, false);
    if (!CreateAlbumDatabase(dbPath) || !album.connectDatabase(file))
        return false;
    if (fill)
        fill(*album.database(), *album.photoList()->PhotoPropertyList());
    AlbumPersisterQma persister;
    persister.setConnectionString(file);
    const bool saved = album.InitSave(persister) && album.SavePro(persister, 0);
    album.CloseAlbum();
    return saved;
}

// Opens the album at `file` into `album`, its loading shown on `progress` when one is given.
inline bool openAlbum(Album& album, const QString& file, ProgressSink* progress = nullptr)
{
    album.setTemplateFolder(templateFolder());
    album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    AlbumPersisterQma persister;
    persister.setConnectionString(file);
    persister.setProgressSink(progress);
    return album.openAlbum(persister);
}

} // namespace bench
