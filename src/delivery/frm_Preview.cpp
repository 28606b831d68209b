/*
 * A dialog for placing the two CD label centres on a preview sheet, either by typing centimetres
 * into four fields or by dragging the circles of the LabelSheetView, and for saving, saving under
 * a new name or deleting the position file. Load must run after setPositionFile or
 * hideSecondLabel. It fills the fields, from defaults or from the file, and records them in
 * m_shown, so that later edits can raise m_changed. Typing goes through ApplyField, and dragging
 * goes through SheetPressed, SheetMoved and SheetReleased, with m_dragging at 0 for none or the
 * label's number. Back and Delete refill the caller's combo box and close the dialog as accepted.
 */
#include "delivery/frm_Preview.h"

#include "delivery/LabelPositions.h"
#include "delivery/LabelSheetView.h"
#include "delivery/mdl_PrintLabel.h"

#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSaveTitle = QStringLiteral("設定ファイルの保存");

// One centre's pair of fields under its caption.
QGroupBox* centreBox(const QString& caption, QLineEdit* x, QLineEdit* y, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("横（左から）"), box), 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), box), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("縦（上から）"), box), 1, 0);
    grid->addWidget(y, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), box), 1, 2);
    return box;
}

} // namespace

frm_Preview::frm_Preview(QComboBox* positionList, const QString& layoutName, QWidget* parent)
    : QDialog(parent),
      m_positionList(positionList),
      m_layoutName(layoutName),
      m_filePath(LabelPositionFolder() + QLatin1Char('/'))
{
    setObjectName(QStringLiteral("frm_Preview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    // No control box: the window is left by "戻る" (or closed by "削除").
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Shape3 = new LabelSheetView(this);
    txtX1 = new QLineEdit(this);
    txtY1 = new QLineEdit(this);
    txtX2 = new QLineEdit(this);
    txtY2 = new QLineEdit(this);
    // The order is x1, y1, x2, y2: an even index is an x, and index / 2 is the label. ApplyField,
    // field() and SheetMoved rely on this order.
    const std::array<QLineEdit*, 4> fields = {txtX1, txtY1, txtX2, txtY2};
    const std::array<const char*, 4> names = {"txtX1", "txtY1", "txtX2", "txtY2"};
    for (size_t i = 0; i < fields.size(); ++i) {
        QLineEdit* f = fields[i];
        f->setObjectName(QLatin1String(names[i]));
        // Digits and the decimal point only (typed or pasted).
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), f));
        f->setFixedWidth(twips::toPixels(735));
        // The filter gives each field select-all on focus.
        f->installEventFilter(this);
        // i is captured by value, so each field reports its own index.
        connect(f, &QLineEdit::editingFinished, this, [this, i] { ApplyField(int(i)); });
    }
    cmdDel = new QPushButton(QStringLiteral("削除"), this);
    cmdSaveAs = new QPushButton(QStringLiteral("別名で保存"), this);
    cmdSave = new QPushButton(QStringLiteral("保存"), this);
    cmdBack = new QPushButton(QStringLiteral("戻る"), this);
    for (QPushButton* b : {cmdDel, cmdSaveAs, cmdSave, cmdBack}) {
        // With autoDefault off, pressing Enter in a field does not click a button.
        b->setAutoDefault(false);
        b->setMinimumHeight(twips::toPixels(375));
    }

    auto* right = new QVBoxLayout;
    right->addWidget(centreBox(QStringLiteral("ラベル1（赤色）の中心位置"), txtX1, txtY1, this));
    right->addWidget(centreBox(QStringLiteral("ラベル2（緑色）の中心位置"), txtX2, txtY2, this));
    right->addStretch();
    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdDel, 0, 0);
    buttons->addWidget(cmdSaveAs, 0, 1);
    buttons->addWidget(cmdSave, 1, 0);
    buttons->addWidget(cmdBack, 1, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    // With SetFixedSize the dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Shape3);
    layout->addLayout(right);

    connect(Shape3, &LabelSheetView::pressed, this, &frm_Preview::SheetPressed);
    connect(Shape3, &LabelSheetView::moved, this, &frm_Preview::SheetMoved);
    connect(Shape3, &LabelSheetView::released, this, &frm_Preview::SheetReleased);
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSaveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
}

void frm_Preview::setPositionFile(const QString& fileName)
{
    m_filePath = LabelPositionFolder() + QLatin1Char('/') + fileName;
    // The trimmed m_fileName is what cmdBack_Click looks for in the list.
    m_fileName = fileName.trimmed();
}

void frm_Preview::hideSecondLabel()
{
    // Hiding shape 1 makes secondShown() false, so saves and file names cover label 1 only.
    Shape3->setShapeVisible(1, false);
    txtX2->setEnabled(false);
    txtY2->setEnabled(false);
}

QLineEdit* frm_Preview::field(int index) const
{
    const std::array<QLineEdit*, 4> fields = {txtX1, txtY1, txtX2, txtY2};
    return fields[size_t(index)];
}

bool frm_Preview::secondShown() const
{
    return Shape3->shapeVisible(1);
}

void frm_Preview::placeShape(int shape, const QString& x, const QString& y)
{
    // The position may be clamped onto the sheet by CmToPreviewX and CmToPreviewY; the fields are
    // not corrected here.
    Shape3->setShapeTop(shape, CmToPreviewY(y).position);
    Shape3->setShapeLeft(shape, CmToPreviewX(x).position);
}

void frm_Preview::Load()
{
    ApplyScreenFont(this);
    CenterForm(this);
    m_changed = false;
    // Without a file, label 1 starts at (10, 7) cm and label 2, when shown, at (10, 22) cm. Delete
    // is disabled because there is nothing to delete.
    if (m_filePath.endsWith(QLatin1Char('/'))) {
        cmdDel->setEnabled(false);
        txtX1->setText(QStringLiteral("10"));
        txtY1->setText(QStringLiteral("7"));
        placeShape(0, txtX1->text(), txtY1->text());
        if (secondShown()) {
            txtX2->setText(QStringLiteral("10"));
            txtY2->setText(QStringLiteral("22"));
            placeShape(1, txtX2->text(), txtY2->text());
        }
    } else {
        const QStringList lines = ReadPositionLines(m_filePath, 5);
        const PositionSheet& sheet = Shape3->sheet();
        // Files with the extension "en1" hold one label; any other extension shows label 2.
        if (GetLowerExtension(m_filePath) != QLatin1String("en1")) {
            Shape3->setShapeVisible(1, true);
            // A file's label 2 is placed as it stands, without keeping it on the sheet.
            Shape3->setShapeLeft(1, (PositionValue(lines.value(2)) - kLabelRadiusCm) * sheet.scaleX());
            Shape3->setShapeTop(1, (PositionValue(lines.value(3)) - kLabelRadiusCm) * sheet.scaleY());
            txtX2->setEnabled(true);
            txtY2->setEnabled(true);
            txtX2->setText(PositionText(PositionValue(lines.value(2))));
            txtY2->setText(PositionText(PositionValue(lines.value(3))));
        } else {
            hideSecondLabel();
        }
        placeShape(0, lines.value(0), lines.value(1));
        txtX1->setText(PositionText(PositionValue(lines.value(0))));
        txtY1->setText(PositionText(PositionValue(lines.value(1))));
    }
    // These values are the baseline against which ApplyField detects a change.
    for (int i = 0; i < 4; ++i)
        m_shown[size_t(i)] = PositionValue(field(i)->text());
    m_dragging = 0;
}

void frm_Preview::ApplyField(int index)
{
    QLineEdit* f = field(index);
    const QString text = f->text();
    // The comparison is by value, not by text.
    if (PositionValue(text) != m_shown[size_t(index)])
        m_changed = true;
    // For example, index 3 is the y of label 2, which is shape 1.
    const bool isX = index % 2 == 0;
    const int shape = index / 2;
    const PreviewPlacement placement = isX ? CmToPreviewX(text) : CmToPreviewY(text);
    // A clamped value is written back into the field, so that the field and the circle agree.
    if (placement.clamped)
        f->setText(PositionText(placement.corrected));
    if (isX)
        Shape3->setShapeLeft(shape, placement.position);
    else
        Shape3->setShapeTop(shape, placement.position);
}

void frm_Preview::SheetPressed(const QPointF& at)
{
    // Label 1 wins where the circles overlap.
    if (Shape3->insideShape(0, at))
        m_dragging = 1;
    else if (secondShown() && Shape3->insideShape(1, at))
        m_dragging = 2;
    else
        return;
    m_changed = true;
    // The press point's offset from the shape is kept, so the circle moves with the cursor instead
    // of jumping to it.
    m_dragOffset = at - Shape3->shape(m_dragging - 1);
}

void frm_Preview::SheetMoved(const QPointF& at)
{
    if (m_dragging == 0)
        return;
    const int shape = m_dragging - 1;
    // The position is clamped to the sheet, and the fields show the clamped position converted
    // back to centimetres.
    const double left = ClampPreviewLeft(at.x() - m_dragOffset.x(), Shape3->sheet());
    const double top = ClampPreviewTop(at.y() - m_dragOffset.y(), Shape3->sheet());
    Shape3->setShapeLeft(shape, left);
    Shape3->setShapeTop(shape, top);
    field(shape * 2)->setText(PositionText(PreviewToCmX(left, Shape3->sheet())));
    field(shape * 2 + 1)->setText(PositionText(PreviewToCmY(top, Shape3->sheet())));
}

void frm_Preview::SheetReleased()
{
    m_dragging = 0;
}

bool frm_Preview::SaveSetteiFile(const QString& path)
{
    std::optional<QString> x2;
    std::optional<QString> y2;
    // Label 2 is written only when it is shown; the empty optionals leave it out of the file.
    if (secondShown()) {
        x2 = txtX2->text();
        y2 = txtY2->text();
    }
    QString error;
    if (SavePositionFile(path, txtX1->text(), txtY1->text(), x2, y2, &error))
        return true;
    MsgBox(QStringLiteral("印刷位置設定を保存できませんでした。\r") + QDir::toNativeSeparators(path) + QLatin1Char('\r')
               + error,
           MB::OKOnly | MB::Critical, kSaveTitle);
    return false;
}

void frm_Preview::cmdSave_Click()
{
    if (m_filePath.endsWith(QLatin1Char('/'))) {
        cmdSaveAs_Click();
        return;
    }
    if (SaveSetteiFile(m_filePath))
        m_changed = false;
}

void frm_Preview::cmdSaveAs_Click()
{
    const std::optional<QString> typed =
        messageSeam().inputText({QStringLiteral("印字位置の保存"),
                                 QStringLiteral("ファイル名を入力してください.\r(拡張子は入力不要です.)"), QString()});
    if (!typed)
        return;
    // The file name comes from the typed text and the number of labels shown. No name, or an empty
    // one, cancels without a message.
    const std::optional<QString> name = PositionFileNameFor(*typed, secondShown());
    if (!name || name->isEmpty())
        return;
    const QString path = LabelPositionFolder() + QLatin1Char('/') + *name;
    if (!SaveSetteiFile(path))
        return;
    m_fileName = *name;
    m_filePath = path;
    m_changed = false;
    // After a save under a new name there is a file that can be deleted.
    cmdDel->setEnabled(true);
}

void frm_Preview::cmdDel_Click()
{
    if (m_filePath.endsWith(QLatin1Char('/')))
        return;
    if (MsgBox(QStringLiteral("削除します。\r\nよろしいですか？"), MB::YesNo, QStringLiteral("削除確認"))
        != MsgResult::Yes)
        return;
    QFile file(m_filePath);
    // A path that is not a file counts as already deleted; only a failed remove stops here.
    if (QFileInfo(m_filePath).isFile() && !file.remove()) {
        MsgBox(QStringLiteral("印刷位置設定ファイルを削除できませんでした。\r") + QDir::toNativeSeparators(m_filePath)
                   + QLatin1Char('\r') + file.errorString(),
               MB::OKOnly | MB::Critical, QStringLiteral("削除確認"));
        return;
    }
    // After a deletion the list is refilled with no entry selected.
    refillList();
    if (m_positionList)
        m_positionList->setCurrentIndex(-1);
    leave();
}

void frm_Preview::cmdBack_Click()
{
    if (m_changed) {
        const MsgResult answer =
            MsgBox(QStringLiteral("印刷位置設定を\r保存しますか?"), MB::YesNo | MB::Question, kSaveTitle);
        if (answer == MsgResult::Yes) {
            cmdSave_Click();
            // A save that failed (or was given no name) keeps the window, so that nothing is lost.
            if (m_changed)
                return;
        }
    }
    refillList();
    if (m_positionList) {
        if (m_fileName.isEmpty()) {
            m_positionList->setCurrentIndex(-1);
        } else {
            // When the name is not found, the last entry is selected.
            int index = m_positionList->count() - 1;
            for (int i = 0; i < m_positionList->count(); ++i) {
                if (m_positionList->itemText(i).compare(m_fileName, Qt::CaseInsensitive) == 0) {
                    index = i;
                    break;
                }
            }
            m_positionList->setCurrentIndex(index);
        }
    }
    leave();
}

void frm_Preview::refillList()
{
    if (!m_positionList)
        return;
    m_positionList->clear();
    m_positionList->addItems(ListCDLayoutFiles(m_layoutName, LabelPositionFolder()));
}

void frm_Preview::leave()
{
    // Both Back and Delete close the dialog as accepted.
    done(QDialog::Accepted);
}

bool frm_Preview::eventFilter(QObject* watched, QEvent* event)
{
    auto* f = qobject_cast<QLineEdit*>(watched);
    if (f && event->type() == QEvent::FocusIn) {
        // SelectAllText: a field taking the focus selects its whole text (after the click that gave the focus).
        QTimer::singleShot(0, f, [f] {
            if (!f->text().isEmpty())
                f->selectAll();
        });
    }
    // The event is passed on, so the field still takes the focus.
    return QDialog::eventFilter(watched, event);
}

void frm_Preview::keyPressEvent(QKeyEvent* event)
{
    // Every key other than F1 keeps QDialog's handling, where Escape rejects the dialog without
    // going through cmdBack_Click.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
