#pragma once
// The message seam of the running program: message boxes, file and folder dialogs, the run-time message dialog
// (M000F), the font, page-setup and print dialogs and the input box as Qt dialogs, owned by the active window. Both
// programs install it at start (setMessageSeam).
//
// Two environment switches let a run of a built program be watched from outside (its tests run it without anyone
// at the screen): with PICTORUM_MESSAGE_LOG naming a file, the title and text of every message box and run-time
// message dialog shown are appended to it (UTF-8, one line each: title, a tab, the text with its line breaks as
// "\n"); with PICTORUM_MESSAGE_ANSWER_MSECS set to a number, after that many milliseconds a message box takes its
// default button and a run-time message dialog closes without one.
#include "common/MessageSeam.h"

class QtMessageSeam : public MessageSeam {
public:
    MsgResult message(const MessageRequest& request) override;
    QStringList openFiles(const FileDialogRequest& request, int* filterIndex = nullptr) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& initialFolder) override;
    MessageFormResult messageForm(const MessageFormRequest& request) override;
    std::optional<QFont> chooseFont(const FontDialogRequest& request) override;
    bool printerDialog(const PrinterDialogRequest& request, QPrinter& printer) override;
    std::optional<int> chooseItem(const ItemChoiceRequest& request) override;
    std::optional<QString> inputText(const InputRequest& request) override;
};
