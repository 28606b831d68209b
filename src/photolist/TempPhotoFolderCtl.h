#pragma once
// The unsorted-box pane: the album's photos not yet sorted into a folder. This is the pane's frame: its title
// and an empty list; the photos and the commands come with the photo list subsystem.
#include <QWidget>

class Border;
class ImageLabel;
class ItemDragStarter;
class QListWidget;

class TempPhotoFolderCtl : public QWidget {
    Q_OBJECT
public:
    explicit TempPhotoFolderCtl(QWidget* parent = nullptr);

    // Runs a command key for the unsorted box ("EditPhotoCopy", "EditPhotoPaste", "EditPhotoInportFile",
    // "EditPhotoExportClipboard", "EditDelete", "EditPhotoJoinPhoto", "EditRename"); other keys do nothing.
    void doCommand(const QString& key);

signals:
    // One of the pane's commands became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);

private:
    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    QListWidget* ocxListView = nullptr;
    ItemDragStarter* m_dragStarter = nullptr;
};
