#pragma once
// The rules of the photo editor window (PhotoImageUI): the image being edited and its one-step undo, the zoom of
// the view, the mouse tools, the dialog operations and when the file is written. The window shows what this class
// holds and forwards its commands and mouse events here; tests drive it without a screen.
//
// Image buffers are implicitly shared QImages: an undo backup or an undo costs no pixel copy; a drawing copies
// the pixels it changes once (the buffer keeps the old ones).
#include "imaging/EditedImageFile.h"
#include "imaging/EditorZoom.h"
#include "imaging/ShapeSettings.h"
#include "imaging/TextSettings.h"
#include "imaging/ViewMapping.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class AppError;
class EditorDialogs;

class PhotoImageEditor : public QObject {
    Q_OBJECT
public:
    // The tool the next mouse press uses; tools 1 to 6 are used once, then the tool is 0 again.
    enum Tool { NoTool = 0, LineTool = 1, BoxTool = 2, EllipseTool = 3, TextTool = 4, SettingsShapeTool = 5,
                PasteTool = 6 };

    // `dialogs` answers the rotate, resize, brightness, shape-settings and text dialogs (not owned).
    explicit PhotoImageEditor(EditorDialogs* dialogs, QObject* parent = nullptr);
    ~PhotoImageEditor() override;

    // ---- What the opener sets and reads ----------------------------------------------------------------------
    // Loads the file into the view and fits it. The path is kept only when the file was loaded; otherwise the
    // "GI_LoadImage" error box is shown and the old path stays. A picture that could not be written back in its
    // format, and one whose blackboard record the user keeps (the question is asked once, here), is only shown: the
    // commands that change it do nothing (ReadOnly).
    void setPhotoFullPath(const QString& path);
    // The same for the file at `path` read already (EditedImageFile::Load): the opener asks the reader before the
    // window is made, so that a file that cannot be edited opens no editor.
    void setPhotoFullPath(const QString& path, EditedImageFile::Loaded loaded);
    bool ReadOnly() const { return m_readOnly; }
    const QString& PhotoFullPath() const { return m_path; }
    // True until the image has been written over the file.
    bool Canceled() const { return m_canceled; }
    // The format the file was read in, and is written in again ("jpeg", "png" ...).
    const QByteArray& fileFormat() const { return m_format; }
    // True after every change of the image; false again after a save or when the user declined to save.
    bool EditedFlag() const { return m_edited; }
    // True once the editor has closed (the window hides).
    bool isEnded() const { return m_ended; }

    // ---- The image and the view ------------------------------------------------------------------------------
    const QImage& image() const { return m_image; }
    // The view's inner size; a new size fits the image again (the window's resize).
    void setViewSize(const QSize& size);
    const QSize& viewSize() const { return m_viewSize; }
    // How far the view is scrolled, in view pixels.
    void setScrollOffset(const QPoint& offset);
    const QPoint& scrollOffset() const { return m_scroll; }
    // Where the image is drawn in the view at the current zoom and scroll.
    ViewMapping mapping() const;
    const EditorZoom& zoom() const { return m_zoom; }
    void ZoomIn();
    void ZoomOut();
    void ZoomOff();
    // The status bar's text.
    const QString& statusText() const { return m_status; }

    // ---- Undo ------------------------------------------------------------------------------------------------
    bool undoEnabled() const { return m_undoState == 2; }
    bool redoEnabled() const { return m_undoState == 1; }
    bool UndoAvailable() const { return m_undoAvailable; }
    int UndoBufferIndex() const { return m_bufferIndex; }
    const QImage& undoBuffer(int index) const { return m_buffers.at(size_t(index)); }
    void EditUndo();
    void EditRedo();

    // ---- Dialog operations -----------------------------------------------------------------------------------
    void ImageRotate();
    void ImageResize();
    void ImageSetLight();

    // ---- Tools and the region --------------------------------------------------------------------------------
    int EditTool() const { return m_tool; }
    const ShapeSettings& shapeSettings() const { return m_shape; }
    // The marked region in image pixels.
    const std::optional<QRect>& region() const { return m_region; }
    // The region being marked by a drag, in image pixels.
    std::optional<QRect> markingRegion() const;
    // The figure being dragged (tools 1, 2, 3 and 5), in view coordinates, for the window to show.
    struct RubberBand {
        FigureKind kind;
        QPointF from;
        QPointF to;
    };
    std::optional<RubberBand> rubberBand() const;
    // True once a region has been copied.
    bool pasteEnabled() const { return !m_copied.isNull(); }
    const QImage& copiedRegion() const { return m_copied; }

    void ShapeLine();
    void ShapeBox();
    void ShapeEllipse();
    void ShapeLabel();
    void ShapeSyousai();
    void SelectAll();
    void EditCopy();
    void EditPaste();
    void ImageTrim();
    // Mouse events of the view, in view coordinates.
    void mousePress(const QPointF& view, Qt::MouseButton button);
    void mouseMove(const QPointF& view, Qt::MouseButtons buttons);
    void mouseRelease(const QPointF& view, Qt::MouseButton button);

    // ---- Closing ---------------------------------------------------------------------------------------------
    // "更新して閉じる(&V)": asks, writes the file and closes. A failed write keeps the editor open with its edits.
    void FileSave();
    // "閉じる(&C)" and the window's close box: asks to save edits first. True when the editor closed.
    bool CloseCommand();

    // The file that takes a save (tests put a failing one in).
    void setSaveFileFactory(EditedImageFile::SaveFileFactory factory) { m_saveFileFactory = std::move(factory); }

    // The error box's text: "ｼｽﾃﾑｴﾗｰ!!  [procedure]", "ｴﾗｰ番号：" + number, the description and, for a non-empty
    // added text, an empty line and "「" + text + "」" ("中断" gives "「処理を中断します」"); lines end in a carriage
    // return.
    // The notice of a picture that is only shown because its format cannot be written ("TGA" for "tga").
    static QString UnwritableFormatText(const QByteArray& format);
    // The question before a photo with a blackboard record is edited.
    static inline const QString kBoardRecordQuestion = QStringLiteral(
        "この写真には電子小黒板の情報が記録されています。\r編集すると、記録された情報と写真が一致しなくなり、"
        "改ざん検知で不正と判定されます。\r\r編集しますか？（[いいえ] は表示のみ）");
    static QString ErrorBoxText(const QString& procedure, int number, const QString& description,
                                const QString& added);

signals:
    // The image changed (repaint; its size may be new).
    void imageChanged();
    // The zoom, the region or the figure being dragged changed (repaint).
    void viewChanged();
    // Undo, redo or paste became possible or impossible.
    void commandsChanged();
    void statusTextChanged(const QString& text);
    // The editor closed: the window hides.
    void ended();

private:
    void applyZoom();
    void dropRegion();
    QPoint imagePoint(const QPointF& view) const;
    QRect clippedRegion(const QPoint& a, const QPoint& b) const;
    bool backup(const QImage& state);
    bool undoRedo();
    void failedUndoRedo(const QString& text);
    void setUndoState(int state);
    void setImage(const QImage& image);
    void runDialogOperation(const QString& procedure, const std::function<std::optional<QImage>(const QImage&)>& op);
    void runTool(const QString& procedure, const std::function<void()>& step);
    void selectShapeTool(Tool tool);
    FigureKind rubberBandKind() const;
    void drawFigure(FigureKind kind, const QPoint& from, const QPoint& to);
    void pasteAt(const QPoint& at);
    void writeText();
    bool savePicture();
    void formEnd();
    void errorBox(const QString& procedure, const AppError& error, const QString& added = QString());

    EditorDialogs* m_dialogs;
    EditedImageFile::SaveFileFactory m_saveFileFactory;

    QString m_path;
    QByteArray m_format;
    QByteArray m_original;
    bool m_canceled = true;
    bool m_readOnly = false;
    bool m_edited = false;
    bool m_ended = false;

    QImage m_image;
    std::array<QImage, 2> m_buffers;
    int m_bufferIndex = 0;
    bool m_undoAvailable = false;
    int m_undoState = 0;
    QImage m_copied;

    QSize m_viewSize;
    QPoint m_scroll;
    EditorZoom m_zoom;
    QString m_status;

    int m_tool = NoTool;
    ShapeSettings m_shape;
    TextSettings m_text;
    std::optional<QRect> m_region;
    bool m_marking = false;
    QPoint m_markStart;
    QPoint m_markEnd;
    bool m_dragging = false;
    QPointF m_pressView;
    QPointF m_lastView;
};
