// Calls of picture decoders spelt as the look at the sources (OnePictureReader.cmake) does not see them: the look at
// what the program calls (OnePictureReaderSymbols.cmake) must find every one. Built, never run.
#include <QIcon>
#include <QImage>
#include <QMovie>
#include <QPixmap>
#include <QString>

namespace fooled {

QPixmap stampOf(const QString& stamp)
{
    QPixmap thumb(stamp);
    return thumb;
}

QIcon iconOf(const QString& photo)
{
    return QIcon(photo);
}

QImage imageOf(const QString& m_stamp)
{
    QImage img(m_stamp);
    return img;
}

bool loadedInto(QImage& im, const QString& where)
{
    return im.load(where);
}

QRect firstFrameOf(const QString& clip)
{
    QMovie movie(clip);
    return movie.frameRect();
}

} // namespace fooled
