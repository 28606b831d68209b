#pragma once
// The small window that stays on top of everything while a long copy runs (album imports, album copies and
// backups): an animation of flying files, a title line and one line of progress. It has no buttons and the user
// cannot close it; the code that shows it closes it.
//
//     frm_Copy copy;
//     copy.begin(QStringLiteral("アルバム　バックアップ"), QStringLiteral("アルバム　バックアップ中･･･"));
//     ... copy.setAction(...) while working ...
//     copy.end();
// Code below the windows reports to a CopySink (ui/CopyWindowSink.h shows it in this window); code that has no
// handle on the window writes its progress through frm_Copy::setCurrentAction().
#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class RunningWork;
class QTimer;

// The animation of flying files: two folders and a sheet going from one to the other.
class FileCopyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit FileCopyAnimation(QWidget* parent = nullptr);
    void play();
    void stop();
    bool isPlaying() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    int m_frame = 0;
};

class frm_Copy : public QDialog {
    Q_OBJECT
public:
    explicit frm_Copy(QWidget* parent = nullptr);
    ~frm_Copy() override;

    // The caller's start: sets the caption, the title line and the progress line, starts the animation, shows the
    // window modeless and lets it paint once.
    void begin(const QString& caption, const QString& title, const QString& action = QString());
    // Sets the progress line and paints it at once, also inside a copy that does not yield.
    void setAction(const QString& text);
    // The caller's end (also on failure): stops the animation and closes the window.
    void end();

    // The copy window made last and not yet destroyed; nullptr when none.
    static frm_Copy* current();
    // Sets the progress line of current(); nothing when there is none.
    static void setCurrentAction(const QString& text);

    FileCopyAnimation* Animation1 = nullptr;
    QLabel* Label1 = nullptr;     // what is being done
    QLabel* lbl_Action = nullptr; // the progress line

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPointer<frm_Copy> m_previous;
    // From begin to end the copy is running work: a way out (close, open ...) chosen while the window paints waits
    // for its end.
    std::unique_ptr<RunningWork> m_work;
};
