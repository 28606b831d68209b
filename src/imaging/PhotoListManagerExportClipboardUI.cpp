#include "imaging/PhotoListManagerExportClipboardUI.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "ui/FormHelpers.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "imaging/EditedImageFile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("クリップボードへの出力");
// The longest side of the picture kept for the window's view.
constexpr int kExportPreviewSide = 1024;

} // namespace

PhotoListManagerExportClipboardUI::PhotoListManagerExportClipboardUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PhotoListManagerExportClipboardUI"));
    setWindowTitle(kCaption);

    ocxLead = new QLabel(this);
    ocxLead->setAlignment(Qt::AlignCenter);
    ocxLead->setMinimumSize(160, 120);
    ocxLead->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    ocxResizePictureBox = new QFrame(this);
    ocxResizePictureBox->setFrameShape(QFrame::NoFrame);
    ocxNewWidthLabel = new QLabel(QStringLiteral("幅(&W)"), ocxResizePictureBox);
    ocxNewWidth = new QLineEdit(ocxResizePictureBox);
    ocxNewWidthScrollBar = new QScrollBar(Qt::Horizontal, ocxResizePictureBox);
    ocxNewHeightLabel = new QLabel(QStringLiteral("高さ(&H)"), ocxResizePictureBox);
    ocxNewHeight = new QLineEdit(ocxResizePictureBox);
    ocxNewHeightScrollBar = new QScrollBar(Qt::Horizontal, ocxResizePictureBox);
    ocxKeepAspect = new QCheckBox(QStringLiteral("縦横比を保持(&A)"), ocxResizePictureBox);
    ocxCommandOK = new QPushButton(QStringLiteral("OK"), ocxResizePictureBox);
    ocxCommandCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), ocxResizePictureBox);
    ocxNewWidthLabel->setBuddy(ocxNewWidth);
    ocxNewHeightLabel->setBuddy(ocxNewHeight);
    for (QScrollBar* bar : {ocxNewWidthScrollBar, ocxNewHeightScrollBar}) {
        bar->setRange(ClipboardExportSize::kMinimum, ClipboardExportSize::kMaximum);
        bar->setMinimumWidth(120);
    }
    for (QLineEdit* edit : {ocxNewWidth, ocxNewHeight}) {
        edit->setMaximumWidth(80);
        edit->installEventFilter(this);
    }
    ocxCommandOK->setDefault(true);
    // A click on a button does not take the focus from a box: OK checks a typed value itself (once), and Cancel
    // needs none.
    ocxCommandOK->setFocusPolicy(Qt::TabFocus);
    ocxCommandCancel->setFocusPolicy(Qt::TabFocus);

    auto* grid = new QGridLayout(ocxResizePictureBox);
    grid->addWidget(ocxNewWidthLabel, 0, 0);
    grid->addWidget(ocxNewWidth, 0, 1);
    grid->addWidget(ocxNewWidthScrollBar, 0, 2);
    grid->addWidget(ocxNewHeightLabel, 1, 0);
    grid->addWidget(ocxNewHeight, 1, 1);
    grid->addWidget(ocxNewHeightScrollBar, 1, 2);
    grid->addWidget(ocxKeepAspect, 0, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ocxCommandOK);
    buttons->addWidget(ocxCommandCancel);
    grid->addLayout(buttons, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ocxLead, 1);
    layout->addWidget(ocxResizePictureBox);

    connect(ocxNewWidthScrollBar, &QScrollBar::valueChanged, this,
            [this](int v) { scrolled(ClipboardExportSize::Side::Width, v); });
    connect(ocxNewHeightScrollBar, &QScrollBar::valueChanged, this,
            [this](int v) { scrolled(ClipboardExportSize::Side::Height, v); });
    connect(ocxKeepAspect, &QCheckBox::clicked, this, [this](bool on) { keepAspectClicked(on); });
    connect(ocxCommandOK, &QPushButton::clicked, this, [this] { commandOK(); });
    connect(ocxCommandCancel, &QPushButton::clicked, this, [this] { reject(); });

    ocxKeepAspect->setChecked(true);
    ApplyScreenFont(this);
    resize(480, 420);
    CenterForm(this);
}

void PhotoListManagerExportClipboardUI::setPhotoTittle(const QString& title)
{
    setWindowTitle(windowTitle() + QStringLiteral("  （") + title + QStringLiteral("）"));
}

void PhotoListManagerExportClipboardUI::setPhotoFullPath(const QString& path)
{
    // The photo is read once through the album files' opener and the bytes decoded are judged whole: one that cannot
    // be used as it is (not a regular file, a link out of the album, a read that fails, damaged anywhere or cut
    // short) is refused with its reason, as one whose decoder meets damage is: it would be put out half grey.
    PictureReader read = PictureReader::ofAlbum(path);
    // The photo is put out upright, as it shows. The size boxes go to 32767: a photo with a longer side cannot be
    // shown in them, and is decoded at the least size before it is refused.
    bool tooLong = false;
    const QImage photo = read.read([&tooLong](const QSize& shown) {
        tooLong = shown.width() > ClipboardExportSize::kMaximum || shown.height() > ClipboardExportSize::kMaximum;
        return tooLong ? QSize(1, 1) : QSize();
    });
    // The verdict comes before the decode: a picture its file cannot hold is never made.
    if (photo.isNull() && !read.problem().isEmpty())
        throw AppError(481, read.problem(), path);
    if (tooLong)
        throw AppError(6, QStringLiteral("オーバーフローしました。"), path);
    if (photo.isNull())
        throw AppError(481, QStringLiteral("ピクチャが不正です。"), path);
    // A picture sound in itself but of another type than its name says is refused as the other outputs refuse it.
    if (const QString type = PictureTypeProblem(read.head(), path); !type.isEmpty())
        throw AppError(481, type, path);
    m_photo = photo;
    m_preview = m_photo.width() > kExportPreviewSide || m_photo.height() > kExportPreviewSide
        ? m_photo.scaled(kExportPreviewSide, kExportPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : m_photo;
    m_size.load(m_photo.size());
    ocxKeepAspect->setChecked(m_size.keepAspect());
    showValues();
    showPreview();
}

QLineEdit* PhotoListManagerExportClipboardUI::box(ClipboardExportSize::Side side) const
{
    return side == ClipboardExportSize::Side::Width ? ocxNewWidth : ocxNewHeight;
}

// The boxes and scroll bars show the rules' values; the scroll bars' own handlers do not run meanwhile, so the
// values do not bounce between the two sides.
void PhotoListManagerExportClipboardUI::showValues()
{
    const QSignalBlocker blockWidth(ocxNewWidthScrollBar);
    const QSignalBlocker blockHeight(ocxNewHeightScrollBar);
    ocxNewWidthScrollBar->setMaximum(m_size.widthMaximum());
    ocxNewHeightScrollBar->setMaximum(m_size.heightMaximum());
    ocxNewWidthScrollBar->setValue(m_size.width());
    ocxNewHeightScrollBar->setValue(m_size.height());
    ocxNewWidth->setText(QString::number(m_size.width()));
    ocxNewHeight->setText(QString::number(m_size.height()));
}

void PhotoListManagerExportClipboardUI::scrolled(ClipboardExportSize::Side side, int value)
{
    m_size.setValue(side, value);
    showValues();
}

void PhotoListManagerExportClipboardUI::keepAspectClicked(bool on)
{
    m_size.setKeepAspect(on);
    showValues();
}

bool PhotoListManagerExportClipboardUI::leaveBox(ClipboardExportSize::Side side)
{
    QLineEdit* edit = box(side);
    const std::optional<ClipboardExportSize::Refusal> refusal = m_size.enter(side, edit->text());
    if (refusal) {
        MsgBox(refusal->text, MB::OKOnly | MB::Critical, refusal->title);
        // The focus goes back once the focus change that left the box is over.
        QTimer::singleShot(0, edit, [edit] {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        });
        return false;
    }
    showValues();
    return true;
}

bool PhotoListManagerExportClipboardUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == ocxNewWidth || watched == ocxNewHeight)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window (another window, a menu, the message box) is not leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            leaveBox(watched == ocxNewWidth ? ClipboardExportSize::Side::Width : ClipboardExportSize::Side::Height);
    }
    return QDialog::eventFilter(watched, event);
}

void PhotoListManagerExportClipboardUI::commandOK()
{
    // A value typed but not yet checked (Enter pressed in its box) is checked first.
    for (ClipboardExportSize::Side side : {ClipboardExportSize::Side::Width, ClipboardExportSize::Side::Height}) {
        if (box(side)->text() != QString::number(m_size.value(side)) && !leaveBox(side))
            return;
    }
    const QImage scaled = m_photo.scaled(m_size.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        MsgBox(QStringLiteral("メモリが不足しています。"), MB::OKOnly, QStringLiteral("実行時エラー"));
        return;
    }
    QGuiApplication::clipboard()->setImage(scaled);
    MsgBox(QStringLiteral("クリップボードへ出力しました"), MB::OKOnly | MB::Information, kCaption);
    accept();
}

void PhotoListManagerExportClipboardUI::showPreview()
{
    if (m_preview.isNull()) {
        ocxLead->clear();
        return;
    }
    const QSize area = ocxLead->contentsRect().size();
    if (area.isEmpty())
        return;
    ocxLead->setPixmap(QPixmap::fromImage(
        m_preview.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PhotoListManagerExportClipboardUI::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    showPreview();
}

void PhotoListManagerExportClipboardUI::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
