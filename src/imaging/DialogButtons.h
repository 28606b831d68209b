#pragma once
// The button row of the editor's dialogs: "OK" and "ｷｬﾝｾﾙ" (and any `extra` buttons), wired to accept and reject.
#include <QDialogButtonBox>

class QDialog;

QDialogButtonBox* OkCancelButtons(QDialog* dialog, QDialogButtonBox::StandardButtons extra = {});
