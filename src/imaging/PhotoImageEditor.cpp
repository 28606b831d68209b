/*
 * Runs a one-picture editor: a picture loaded through EditedImageFile is shown through a zoom and
 * scroll mapping and changed by dialog operations, drawing tools, paste and trim, then saved or
 * closed. Each edit first passes the old image to backup, which fills one of two undo buffers and
 * marks the picture edited, and then hands the new one to setImage; undoRedo swaps between the two
 * buffers. Tool steps run inside runTool, which turns an AppError or bad_alloc into an error box
 * and then CloseCommand. A read-only picture makes the editing commands return early and backup
 * refuse, and once formEnd has run, presses and further closes do nothing.
 */
#include "imaging/PhotoImageEditor.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "imaging/EditorDialogs.h"
#include "imaging/EditorDrawing.h"
#include "imaging/ImageOperations.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <new>

namespace {

const QString kMessageTitle = QStringLiteral("ﾒｯｾｰｼﾞ");
const QString kErrorTitle = QStringLiteral("ｴﾗｰﾒｯｾｰｼﾞ");
// ErrorBoxText compares its added text with kStop to choose its fixed closing notice.
const QString kStop = QStringLiteral("中断");

void warn(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation, kMessageTitle);
}

AppError outOfMemory()
{
    return AppError(7, QStringLiteral("メモリが不足しています。"));
}

AppError noPicture()
{
    return AppError(481, QStringLiteral("ピクチャが不正です。"));
}

// A result of an image operation: a null image means that its memory could not be had.
QImage required(const QImage& image)
{
    if (image.isNull())
        throw outOfMemory();
    return image;
}

// The image ready to be drawn on: in a drawable format and with pixels of its own (the undo buffer keeps the
// shared ones).
QImage ownDrawable(const QImage& image)
{
    // Calling the non-const bits() is what makes a shared image copy its pixels; a null result
    // means that copy could not be allocated.
    QImage work = required(EditorDrawing::DrawableImage(image));
    if (!work.bits())
        throw outOfMemory();
    return work;
}

} // namespace

PhotoImageEditor::PhotoImageEditor(EditorDialogs* dialogs, QObject* parent) : QObject(parent), m_dialogs(dialogs)
{
    // The status text is the zoom's from the start, before any picture is loaded.
    m_status = m_zoom.statusText();
}

PhotoImageEditor::~PhotoImageEditor() = default;

QString PhotoImageEditor::ErrorBoxText(const QString& procedure, int number, const QString& description,
                                       const QString& added)
{
    // Lines are separated by a carriage return (code 13): a header with the procedure in brackets,
    // the error number, the description, then after a blank line either the fixed notice (added
    // equal to kStop) or the added text in quote brackets; an empty added adds nothing.
    const QChar cr(13);
    QString text = QStringLiteral("ｼｽﾃﾑｴﾗｰ!!") + QStringLiteral("  [") + procedure + QLatin1Char(']') + cr
        + QStringLiteral("ｴﾗｰ番号：") + QString::number(number) + cr + description;
    if (added == kStop)
        text += cr + QString(cr) + QStringLiteral("「処理を中断します」");
    else if (!added.isEmpty())
        text += cr + QString(cr) + QStringLiteral("「") + added + QStringLiteral("」");
    return text;
}

QString PhotoImageEditor::UnwritableFormatText(const QByteArray& format)
{
    // The format is upper-cased into the text: "gif" shows as GIF.
    return QStringLiteral("この形式（") + QString::fromLatin1(format).toUpper()
        + QStringLiteral("）の写真は編集しても保存できないため、表示のみ行います。");
}

void PhotoImageEditor::errorBox(const QString& procedure, const AppError& error, const QString& added)
{
    MsgBox(ErrorBoxText(procedure, error.number(), error.description(), added), MB::OKOnly | MB::Exclamation,
           kErrorTitle);
}

// ---- Loading and the view ---------------------------------------------------------------------------------------

void PhotoImageEditor::setPhotoFullPath(const QString& path)
{
    EditedImageFile::Loaded loaded;
    try {
        loaded = EditedImageFile::Load(NativePath(path));
    } catch (const AppError& e) {
        // A failed load leaves an empty editor: region and image are cleared, the error is shown,
        // and the view is told to show nothing.
        dropRegion();
        m_image = QImage();
        errorBox(QStringLiteral("GI_LoadImage"), e, QStringLiteral("ファイルを表示できません。"));
        applyZoom();
        emit imageChanged();
        return;
    }
    setPhotoFullPath(path, std::move(loaded));
}

void PhotoImageEditor::setPhotoFullPath(const QString& path, EditedImageFile::Loaded loaded)
{
    dropRegion();
    m_image = loaded.image;
    m_format = loaded.format;
    m_original = loaded.original;
    // The path and the read-only flag change only when a picture came, so a null image keeps the
    // path of the last picture.
    if (!m_image.isNull()) {
        m_path = path;
        m_readOnly = false;
    }
    if (!m_image.isNull() && m_path == path) {
        // What could not be saved is refused before the user edits, not after.
        if (!EditedImageFile::CanWrite(m_format)) {
            m_readOnly = true;
            MsgBox(UnwritableFormatText(m_format), MB::OKOnly | MB::Information, kMessageTitle);
        } else if (HasBoardPhotoInfo(NativePath(path), ImageFileOf::Album)
                   && MsgBox(kBoardRecordQuestion, MB::YesNo | MB::Question | MB::DefaultButton2, kMessageTitle)
                       != MsgResult::Yes) {
            m_readOnly = true;
        }
        emit commandsChanged();
    }
    // Fitting needs the view size; until setViewSize has given one, the zoom stays as it is.
    if (!m_image.isNull() && !m_viewSize.isEmpty())
        m_zoom.fit(m_viewSize, m_image.size());
    applyZoom();
    emit imageChanged();
}

void PhotoImageEditor::setViewSize(const QSize& size)
{
    // A size with no area is ignored; each valid size refits the picture.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    m_viewSize = size;
    if (!m_image.isNull())
        m_zoom.fit(m_viewSize, m_image.size());
    applyZoom();
}

void PhotoImageEditor::setScrollOffset(const QPoint& offset)
{
    // viewChanged goes out only when the offset really changes.
    if (offset == m_scroll)
        return;
    m_scroll = offset;
    emit viewChanged();
}

ViewMapping PhotoImageEditor::mapping() const
{
    // Rebuilt on each call from the image size, zoom and scroll, so it matches the current view.
    return ViewMapping::ForZoom(QSizeF(m_image.size()), m_zoom.zoom(), QPointF(m_scroll));
}

void PhotoImageEditor::applyZoom()
{
    m_status = m_zoom.statusText();
    emit statusTextChanged(m_status);
    emit viewChanged();
}

void PhotoImageEditor::ZoomIn()
{
    m_zoom.zoomIn();
    applyZoom();
}

void PhotoImageEditor::ZoomOut()
{
    m_zoom.zoomOut();
    applyZoom();
}

void PhotoImageEditor::ZoomOff()
{
    m_zoom.zoomOff();
    applyZoom();
}

QPoint PhotoImageEditor::imagePoint(const QPointF& view) const
{
    const QPointF p = mapping().toImage(view);
    // floor, not truncation, so a view point left of or above the picture gives a negative pixel:
    // x −0.5 maps to −1, not 0.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

QRect PhotoImageEditor::clippedRegion(const QPoint& a, const QPoint& b) const
{
    // Two corners in either order give the same rect; its part outside the picture is cut off, and
    // one lying wholly outside is empty.
    return EditorDrawing::NormalisedRect(a, b).intersected(m_image.rect());
}

void PhotoImageEditor::setImage(const QImage& image)
{
    m_image = image;
    emit imageChanged();
}

// ---- Undo -------------------------------------------------------------------------------------------------------

void PhotoImageEditor::setUndoState(int state)
{
    // Three states are used here: 2 after a backup or a redo (undo available), 1 after an undo
    // (redo available), 0 after a failed undo or redo.
    if (state < 0 || state > 2)
        return;
    m_undoState = state;
    emit commandsChanged();
}

bool PhotoImageEditor::backup(const QImage& state)
{
    if (m_readOnly)
        return false;
    if (state.isNull()) {
        errorBox(QStringLiteral("Lead_Backup"), noPicture());
        return false;
    }
    // Two buffers used in turn: the old image goes to m_bufferIndex and the index flips. With
    // index 0, backing up A before it becomes B leaves buf0 = A and index 1; undo then stores B in
    // buf1 and shows buf0; redo stores A in buf0 and shows buf1.
    m_buffers[size_t(m_bufferIndex)] = state;
    m_bufferIndex = 1 - m_bufferIndex;
    // Only the first backup after loading or after an undo changes the undo state; m_edited makes
    // closing ask to save.
    if (!m_undoAvailable) {
        setUndoState(2);
        m_undoAvailable = true;
    }
    m_edited = true;
    return true;
}

bool PhotoImageEditor::undoRedo()
{
    const int other = 1 - m_bufferIndex;
    // Fails when there is no picture or the other buffer is still empty, as before the first
    // backup.
    if (m_image.isNull() || m_buffers[size_t(other)].isNull()) {
        errorBox(QStringLiteral("Undo_Redo"), noPicture());
        return false;
    }
    m_buffers[size_t(m_bufferIndex)] = m_image;
    m_bufferIndex = other;
    // m_undoAvailable tells whether this call undoes (state 1 after it) or redoes (state 2 after
    // it).
    if (m_undoAvailable) {
        setUndoState(1);
        m_undoAvailable = false;
    } else {
        setUndoState(2);
        m_undoAvailable = true;
    }
    setImage(m_buffers[size_t(m_bufferIndex)]);
    return true;
}

// The edits stay, and so does the editor: undo and redo are switched off until the next change.
void PhotoImageEditor::failedUndoRedo(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation, kMessageTitle);
    m_undoAvailable = false;
    setUndoState(0);
}

void PhotoImageEditor::EditUndo()
{
    // Any selection is dropped before the picture changes, in both directions.
    dropRegion();
    if (!undoRedo())
        failedUndoRedo(QStringLiteral("元に戻す処理に失敗しました。処理を中断します。"));
}

void PhotoImageEditor::EditRedo()
{
    dropRegion();
    if (!undoRedo())
        failedUndoRedo(QStringLiteral("取り消し処理に失敗しました。処理を中断します。"));
}

// ---- Dialog operations ------------------------------------------------------------------------------------------

void PhotoImageEditor::runDialogOperation(const QString& procedure,
                                          const std::function<std::optional<QImage>(const QImage&)>& op)
{
    dropRegion();
    if (m_image.isNull()) {
        errorBox(QStringLiteral("GI_CopyImage"), noPicture());
        return;
    }
    // The image before the operation: what the dialog and the operation see and what undo gets
    // back.
    const QImage before = m_image;
    runTool(procedure, [&] {
        const std::optional<QImage> result = op(before);
        // A cancelled dialog gives no result: no backup is taken and nothing changes.
        if (!result)
            return;
        // The backup is taken only after the operation succeeded, so a failed one leaves undo as
        // it was; required turns a null result into an AppError that runTool reports before
        // closing.
        if (!backup(before)) {
            CloseCommand();
            return;
        }
        setImage(required(*result));
    });
}

void PhotoImageEditor::ImageRotate()
{
    if (m_readOnly)
        return;
    runDialogOperation(QStringLiteral("mnuImageRotate_Click"), [this](const QImage& image) -> std::optional<QImage> {
        const std::optional<double> angle = m_dialogs->askRotation();
        if (!angle)
            return std::nullopt;
        return required(ImageOperations::Rotate(image, *angle));
    });
}

void PhotoImageEditor::ImageResize()
{
    if (m_readOnly)
        return;
    runDialogOperation(QStringLiteral("mnuImageResize_Click"), [this](const QImage& image) -> std::optional<QImage> {
        // The dialog starts from the picture's current size.
        const std::optional<QSize> size = m_dialogs->askResize(image.size());
        if (!size)
            return std::nullopt;
        return required(ImageOperations::Resize(image, *size));
    });
}

void PhotoImageEditor::ImageSetLight()
{
    if (m_readOnly)
        return;
    runDialogOperation(QStringLiteral("mnuImageContrast_Click"), [this](const QImage& image) -> std::optional<QImage> {
        const std::optional<BrightnessContrast> values = m_dialogs->askBrightnessContrast(image);
        if (!values)
            return std::nullopt;
        return required(ImageOperations::AdjustBrightnessContrast(image, values->brightness, values->contrast));
    });
}

// ---- Tools ------------------------------------------------------------------------------------------------------

void PhotoImageEditor::runTool(const QString& procedure, const std::function<void()>& step)
{
    try {
        // Either failure ends the editor through CloseCommand, which may still offer to save the
        // edits made so far.
        step();
    } catch (const AppError& e) {
        errorBox(procedure, e, kStop);
        CloseCommand();
    } catch (const std::bad_alloc&) {
        errorBox(procedure, outOfMemory(), kStop);
        CloseCommand();
    }
}

void PhotoImageEditor::dropRegion()
{
    if (!m_region)
        return;
    // viewChanged is emitted only when a region was shown.
    m_region.reset();
    emit viewChanged();
}

std::optional<QRect> PhotoImageEditor::markingRegion() const
{
    if (!m_marking)
        return std::nullopt;
    // While a drag marks, the region grows live, clipped to the picture.
    return clippedRegion(m_markStart, m_markEnd);
}

std::optional<PhotoImageEditor::RubberBand> PhotoImageEditor::rubberBand() const
{
    if (!m_dragging)
        return std::nullopt;
    // In view coordinates; the figure is drawn in image pixels only at release.
    return RubberBand{rubberBandKind(), m_pressView, m_lastView};
}

void PhotoImageEditor::selectShapeTool(Tool tool)
{
    if (m_readOnly)
        return;
    // Choosing a shape drops the selection; the figure is drawn by the next drag.
    dropRegion();
    m_tool = tool;
}

void PhotoImageEditor::ShapeLine()
{
    selectShapeTool(LineTool);
}

void PhotoImageEditor::ShapeBox()
{
    selectShapeTool(BoxTool);
}

void PhotoImageEditor::ShapeEllipse()
{
    selectShapeTool(EllipseTool);
}

void PhotoImageEditor::ShapeLabel()
{
    if (m_readOnly)
        return;
    m_tool = TextTool;
    // With a region already marked the text is written at once; otherwise TextTool stays chosen
    // and mouseRelease writes the text once a region is marked.
    if (m_region)
        runTool(QStringLiteral("MouseUp_Label"), [this] { writeText(); });
    else
        warn(QStringLiteral("表示範囲を選択してください。"));
}

void PhotoImageEditor::ShapeSyousai()
{
    if (m_readOnly)
        return;
    runTool(QStringLiteral("mnuShapeSyousai_Click"), [this] {
        dropRegion();
        // The dialog starts from the last settings; on cancel the tool stays unchanged.
        const std::optional<ShapeSettings> chosen = m_dialogs->askShapeSettings(m_shape);
        if (!chosen)
            return;
        m_shape = *chosen;
        warn(QStringLiteral("マウスのドラッグにより描画するか、シェープの直線、四角形、楕円を選択し描画してください。"));
        // The figure's kind then comes from the settings' shapeCode through rubberBandKind.
        m_tool = SettingsShapeTool;
    });
}

void PhotoImageEditor::SelectAll()
{
    dropRegion();
    if (m_image.isNull())
        return;
    // The whole picture becomes the region.
    m_region = m_image.rect();
    emit viewChanged();
}

void PhotoImageEditor::EditCopy()
{
    runTool(QStringLiteral("mnuEditCopy_Click"), [this] {
        if (!m_region) {
            warn(QStringLiteral("コピー元範囲を選択してからコピーを選んでください。"));
            return;
        }
        // The region is copied before being dropped; the piece stays in m_copied for paste, which
        // never reads the clipboard, and goes to the system clipboard when there is one.
        const QImage piece = required(m_image.copy(*m_region));
        dropRegion();
        m_copied = piece;
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setImage(piece);
        emit commandsChanged();
    });
}

void PhotoImageEditor::EditPaste()
{
    if (m_readOnly)
        return;
    runTool(QStringLiteral("mnuEditPaste_Click"), [this] {
        if (m_copied.isNull()) {
            warn(QStringLiteral("貼り付け元をコピーしてください。"));
            return;
        }
        warn(QStringLiteral("貼り付け位置をクリックしてください。"));
        // Pasting waits for the next press, which pasteAt handles at the pixel clicked.
        m_tool = PasteTool;
    });
}

void PhotoImageEditor::ImageTrim()
{
    if (m_readOnly)
        return;
    runTool(QStringLiteral("mnuImageTrim_Click"), [this] {
        if (!m_region) {
            warn(QStringLiteral("切り取り範囲を選択してください。"));
            return;
        }
        // The rect is kept before dropRegion clears m_region; the backup is taken before the
        // picture is replaced.
        const QRect rect = *m_region;
        dropRegion();
        if (!backup(m_image)) {
            CloseCommand();
            return;
        }
        setImage(required(m_image.copy(rect)));
    });
}

void PhotoImageEditor::mousePress(const QPointF& view, Qt::MouseButton button)
{
    // No presses without a picture or after the editor ended; a press with no button is ignored.
    if (m_image.isNull() || m_ended || button == Qt::NoButton)
        return;
    runTool(QStringLiteral("ocxLead_MouseDown"), [&] {
        dropRegion();
        switch (m_tool) {
        // Marking and text start a region in image pixels; paste acts at the press; every shape
        // tool starts a rubber band in view coordinates.
        case NoTool:
        case TextTool:
            m_marking = true;
            m_markStart = m_markEnd = imagePoint(view);
            break;
        case PasteTool:
            pasteAt(imagePoint(view));
            break;
        default:
            m_dragging = true;
            m_pressView = m_lastView = view;
            break;
        }
        emit viewChanged();
    });
}

void PhotoImageEditor::mouseMove(const QPointF& view, Qt::MouseButtons buttons)
{
    // Marking follows a drag with any button held, a shape drag only one with the left.
    if (m_marking && buttons != Qt::NoButton) {
        m_markEnd = imagePoint(view);
        emit viewChanged();
    } else if (m_dragging && (buttons & Qt::LeftButton)) {
        m_lastView = view;
        emit viewChanged();
    }
}

void PhotoImageEditor::mouseRelease(const QPointF& view, Qt::MouseButton button)
{
    Q_UNUSED(button);
    switch (m_tool) {
    case NoTool:
    case TextTool: {
        if (!m_marking)
            return;
        m_markEnd = imagePoint(view);
        m_marking = false;
        const QRect marked = clippedRegion(m_markStart, m_markEnd);
        // An empty rect leaves no region, the last one having been dropped at the press.
        if (!marked.isEmpty())
            m_region = marked;
        emit viewChanged();
        if (m_tool == TextTool && m_region)
            runTool(QStringLiteral("MouseUp_Label"), [this] { writeText(); });
        return;
    }
    case LineTool:
    case BoxTool:
    case EllipseTool:
    case SettingsShapeTool: {
        if (!m_dragging)
            return;
        m_dragging = false;
        m_lastView = view;
        // The kind is read before m_tool is reset below.
        const FigureKind kind = rubberBandKind();
        const QString procedure = m_tool == SettingsShapeTool ? QStringLiteral("MouseUp_Syousai")
                                                              : QStringLiteral("MouseUp_Shape");
        // Both ends are turned into image pixels with the mapping at release.
        runTool(procedure, [&] { drawFigure(kind, imagePoint(m_pressView), imagePoint(view)); });
        // Shape tools draw one figure; the next press marks a region again.
        m_tool = NoTool;
        emit viewChanged();
        return;
    }
    case PasteTool:
        // The paste happened at the press; release only ends the tool.
        m_tool = NoTool;
        return;
    default:
        return;
    }
}

FigureKind PhotoImageEditor::rubberBandKind() const
{
    switch (m_tool) {
    case BoxTool: return FigureKind::Rectangle;
    case EllipseTool: return FigureKind::Ellipse;
    // Settings shapes take their kind from the stored shape code.
    case SettingsShapeTool: return FigureOfShape(m_shape.shapeCode);
    default: return FigureKind::Line;
    }
}

void PhotoImageEditor::drawFigure(FigureKind kind, const QPoint& from, const QPoint& to)
{
    // A refused backup ends the editor; the figure is drawn only after the old picture is kept for
    // undo.
    if (!backup(m_image)) {
        CloseCommand();
        return;
    }
    QImage work = ownDrawable(m_image);
    // Drawn on a copy with pixels of its own, so the buffer holding the old picture is untouched.
    EditorDrawing::DrawFigure(work, kind, from, to, m_shape);
    setImage(work);
}

void PhotoImageEditor::pasteAt(const QPoint& at)
{
    if (!backup(m_image)) {
        CloseCommand();
        return;
    }
    try {
        QImage work = ownDrawable(m_image);
        // A paste error is reported under its own procedure name; the tool is reset only after a
        // paste that worked.
        EditorDrawing::Paste(work, m_copied, at);
        setImage(work);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("Bitmap_Paste"), e);
        CloseCommand();
        return;
    }
    m_tool = NoTool;
}

void PhotoImageEditor::writeText()
{
    // Both callers call this only with a region marked.
    const QRect rect = *m_region;
    // The dialog starts from the last settings with the text emptied and the font family reset to
    // the default.
    TextSettings preset = m_text;
    preset.text.clear();
    preset.fontFamily = TextSettings().fontFamily;
    const std::optional<TextSettings> chosen = m_dialogs->askText(preset);
    // Marking ends whatever is chosen; cancelling also drops the region and the text tool.
    m_marking = false;
    if (!chosen) {
        dropRegion();
        m_tool = NoTool;
        return;
    }
    m_text = *chosen;
    dropRegion();
    if (!backup(m_image)) {
        CloseCommand();
        return;
    }
    QImage work = ownDrawable(m_image);
    EditorDrawing::DrawText(work, rect, *chosen);
    setImage(work);
    m_tool = NoTool;
}

// ---- Saving and closing -----------------------------------------------------------------------------------------

bool PhotoImageEditor::savePicture()
{
    try {
        if (m_image.isNull() || m_path.isEmpty())
            throw noPicture();
        // The original file's bytes and format go with the picture to Save, together with the
        // save-file factory.
        EditedImageFile::Save(NativePath(m_path), m_image, m_format, m_original, m_saveFileFactory);
    } catch (const AppError& e) {
        errorBox(QStringLiteral("GI_SavePict"), e, QStringLiteral("上書き保存できません、処理を中断します。"));
        return false;
    } catch (const std::bad_alloc&) {
        errorBox(QStringLiteral("GI_SavePict"), outOfMemory(), QStringLiteral("上書き保存できません、処理を中断します。"));
        return false;
    }
    // A saved picture counts as unedited, so a later close asks nothing.
    m_canceled = false;
    m_edited = false;
    return true;
}

void PhotoImageEditor::FileSave()
{
    if (m_readOnly)
        return;
    dropRegion();
    // Only Yes saves; a failed save keeps the editor open.
    if (MsgBox(QStringLiteral("更新して閉じてもよろしいですか？"), MB::YesNo | MB::Question, kMessageTitle)
        != MsgResult::Yes)
        return;
    if (savePicture())
        formEnd();
}

bool PhotoImageEditor::CloseCommand()
{
    // A close after the end does nothing and reports success.
    if (m_ended)
        return true;
    dropRegion();
    if (m_edited) {
        const MsgResult answer = MsgBox(QStringLiteral("イメージが編集されています。更新してもよろしいですか？"),
                                        MB::YesNoCancel | MB::Question, kMessageTitle);
        // Cancel keeps the editor; No throws the edits away; Yes saves, and a failed save keeps
        // the editor open.
        if (answer == MsgResult::Cancel)
            return false;
        if (answer == MsgResult::No)
            m_edited = false;
        else if (!savePicture())
            return false;
    }
    formEnd();
    return true;
}

void PhotoImageEditor::formEnd()
{
    // The picture, undo buffers and copied piece are released; m_ended stops further presses and
    // closes.
    m_image = QImage();
    m_buffers = {};
    m_copied = QImage();
    m_region.reset();
    m_marking = false;
    m_dragging = false;
    m_ended = true;
    emit ended();
}
