#pragma once
// The environment-settings dialog "環境設定": the number of backup generations kept when an album opens (1 to 30,
// corrected with a warning when the box is left) and the form a jump from the check results opens. "設定" saves all
// settings and leaves the dialog open.
#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class frm_Basic : public QDialog {
    Q_OBJECT
public:
    explicit frm_Basic(QWidget* parent = nullptr);

    // Leaving the number box: corrects it to 1..30, warning first.
    void checkGenerations();

    QTabWidget* tabBasic = nullptr;
    QLineEdit* txtBackUp = nullptr;    // the number of generations
    QToolButton* udBackUpUp = nullptr; // the up-down control
    QToolButton* udBackUpDown = nullptr;
    QButtonGroup* optErrCheck = nullptr; // 0 "「カード形式」で表示する", 1 "「表形式」で表示する"
    QPushButton* cmdOK = nullptr;        // "設定"
    QPushButton* cmdClose = nullptr;     // "閉じる"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadForm();
    void step(int by);
    void save();
};
