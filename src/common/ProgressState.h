#pragma once
// What a long operation shows (operation, current item, bar) and whether the user asked it to stop. Loops take a
// ProgressState, set what they are doing and poll keepGoing() at every step; the progress window shows it and its
// "中止" button only sets the stop request. No widgets here, so loops run the same under tests.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class ProgressState : public QObject {
    Q_OBJECT
public:
    explicit ProgressState(QObject* parent = nullptr);
    ~ProgressState() override;

    // The operation, e.g. "フォルダー情報を取得中です".
    QString operation() const { return m_operation; }
    void setOperation(const QString& text);
    // The current item.
    QString item() const { return m_item; }
    void setItem(const QString& text);
    // The bar: maximum and value (value is kept within 0..maximum).
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    int value() const { return m_value; }
    void setValue(int value);
    // Sets item and value in one step.
    void step(const QString& item, int value);

    // Whether the user asked to stop.
    bool stopRequested() const { return m_stop; }
    void requestStop();
    // A stop the user has already agreed to elsewhere (to end the program in the middle of an intake): the loop
    // stops at its next step without asking again whether to stop (StopConfirmed).
    void requestAgreedStop();
    bool stopAgreed() const { return m_stop && m_stopAgreed; }
    // Takes a stop request back (the user answered that the work is to go on).
    void clearStopRequest();
    // Back to the start: nothing shown, no stop request.
    void reset();

    // For loops: lets the window repaint and take clicks (at most every `yieldMsecs`), then answers whether to go
    // on. False once a stop was requested; the loop then ends cleanly at this point.
    bool keepGoing();
    void setYieldInterval(int msecs) { m_yieldMsecs = msecs; }
    // Lets the window repaint and take clicks now.
    void yieldNow();
    // The operations letting the window work at this moment (keepGoing, yieldNow), innermost last: whatever the
    // window does now runs in their middle. Empty when none is.
    static QList<ProgressState*> yielding();

signals:
    // Anything shown changed.
    void changed();
    // The user asked to stop.
    void stopRequestedChanged(bool stop);

private:
    QString m_operation;
    QString m_item;
    int m_maximum = 100;
    int m_value = 0;
    bool m_stop = false;
    bool m_stopAgreed = false;
    int m_yieldMsecs = 30;
    QElapsedTimer m_sinceYield;
};

// Asked when the stop of a progress window was pressed: "中止してもよろしいですか？". True (stop) for Yes; No takes the
// stop request back and the work goes on. False at once when no stop was requested; true at once for a stop the user
// agreed to elsewhere (ProgressState::requestAgreedStop).
bool StopConfirmed(ProgressState& progress);
