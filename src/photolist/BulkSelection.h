#pragma once
// The rules of the bulk selection window fSelection: which photos a scope takes, what each command sets, the
// question asked first, and the run that sets "印刷対象" or "電子納品対象" for every photo in scope and writes its
// row. No widget.
#include <QString>

class PhotoList;

namespace BulkSelection {

// The scope options, numbered as the window's option buttons.
enum class Scope {
    All = 0,            // "全写真を対象"
    Folder = 1,         // "指定したフォルダのみ対象"
    FolderAndBelow = 2, // "指定したフォルダ以下全ての写真が対象"
};

// The commands, numbered as the window's buttons.
enum class Command {
    DeliveryAll = 0,       // "電子納品対象" := "する"
    DeliveryNone = 1,      // "電子納品対象" := "しない"
    PrintAll = 2,          // "印刷対象" := "する"
    PrintNone = 3,         // "印刷対象" := "しない"
    PrintFromDelivery = 4, // "印刷対象" := the photo's "電子納品対象"
    DeliveryFromPrint = 5, // "電子納品対象" := the photo's "印刷対象"
};

// Whether a photo of folder `photoFolder` is in scope for the current folder `current`. "And below" takes the
// folder itself and the folders whose key begins with its key followed by "\" (K1 does not take K10).
bool InScope(const QString& photoFolder, const QString& current, Scope scope);

// The action text of a command ("印刷をする" ...) and the scope text ("アルバム内の全写真" ...).
QString ActionText(Command command);
QString ScopeText(Scope scope, const QString& current);
// The question asked before a command runs.
QString ConfirmText(Command command, Scope scope, const QString& current);

// What a run did.
struct Outcome {
    int processed = 0;   // photos set and written
    bool failed = false; // a row could not be written (after the message): the run stopped there
};
// Sets the command's attribute for every photo of `photos` in scope, in order, and writes each photo's row. A
// row that cannot be written shows a message (title "cmdSel_Click"), puts that photo's value back and stops; the
// photos written before keep their change.
Outcome Run(PhotoList& photos, Command command, Scope scope, const QString& current);

} // namespace BulkSelection
