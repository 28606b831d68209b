#pragma once
// The photo-list pane: the sub-folders and photos of the folder chosen in the tree. This is the pane's frame: its
// title and an empty grid; the photos and the commands come with the photo list subsystem.
#include <QWidget>

class Border;
class CellGrid;
class ImageLabel;

class ListPhotoFolderCtl : public QWidget {
    Q_OBJECT
public:
    explicit ListPhotoFolderCtl(QWidget* parent = nullptr);

    // Runs a command key for the listed photos ("EditPhotoCopy", "EditPhotoPaste", "EditCopy", "EditPaste",
    // "EditPhotoInportFile", "EditPhotoExportClipboard", "EditDelete", "ToolPostwick", "PhotoWindow"); other keys
    // do nothing.
    void doCommand(const QString& key);

signals:
    // One of the pane's commands became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);

private:
    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    CellGrid* ocxSpread = nullptr;
};
