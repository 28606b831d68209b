#pragma once
// The pictures the photo list draws for its photos - thumbnails for the thumbnail view and the grid, blackboard
// pictures for the grid - loaded when they are first asked for and kept within a memory budget. Loading runs on a
// few worker threads, the picture asked for last first: the rows and items being drawn come before those scrolled
// past, and the window never waits for a file. A thumbnail file that is missing or empty is made again: from the
// photo when its file is there, else from the placeholder "NoData.jpg" (ReadThumbnail). The thumbnails and blackboard
// pictures are files of the album, opened as such (common/ShownImage.h): nothing a link out of the album leads to is
// shown.
//
// No widget here; the pane asks for pictures while its views paint and repaints a row or item when `loaded` says
// its picture has come.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <memory>

// A photo's thumbnail as it is shown. Its file is made again first when it is missing or empty (older versions wrote
// a thumbnail under its own name, and a kill at its start left it empty): from the photo (`photoPath`) when its file
// is there, else from the placeholder `noDataPath` when one is given. Null when it can be neither read nor made;
// `reason` then says why a file that is there is not shown (a link out of the album, damage) and `about` (when given)
// which file that is: the thumbnail, or the photo it could not be made of (a damaged photo, judged before anything of
// it is decoded). It is read as a file of the album (ImageFileOf::Album). Stored paths ("\" and any case) accepted.
QImage ReadThumbnail(const QString& stampPath, const QString& photoPath, const QString& noDataPath = QString(),
                     QString* reason = nullptr, QString* about = nullptr);
// Whether ReadThumbnail has a file to give a picture from, judged by the files alone (nothing is read or made): the
// thumbnail is there and not empty, or the file it is made again from is there. A thumbnail that is there but
// cannot be read is not told apart here.
bool ThumbnailCanBeHad(const QString& stampPath, const QString& photoPath, const QString& noDataPath = QString());

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    enum class Kind { Stamp, Board };
    // Where one photo's pictures lie (stored paths: "\" and any case accepted).
    struct Source {
        QString stampPath; // its thumbnail file
        QString photoPath; // its photo file
        QString boardPath; // its blackboard picture
        // Its files are still being put in place (a photo of an intake batch): nothing is read or made for it
        // until it is asked again without this; its thumbnail comes through `put` meanwhile.
        bool pending = false;
    };

    explicit ThumbnailCache(QObject* parent = nullptr);
    // Drops what is queued and waits for the loads running.
    ~ThumbnailCache() override;

    // The placeholder a thumbnail is made from when neither the thumbnail nor the photo file is there.
    void setNoDataPath(const QString& path) { m_noDataPath = path; }
    // At most this many kilobytes of pictures are kept (the least recently used go first).
    void setBudgetKb(int kb) { m_cache.setMaxCost(kb); }

    // The picture once it has been loaded; otherwise a null pixmap, and the load is queued. A picture that cannot
    // be had (no blackboard file, a thumbnail that cannot be read or made) stays null until it is forgotten.
    QPixmap picture(Kind kind, const QString& photoKey, const Source& source);
    // A picture made elsewhere (a new photo's thumbnail, made by the intake): kept as if loaded, in place of a load
    // under way for it.
    void put(Kind kind, const QString& photoKey, const QImage& image);
    // Whether a picture is at hand, without asking for it.
    bool contains(Kind kind, const QString& photoKey) const;
    // Why a picture that was asked for cannot be shown, naming its file: one of the album's that is there but is
    // refused (a link leading out of the album, what is no regular file) or cannot be read; "" otherwise.
    QString problem(Kind kind, const QString& photoKey) const { return m_missing.value(id(kind, photoKey)); }
    // Forgets one photo's pictures (its files changed or go): they are loaded again when next asked for. A load of
    // them queued is dropped and one running is waited for, so that no thumbnail of the photo is written afterwards.
    void forget(const QString& photoKey);
    // Forgets every picture; loads under way are not delivered.
    void clear();
    // Forgets every picture and waits for the loads running (an album closes: no thumbnail is written into its
    // folder afterwards).
    void stop();

    // Loads queued or running.
    int pending() const { return int(m_inFlight.size()); }
    // Runs the event loop until every load has been delivered or `timeoutMs` has passed; false on the timeout.
    // For tests and benchmarks.
    bool waitForIdle(int timeoutMs = 30000);

signals:
    // A picture asked for has come (also when it turned out not to exist: `picture` then answers null).
    void loaded(ThumbnailCache::Kind kind, const QString& photoKey);

private:
    struct Job {
        Kind kind = Kind::Stamp;
        QString photoKey;
        Source source;
        quint64 generation = 0;
        quint64 ticket = 0; // the load's own number: only the load the cache still waits for is kept
    };
    struct Queue; // shared with the workers

    static QString id(Kind kind, const QString& photoKey);
    static QImage load(const Job& job, const QString& noDataPath, QString* why);
    void deliver(const Job& job, const QImage& image, const QString& why);
    void keep(const QString& key, const QImage& image);

    std::shared_ptr<Queue> m_queue;
    QThreadPool m_pool;
    QCache<QString, QPixmap> m_cache;
    QHash<QString, QString> m_missing;  // the picture's id and why it cannot be shown ("" when it is not there)
    QHash<QString, quint64> m_inFlight; // the picture's id and the ticket of the load it waits for
    quint64 m_generation = 0;
    quint64 m_tickets = 0;
    QString m_noDataPath;
};
