/*
 * Builds the modal blackboard dialog: a fixed-size, sunken label view above the delete, search and
 * close buttons. When a photo folder path is given, the constructor loads the photo's initial
 * blackboard image. The search and delete buttons ask m_rules first, then reload or clear the
 * view. Loading clears the view, reads the file into m_image and lets Resize_Image draw a reduced
 * pixmap into the label. A null m_image is the empty state that Check_Image reports.
 */
#include "exchange/fBoard.h"

#include "common/ShownImage.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The view's design size in twips; ViewSize turns each side into pixels through twips::toPixels.
constexpr int kViewWidthTwips = 4695;
constexpr int kViewHeightTwips = 4335;
} // namespace

QSize fBoard::ViewSize()
{
    return QSize(twips::toPixels(kViewWidthTwips), twips::toPixels(kViewHeightTwips));
}

fBoard::fBoard(const QString& iPath, const QString& DPath, const QString& PKey, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fBoard"));
    setWindowTitle(QStringLiteral("黒板検索"));
    setModal(true);
    m_rules.iPath = iPath;
    m_rules.DPath = DPath;
    m_rules.PKey = PKey;

    LEAD1 = new QLabel(this);
    LEAD1->setObjectName(QStringLiteral("LEAD1"));
    LEAD1->setFixedSize(ViewSize());
    LEAD1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LEAD1->setFrameShape(QFrame::Panel);
    LEAD1->setFrameShadow(QFrame::Sunken);
    cmdDel = MakeButton(QStringLiteral("黒板削除"), QStringLiteral("cmdDel"), this);
    cmdQuery = MakeButton(QStringLiteral("黒板検索"), QStringLiteral("cmdQuery"), this);
    cmdClose = MakeButton(QStringLiteral("閉じる"), QStringLiteral("cmdClose"), this);
    connect(cmdDel, &QPushButton::clicked, this, &fBoard::cmdDel_Click);
    connect(cmdQuery, &QPushButton::clicked, this, &fBoard::cmdQuery_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdQuery);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LEAD1);
    layout->addLayout(buttons);
    // With the label at a fixed size, SetFixedSize holds the dialog at its layout's size hint, so
    // the window cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyScreenFont(this);
    CenterForm(this);

    // Without a photo folder path the window opens empty and initialImage is never asked.
    if (m_rules.DPath.isEmpty())
        return;
    const QString initial = m_rules.initialImage();
    if (!initial.isEmpty())
        Load_Image(initial);
}

void fBoard::keyPressEvent(QKeyEvent* event)
{
    if (!HandleHelpKey(this, event))
        QDialog::keyPressEvent(event);
}

void fBoard::cmdQuery_Click()
{
    // Any outcome other than Found leaves the view exactly as it was.
    if (m_rules.Query() != BlackboardImage::QueryOutcome::Found)
        return;
    Load_Image(m_rules.imageFile());
    BlackboardImage::SearchDoneMessage();
}

void fBoard::cmdDel_Click()
{
    // The view is cleared only when Delete reports success, so a failed delete keeps the image
    // shown.
    if (m_rules.Delete())
        Clear_Image();
}

int fBoard::Check_Image() const
{
    return m_image.isNull() ? -1 : 0;
}

int fBoard::Clear_Image()
{
    // Clearing an already empty view does nothing, and the result is 0 either way.
    if (Check_Image() == 0) {
        m_image = QImage();
        LEAD1->clear();
    }
    return 0;
}

int fBoard::Load_Image(const QString& file)
{
    // A file that CheckImageFile rejects returns -1 before the view is touched, so the previous
    // image stays.
    if (!BlackboardImage::CheckImageFile(file))
        return -1;
    // The view is cleared before reading, so a read that fails leaves it empty rather than showing
    // the old picture.
    Clear_Image();
    QString error;
    const QImage loaded = ReadShownImage(file, {}, &error, ImageFileOf::Album); // the album's blackboard picture
    if (loaded.isNull()) {
        ShowErrorMessage(QStringLiteral("Load_Image"), error, 481);
        return -1;
    }
    m_image = loaded;
    // Even with m_image set, the result can be -1 when the fitted rectangle comes out empty.
    return Resize_Image();
}

int fBoard::Resize_Image()
{
    if (m_image.isNull())
        return -1;
    // The fit uses the label's contents rect, which lies inside the panel frame. Only the pixmap
    // is reduced; m_image keeps its own size.
    const QRect shown = BlackboardImage::FitRect(LEAD1->contentsRect().size(), m_image.size());
    if (shown.isEmpty())
        return -1;
    LEAD1->setPixmap(QPixmap::fromImage(ReducedPicture(m_image, shown.size())));
    return 0;
}
