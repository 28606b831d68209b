#include "mainwindow/SortPhotoFolderCtl.h"

#include "common/PanelWidgets.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

SortPhotoFolderCtl::SortPhotoFolderCtl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ocxSortPhotoFolder"));
    ocxPanelHeader = new Border(this);
    ocxPanelHeader->setObjectName(QStringLiteral("ocxPanelHeader"));
    ocxImageLabel = new ImageLabel(ocxPanelHeader);
    ocxImageLabel->setObjectName(QStringLiteral("ocxImageLabel"));
    ocxImageLabel->setCaption(QStringLiteral("仕分け箱"));
    auto* header = new QHBoxLayout(ocxPanelHeader);
    header->setContentsMargins(3, 3, 3, 3);
    header->addWidget(ocxImageLabel);
    header->addStretch();

    ocxTreeView = new QTreeWidget(this);
    ocxTreeView->setObjectName(QStringLiteral("ocxTreeView"));
    ocxTreeView->setHeaderHidden(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ocxPanelHeader);
    layout->addWidget(ocxTreeView, 1);
}

void SortPhotoFolderCtl::doCommand(const QString&)
{
}

QString SortPhotoFolderCtl::CurrentFolder() const
{
    return QString();
}

void SortPhotoFolderCtl::SearchPhotoNext()
{
}

void SortPhotoFolderCtl::SearchPhotoPrevious()
{
}
