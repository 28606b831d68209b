/*
 * Lists the given photos as 96-pixel icons captioned with their title property, and lets a
 * JoinPickRule decide the selection. On each mouse release over the list, the current selected
 * flags are collected and handed to the rule with the row under the pointer. The flags the rule
 * leaves are written back, and OK is enabled as the rule says. accept copies the selected photos,
 * by row, into the selected list. reject marks the window cancelled and empties that list.
 */
#include "imaging/PhotoJoinPhotoSelectUI.h"

#include "album/PropertyList.h"
#include "common/FileFunctions.h"
#include "common/ShownImage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

PhotoJoinPhotoSelectUI::PhotoJoinPhotoSelectUI(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("つなぎ写真作成 - ２枚の写真を選択してください(未整理箱) -"));
    // A title bar with no close box, so the window is left only by OK or ｷｬﾝｾﾙ.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ocxListView = new QListWidget(this);
    ocxListView->setViewMode(QListView::IconMode);
    ocxListView->setIconSize(QSize(96, 96));
    ocxListView->setResizeMode(QListView::Adjust);
    ocxListView->setMovement(QListView::Static);
    ocxListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ocxListView->setDragEnabled(false);
    ocxListView->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Mouse events reach the list's viewport, not the list itself, so the filter is set there.
    ocxListView->viewport()->installEventFilter(this);
    ocxCommandOK = new QPushButton(QStringLiteral("OK"), this);
    // Disabled until the rule accepts the selection.
    ocxCommandOK->setEnabled(false);
    ocxCommandCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ocxCommandOK);
    buttons->addWidget(ocxCommandCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ocxListView);
    layout->addLayout(buttons);
    connect(ocxCommandOK, &QPushButton::clicked, this, &PhotoJoinPhotoSelectUI::accept);
    connect(ocxCommandCancel, &QPushButton::clicked, this, &PhotoJoinPhotoSelectUI::reject);
    resize(640, 480);
}

void PhotoJoinPhotoSelectUI::setTempPhotoList(const QList<PhotoPtr>& photos)
{
    m_photos = photos;
    ocxListView->clear();
    for (const PhotoPtr& photo : photos) {
        // A photo without a property list or a title gets an empty caption.
        const PropertyPtr title = photo->propertyList() ? photo->propertyList()->Item(kPhotoTitleKey) : nullptr;
        auto* item = new QListWidgetItem(title ? title->text() : QString(), ocxListView);
        // Rows follow the order of m_photos, and accept relies on that to map rows back to photos.
        item->setData(Qt::UserRole, photo->key());
        // A stamp that cannot be read leaves the item without an icon.
        const QImage picture = ReadShownImage(photo->StampFullPath(), {}, nullptr, ImageFileOf::Album);
        if (!picture.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(picture)));
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    }
    ocxListView->clearSelection();
    // No current item and no selection, so the list starts with nothing picked.
    ocxListView->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    // Clicks made for an earlier list do not carry over to this one.
    m_rule.reset();
    ocxCommandOK->setEnabled(false);
}

bool PhotoJoinPhotoSelectUI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ocxListView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* under = ocxListView->itemAt(mouse->position().toPoint());
        QList<bool> selected;
        for (int i = 0; i < ocxListView->count(); ++i)
            selected << ocxListView->item(i)->isSelected();
        // A release away from any item passes -1. The rule edits `selected` in place, and the loop
        // below applies its result over whatever the list selected on its own.
        m_rule.released(under ? ocxListView->row(under) : -1, selected);
        for (int i = 0; i < ocxListView->count(); ++i)
            ocxListView->item(i)->setSelected(selected.at(i));
        ocxCommandOK->setEnabled(JoinPickRule::okEnabled(selected));
    }
    // The release is still passed on, so the list handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void PhotoJoinPhotoSelectUI::accept()
{
    m_selected.clear();
    for (int i = 0; i < ocxListView->count(); ++i) {
        // The bound keeps a row without a photo out of the result.
        if (ocxListView->item(i)->isSelected() && i < m_photos.size())
            m_selected << m_photos.at(i);
    }
    // Only here does Canceled become False.
    m_canceled = false;
    QDialog::accept();
}

void PhotoJoinPhotoSelectUI::reject()
{
    m_canceled = true;
    m_selected.clear();
    QDialog::reject();
}
