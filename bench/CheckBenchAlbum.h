#pragma once
// The album the data check's benchmarks run on: a template of the given photo items and check rules, the
// installation's replacement table in a data folder of its own, the album made from the template with its photo
// folder, photos numbered P0000001 on, and the check prepared once the photos are there.
#include "album/Album.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/Property.h"
#include "check/DataCheck.h"
#include "check/mdl_StrConv.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace bench {

class CheckBenchAlbum {
public:
    // `photoItems`: the "Property" elements of the template's photo list; `check`: its "Check" element.
    CheckBenchAlbum(const QString& photoItems, const QString& check)
    {
        const QString templates = dir.path() + QStringLiteral("/Template/");
        const QString name = QStringLiteral("性能試験");
        QDir().mkpath(templates);
        platform::writeTextCp932(
            templates + name,
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<OrvaneTemplate><BasePropertyList/>"
                "<AlbumPropertyList><Property Key=\"アルバム名\" Caption=\"アルバム名\"/></AlbumPropertyList>"
                "<PhotoPropertyList>\r\n")
                + photoItems + QStringLiteral("</PhotoPropertyList>") + check
                + QStringLiteral("</OrvaneTemplate>\r\n"));
        dataFolder = dir.path() + QStringLiteral("/data");
        QDir().mkpath(dataFolder + QStringLiteral("/IniFiles"));
        QFile::copy(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/IniFiles/SConvert.ini"), StrConvFilePath(dataFolder));
        album.setTemplateFolder(templates);
        album.CreateAlbum(name);
        photoFolder = dir.path() + QStringLiteral("/Photo/");
        QDir().mkpath(photoFolder);
        album.photoList()->setPhotoFolder(photoFolder);
    }

    // Photo `n` with its file name; its file is the caller's.
    PhotoPtr addPhoto(int n, const QString& folderKey)
    {
        const PhotoPtr photo = album.photoList()->Add();
        const QString key = QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
        photo->setKey(key);
        photo->setPhotoFolder(photoFolder);
        photo->propertyList()->Item(QStringLiteral("写真ファイル名"))->setValue(key + QStringLiteral(".JPG"));
        photo->setFolderKey(folderKey);
        return photo;
    }
    QString photoPath(const PhotoPtr& photo) const { return photoFolder + photo->key() + QStringLiteral(".JPG"); }

    // The check of the whole album, prepared with the installation's tables.
    DataCheck& prepare()
    {
        CheckEnvironment env;
        env.programFolder = QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR);
        env.dataFolder = dataFolder;
        check = std::make_unique<DataCheck>(env, CheckHooks{});
        check->setAlbum(&album);
        check->setIsAllAlbum(true);
        check->Prepare();
        return *check;
    }

    QTemporaryDir dir;
    QString dataFolder;
    QString photoFolder;
    Album album;
    std::unique_ptr<DataCheck> check;
};

} // namespace bench
