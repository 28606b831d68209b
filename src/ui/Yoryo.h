#pragma once
// The about box "Orvaneについて": the program's title and version, the standards installed (the default template of
// every environment of "Ystatus.ini", shown or hidden), the publisher's name and two web addresses (settings). A
// link opens only an http or https address, in the system browser; any other text is shown and not opened.
#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

class Yoryo : public QDialog {
    Q_OBJECT
public:
    explicit Yoryo(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QGroupBox* fraYoryo = nullptr;
    QListWidget* lstYoryo = nullptr;
    QLabel* lblHomePage = nullptr;
    QLabel* lblInfoSite = nullptr;
    QLabel* lblPublisher = nullptr;
    QStatusBar* sbStatus = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadForm();
    void setLink(QLabel* label, const QString& text);
};
