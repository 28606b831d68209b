#pragma once
// The rules of the move-and-rotate joined-photo editor, without widgets: two photos on one white canvas, each moved,
// turned and scaled, one of them on top, the canvas trimmed, one level of undo and redo.
//
// Positions and sizes are in twips; one canvas pixel measures `tpp` twips. Canvas coordinates start at the canvas's
// top-left corner; display coordinates at the displayed canvas's top-left corner (display = canvas × the display
// factor, the zoom in percent ÷ 100). The window turns pointer positions into display twips before handing them in.
//
// Every rotation and scaling renders the photo anew from its source, so repeated edits lose nothing. The canvas is
// redrawn only when an edit ends; during a drag only the outline changes (outline()), which the window paints over
// the view, never into the canvas.
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>

class MoveRotateJoin {
public:
    // What the last edit was (what Undo takes back).
    enum class Edit { None = 0, Trim = 1, Rotate = 2, Scale = 3, Move = 4, Layer = 5 };
    // The pointer the view shows.
    enum class Pointer { Default, Sizing };
    // The arrow buttons.
    enum class Arrow { Up, Down, Left, Right };

    struct Corners {
        std::array<double, 4> x{};
        std::array<double, 4> y{};
    };
    struct Placement {
        Corners offsets;      // unrotated, unscaled corners relative to the centre
        double centreX = 0;   // canvas twips
        double centreY = 0;
        double scale = 1;
        double angle = 0;     // degrees, clockwise on screen
        double renderedW = 0; // the rendered bitmap's size in twips
        double renderedH = 0;
        QRectF rect;          // where the rendered bitmap lies on the canvas, in twips
        Corners display;      // transformed corners in display twips (as last computed)
    };

    explicit MoveRotateJoin(double tpp = 15.0);

    // Sets the two photos (source bitmaps, loaded by the caller) and builds the white canvas of (w0 + w1) × (h0 + h1)
    // pixels with photo 0 at the top left and photo 1 diagonally below right. Nothing is selected or armed.
    void setPhotos(const QImage& photo0, const QImage& photo1);
    bool hasCanvas() const { return !m_canvas.isNull(); }
    const QImage& canvas() const { return m_canvas; }
    const QImage& rendered(int index) const { return m_rendered[index]; }
    double tpp() const { return m_tpp; }
    double canvasWidth() const { return m_canvasW; }
    double canvasHeight() const { return m_canvasH; }
    const Placement& placement(int index) const { return m_place[index]; }

    // ---- The view
    // The zoom in percent: the display factors and the display corners follow.
    void setZoom(double percent);
    double displayFactor() const { return m_factor; }
    double displayedWidth() const { return m_canvasW * m_factor; }
    double displayedHeight() const { return m_canvasH * m_factor; }
    // The outline of the selected photo in display twips (empty when none is selected), from its current placement.
    QPolygonF outline() const;
    // Whether the outline carries the red corner grips (the photo is selected and no drag runs).
    bool outlineHasGrips() const { return m_selected >= 0 && !m_dragging; }
    // The rubber band of a trim drag, in display twips (empty when none).
    QRectF rubberBand() const;

    // ---- Hit tests (display twips)
    // The side of point p against the line a → b: 1, -1, or 0 on the line.
    static int SenBun(double xa, double xb, double ya, double yb, double px, double py);
    // 1 when the point lies inside the corners' quadrilateral or on its border, else 0.
    static int IsShasin(const Corners& c, double px, double py);
    // Whether the point lies within 100 twips (both ways) of a corner.
    static bool IsScale(const Corners& c, double px, double py);
    // The transformed corners of a placement in display twips (π taken as 3.1415).
    static Corners DstZahyo(const Placement& p, double factor);

    // ---- The pointer (display twips)
    void leftPressed(QPointF point);
    void moved(QPointF point);        // with the left button down
    Pointer hovered(QPointF point);   // with no button down
    void leftReleased(QPointF point);
    // The right button: Undo while it is enabled. True when it undid.
    bool rightPressed();

    // ---- Commands
    int selected() const { return m_selected; }
    int layer() const { return m_layer; }
    bool photoToolsEnabled() const { return m_selected >= 0; }
    void armRotate();
    void armTrim();
    bool rotateArmed() const { return m_rotateArmed; }
    bool trimArmed() const { return m_trimArmed; }
    bool scaleGrip() const { return m_scaleGrip; }
    void swapLayers();
    // Moves the selected photo by the move amount typed ("100" pixels at start). A text that is no number within
    // the range of a 16-bit integer gives the warning "移動量を正しく入力してください" and moves nothing.
    void moveBy(Arrow arrow, const QString& amount);
    static constexpr const char* kMoveAmountMessage = "移動量を正しく入力してください";

    // ---- Undo and redo (one level)
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }
    Edit lastEdit() const { return m_lastEdit; }
    void undo();
    void redo();

    // ---- Saving
    // False once photos are set or edited; True after the canvas was stored or the user chose to leave.
    bool saved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }

private:
    struct Slot {
        double angle = 0, scale = 1, centreX = 0, centreY = 0;
        double canvasW = 0, canvasH = 0;
        std::array<double, 2> centresX{}, centresY{};
    };

    void placePhoto(int index, const QImage& source, double centreX, double centreY);
    void Tunagi_Draw();
    void refreshDisplay();
    void select(int index);
    void deselect();
    void disableUndoRedo();
    void enableUndo();
    void editDone(Edit kind);
    void DrawMove(int index);
    void DrawKaiten(int index);
    void DrawScale(int index);
    void render(int index, bool scaleFirst);
    void trim(QPointF release);
    void DrawUndo();
    void UndoTrim();
    QPolygonF canvasCorners(int index) const;
    void setCanvas(double widthTwips, double heightTwips);

    double m_tpp;
    QImage m_canvas;
    double m_canvasW = 0, m_canvasH = 0;
    std::array<QImage, 2> m_source;
    std::array<QImage, 2> m_rendered;
    std::array<Placement, 2> m_place;
    double m_factor = 1;

    int m_selected = -1;
    int m_layer = 0; // 0: photo 1 on top; 1: photo 0 on top
    bool m_trimArmed = false, m_rotateArmed = false, m_scaleGrip = false;
    bool m_dragging = false;
    bool m_outlineShown = true; // false while a scaling drag has gone to a factor of 0 or less
    Edit m_lastEdit = Edit::None;
    int m_undoDirection = 0;
    std::array<Slot, 2> m_slot;
    int m_edited = -1;
    bool m_undoEnabled = false, m_redoEnabled = false;
    bool m_saved = false;
    QPointF m_press, m_last, m_current, m_moveStart;
};
