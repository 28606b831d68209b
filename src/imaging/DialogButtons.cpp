/*
 * Creates the OK and Cancel buttons, plus any extra ones, parented to the dialog. It relabels
 * Cancel and connects accepted and rejected to the dialog's accept and reject. The caller still
 * has to place the box in a layout.
 */
#include "imaging/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox* OkCancelButtons(QDialog* dialog, QDialogButtonBox::StandardButtons extra)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | extra, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
