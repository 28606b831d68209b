#pragma once
// The animation the check window shows while a run works: a magnifier sweeping over a sheet of lines, drawn by the
// program itself. It runs between start() and stop() and is hidden otherwise.
#include <QWidget>

class QTimer;

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};
