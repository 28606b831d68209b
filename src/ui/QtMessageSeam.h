#pragma once
// The message seam of the running program: message boxes, file and folder dialogs, the run-time message dialog
// (M000F), the font, page-setup and print dialogs and the input box as Qt dialogs, owned by the active window. The program installs it at start (setMessageSeam).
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
