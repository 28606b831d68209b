#include "mainwindow/AlbumUI.h"

#include <QAction>
#include <QToolBar>

AlbumUI::AlbumUI(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("AlbumUI"));
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("Toolbar"));
    m_photoWindow = bar->addAction(QStringLiteral("写真ウィンドウ"));
    m_photoWindow->setObjectName(QStringLiteral("PhotoWindow"));
    m_photoWindow->setCheckable(true);
    resize(1024, 720);
}

void AlbumUI::setPhotoWindowButton(bool pressed)
{
    m_photoWindow->setChecked(pressed);
}

bool AlbumUI::photoWindowButton() const
{
    return m_photoWindow->isChecked();
}
