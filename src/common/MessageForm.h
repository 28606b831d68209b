#pragma once
// ShowMessageForm: a small modal dialog built at run time from line lists of message lines, text boxes, option
// buttons, check boxes and command buttons. Each list is one text whose lines are separated by a carriage return
// alone; a line may start with a prefix: "-" marks the default (the focused text box or button, the selected option,
// a ticked check box), "_" turns an option or check-box line into a heading label. A layout code per list: the units
// digit is the arrangement (0 all in one row, 1 one per row, k = 2..9 k per row), the tens digit the mode (check
// boxes, mode 1: the first two exclude each other).
//
// The geometry is computed here without a screen (layoutMessageForm); the window M000F only places what it is
// given. The dialog is shown through the message seam, so tests answer it from a script.
#include "common/MessageSeam.h"
#include "common/Twips.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Measures in twips.
namespace MessageFormMeasure {
constexpr int TwipsPerByte = 90;       // a text's width per byte of its ANSI (code page 932) form
constexpr int LabelExtra = 840;        // labels, text boxes and command buttons
constexpr int ChoiceExtra = 1080;      // option buttons and check boxes
constexpr int ControlHeight = 375;     // every control
constexpr int Gap = 60;                // across and down
constexpr int ButtonRowGap = 150;      // across, between buttons all in one row
constexpr int MessageLeft = 240;       // message lines and the first row of the first section
constexpr int RowLeft = 60;            // further rows
constexpr int FrameWidth = 120;        // window width beyond the content
constexpr int FrameHeight = 510;       // window height beyond the content (caption bar and border)
constexpr int DesignWidth = 9240;      // the window's design size, at which it is centred before it is sized
constexpr int DesignHeight = 5835;
} // namespace MessageFormMeasure

enum class MessageFormKind { Label, TextBox, Option, CheckBox, Button };

// One control of the dialog.
struct MessageFormControl {
    MessageFormKind kind = MessageFormKind::Label;
    int index = 0;     // index in its control array (lbl, txt, opt, chk, cmd)
    QString text;      // caption, or the initial text of a text box
    QRect twips;       // left, top, width, height in twips
    bool checked = false; // an option that is selected, a check box that is ticked

    QRect pixels() const { return twips::toPixels(twips); }
};

// The whole dialog as laid out.
struct MessageFormLayout {
    QList<MessageFormControl> controls; // in the order they are made
    int contentWidth = 0;               // the largest right edge of any control plus 60 (twips)
    int contentHeight = 0;              // the running position below the last row (twips)
    int windowWidth = 0;                // outer width: content width + 120 (twips)
    int windowHeight = 0;               // outer height: content height + 510 (twips)
    int firstTextBox = -1;              // the text box that comes first in the tab order (-1: none)
    int firstButton = -1;               // the button that has the focus at first (-1: no buttons)
    int selectedOption = -1;            // the option selected at first (-1: no options)
    qint64 checkMask = 0;               // the check boxes ticked at first
    int txtMode = 0, optMode = 0, chkMode = 0, cmdMode = 0; // tens digits of the layout codes

    // The client area in pixels (the content; the caption bar and border are the window system's).
    QSize clientPixels() const { return twips::toPixels(QSize(contentWidth, contentHeight)); }
    // The control of `kind` with `index`; nullptr when there is none.
    const MessageFormControl* find(MessageFormKind kind, int index) const;
    // How many controls of `kind` there are.
    int count(MessageFormKind kind) const;
};

// The lines of a text list: split at carriage returns; an empty list has no lines.
QStringList messageFormLines(const QString& list);
// Bytes of `text` in the ANSI code page (a full-width character 2, a half-width one 1).
int ansiByteLength(const QString& text);
// The width in twips of a control of `kind` that shows `text`.
int messageFormWidth(MessageFormKind kind, const QString& text);

// Lays out the dialog for `request`.
MessageFormLayout layoutMessageForm(const MessageFormRequest& request);

// Where the window's top-left corner goes on a screen whose available area is `screen` (pixels): the corner the
// window gets when it is centred at its design size; it keeps that corner when it is sized to its content.
QPoint messageFormTopLeft(const QRect& screen);

// The check box that check box `index` excludes under check-box mode `chkMode`, if any (mode 1: boxes 0 and 1).
std::optional<int> pairedCheckBox(int chkMode, int index);

// What the dialog of `layout` returns for `answer`: unset values keep the initial ones; a button of -1 is the close
// box (-1, "", 0, 0).
MessageFormResult messageFormResultFor(const MessageFormLayout& layout, const MessageFormAnswer& answer);

// Shows the dialog (through the message seam) and returns its answer.
MessageFormResult ShowMessageForm(const MessageFormRequest& request);

// The same with the ten arguments the callers know: on return `buttonCode` holds the pressed button (-1 when closed
// without one), `texts` the texts of all text boxes joined by carriage returns, `optionCode` the selected option
// (-1 none) and `checkCode` the bit mask of the ticked check boxes. Returns the pressed button.
int ShowMessageForm(const QString& messages, const QString& buttons, int& buttonCode, QString& texts, int textCode,
                    const QString& options, int& optionCode, const QString& checks, qint64& checkCode,
                    const QString& caption);
