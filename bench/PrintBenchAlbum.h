#pragma once
// The album of the print benchmarks: a site album of camera JPEGs, different pictures in turn ("3Photos" with six
// attributes, every tenth photo with a drawing beside it), made by a child process, opened with its print data, and
// the album print dialog opened on it as the print-settings command opens it.
#include "BenchAlbum.h"
#include "CameraJpeg.h"

#include "printing/AlbumPrintDataReader.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/mdl_PrintSetting.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

inline QString printAlbumFile(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

// Drops a file from the page cache once it is on the disk, so that its next read comes from the disk as a photo
// not looked at for a while does.
inline void dropFromPageCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Drops every file of `folder` from the page cache.
inline void dropFolderFromPageCache(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        dropFromPageCache(folder + QLatin1Char('/') + name);
}

// Copies `source` to `target` with the kernel's copy (copy_file_range); false when it fails.
inline bool kernelCopy(const QString& source, const QString& target)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    struct stat st {};
    bool ok = out >= 0 && ::fstat(in, &st) == 0;
    for (off_t left = ok ? st.st_size : 0; ok && left > 0;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        ok = n > 0;
        left -= ok ? n : 0;
    }
    ::close(in);
    if (out >= 0)
        ::close(out);
    return ok;
}

// The number of different camera pictures the photos of the album take in turn.
constexpr int kCameraPictures = 8;

// Makes the album of `photos` photos in `folder`: the photos are camera JPEGs of 4000 × 3000, kCameraPictures
// different pictures in turn (the first of them also as camera.jpg), every drawing the same drawing. The files are
// second names (hard links) of those pictures - the album's opener reads no symbolic link out of the album - or with
// `distinct` files of their own (each read from the disk the first time, as the photos of an album are).
inline bool makePrintAlbum(const QString& folder, int photos, bool distinct = false)
{
    useInstallation(folder);
    const QString file = printAlbumFile(folder);
    if (!makeAlbum(file, [photos](SqlDatabase& db, const PropertyList& attributes) {
            fillSiteAlbum(db, attributes, {photos, 10, 4, 10});
        }))
        return false;
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    QStringList cameras;
    const QList<QByteArray> encoded = cameraJpegs(kCameraPictures);
    for (int i = 0; i < kCameraPictures; ++i) {
        cameras << folder + (i == 0 ? QStringLiteral("/camera.jpg") : QStringLiteral("/camera%1.jpg").arg(i));
        QFile picture(cameras.last());
        if (!picture.open(QIODevice::WriteOnly) || picture.write(encoded[i]) != encoded[i].size())
            return false;
    }
    const QString drawing = folder + QStringLiteral("/drawing.jpg");
    if (!cameraImage(kCameraPictures).scaled(1600, 1200).save(drawing, "JPEG", 92))
        return false;
    const auto place = [distinct](const QString& source, const QString& target) {
        if (!distinct)
            return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
        if (!kernelCopy(source, target))
            return false;
        dropFromPageCache(target);
        return true;
    };
    for (int n = 1; n <= photos; ++n) {
        if (!place(cameras[n % kCameraPictures], files + QStringLiteral("Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0'))))
            return false;
        if (n % 10 == 0)
            place(drawing, files + QStringLiteral("Draft/D%1.JPG").arg(n / 10, 7, 10, QLatin1Char('0')));
    }
    return true;
}

// The album made in `folder`, open, with its print layout and print data.
class PrintBenchAlbum {
public:
    // Opens the album and reads its print data; only the first `photos` photos are printed (0: all).
    bool open(const QString& folder, int photos = 0)
    {
        useInstallation(folder);
        m_file = printAlbumFile(folder);
        if (!openAlbum(m_album, m_file))
            return false;
        ReportStyle& r = *m_album.reportStyle();
        r.FormatName = LayoutFormat::ThreePhotos;
        r.PhotoCountVertical = 3;
        r.PhotoCountHorizontal = 1;
        r.PhotoPropertyListEnabled = true;
        r.DraftEnabled = true;
        r.DraftLarge = false;
        auto chosen = m_album.photoList()->PhotoPropertyList()->Clone();
        const QStringList keys = {QStringLiteral("写真区分"), QStringLiteral("工種"),     QStringLiteral("種別"),
                                  QStringLiteral("写真タイトル"), QStringLiteral("撮影箇所"), QStringLiteral("撮影年月日")};
        for (const PropertyPtr& p : *chosen)
            p->setValue(keys.contains(p->key()) ? QStringLiteral("1") : QStringLiteral("0"));
        r.setPhotoPropertyList(chosen);
        AlbumPrintDataReader reader(*m_album.database());
        if (!mdl_PrintSetting::GetAlbumPrintData(reader, m_data, -999))
            return false;
        if (photos > 0) {
            // The entries up to the last photo printed (its drawings with it).
            size_t keep = 0;
            int counted = 0;
            while (keep < m_data.PrintPhotoList.size()
                   && (counted < photos || m_data.PrintPhotoList[keep].IsDraft)) {
                counted += m_data.PrintPhotoList[keep].IsDraft ? 0 : 1;
                ++keep;
            }
            m_data.PrintPhotoList.resize(keep);
        }
        return true;
    }

    // The dialog with the print-settings command's calling order; `persister` makes the refresh's persister.
    std::unique_ptr<AlbumPrintSettingUI> dialog(AlbumPrintSettingUI::PersisterFactory persister = {})
    {
        AlbumPrintContext context;
        context.albumFilePath = m_file;
        context.database = m_album.database();
        auto d = std::make_unique<AlbumPrintSettingUI>(context);
        if (persister)
            d->setPersisterFactory(std::move(persister));
        d->setTargetFolder(QString());
        d->setIsAllAlbum(true);
        d->setVsPrinter(d->printer());
        d->setPhotoPropertyList(m_album.photoList()->PhotoPropertyList());
        d->setReportStyle(m_album.reportStyle());
        d->setPrintData(&m_data);
        d->setAlbum(&m_album);
        return d;
    }

    const PrintData& data() const { return m_data; }
    Album& album() { return m_album; }
    // The album's photo and drawing folders.
    QString photoFolder() const { return AlbumFilesFolder(m_file, false) + QStringLiteral("/Photo"); }
    QString drawingFolder() const { return AlbumFilesFolder(m_file, false) + QStringLiteral("/Draft"); }

private:
    QString m_file;
    Album m_album;
    PrintData m_data;
};

} // namespace bench
