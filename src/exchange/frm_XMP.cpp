/*
 * Runs the modeless drop window, a tool window that accepts drags carrying at least one local file
 * URL. A drop is turned into paths, and once the drop event has returned, the JPEGs that
 * CollectDroppedJpegs gathers go to the import callback kept in m_importFiles. Show keeps one
 * visible instance per application, found among the top-level widgets by object name, and hands it
 * the new callback instead of opening a second window. The window deletes itself on close, so the
 * deferred drop handling checks through a QPointer that it still exists.
 */
#include "exchange/frm_XMP.h"

#include "exchange/XmpDropFiles.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("frm_XMP");

// True as soon as one URL is a local file. Null data, or data without URLs, is refused.
bool hasLocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

} // namespace

frm_XMP::frm_XMP(std::function<void(const QStringList&)> importFiles, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_importFiles(std::move(importFiles))
{
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("「小黒板情報連携機能」  (XMPスキーマ情報取得)"));
    setAcceptDrops(true);

    auto* text = new QLabel(
        QStringLiteral("電子小黒板を利用して作成された写真(JPEG)について、小黒板情報連携機能によって写真整理を自動的に行います。"),
        this);
    text->setWordWrap(true);
    fra_JpegSaucer = new QFrame(this);
    fra_JpegSaucer->setObjectName(QStringLiteral("fra_JpegSaucer"));
    fra_JpegSaucer->setFrameShape(QFrame::Box);
    fra_JpegSaucer->setMinimumHeight(90);
    auto* line1 = new QLabel(QStringLiteral("※ここに「JPEG」ファイルを"), fra_JpegSaucer);
    auto* line2 = new QLabel(QStringLiteral("ドラッグ＆ドロップしてください。"), fra_JpegSaucer);
    auto* saucer = new QVBoxLayout(fra_JpegSaucer);
    saucer->addStretch();
    saucer->addWidget(line1, 0, Qt::AlignHCenter);
    saucer->addWidget(line2, 0, Qt::AlignHCenter);
    saucer->addStretch();
    btnClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(fra_JpegSaucer, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    // The fixed width lets the word-wrapped text find its height, which adjustSize then applies to
    // the window.
    setFixedWidth(320);
    ApplyScreenFont(this);
    adjustSize();
}

frm_XMP* frm_XMP::Show(std::function<void(const QStringList&)> importFiles, QWidget* owner)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A closed window waits for its deletion: it does not count.
        if (w->objectName() == kFormName && w->isVisible()) {
            if (auto* open = qobject_cast<frm_XMP*>(w)) {
                // The open window's callback is replaced, so the latest opener's import receives
                // the next drop.
                open->m_importFiles = std::move(importFiles);
                BringFormForward(open);
                return open;
            }
        }
    }
    auto* form = new frm_XMP(std::move(importFiles), owner);
    form->show();
    return form;
}

void frm_XMP::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed after the base handler on every show, not only the first.
    PositionForm(this, 2, 1);
}

void frm_XMP::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag without local files is left unaccepted, so no drop is offered over the window.
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

void frm_XMP::dragMoveEvent(QDragMoveEvent* event)
{
    if (hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
}

QStringList frm_XMP::DroppedPaths(const QMimeData* data)
{
    // Only local file URLs name files; any other item is neither a file nor a folder and ends the drop.
    QStringList paths;
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls())
            paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    }
    return paths;
}

void frm_XMP::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    event->acceptProposedAction();
    // The import runs once the drop has ended, so the source of the drag is not kept waiting.
    QPointer<frm_XMP> self(this);
    // The zero-delay timer queues the work on the event loop. It is tied to this window, and
    // `self` is checked again when it runs.
    QTimer::singleShot(0, this, [self, paths] {
        if (self)
            self->dropPaths(paths);
    });
}

void frm_XMP::dropPaths(const QStringList& paths)
{
    const std::optional<QStringList> files = CollectDroppedJpegs(paths);
    // Nothing happens when collection gave no result, found no files, or there is no callback.
    if (!files || files->isEmpty() || !m_importFiles)
        return;
    // The import closes this window: it is not touched after the call.
    const auto import = m_importFiles;
    import(*files);
}
