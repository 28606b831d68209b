#pragma once
// The choice of the joining method ("結合方式の選択"): two picture buttons and no other way out - no close button,
// Escape ignored. The choice goes to JoinByMoveRotate of the process-wide state and lasts for the run.
#include <QDialog>

class QToolButton;

class SelectConnect : public QDialog {
    Q_OBJECT
public:
    explicit SelectConnect(QWidget* parent = nullptr);

    QToolButton* moveRotateButton() const { return cmdConnect1; }
    QToolButton* pointPairButton() const { return cmdConnect2; }

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(bool moveRotate);

    QToolButton* cmdConnect1 = nullptr;
    QToolButton* cmdConnect2 = nullptr;
    bool m_chosen = false;
};
