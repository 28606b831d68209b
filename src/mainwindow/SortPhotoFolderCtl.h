#pragma once
// The folder-tree pane ("仕分け箱"): the album's tree of sorting folders. This is the pane's frame: its title and
// an empty tree; the folders and their commands come with the folder tree.
#include <QString>
#include <QWidget>

class Border;
class ImageLabel;
class QTreeWidget;

class SortPhotoFolderCtl : public QWidget {
    Q_OBJECT
public:
    explicit SortPhotoFolderCtl(QWidget* parent = nullptr);

    // Runs a command key of the tree; keys it does not know do nothing.
    void doCommand(const QString& key);
    // Full path of the selected folder; empty when none is selected.
    QString CurrentFolder() const;
    // Step through the hits of the last photo search (F3 and Shift+F3 in the main window).
    void SearchPhotoNext();
    void SearchPhotoPrevious();

signals:
    // One of the tree's commands became possible or impossible.
    void changeCommandEnabled(const QString& key, bool newEnabled);

private:
    Border* ocxPanelHeader = nullptr;
    ImageLabel* ocxImageLabel = nullptr;
    QTreeWidget* ocxTreeView = nullptr;
};
