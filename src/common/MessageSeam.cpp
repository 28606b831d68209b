/*
 * Routes every question the program asks the user through one replaceable seam: a pointer that
 * setMessageSeam installs and messageSeam reads, falling back to a seam that logs each message and
 * answers with defaults. MsgBox fills in the application title and passes the box to the seam in
 * force. MessageNote and ScriptedMessageSeam each install themselves on construction and, on
 * destruction, put back the seam they replaced, provided they are still the one installed.
 * MessageNote forwards everything to the seam that was in force when it was made, appending its
 * note only to boxes whose one button is OK.
 */
#include "common/MessageSeam.h"

#include "common/MessageForm.h"

#include <QDebug>

namespace {
// A function-local static, so the pointer is null before anything is installed; null selects the
// fallback seam.
MessageSeam*& installedSeam()
{
    static MessageSeam* s = nullptr;
    return s;
}
// Starts with a built-in title, which setApplicationTitle replaces.
QString& titleStore()
{
    static QString s = QStringLiteral("デジタル写真管理システム Orvane");
    return s;
}

// Picks the default button from the style bits; for example YesNoCancel|DefaultButton2 = 259 gives
// buttons 3 and default index 1, so the result is No.
MsgResult defaultAnswer(int style)
{
    const int buttons = style & MB::ButtonMask;
    const int def = (style & MB::DefaultMask) / 256; // 0 = first button
    static const QList<QList<MsgResult>> table = {
        {MsgResult::Ok},
        {MsgResult::Ok, MsgResult::Cancel},
        {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore},
        {MsgResult::Yes, MsgResult::No, MsgResult::Cancel},
        {MsgResult::Yes, MsgResult::No},
        {MsgResult::Retry, MsgResult::Cancel},
    };
    // A button code with no row (6 to 15) falls back to the OK-only row, and a default index past
    // the row's end gives its first button; OKOnly|DefaultButton3 gives Ok.
    const auto& row = table.value(buttons, table[0]);
    return row.value(def, row.first());
}

// The answers when no seam is installed (a program without windows): every message goes to the log and gets its
// default button, every dialog is cancelled, a run-time message dialog gets its first-focus button.
class DefaultAnswerSeam : public MessageSeam {
public:
    MsgResult message(const MessageRequest& request) override
    {
        qWarning().noquote() << request.title << ":" << request.text;
        return defaultAnswer(request.style);
    }
    QStringList openFiles(const FileDialogRequest&, int* filterIndex) override
    {
        if (filterIndex)
            *filterIndex = 0;
        return {};
    }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    // With no buttons, firstButton is -1, so the result is the close-box answer.
    MessageFormResult messageForm(const MessageFormRequest& request) override
    {
        const MessageFormLayout layout = layoutMessageForm(request);
        MessageFormAnswer answer;
        answer.button = layout.firstButton;
        return messageFormResultFor(layout, answer);
    }
    std::optional<QFont> chooseFont(const FontDialogRequest&) override { return std::nullopt; }
    bool printerDialog(const PrinterDialogRequest&, QPrinter&) override { return false; }
    std::optional<int> chooseItem(const ItemChoiceRequest&) override { return std::nullopt; }
    std::optional<QString> inputText(const InputRequest&) override { return std::nullopt; }
};
} // namespace

MessageSeam& messageSeam()
{
    // The fallback is made on first use and lives until exit; it is what messageSeam returns
    // whenever the installed pointer is null.
    static DefaultAnswerSeam fallback;
    return installedSeam() ? *installedSeam() : fallback;
}

void setMessageSeam(MessageSeam* seam)
{
    installedSeam() = seam;
}

QString applicationTitle()
{
    return titleStore();
}

void setApplicationTitle(const QString& title)
{
    titleStore() = title;
}

MsgResult MsgBox(const QString& text, int style, const QString& title)
{
    // An empty title means the application title as it stands at the time of the call.
    return messageSeam().message({text, title.isEmpty() ? applicationTitle() : title, style});
}

// ---- a note added to every box ------------------------------------------------------------------------------

MessageNote::MessageNote(const QString& note) : m_installed(installedSeam()), m_inner(messageSeam()), m_note(note)
{
    // The members are set before this line, so m_inner is the previous seam rather than this
    // object, which keeps message from calling itself.
    setMessageSeam(this);
}

MessageNote::~MessageNote()
{
    // If another seam was installed later and is still in place, it is left installed.
    if (installedSeam() == this)
        setMessageSeam(m_installed);
}

MsgResult MessageNote::message(const MessageRequest& request)
{
    // Only the button bits are tested, so an OK-only box that also carries an icon or a
    // default-button flag is still noted and counted.
    if ((request.style & MB::ButtonMask) != MB::OKOnly)
        return m_inner.message(request);
    // Counted even when the note is empty.
    ++m_told;
    MessageRequest noted = request;
    if (!m_note.isEmpty())
        noted.text += QStringLiteral("\r\n") + m_note;
    return m_inner.message(noted);
}

QStringList MessageNote::openFiles(const FileDialogRequest& request, int* filterIndex)
{
    return m_inner.openFiles(request, filterIndex);
}

QString MessageNote::saveFile(const FileDialogRequest& request)
{
    return m_inner.saveFile(request);
}

QString MessageNote::chooseFolder(const QString& title, const QString& initialFolder)
{
    return m_inner.chooseFolder(title, initialFolder);
}

MessageFormResult MessageNote::messageForm(const MessageFormRequest& request)
{
    return m_inner.messageForm(request);
}

std::optional<QFont> MessageNote::chooseFont(const FontDialogRequest& request)
{
    return m_inner.chooseFont(request);
}

bool MessageNote::printerDialog(const PrinterDialogRequest& request, QPrinter& printer)
{
    return m_inner.printerDialog(request, printer);
}

std::optional<int> MessageNote::chooseItem(const ItemChoiceRequest& request)
{
    return m_inner.chooseItem(request);
}

std::optional<QString> MessageNote::inputText(const InputRequest& request)
{
    return m_inner.inputText(request);
}

// ---- scripted answers ---------------------------------------------------------------------------------------

ScriptedMessageSeam::ScriptedMessageSeam()
    : m_previous(installedSeam())
{
    setMessageSeam(this);
}

ScriptedMessageSeam::~ScriptedMessageSeam()
{
    if (installedSeam() == this)
        setMessageSeam(m_previous);
}

// The request is recorded first, the watcher runs next and the answer comes last, so the watcher
// sees the box already in messages().
MsgResult ScriptedMessageSeam::message(const MessageRequest& request)
{
    m_messages << request;
    if (m_watch)
        m_watch(request);
    // A queued answer is returned even if the box has no such button.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultAnswer(request.style);
}

QStringList ScriptedMessageSeam::openFiles(const FileDialogRequest& request, int* filterIndex)
{
    m_fileDialogs << request;
    // The filter index is always 0, whatever files are queued.
    if (filterIndex)
        *filterIndex = 0;
    return m_openAnswers.isEmpty() ? QStringList() : m_openAnswers.takeFirst();
}

QString ScriptedMessageSeam::saveFile(const FileDialogRequest& request)
{
    m_fileDialogs << request;
    return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
}

QString ScriptedMessageSeam::chooseFolder(const QString& title, const QString& initialFolder)
{
    // A folder request is recorded among the file dialogs with only its title and initial folder
    // set.
    FileDialogRequest r;
    r.title = title;
    r.initialFolder = initialFolder;
    m_fileDialogs << r;
    return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
}

MessageFormResult ScriptedMessageSeam::messageForm(const MessageFormRequest& request)
{
    m_forms << request;
    const MessageFormLayout layout = layoutMessageForm(request);
    MessageFormAnswer answer;
    // A queued answer replaces the default entirely; its button defaults to 0, not to the
    // first-focus button.
    if (!m_formAnswers.isEmpty())
        answer = m_formAnswers.takeFirst();
    else
        answer.button = layout.firstButton;
    return messageFormResultFor(layout, answer);
}

std::optional<QFont> ScriptedMessageSeam::chooseFont(const FontDialogRequest& request)
{
    m_fontDialogs << request;
    return m_fontAnswers.isEmpty() ? std::nullopt : m_fontAnswers.takeFirst();
}

bool ScriptedMessageSeam::printerDialog(const PrinterDialogRequest& request, QPrinter& printer)
{
    m_printerDialogs << request;
    if (m_printerAnswers.isEmpty())
        return false;
    const PrinterDialogAnswer answer = m_printerAnswers.takeFirst();
    // An empty function counts as a cancelled dialog and leaves the printer unchanged.
    return answer && answer(printer);
}

std::optional<int> ScriptedMessageSeam::chooseItem(const ItemChoiceRequest& request)
{
    m_choices << request;
    return m_choiceAnswers.isEmpty() ? std::nullopt : m_choiceAnswers.takeFirst();
}

std::optional<QString> ScriptedMessageSeam::inputText(const InputRequest& request)
{
    m_inputs << request;
    return m_inputAnswers.isEmpty() ? std::nullopt : m_inputAnswers.takeFirst();
}

QStringList ScriptedMessageSeam::texts() const
{
    QStringList out;
    for (const MessageRequest& m : m_messages)
        out << m.text;
    return out;
}

// The watcher and the seam to restore are kept; only the queues and the records are emptied.
void ScriptedMessageSeam::clear()
{
    m_answers.clear();
    m_openAnswers.clear();
    m_saveAnswers.clear();
    m_folderAnswers.clear();
    m_formAnswers.clear();
    m_messages.clear();
    m_fileDialogs.clear();
    m_forms.clear();
    m_fontAnswers.clear();
    m_fontDialogs.clear();
    m_printerAnswers.clear();
    m_printerDialogs.clear();
    m_choiceAnswers.clear();
    m_choices.clear();
    m_inputAnswers.clear();
    m_inputs.clear();
}
