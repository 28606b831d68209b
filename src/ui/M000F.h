#pragma once
// The window of the run-time message dialog (see common/MessageForm.h): places the controls of a computed layout,
// records the answer when a button is pressed and closes. Closed by its close box (or Escape) it answers -1.
#include "common/MessageForm.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class M000F : public QDialog {
    Q_OBJECT
public:
    explicit M000F(QWidget* parent = nullptr);

    // Makes the controls of `request`, sizes the window to them and places it (the corner it gets when centred at
    // its design size).
    void build(const MessageFormRequest& request);
    // The answer: the results below once a button was pressed; -1, "", 0, 0 otherwise.
    MessageFormResult answer() const;
    // The layout the window was built from.
    const MessageFormLayout& layout() const { return m_layout; }

    // Control arrays, indexed as the layout numbers them.
    QList<QLabel*> lbl;
    QList<QLineEdit*> txt;
    QList<QRadioButton*> opt;
    QList<QCheckBox*> chk;
    QList<QPushButton*> cmd;

    // Results and modes.
    int intCmd = -1;      // the pressed button; -1 until one is pressed
    int intOpt = -1;      // the selected option, -1 when none
    qint64 lngChk = 0;    // bit i set for every ticked check box i
    QString strTxt;       // the texts of all text boxes joined by carriage returns
    int intChkMode = 0;   // 1: check boxes 0 and 1 exclude each other
    int intCmdMode = 0, intOptMode = 0, intTxtMode = 0;

private:
    void commandPressed(int index);
    void checkClicked(int index);

    MessageFormLayout m_layout;
    QButtonGroup* m_options = nullptr;
};
