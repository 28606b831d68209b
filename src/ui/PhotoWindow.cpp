/*
 * Keeps a single photo viewer for the program and feeds it designs built from a photo path.
 * ShowPhotoWindow checks the extension and takes the placement from the live viewer or else from
 * the settings store. It builds a design text with PhotoWindowDesign and hands it to the viewer,
 * creating the viewer on first use. The viewer's placementLeft writes the placement to the store,
 * and closed reaches the user's handler later through the event queue. ClosePhotoWindow tears the
 * viewer down without calling that handler. The viewer, its owner and the handler live in
 * function-local statics shared by every call.
 */
#include "ui/PhotoWindow.h"

#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/UserTextFile.h"
#include "platform/SettingsStore.h"
#include "ui/PhotoViewer.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

namespace {

// Lower case only; IsPhotoWindowType lowers its argument, so "JPG" matches as well.
const QStringList kShownTypes = {QStringLiteral("bmp"), QStringLiteral("tiff"), QStringLiteral("jpeg"),
                                 QStringLiteral("jpg"), QStringLiteral("ico"),  QStringLiteral("gif"),
                                 QStringLiteral("png")};

// Where the window stands the first time.
const QRect kFirstPlacement(100, 100, 480, 400);

QPointer<PhotoViewer>& viewer()
{
    // QPointer turns null when the viewer is destroyed, so a test of viewer() also covers a window
    // deleted elsewhere.
    static QPointer<PhotoViewer> v;
    return v;
}

std::function<void()>& closedByUser()
{
    static std::function<void()> handler;
    return handler;
}

QPointer<QWidget>& owner()
{
    static QPointer<QWidget> w;
    return w;
}

// An owner set through setPhotoWindowOwner wins; otherwise the first top-level QMainWindow is
// used, else null.
QWidget* photoOwnerWindow()
{
    if (owner())
        return owner();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w))
            return w;
    }
    return nullptr;
}

void storePlacement(const QRect& r)
{
    // A store (or its lock) that cannot be written is named once a run; the window goes all the same.
    QString why;
    // Written as "left,top,width,height", e.g. "100,100,480,400", the form
    // StoredPhotoWindowPlacement parses back.
    if (!platform::SettingsStore(RegistryAppName())
             .write(kSystemSection, kPhotoWindowPlacementValue,
                    QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()), &why))
        ShowUserFileRefusal(why, MB::OKOnly | MB::Exclamation);
}

// The extension of a path: the text after its last "." in lower case; "" when it has none.
QString lowerExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // dot > sep keeps a dot in a folder name from counting: "a.b/c" gives "" and "a/c.JPG" gives
    // "jpg"; with neither found, both are -1 and the result is empty.
    return dot > sep ? path.mid(dot + 1).toLower() : QString();
}

} // namespace

bool IsPhotoWindowType(const QString& extension)
{
    return kShownTypes.contains(extension.toLower());
}

QRect PhotoWindowPlacement(const QRect& current)
{
    // Negative left or top become 20 and each side is at least 400, so (-5, 30, 300, 500) becomes
    // (20, 30, 400, 500).
    return QRect(current.left() < 0 ? 20 : current.left(), current.top() < 0 ? 20 : current.top(),
                 qMax(400, current.width()), qMax(400, current.height()));
}

QString PhotoWindowDesign(const QString& photoPath, const QString& itemText, const QString& title,
                          const QRect& placement)
{
    const QString crlf = QStringLiteral("\r\n");
    const QChar tab(u'\t');
    // folder keeps its trailing separator; with no separator, sep is -1, folder is empty and the
    // file name is the whole path.
    const qsizetype sep = qMax(photoPath.lastIndexOf(QLatin1Char('/')), photoPath.lastIndexOf(QLatin1Char('\\')));
    const QString folder = photoPath.left(sep + 1);
    const QString fileName = photoPath.mid(sep + 1);
    const QString name = fileName.section(QLatin1Char('.'), 0, 0);
    const QString extension = lowerExtension(photoPath);
    // The first line of the caption is a fixed hint; the viewer replaces the CR LF with a blank
    // for its title bar.
    QString caption = QStringLiteral("【写真窓ボタンのON／OFFで表示・非表示の切替ができます】") + crlf + title;
    if (!itemText.isEmpty())
        caption += QLatin1Char('(') + itemText + QLatin1Char(')');

    // The first panel is the window's own; ViewerDesign::placement reads top, left, height and
    // width back from it by name, in any order.
    QString d = QStringLiteral("親フォーム[パネルタブ]") + tab + QStringLiteral("[パネルタブ]")
        + QStringLiteral("基本デザイン[セクションタブ]") + tab
        + QStringLiteral("[セクションタブ]title=※写真窓<<画像クリックで拡大表示>>;FullRowSelect= "
                         "True;ControlBox=true;FormBorderStyle=4;top=")
        + QString::number(placement.top()) + QStringLiteral(";left=") + QString::number(placement.left())
        + QStringLiteral(";height=") + QString::number(placement.height()) + QStringLiteral(";width=")
        + QString::number(placement.width());
    d += QStringLiteral("[パネル改行]") + crlf + QStringLiteral("[パネル改行]");
    d += (extension == QLatin1String("rtf") ? QStringLiteral("リッチテキスト[パネルタブ]")
                                            : QStringLiteral("イメージ[パネルタブ]"))
        + tab + QStringLiteral("[パネルタブ]");
    // Caption and path are written raw: a ";" inside them stays in the value, because
    // ParseViewerDesign starts a setting only at ";" followed by letters and "=".
    d += QStringLiteral("title=") + caption + QStringLiteral(";filename=") + name + QLatin1Char('.') + extension
        + QStringLiteral(";fullpath=") + folder + name + QLatin1Char('.') + extension
        + QStringLiteral(";lblBackColor=");
    // The panel is given the window's size less 15 and 40 pixels, e.g. 480 by 400 gives 465 by
    // 360; the viewer itself decodes the photo to its own window's size.
    d += QStringLiteral(";width=") + QString::number(placement.width() - 15) + QStringLiteral(";Height=")
        + QString::number(placement.height() - 40) + QStringLiteral(";ToolTip=画像クリックで拡大表示");
    return d;
}

QRect StoredPhotoWindowPlacement()
{
    // A store that cannot be read is named once a run; the window takes its first placement.
    QString unreadable;
    const QString text = platform::SettingsStore(RegistryAppName())
                             .read(kSystemSection, kPhotoWindowPlacementValue, QString(), nullptr, &unreadable);
    if (!unreadable.isEmpty())
        ShowUserFileRefusal(unreadable, MB::OKOnly | MB::Exclamation);
    const QStringList parts = text.split(QLatin1Char(','));
    // Anything but four comma-separated integers, including the empty default when nothing is
    // stored, falls back to kFirstPlacement.
    if (parts.size() != 4)
        return kFirstPlacement;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return kFirstPlacement;
    }
    // Not clamped here; ShowPhotoWindow passes the result through PhotoWindowPlacement.
    return QRect(v[0], v[1], v[2], v[3]);
}

bool ShowPhotoWindow(const QString& photoPath, const QString& itemText, const QString& title)
{
    if (!IsPhotoWindowType(lowerExtension(photoPath)))
        return false;
    // A live viewer's current placement wins over the stored one, so showing again keeps the
    // window where the user left it.
    const QRect placement = PhotoWindowPlacement(viewer() ? viewer()->placement() : StoredPhotoWindowPlacement());
    const QString design = PhotoWindowDesign(photoPath, itemText, title, placement);
    // The connections are made only when the viewer is created, so repeated shows never duplicate
    // them.
    if (!viewer()) {
        viewer() = new PhotoViewer(photoOwnerWindow());
        QObject::connect(viewer(), &PhotoViewer::placementLeft, &storePlacement);
        // Queued: the handler may close the window for good, which must not happen inside its own close.
        QObject::connect(viewer(), &PhotoViewer::closed, viewer(), [] {
            if (closedByUser())
                closedByUser()();
        }, Qt::QueuedConnection);
    }
    if (!viewer()->setDesign(design))
        return false;
    // setDesign already applied the placement parsed from the design; this applies the clamped
    // rect directly.
    viewer()->setPlacement(placement);
    viewer()->show();
    return true;
}

void ClosePhotoWindow()
{
    PhotoViewer* v = viewer();
    if (!v)
        return;
    // Only the closed handler is cut, so this close never reaches closedByUser; placementLeft
    // stays connected, so the hide that the close causes can still store the placement.
    QObject::disconnect(v, &PhotoViewer::closed, nullptr, nullptr);
    v->close();
    viewer() = nullptr;
    // Deleted at once rather than later, so the viewer is gone when this returns and the next
    // ShowPhotoWindow creates a fresh one.
    delete v;
}

PhotoViewer* PhotoWindowViewer()
{
    return viewer();
}

void setPhotoWindowClosedByUser(std::function<void()> handler)
{
    closedByUser() = std::move(handler);
}

void setPhotoWindowOwner(QWidget* w)
{
    owner() = w;
}
