#include "photolist/ListPhotoFolderCtl.h"

#include "attributes/CellGrid.h"
#include "ui/PanelWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ListPhotoFolderCtl::ListPhotoFolderCtl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxListPhotoFolder"));
    ocxPanelHeader = new Border(this);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("写真一覧"));
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 3, 3, 3);
    header->addWidget(ocxImageLabel);
    header->addStretch();

    ocxSpread = new CellGrid(this);
    ocxSpread->setObjectName(QStringLiteral("ocxSpread"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ocxPanelHeader);
    layout->addWidget(ocxSpread, 1);
}

void ListPhotoFolderCtl::doCommand(const QString&)
{
}
