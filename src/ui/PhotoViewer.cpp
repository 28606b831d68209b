#include "ui/PhotoViewer.h"

#include "common/FileFunctions.h"
#include "common/ShownImage.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kPanelBreak = QStringLiteral("[パネル改行]\r\n[パネル改行]");
const QString kPanelTab = QStringLiteral("[パネルタブ]\t[パネルタブ]");
const QString kSectionTab = QStringLiteral("[セクションタブ]\t[セクションタブ]");

// Settings "name=value;name=value": a ";" starts a new setting only when a name of letters and "=" follow it.
QList<QPair<QString, QString>> parseSettings(const QString& text)
{
    static const QRegularExpression start(QStringLiteral("(?:^|;)([A-Za-z]+)="));
    QList<QPair<QString, QString>> settings;
    QList<QRegularExpressionMatch> starts;
    for (auto it = start.globalMatch(text); it.hasNext();)
        starts << it.next();
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype valueBegin = starts[i].capturedEnd(0);
        const qsizetype valueEnd = i + 1 < starts.size() ? starts[i + 1].capturedStart(0) : text.size();
        settings.append({starts[i].captured(1), text.mid(valueBegin, valueEnd - valueBegin)});
    }
    return settings;
}

} // namespace

QString ViewerDesign::Panel::value(const QString& name) const
{
    for (const auto& [k, v] : settings) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QString();
}

const ViewerDesign::Panel* ViewerDesign::panel(const QString& kind) const
{
    for (const Panel& p : panels) {
        if (p.kind == kind)
            return &p;
    }
    return nullptr;
}

QRect ViewerDesign::placement() const
{
    if (panels.isEmpty())
        return QRect();
    const Panel& p = panels.first();
    bool ok[4] = {};
    const int left = p.value(QStringLiteral("left")).trimmed().toInt(&ok[0]);
    const int top = p.value(QStringLiteral("top")).trimmed().toInt(&ok[1]);
    const int width = p.value(QStringLiteral("width")).trimmed().toInt(&ok[2]);
    const int height = p.value(QStringLiteral("height")).trimmed().toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return QRect();
    return QRect(left, top, width, height);
}

QString ViewerDesign::imageTitle() const
{
    const Panel* p = panel(QStringLiteral("イメージ"));
    return p ? p->value(QStringLiteral("title")) : QString();
}

QString ViewerDesign::imagePath() const
{
    const Panel* p = panel(QStringLiteral("イメージ"));
    return p ? p->value(QStringLiteral("fullpath")) : QString();
}

ViewerDesign ParseViewerDesign(const QString& design)
{
    ViewerDesign d;
    for (const QString& text : design.split(kPanelBreak)) {
        const qsizetype tab = text.indexOf(kPanelTab);
        if (tab < 0)
            continue;
        ViewerDesign::Panel panel;
        panel.kind = text.left(tab);
        QString rest = text.mid(tab + kPanelTab.size());
        const qsizetype section = rest.indexOf(kSectionTab);
        if (section >= 0) {
            panel.section = rest.left(section).remove(QStringLiteral("[セクションタブ]"));
            rest = rest.mid(section + kSectionTab.size());
        }
        panel.settings = parseSettings(rest);
        d.panels << panel;
    }
    return d;
}

QImage DecodeImageToFit(const QString& path, const QSize& box, QString* errorText)
{
    return ReadShownImage(
        path,
        [&box](const QSize& shown) {
            if (box.isEmpty() || (shown.width() <= box.width() && shown.height() <= box.height()))
                return QSize();
            return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        },
        errorText, ImageFileOf::Album);
}

PhotoViewer::PhotoViewer(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_view(new QLabel(this)),
      m_redecode(new QTimer(this))
{
    setObjectName(QStringLiteral("PhotoViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setMinimumSize(1, 1);
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_view->installEventFilter(this);
    layout->addWidget(m_view);
    m_redecode->setSingleShot(true);
    m_redecode->setInterval(80);
    connect(m_redecode, &QTimer::timeout, this, &PhotoViewer::decode);
}

bool PhotoViewer::setDesign(const QString& design)
{
    ViewerDesign d = ParseViewerDesign(design);
    const ViewerDesign::Panel* image = d.panel(QStringLiteral("イメージ"));
    if (!image)
        return false;
    m_design = std::move(d);
    m_title = m_design.imageTitle();
    m_imagePath = m_design.imagePath();
    // A caption holds no line breaks: its lines are joined by a blank.
    setWindowTitle(QString(m_title)
                       .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                       .replace(QLatin1Char('\n'), QLatin1Char(' ')));
    m_view->setToolTip(image->value(QStringLiteral("ToolTip")));
    const QRect placement = m_design.placement();
    if (placement.isValid())
        setPlacement(placement);
    m_redecode->stop();
    decode();
    return true;
}

QString PhotoViewer::shownText() const
{
    return m_view->text();
}

namespace {

// The margins of the frame the window system gave the viewer when it last framed it (the same for every viewer of
// the run); none before it has framed one.
QMargins& knownFrameMargins()
{
    static QMargins margins;
    return margins;
}

} // namespace

QMargins PhotoViewer::frameMargins() const
{
    // Asked of the window system's window, which measures the frame it has now; the widget's own account of its
    // frame may still be the one of a moment before the window system framed it again after a hide, and would put
    // the frame where the inside is.
    if (const QWindow* w = windowHandle())
        if (const QMargins now = w->frameMargins(); !now.isNull())
            knownFrameMargins() = now;
    return knownFrameMargins();
}

void PhotoViewer::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The window system tells where it put the inside once it has framed the window: the frame is measured then.
    frameMargins();
}

QRect PhotoViewer::placement() const
{
    // The inside, where the window system put it, less the frame around it. Before any frame is known the window
    // stands where it was moved to by its frame, and its position is that of its frame.
    const QMargins m = frameMargins();
    return QRect(geometry().topLeft() - QPoint(m.left(), m.top()), size());
}

void PhotoViewer::setPlacement(const QRect& placement)
{
    // Once the frame is known, the inside is put where that frame leaves it, so that the frame stands at the place;
    // before, the window is moved by its frame and the window system frames it there.
    const QMargins m = frameMargins();
    if (m.isNull()) {
        resize(placement.size());
        move(placement.topLeft());
    } else {
        setGeometry(QRect(placement.topLeft() + QPoint(m.left(), m.top()), placement.size()));
    }
}

QSize PhotoViewer::imageBox() const
{
    // The image fills the window; before the layout has run, the window's size is the image's room.
    return m_view->size().isEmpty() || !testAttribute(Qt::WA_WState_Visible) ? size() : m_view->size();
}

void PhotoViewer::decode()
{
    m_decodedBox = imageBox();
    QString why;
    m_image = DecodeImageToFit(m_imagePath, m_decodedBox, &why);
    if (m_image.isNull()) {
        // A photo that cannot be shown is named, with why, in its place.
        m_view->setText(m_imagePath.isEmpty() ? QString()
                                              : QStringLiteral("写真を表示できません。\n")
                                + QDir::toNativeSeparators(NativePath(m_imagePath))
                                + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
        return;
    }
    m_view->setPixmap(QPixmap::fromImage(m_image));
}

void PhotoViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Decoded again at the new size once the user stops resizing; meanwhile the last image stays.
    if (!m_imagePath.isEmpty() && imageBox() != m_decodedBox)
        m_redecode->start();
}

void PhotoViewer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit placementLeft(m_beforeEnlarge.isValid() ? m_beforeEnlarge : placement());
}

void PhotoViewer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // "画像クリックで拡大表示": the image fills the screen, and a second click brings the window back.
        if (m_beforeEnlarge.isValid()) {
            setPlacement(m_beforeEnlarge);
            m_beforeEnlarge = QRect();
        } else if (const QScreen* s = screen()) {
            m_beforeEnlarge = placement();
            // The frame fills the screen's free area, its title bar on the screen: the inside is that area less
            // the frame's margins.
            setGeometry(s->availableGeometry().marginsRemoved(frameMargins()));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
