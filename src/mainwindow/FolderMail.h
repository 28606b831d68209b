#pragma once
// "ToolPostwick" of the folder tree: the photos of the selected folder and its sub-folders go to the mail sender.
// In the customer edition only photos marked "伝送処理" "する" go, after the subject and the inspected photos were
// checked, each with the transmission state it is sent with; once the sender has taken the data file their states
// move on. The other editions send every photo of the folder with its visible essential or locked attributes.
// The photos sent are the selected ones; every other photo of the album is not selected.
#include "exchange/PhotoMail.h"

#include <QString>

struct FolderMailContext : PhotoMailContext {
    QString folderKey; // the selected folder's full path
};

enum class FolderMailOutcome {
    Refused, // a message said why; nothing was written
    NotSent, // the sender left the data file: no photo changed, the file is deleted
    Sent,
};

FolderMailOutcome Command_Postwick(const FolderMailContext& context);
