#pragma once
// "印刷プレビュー": the modal editor of the CD label positions. The user drags the red label 1 and the green label 2
// over a scaled picture of the A4 sheet or types their centres in cm, and saves them as a position file (".en1"
// one label, ".en2" two labels) in the per-user data folder (delivery/LabelPositions.h). Opened by the label
// window's "レイアウト編集" with the position file chosen there, or with none; on leaving it refills that window's
// list of position files.
//
// Calling order: construct; setPositionFile; hideSecondLabel for the one-label layout; Load; exec.
#include <QDialog>
#include <QPointF>

#include <array>

class LabelSheetView;
class QComboBox;
class QLineEdit;
class QPushButton;

class frm_Preview : public QDialog {
    Q_OBJECT
public:
    // `positionList` (not owned) is the label window's list of position files, refilled for `layoutName`.
    frm_Preview(QComboBox* positionList, const QString& layoutName, QWidget* parent = nullptr);

    // The position file to edit: its name in the position folder; "" for none.
    void setPositionFile(const QString& fileName);
    // One label per sheet: label 2 hidden, its fields disabled.
    void hideSecondLabel();
    // The load: the circles and fields from the position file, or the default centres (10, 7) and (10, 22).
    void Load();

    // The current file: its path (the position folder with a trailing separator when none is chosen) and name.
    const QString& PositionFilePath() const { return m_filePath; }
    const QString& PositionFileName() const { return m_fileName; }
    // Something was dragged or typed since the load or the last save.
    bool changed() const { return m_changed; }

    // Writes the position file of the fields; false after its message when it cannot be written.
    bool SaveSetteiFile(const QString& path);
    // The field handlers: Enter or leaving field `index` (0 txtX1, 1 txtY1, 2 txtX2, 3 txtY2).
    void ApplyField(int index);
    // The sheet's pointer, in twips of the window.
    void SheetPressed(const QPointF& at);
    void SheetMoved(const QPointF& at);
    void SheetReleased();
    // The buttons.
    void cmdSave_Click();
    void cmdSaveAs_Click();
    void cmdDel_Click();
    void cmdBack_Click();

    // Controls, named as the window's reference names them.
    LabelSheetView* Shape3 = nullptr; // the sheet with the circles Shape1 and Shape2
    QLineEdit* txtX1 = nullptr;
    QLineEdit* txtY1 = nullptr;
    QLineEdit* txtX2 = nullptr;
    QLineEdit* txtY2 = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdBack = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window has no close box: Esc does nothing.
    void reject() override {}

private:
    QLineEdit* field(int index) const;
    bool secondShown() const;
    void placeShape(int shape, const QString& x, const QString& y);
    void refillList();
    void leave();

    QComboBox* m_positionList;
    QString m_layoutName;
    QString m_filePath;
    QString m_fileName;
    bool m_changed = false;
    std::array<double, 4> m_shown{};
    int m_dragging = 0; // 0 none, 1 or 2
    QPointF m_dragOffset;
};
