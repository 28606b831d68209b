#pragma once
// The one way the program asks the user anything: message boxes, questions, file or folder dialogs, and the font,
// page-setup and print dialogs.
// The real seam shows Qt dialogs (QtMessageSeam of the windows library, installed by the program at start);
// tests install a ScriptedMessageSeam that answers from a script and records what was asked. Without an installed
// seam every question gets its default answer.
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;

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

// The run-time message dialog as asked (see common/MessageForm.h): each list holds lines separated by a carriage
// return alone; an empty list leaves its section out. Layout codes: units digit = arrangement, tens digit = mode.
struct MessageFormRequest {
    QString messages;
    QString buttons;
    int buttonCode = 0;
    QString texts;
    int textCode = 0;
    QString options;
    int optionCode = 0;
    QString checks;
    qint64 checkCode = 0;
    QString caption;
};

// What the run-time message dialog returns: the pressed button (-1 when closed without one), the texts of all text
// boxes joined by carriage returns, the selected option (-1 when none) and the bit mask of the ticked check boxes.
// Closed without a button: -1, "", 0, 0.
struct MessageFormResult {
    int button = -1;
    QString texts;
    int option = 0;
    qint64 checks = 0;
};

// A scripted answer to the run-time message dialog: the button pressed (-1 = the close box) and what the user
// changed; values left unset keep the dialog's initial ones.
struct MessageFormAnswer {
    int button = 0;
    std::optional<int> option;
    std::optional<qint64> checks;
    std::optional<QStringList> texts;
};

// One font dialog as asked: its title and the font it starts from.
struct FontDialogRequest {
    QString title;
    QFont initial;
};

// One printer dialog as asked: the page set-up of a printer, or the print dialog with the range of pages it offers
// (minPage and maxPage 0: no range).
enum class PrinterDialogKind { PageSetup, Print };
struct PrinterDialogRequest {
    PrinterDialogKind kind = PrinterDialogKind::Print;
    QString title;
    int minPage = 0;
    int maxPage = 0;
};

// One choice from a list as asked (the scanner source ...): its title, the line above the list, the entries and the
// entry chosen at the start (-1: none).
struct ItemChoiceRequest {
    QString title;
    QString label;
    QStringList items;
    int current = -1;
};

// One input question as asked (the input box): its title, its prompt (lines separated by a carriage return) and the
// text the box starts with.
struct InputRequest {
    QString title;
    QString prompt;
    QString initialText;
};

// A scripted answer to a printer dialog: changes the printer as the user would and tells whether the dialog was
// accepted.
using PrinterDialogAnswer = std::function<bool(QPrinter& printer)>;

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
    // The run-time message dialog (ShowMessageForm): builds it from the request, shows it modally, returns the
    // answer.
    virtual MessageFormResult messageForm(const MessageFormRequest& request) = 0;
    // The font dialog: the chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(const FontDialogRequest& request) = 0;
    // The page-setup or print dialog on `printer`, which takes the user's settings (and the page range chosen)
    // when the dialog is accepted; true when accepted.
    virtual bool printerDialog(const PrinterDialogRequest& request, QPrinter& printer) = 0;
    // A choice from a list: the index of the entry chosen, or nothing when cancelled.
    virtual std::optional<int> chooseItem(const ItemChoiceRequest& request) = 0;
    // The input box: the text typed, or nothing when cancelled.
    virtual std::optional<QString> inputText(const InputRequest& request) = 0;
};

// The seam in force: the one installed last, else the default answers.
MessageSeam& messageSeam();
// Installs `seam` (not owned); nullptr restores the default answers.
void setMessageSeam(MessageSeam* seam);

// The default title of message boxes: the application title of the branding file.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// A message box with the text, the buttons and the icon of `style` (MB) and the answer pressed; the title defaults
// to the application title.
MsgResult MsgBox(const QString& text, int style = MB::OKOnly, const QString& title = QString());

// While it lives, every message box that asks nothing (its one button OK) ends with `note` on a line of its own, and
// is counted: what an operation adds to whatever failure it meets on its way (a replacement that failed says that
// what it was to replace is unchanged). Everything else passes to the seam in force when it was made. An empty note
// adds nothing (the boxes are still counted).
class MessageNote : public MessageSeam {
public:
    explicit MessageNote(const QString& note);
    ~MessageNote() override;
    MessageNote(const MessageNote&) = delete;
    MessageNote& operator=(const MessageNote&) = delete;
    // The boxes shown so far that ask nothing.
    int told() const { return m_told; }

    MsgResult message(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    MessageFormResult messageForm(const MessageFormRequest& request) override;
    std::optional<QFont> chooseFont(const FontDialogRequest& request) override;
    bool printerDialog(const PrinterDialogRequest& request, QPrinter& printer) override;
    std::optional<int> chooseItem(const ItemChoiceRequest& request) override;
    std::optional<QString> inputText(const InputRequest& request) override;

private:
    MessageSeam* m_installed; // the seam installed before (nullptr: the default answers)
    MessageSeam& m_inner;     // where everything goes
    QString m_note;
    int m_told = 0;
};

// A seam for tests: answers from queues and records every request. A message without a queued answer gets its
// default button; a dialog (a choice from a list too) without a queued answer is cancelled; a run-time message
// dialog without a queued answer gets its first-focus button (-1 when it has no buttons) with its initial values;
// a font or printer dialog or an input box without a queued answer is cancelled.
class ScriptedMessageSeam : public MessageSeam {
public:
    ScriptedMessageSeam();
    ~ScriptedMessageSeam() override;

    void answer(MsgResult result) { m_answers << result; }
    void answerOpen(const QStringList& files) { m_openAnswers << files; }
    void answerSave(const QString& file) { m_saveAnswers << file; }
    void answerFolder(const QString& folder) { m_folderAnswers << folder; }
    void answerForm(const MessageFormAnswer& answer) { m_formAnswers << answer; }
    // A font chosen in the next font dialog; nothing cancels it.
    void answerFont(const std::optional<QFont>& font) { m_fontAnswers << font; }
    void answerPrinterDialog(const PrinterDialogAnswer& answer) { m_printerAnswers << answer; }
    // The entry chosen in the next choice from a list; nothing cancels it.
    void answerChoice(std::optional<int> index) { m_choiceAnswers << index; }
    // The text typed into the next input box; nothing cancels it.
    void answerInput(const std::optional<QString>& text) { m_inputAnswers << text; }
    // Runs `look` on every message as it is asked, before it is answered: what stands while the box shows.
    void watchMessages(std::function<void(const MessageRequest&)> look) { m_watch = std::move(look); }

    MsgResult message(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    MessageFormResult messageForm(const MessageFormRequest& request) override;
    std::optional<QFont> chooseFont(const FontDialogRequest& request) override;
    bool printerDialog(const PrinterDialogRequest& request, QPrinter& printer) override;
    std::optional<int> chooseItem(const ItemChoiceRequest& request) override;
    std::optional<QString> inputText(const InputRequest& request) override;

    // Every message asked, in order.
    const QList<MessageRequest>& messages() const { return m_messages; }
    // The texts of the messages asked, in order.
    QStringList texts() const;
    // Every file dialog asked, in order.
    const QList<FileDialogRequest>& fileDialogs() const { return m_fileDialogs; }
    // Every run-time message dialog asked, in order.
    const QList<MessageFormRequest>& forms() const { return m_forms; }
    // Every font dialog and every printer dialog asked, in order.
    const QList<FontDialogRequest>& fontDialogs() const { return m_fontDialogs; }
    const QList<PrinterDialogRequest>& printerDialogs() const { return m_printerDialogs; }
    // Every choice from a list asked, in order.
    const QList<ItemChoiceRequest>& choices() const { return m_choices; }
    // Every input box asked, in order.
    const QList<InputRequest>& inputs() const { return m_inputs; }
    void clear();

private:
    QList<MsgResult> m_answers;
    QList<QStringList> m_openAnswers;
    QStringList m_saveAnswers;
    QStringList m_folderAnswers;
    QList<MessageRequest> m_messages;
    QList<FileDialogRequest> m_fileDialogs;
    QList<MessageFormAnswer> m_formAnswers;
    QList<MessageFormRequest> m_forms;
    QList<std::optional<QFont>> m_fontAnswers;
    QList<FontDialogRequest> m_fontDialogs;
    QList<PrinterDialogAnswer> m_printerAnswers;
    QList<PrinterDialogRequest> m_printerDialogs;
    QList<std::optional<int>> m_choiceAnswers;
    QList<ItemChoiceRequest> m_choices;
    QList<std::optional<QString>> m_inputAnswers;
    QList<InputRequest> m_inputs;
    std::function<void(const MessageRequest&)> m_watch;
    MessageSeam* m_previous = nullptr;
};
