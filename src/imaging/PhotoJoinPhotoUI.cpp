/*
 * Builds the point-pair join window. It has two source displays, each with start and end
 * coordinate boxes, plus a result display and buttons. A PointPairPicks object holds the four
 * points and the pick state. Display clicks, pointer moves and typing in the boxes drive it.
 * Joining runs PointPairJoin over both images with a progress bar and shows the result. Storing
 * writes a JPEG and a stamp into reserved files in the album's folders, asks the photo list
 * manager for a new photo, and then moves both files to that photo's paths. Canceled and
 * JoinedPhoto are set only by a successful store. Save, ｷｬﾝｾﾙ, Escape and the close box each go
 * through SaveJoinedPhoto when a join exists.
 */
#include "imaging/PhotoJoinPhotoUI.h"

#include "album/PhotoList.h"
#include "common/AlbumFiles.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ShownImage.h"
#include "imaging/JoinImageDisplay.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListManager.h"
#include "platform/SaveFile.h"
#include "ui/ProgramIcon.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kJoinedJpegQuality = 75;
const QString kAskTitle = QStringLiteral("確認");

// A new empty file of a unique marked name in the album's folder `folder`, made beneath the album's files handle and
// kept; "" when none can be made there.
QString reserveFile(const QString& folder, int* error)
{
    // The name that the marked names are made beside.
    const QString beside = QDir(folder).filePath(QStringLiteral("join.tmp"));
    const AlbumFiles::Located at = AlbumFiles::locate(beside, error);
    if (!at.files)
        return QString();
    // The folder part of the located name is kept. When there is no slash, lastIndexOf gives -1
    // and the folder part is empty.
    const qsizetype slash = at.name.lastIndexOf(QLatin1Char('/'));
    // Up to 8 names are tried. A name that already exists (EEXIST) leads to another try, and any
    // other error stops at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString made = at.name.left(slash + 1) + QFileInfo(platform::markedNameBeside(beside)).fileName();
        if (const int fd = at.files->createNew(made, error); fd >= 0) {
            ::close(fd);
            return at.files->pathOf(made);
        }
        if (*error != EEXIST)
            break;
    }
    return QString();
}

} // namespace

PhotoJoinPhotoUI::PhotoJoinPhotoUI(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("つなぎ写真作成"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);

    auto* toolbar = new QToolBar(this);
    // The toolbar zooms the display clicked last (toolbarZoom), while the pop-up menu zooms the
    // display that was right-clicked (m_zoomTarget).
    for (const auto& [key, text] : {std::pair{QStringLiteral("ZoomIn"), QStringLiteral("拡大")},
                                    std::pair{QStringLiteral("ZoomOut"), QStringLiteral("縮小")},
                                    std::pair{QStringLiteral("ZoomOff"), QStringLiteral("元に戻す")}}) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, k = key] { toolbarZoom(k); });
    }
    m_zoomMenu = new QMenu(QStringLiteral("ズーム"), this);
    for (const auto& [key, text] : {std::pair{QStringLiteral("ZoomIn"), QStringLiteral("拡大")},
                                    std::pair{QStringLiteral("ZoomOut"), QStringLiteral("縮小")},
                                    std::pair{QStringLiteral("ZoomOff"), QStringLiteral("元に戻す")}})
        connect(m_zoomMenu->addAction(text), &QAction::triggered, this, [this, k = key] { zoom(m_zoomTarget, k); });

    auto* top = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        Ik5DispPhoto[i] = new JoinImageDisplay(this);
        column->addWidget(Ik5DispPhoto[i], 1);
        auto* frame = new QGroupBox(QStringLiteral("座標"), this);
        auto* grid = new QGridLayout(frame);
        for (int j = 0; j < 2; ++j) {
            // Box index: display 0 has start 0 and end 1, and display 1 has start 2 and end 3.
            const int k = 2 * i + j;
            txtX[k] = new QLineEdit(frame);
            txtY[k] = new QLineEdit(frame);
            // The filter catches double-clicks on the boxes.
            txtX[k]->installEventFilter(this);
            txtY[k]->installEventFilter(this);
            // textEdited comes only from typing, not from setText, so showBoxes filling the boxes
            // does not loop back into readBoxes.
            connect(txtX[k], &QLineEdit::textEdited, this, [this] { readBoxes(); });
            connect(txtY[k], &QLineEdit::textEdited, this, [this] { readBoxes(); });
            grid->addWidget(new QLabel(j == 0 ? QStringLiteral("始点   X:") : QStringLiteral("終点   X:"), frame), j, 0);
            grid->addWidget(txtX[k], j, 1);
            grid->addWidget(new QLabel(QStringLiteral("Y:"), frame), j, 2);
            grid->addWidget(txtY[k], j, 3);
        }
        lblZoom[i] = new QLabel(QStringLiteral("倍率"), frame);
        grid->addWidget(lblZoom[i], 0, 4, 2, 1);
        column->addWidget(frame);
        top->addLayout(column, 1);
    }
    // The third display shows the result and has no coordinate boxes or zoom label.
    Ik5DispPhoto[2] = new JoinImageDisplay(this);
    for (int i = 0; i < 3; ++i) {
        JoinImageDisplay* d = Ik5DispPhoto[i];
        // The displays are laid out only once the window shows, and again on every resize: each photo is fitted
        // to the size its display has then, and the zoom steps start from that fit.
        connect(d, &JoinImageDisplay::areaResized, this, [this, i] { fitDisplay(i); });
        connect(d, &JoinImageDisplay::pointerMoved, this, [this, i](QPointF p, Qt::MouseButtons buttons) {
            m_picks.pointerMoved(PointPairPicks::Display(i), p.x(), p.y(), buttons & Qt::RightButton);
            showBoxes();
        });
        connect(d, &JoinImageDisplay::clicked, this, [this, i, d](QPointF p, Qt::MouseButton button) {
            const bool right = button == Qt::RightButton;
            // When the pick state takes the click, a mark is drawn at the click point and the
            // prompt moves on.
            if (m_picks.clicked(PointPairPicks::Display(i), right)) {
                d->addMark(p.toPoint());
                Disp();
            }
            // A right click also opens the zoom menu for this display, whether or not it took a
            // point.
            if (right) {
                m_zoomTarget = i;
                m_zoomMenu->popup(QCursor::pos());
            }
        });
    }
    auto* buttons = new QVBoxLayout;
    auto button = [&](const QString& text, const QString& tip, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        // With no auto-default button, pressing Enter in a coordinate box presses no button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        buttons->addStretch();
    };
    button(QStringLiteral("左右入替"), QStringLiteral("左側写真と右側写真を入替えます"), [this] { swapSides(); });
    button(QStringLiteral("座標クリア"), QStringLiteral("指定した座標をクリアします"), [this] { clearPoints(); });
    button(QStringLiteral("合成"), QStringLiteral("つなぎ写真を作成します"), [this] { joinPhotos(); });
    button(QStringLiteral("保存"), QStringLiteral("作成したつなぎ写真を保存して画面を閉じます"), [this] { savePressed(); });
    button(QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("作成したつなぎ写真を保存せずに画面を閉じます"),
           [this] { cancelPressed(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Ik5DispPhoto[2], 1);
    bottom->addLayout(buttons);

    StatusBar1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(ProgressBar1);
    status->addWidget(StatusBar1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(top, 1);
    layout->addLayout(bottom, 1);
    layout->addLayout(status);

    resize(1000, 760);
    m_initialSize = size();
    // The window cannot be made smaller than its first size.
    setMinimumSize(m_initialSize);
    // Starts with no points and with the first prompt in the status line.
    clearPoints();
}

QString PhotoJoinPhotoUI::statusText() const
{
    return StatusBar1->text();
}

QString PhotoJoinPhotoUI::zoomText(int display) const
{
    return lblZoom[display]->text();
}

void PhotoJoinPhotoUI::setSelectedPhotoList(const QList<PhotoPtr>& photos)
{
    // A missing second photo gives an empty path, which shows no image and gives no message.
    for (int i = 0; i < 2; ++i)
        m_paths[i] = i < photos.size() ? photos.at(i)->PhotoFullPath() : QString();
    // A photo that cannot be read (judged damaged, or refused) is named with why; nothing is joined of it.
    if (const QString unread = LoadJoinImages(false); !unread.isEmpty())
        MsgBox(unread, MB::OKOnly | MB::Exclamation);
    m_joinedFlag = false;
}

QString PhotoJoinPhotoUI::LoadJoinImages(bool swapped)
{
    QString unread;
    for (int i = 0; i < 2; ++i) {
        // When swapped, display 0 shows the second path and display 1 the first.
        const QString path = m_paths[swapped ? 1 - i : i];
        QString why;
        const QImage image = path.isEmpty() ? QImage() : ReadShownImage(path, {}, &why, ImageFileOf::Album);
        // An empty path gives a null image with no reason, so it adds no message.
        if (image.isNull() && !why.isEmpty() && unread.isEmpty())
            unread = QStringLiteral("イメージファイル ") + path.trimmed() + QStringLiteral(" を読み込めません。")
                + QStringLiteral("\r\n") + why;
        Ik5DispPhoto[i]->setImage(image);
        fitDisplay(i);
    }
    // The points and the last-clicked display belonged to the previous images, so they are
    // dropped.
    m_picks.forgetLastClicked();
    clearPoints();
    return unread;
}

void PhotoJoinPhotoUI::fitDisplay(int display)
{
    JoinImageDisplay* d = Ik5DispPhoto[display];
    d->showFitted();
    // The fit is measured against the display's area without scroll bars.
    m_zoom[display].fit(d->maximumViewportSize(), d->image().size());
    ShowZoom(display, m_zoom[display].FitZoom());
}

void PhotoJoinPhotoUI::Disp()
{
    StatusBar1->setText(m_picks.prompt());
    showBoxes();
}

void PhotoJoinPhotoUI::showBoxes()
{
    for (int k = 0; k < 4; ++k) {
        // A box is set only when its text differs, so a box already showing the value is left as
        // it is.
        if (txtX[k]->text() != m_picks.x(k))
            txtX[k]->setText(m_picks.x(k));
        if (txtY[k]->text() != m_picks.y(k))
            txtY[k]->setText(m_picks.y(k));
    }
}

void PhotoJoinPhotoUI::readBoxes()
{
    for (int k = 0; k < 4; ++k) {
        m_picks.setX(k, txtX[k]->text());
        m_picks.setY(k, txtY[k]->text());
    }
}

bool PhotoJoinPhotoUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int k = 0; k < 4; ++k) {
            if (watched == txtX[k] || watched == txtY[k]) {
                // The double-clicked box's index becomes the pick state, and its prompt is shown.
                m_picks.setPickState(k);
                Disp();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PhotoJoinPhotoUI::ShowZoom(int display, int percent)
{
    // The result display has no label, so its zoom is not shown.
    if (display < 2)
        lblZoom[display]->setText(QStringLiteral("表示倍率") + QChar(13) + QStringLiteral("=") + QString::number(percent)
                                  + QStringLiteral(" %"));
}

void PhotoJoinPhotoUI::clearPoints()
{
    Ik5DispPhoto[0]->clearMarks();
    Ik5DispPhoto[1]->clearMarks();
    m_picks.clear();
    // Right-menu zooming returns to display 0.
    m_zoomTarget = 0;
    Disp();
}

void PhotoJoinPhotoUI::swapSides()
{
    m_swapped = !m_swapped;
    // The reason for an unread photo is dropped here, and the points are cleared by the reload.
    LoadJoinImages(m_swapped);
}

void PhotoJoinPhotoUI::toolbarZoom(const QString& key)
{
    // Until a display has been clicked, the toolbar zooms nothing.
    if (m_picks.lastDisplayClicked() < 0)
        return;
    zoom(m_picks.lastDisplayClicked(), key);
}

void PhotoJoinPhotoUI::zoom(int display, const QString& key)
{
    JoinImageDisplay* d = Ik5DispPhoto[display];
    if (!d->hasImage())
        return;
    EditorZoom& z = m_zoom[display];
    // ZoomOff goes back to the fit. The other keys step the zoom percent, and 150 draws at a ratio
    // of 1.5.
    if (key == QLatin1String("ZoomOff")) {
        z.zoomOff();
        d->showFitted();
    } else {
        if (key == QLatin1String("ZoomIn"))
            z.zoomIn();
        else
            z.zoomOut();
        d->showAtRatio(z.zoom() / 100.0);
    }
    ShowZoom(display, z.zoom());
}

void PhotoJoinPhotoUI::joinPhotos()
{
    // Typed coordinates count even if a box still has focus.
    readBoxes();
    // The earlier result is cleared first, so any early return leaves nothing to save.
    Ik5DispPhoto[2]->setImage(QImage());
    m_joinedFlag = false;
    if (!Ik5DispPhoto[0]->hasImage() || !Ik5DispPhoto[1]->hasImage())
        return;
    const std::optional<PointPairJoin::Points> points = m_picks.points();
    // Without all four points, nothing happens and no message is shown.
    if (!points)
        return;
    ProgressBar1->show();
    const QImage result = PointPairJoin::join(Ik5DispPhoto[0]->image(), Ik5DispPhoto[1]->image(), *points,
                                              [this](int value) { ProgressBar1->setValue(value); });
    ProgressBar1->hide();
    if (result.isNull()) {
        MsgBox(QStringLiteral("合成に失敗しました"), MB::OKOnly);
        return;
    }
    m_joinedFlag = true;
    Ik5DispPhoto[2]->setImage(result);
    fitDisplay(2);
    // After a join, picking starts again at the first point, and right-menu zooming targets the
    // result display.
    m_picks.setPickState(0);
    Disp();
    m_zoomTarget = 2;
}

bool PhotoJoinPhotoUI::storeResult()
{
    // Returns false without a message. SaveJoinedPhoto then returns true, and the window stays
    // open.
    if (!m_service || !m_service->binding().photos)
        return false;
    PhotoList& photos = *m_service->binding().photos;
    const QImage& result = Ik5DispPhoto[2]->image();
    int error = 0;
    // The stamp file is reserved only after the photo file. Both reservations report their failure
    // through the same `error`.
    const QString photoTemp = reserveFile(NativePath(photos.PhotoFolder()), &error);
    const QString stampTemp = photoTemp.isEmpty() ? QString() : reserveFile(NativePath(photos.StampFolder()), &error);
    auto removeTemps = [&] {
        if (!photoTemp.isEmpty())
            RemoveAlbumFile(photoTemp);
        if (!stampTemp.isEmpty())
            RemoveAlbumFile(stampTemp);
    };
    // The message says why, naming the file that could not be written.
    auto fail = [&](const QString& why) {
        removeTemps();
        MsgBox(QStringLiteral("つなぎ写真を保存できませんでした") + QStringLiteral("\r\n") + why,
               MB::OKOnly | MB::Exclamation);
        return false;
    };
    if (photoTemp.isEmpty())
        return fail(platform::writeFailureMessage(QDir::cleanPath(NativePath(photos.PhotoFolder())), error));
    if (stampTemp.isEmpty())
        return fail(platform::writeFailureMessage(QDir::cleanPath(NativePath(photos.StampFolder())), error));
    {
        // Written whole into the new file made for it, beneath the album's files handle, and on its medium before it
        // takes its place, as the intake's copies are.
        QString writerError;
        FileWriteFailure failure;
        // Converted to 24-bit RGB before it is written as JPEG.
        const QImage rgb = result.convertToFormat(QImage::Format_RGB888);
        if (!WriteAlbumFile(
                photoTemp,
                [&](QFile& file) {
                    QImageWriter writer(&file, "jpeg");
                    writer.setQuality(kJoinedJpegQuality);
                    const bool written = writer.write(rgb);
                    // The writer's own error is kept for the message when the failure carries no
                    // text.
                    if (!written)
                        writerError = writer.errorString();
                    return written;
                },
                &failure, CopyDurability::Durable))
            return fail(platform::writeFailureMessage(photoTemp, failure.error,
                                                      failure.text.isEmpty() ? writerError : failure.text));
    }
    try {
        PhotoImaging::SaveStampFile(PhotoImaging::MakeStamp(result, PhotoImaging::kJoinedStampSide), stampTemp);
    } catch (const AppError& e) {
        // The source is added to the message unless the description already names it.
        return fail(e.description().contains(e.source()) ? e.description()
                                                          : e.description() + QStringLiteral("\r\n") + e.source());
    }
    // The new photo gives the final paths. If the intake fails, it has already shown its message.
    const PhotoPtr photo = m_service->AddPhotoFromImageKit();
    if (!photo) {
        removeTemps(); // the intake has said why
        return false;
    }
    const QString photoPath = NativePath(photo->PhotoFullPath());
    const QString stampPath = NativePath(photo->StampFullPath());
    // The files were made durable when written, so their placement uses the cached mode.
    const bool photoPlaced = PlaceAlbumFile(photoTemp, photoPath, CopyDurability::Cached, &error);
    if (!photoPlaced || !PlaceAlbumFile(stampTemp, stampPath, CopyDurability::Cached, &error)) {
        // A placement that fails takes the new photo out of the list and removes a photo file
        // already placed, then shows the message naming the path that failed.
        photos.Remove(photo);
        if (photoPlaced)
            RemoveAlbumFile(photoPath);
        return fail(platform::writeFailureMessage(photoPlaced ? stampPath : photoPath, error));
    }
    m_joined = photo;
    m_canceled = false;
    return true;
}

bool PhotoJoinPhotoUI::SaveJoinedPhoto(bool ask)
{
    MsgResult answer = MsgResult::Yes;
    if (ask)
        answer = MsgBox(QStringLiteral("イメージが編集されています。更新してもよろしいですか？"),
                        MB::YesNoCancel | MB::Question, kAskTitle);
    if (answer == MsgResult::Yes)
        return !storeResult();
    if (answer == MsgResult::No) {
        m_canceled = true;
        return false;
    }
    return true;
}

void PhotoJoinPhotoUI::leave()
{
    // Marks a leave by button, so closeEvent lets the close pass without asking again. The result
    // code is Accepted only when a photo was stored.
    m_leaving = true;
    done(m_canceled ? Rejected : Accepted);
}

void PhotoJoinPhotoUI::savePressed()
{
    // Without a join, Save leaves without storing, and Canceled stays True.
    if (m_joinedFlag && SaveJoinedPhoto(false))
        return;
    leave();
}

void PhotoJoinPhotoUI::cancelPressed()
{
    if (m_joinedFlag && SaveJoinedPhoto(true))
        return;
    leave();
}

void PhotoJoinPhotoUI::reject()
{
    // Escape acts as ｷｬﾝｾﾙ, which asks to save when a join exists.
    cancelPressed();
}

void PhotoJoinPhotoUI::closeEvent(QCloseEvent* event)
{
    if (!m_leaving && m_joinedFlag && SaveJoinedPhoto(true)) {
        // Ignored when the save question says to stay, so the window is not closed.
        event->ignore();
        return;
    }
    m_leaving = true;
    QDialog::closeEvent(event);
}
