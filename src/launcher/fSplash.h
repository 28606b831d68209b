#pragma once
// The launcher's splash window "起動中・・・": the branding title with the launcher's major version, a line that
// says the program is starting (or which setup is being downloaded), a drawn animation and, during a download,
// the download control's progress bar. It has no buttons; the update check shows it and closes it.
#include <QDialog>

class FileCopyAnimation;
class QFrame;
class QLabel;
class UC_Download;

class fSplash : public QDialog {
    Q_OBJECT
public:
    // Builds the window for the branding title `title`; the first label reads title + "V" + the launcher's major
    // version.
    explicit fSplash(const QString& title, QWidget* parent = nullptr);

    // Centres the window, starts the animation, shows it without blocking and lets it paint.
    void showSplash();
    // Stops the animation and closes the window.
    void unloadSplash();

    QFrame* Frame1 = nullptr;
    FileCopyAnimation* Animation1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblKidochu = nullptr;
    ::UC_Download* UC_Download = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool m_unloading = false;
};
