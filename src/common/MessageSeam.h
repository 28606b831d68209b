#pragma once
// The one way the program asks the user anything: message boxes, questions and file or folder dialogs.
// The real seam shows Qt dialogs; tests install a ScriptedMessageSeam that answers from a script and records
// what was asked.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Buttons and icon of a message box, combined with "|" the way the Windows message box styles are.
namespace MB {
enum Style : int {
    OKOnly = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};
constexpr int ButtonMask = 0x0F;
constexpr int IconMask = 0x70;
constexpr int DefaultMask = 0xF00;
} // namespace MB

// The button the user pressed.
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One message box as asked.
struct MessageRequest {
    QString text;
    QString title;
    int style = MB::OKOnly;
};

// One open or save dialog as asked. `filter` is a Qt name filter list ("Photos (*.jpg *.jpeg);;All files (*)").
struct FileDialogRequest {
    QString title;
    QString initialFolder;
    QString filter;
    QString defaultName;
    bool multiple = false;
};

class MessageSeam {
public:
    virtual ~MessageSeam() = default;
    virtual MsgResult message(const MessageRequest& request) = 0;
    // The chosen files; empty when cancelled. `filterIndex` (0-based) receives the filter chosen.
    virtual QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) = 0;
    // The chosen file; empty when cancelled.
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& initialFolder) = 0;
};

// The seam in force: the Qt one unless a test installed another.
MessageSeam& messageSeam();
// Installs `seam` (not owned); nullptr restores the Qt seam.
void setMessageSeam(MessageSeam* seam);

// The default title of message boxes: the application title of the branding file.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// A message box as the Windows program showed it; the title defaults to the application title.
MsgResult MsgBox(const QString& text, int style = MB::OKOnly, const QString& title = QString());

// The seam that shows Qt dialogs, owned by the active window.
class QtMessageSeam : public MessageSeam {
public:
    MsgResult message(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
};

// A seam for tests: answers from queues and records every request. A message without a queued answer gets its
// default button; a dialog without a queued answer is cancelled.
class ScriptedMessageSeam : public MessageSeam {
public:
    ScriptedMessageSeam();
    ~ScriptedMessageSeam() override;

    void answer(MsgResult result) { m_answers << result; }
    void answerOpen(const QStringList& files) { m_openAnswers << files; }
    void answerSave(const QString& file) { m_saveAnswers << file; }
    void answerFolder(const QString& folder) { m_folderAnswers << folder; }

    MsgResult message(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;

    // Every message asked, in order.
    const QList<MessageRequest>& messages() const { return m_messages; }
    // The texts of the messages asked, in order.
    QStringList texts() const;
    // Every file dialog asked, in order.
    const QList<FileDialogRequest>& fileDialogs() const { return m_fileDialogs; }
    void clear();

private:
    QList<MsgResult> m_answers;
    QList<QStringList> m_openAnswers;
    QStringList m_saveAnswers;
    QStringList m_folderAnswers;
    QList<MessageRequest> m_messages;
    QList<FileDialogRequest> m_fileDialogs;
    MessageSeam* m_previous = nullptr;
};
