/*
 * Offers a choice between two joining methods, and the dialog can be left only by clicking one of
 * its two picture buttons. The first button means joining by moving and rotating, the second
 * joining by point pairs. choose writes the choice into the shared state, marks the dialog as
 * chosen and accepts it. closeEvent refuses any close before that.
 */
#include "imaging/SelectConnect.h"

#include "common/AppState.h"
#include "ui/ProgramIcon.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton* pictureButton(const QString& picture, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ProgramPicture(picture));
    // 64×64 icons make the buttons large pictures of each method.
    button->setIconSize(QSize(64, 64));
    return button;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(10.5);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

SelectConnect::SelectConnect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("結合方式の選択"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    cmdConnect1 = pictureButton(QStringLiteral("JoinMoveRotate.svg"), this);
    cmdConnect2 = pictureButton(QStringLiteral("JoinPointPairs.svg"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(cmdConnect1, 0, 0);
    // Each label sits in column 1 beside its button in column 0.
    layout->addWidget(boldLabel(QStringLiteral("2枚の写真を移動、回転させてつなぎます"), this), 0, 1);
    layout->addWidget(cmdConnect2, 1, 0);
    layout->addWidget(boldLabel(QStringLiteral("2枚の写真のつなぐ点を指定してつなぎます"), this), 1, 1);
    connect(cmdConnect1, &QToolButton::clicked, this, [this] { choose(true); });
    connect(cmdConnect2, &QToolButton::clicked, this, [this] { choose(false); });
}

void SelectConnect::choose(bool moveRotate)
{
    // Stored before accept so that code running after exec already sees the choice.
    Glob().JoinByMoveRotate = moveRotate;
    m_chosen = true;
    accept();
}

void SelectConnect::closeEvent(QCloseEvent* event)
{
    // A close request such as a window-manager close is ignored until a button has been clicked.
    if (!m_chosen)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
