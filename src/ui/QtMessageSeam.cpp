/*
 * Shows each request of the message seam as a Qt dialog parented to the window QuestionOwner
 * returns, and turns the user's answer back into the seam's result types. Every method blocks, in
 * exec or a static Qt call, until the dialog is answered. Only message and messageForm go through
 * logShown and answerUnattended, so only those two are written to the log file and answered by
 * themselves when the environment switches are set. The file and folder dialogs take their start
 * folder from dialogStart.
 */
#include "ui/QtMessageSeam.h"

#include "common/MessageForm.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "ui/FormHelpers.h"
#include "ui/M000F.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Every dialog in this file gets its parent here, so all of them follow what QuestionOwner
// returns.
QWidget* ownerWindow()
{
    return QuestionOwner();
}

// Where a dialog starts: a folder asked for (or none) through platform::startFolder, never the program folder or
// the current folder; a file path asked for stays as it is.
QString dialogStart(const QString& asked)
{
    // QFileInfo::isDir is false for a path that does not exist, so such a path, like a file path,
    // is passed on unchanged.
    if (asked.isEmpty() || QFileInfo(asked).isDir())
        return platform::startFolder(asked);
    return asked;
}

// The watch of the environment switches (see the header).
void logShown(const QString& title, const QString& text)
{
    // With the variable unset or empty, nothing is written and no file is touched.
    const QString path = qEnvironmentVariable("PICTORUM_MESSAGE_LOG");
    if (path.isEmpty())
        return;
    QString line = title + QLatin1Char('\t') + text;
    // "\r\n" is replaced first so a Windows line break becomes one "\n" marker instead of two;
    // lone CR and LF follow.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    line.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    QFile file(path);
    // A file that cannot be opened is skipped without a message; each call appends one line and
    // closes the file when `file` goes out of scope.
    if (platform::openAppending(file))
        file.write(line.toUtf8() + '\n');
}

void answerUnattended(QDialog& dialog, const std::function<void()>& answer)
{
    bool ok = false;
    // An unset or non-numeric value leaves ok false, and a negative one is ignored; 0 answers as
    // soon as the dialog's event loop runs. The timer is bound to the dialog, so it does not fire
    // once the dialog is gone.
    const int msecs = qEnvironmentVariableIntValue("PICTORUM_MESSAGE_ANSWER_MSECS", &ok);
    if (ok && msecs >= 0)
        QTimer::singleShot(msecs, &dialog, answer);
}

} // namespace

MsgResult QtMessageSeam::message(const MessageRequest& request)
{
    QMessageBox box(ownerWindow());
    box.setWindowTitle(request.title);
    // The program's messages are plain text: a file's name that reads as markup is shown as it stands.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    // Only the icon bits of the style choose the icon; an unknown value shows none.
    switch (request.style & MB::IconMask) {
    case MB::Critical: box.setIcon(QMessageBox::Critical); break;
    case MB::Question: box.setIcon(QMessageBox::Question); break;
    case MB::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MB::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Each row lists the buttons in the order they are added. The row is picked by the button bits
    // of the style: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5
    // Retry/Cancel.
    struct B { QMessageBox::StandardButton qt; MsgResult r; };
    static const QList<QList<B>> table = {
        {{QMessageBox::Ok, MsgResult::Ok}},
        {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}},
        {{QMessageBox::Abort, MsgResult::Abort}, {QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Ignore, MsgResult::Ignore}},
        {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}},
        {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}},
        {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}},
    };
    // A button value outside the table falls back to the OK row through QList::value.
    const auto& row = table.value(request.style & MB::ButtonMask, table[0]);
    for (const B& b : row)
        box.addButton(b.qt);
    // The default bits are divided by 256 to get a position in the row. For example, 512 gives 2,
    // which is Ignore in the Abort/Retry/Ignore row; a position past the row's end falls back to
    // its first button.
    const int def = (request.style & MB::DefaultMask) / 256;
    box.setDefaultButton(row.value(def, row.first()).qt);
    // The box fits itself to its text and buttons as it shows; it is made no narrower than its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleBarWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    logShown(request.title, request.text);
    // The unattended answer clicks the default button, so exec then returns that button's standard
    // value, like a real click would.
    answerUnattended(box, [&box] {
        if (QAbstractButton* button = box.defaultButton())
            button->click();
    });
    // exec returns the StandardButton value of the button that was clicked.
    const int pressed = box.exec();
    for (const B& b : row)
        if (pressed == b.qt)
            return b.r;
    // Closed by the window's close box: the box's escape answer.
    for (const B& b : row)
        if (b.r == MsgResult::Cancel || b.r == MsgResult::No)
            return b.r;
    return row.first().r;
}

QStringList QtMessageSeam::openFiles(const FileDialogRequest& request, int* filterIndex)
{
    QString selected;
    QStringList files;
    const QString start = dialogStart(request.initialFolder);
    // When the user cancels, both paths return an empty list.
    if (request.multiple)
        files = QFileDialog::getOpenFileNames(ownerWindow(), request.title, start, request.filter, &selected);
    else {
        const QString f = QFileDialog::getOpenFileName(ownerWindow(), request.title, start, request.filter, &selected);
        if (!f.isEmpty())
            files << f;
    }
    if (filterIndex)
        *filterIndex = qMax(0, request.filter.split(QStringLiteral(";;")).indexOf(selected));
    return files;
}

QString QtMessageSeam::saveFile(const FileDialogRequest& request)
{
    // An absolute default name is the whole start path. A relative one is joined after the start
    // folder with "/", and an empty one leaves just the folder.
    QString start = QFileInfo(request.defaultName).isAbsolute() ? QString() : dialogStart(request.initialFolder);
    if (!request.defaultName.isEmpty())
        start = start.isEmpty() ? request.defaultName : start + QLatin1Char('/') + request.defaultName;
    return QFileDialog::getSaveFileName(ownerWindow(), request.title, start, request.filter);
}

QString QtMessageSeam::chooseFolder(const QString& title, const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(ownerWindow(), title, dialogStart(initialFolder));
}

MessageFormResult QtMessageSeam::messageForm(const MessageFormRequest& request)
{
    // The form is built from the request before it is logged. The unattended answer rejects it, so
    // it closes without a button, and answer() is read only after exec has returned.
    M000F form(ownerWindow());
    form.build(request);
    logShown(request.caption, request.messages);
    answerUnattended(form, [&form] { form.reject(); });
    form.exec();
    return form.answer();
}

std::optional<QFont> QtMessageSeam::chooseFont(const FontDialogRequest& request)
{
    bool ok = false;
    // ok stays false when the dialog is cancelled, and the font Qt returns then is discarded.
    const QFont font = QFontDialog::getFont(&ok, request.initial, ownerWindow(), request.title);
    if (!ok)
        return std::nullopt;
    return font;
}

bool QtMessageSeam::printerDialog(const PrinterDialogRequest& request, QPrinter& printer)
{
    if (request.kind == PrinterDialogKind::PageSetup) {
        QPageSetupDialog dialog(&printer, ownerWindow());
        if (!request.title.isEmpty())
            dialog.setWindowTitle(request.title);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, ownerWindow());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    // A page range is offered only when maxPage is positive; otherwise the print dialog keeps its
    // own range.
    if (request.maxPage > 0) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(request.minPage, request.maxPage);
    }
    return dialog.exec() == QDialog::Accepted;
}

std::optional<int> QtMessageSeam::chooseItem(const ItemChoiceRequest& request)
{
    bool ok = false;
    // A negative current index is shown as the first item; the list is not editable, so only
    // listed texts come back.
    const QString chosen = QInputDialog::getItem(ownerWindow(), request.title, request.label, request.items,
                                                 std::max(0, request.current), false, &ok);
    if (!ok)
        return std::nullopt;
    // indexOf finds the first entry with the chosen text, so when two entries read the same, the
    // first one's index is returned.
    const int index = int(request.items.indexOf(chosen));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

std::optional<QString> QtMessageSeam::inputText(const InputRequest& request)
{
    QInputDialog dialog(ownerWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(request.title);
    QString prompt = request.prompt;
    // Windows and lone CR line breaks become "\n" so the label breaks lines the same way for both.
    prompt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prompt.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    dialog.setLabelText(prompt);
    dialog.setTextValue(request.initialText);
    // Cancelling gives nullopt, while accepting an empty field gives an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
