#include "photolist/TempPhotoFolderCtl.h"

#include "attributes/ItemDragStarter.h"
#include "ui/PanelWidgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

TempPhotoFolderCtl::TempPhotoFolderCtl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxTempPhotoFolder"));
    ocxPanelHeader = new Border(this);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("未整理箱"));
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 3, 3, 3);
    header->addWidget(ocxImageLabel);
    header->addStretch();

    ocxListView = new QListWidget(this);
    ocxListView->setObjectName(QStringLiteral("ocxListView"));
    ocxListView->setViewMode(QListView::IconMode);
    // The list never starts a drag of its own; the pane starts its drags from the pointer.
    m_dragStarter = new ItemDragStarter(ocxListView, &ItemDragStarter::anyItem);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ocxPanelHeader);
    layout->addWidget(ocxListView, 1);
}

void TempPhotoFolderCtl::doCommand(const QString&)
{
}
