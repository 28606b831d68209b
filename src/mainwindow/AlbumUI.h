#pragma once
// The main window. It holds the one open album and hosts the panes.
#include <QMainWindow>

class QAction;

class AlbumUI : public QMainWindow {
    Q_OBJECT
public:
    explicit AlbumUI(QWidget* parent = nullptr);

    // The toolbar button "PhotoWindow" (the floating photo window follows the selected photo).
    void setPhotoWindowButton(bool pressed);
    bool photoWindowButton() const;

private:
    QAction* m_photoWindow = nullptr;
};
