#pragma once
// The wait window: starts an outside program and holds the caller in a modal wait until the program has ended,
// looking at it every 500 ms (Timer1). Windows stay alive meanwhile. In the customer edition the user cannot close
// it; otherwise closing it ends the wait and the program keeps running.
//
//     Waitfrm wait(this);
//     wait.FName = platform::outsideProgramPath(platform::kMailSender);
//     wait.Arguments = {...};
//     wait.exec();
//     if (wait.hasEnded()) ... wait.exitCode() ...
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class ProgramWait;
class QTimer;

class Waitfrm : public QDialog {
    Q_OBJECT
public:
    explicit Waitfrm(QWidget* parent = nullptr);
    ~Waitfrm() override;

    QString FName;          // the program to start
    QStringList Arguments;  // its arguments
    QString WorkingFolder;  // the folder it works in; "" keeps ours
    QList<QPair<QString, QString>> Environment; // values added to its environment
    int mode = 1;           // window style asked for the program; the desktop decides how it shows
    QString EditionCode = QStringLiteral("0"); // the program's edition; "1..." (customer) cannot close the wait
    QTimer* Timer1 = nullptr; // the poll timer, 500 ms

    // Starts FName and waits until it has ended, or until the user closed the window (normal edition). When the
    // program cannot be started, says so and returns at once. Accepted when the program was seen ended.
    int exec() override;

    // Whether the program was seen ended, and its exit code (-1 after a crash or when it did not end).
    bool hasEnded() const;
    int exitCode() const;
    // Whether the program could not be started.
    bool failedToStart() const { return m_failedToStart; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void userClose();

    ProgramWait* m_wait = nullptr;
    bool m_closeBlocked = false;
    bool m_failedToStart = false;
};
