#pragma once
// Helpers every window calls: the user's screen font, placement on the screen, minimum sizes, closing windows by
// name, the status-bar text and the small control-array helpers. Measures given to these functions are in twips
// (common/Twips.h), as the window layouts are.
#include <QApplication>
#include <QPointer>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QButtonGroup;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QWidget;

// The screen font of settings 0 to 3 (bold, italic, name, size) laid over `base`: bold and italic read as
// Booleans ("True"/"False" or a number, 0 being False), the size as a whole number of points. An empty name or a
// size that is not a positive number keeps the base's; a Windows face ("ＭＳ Ｐゴシック") becomes the installed
// face that stands for it (SubstituteFontFamily).
QFont ScreenFont(const QString& bold, const QString& italic, const QString& name, const QString& size,
                 const QFont& base);
// The screen font of the settings in force, over the application font.
QFont ScreenFont();
// A setting read as a Boolean the way the settings store's texts are: "True"/"False" in any case, or a number
// that is not 0. Anything else is False.
bool SettingAsBool(const QString& value);

// Gives every control of `form` the screen font. Menus, toolbars, progress bars, scroll bars, sliders, tab bars,
// print previews and the panel widgets ImageLabel and FlatComboBox keep the application's font; grids
// (QTableView) get header and row heights of the font size + 10 pixels. Windows inside `form` are not touched:
// each window applies the font itself when it loads.
void ApplyScreenFont(QWidget* form);

// The font dialog behind SelectScreenFont: the chosen font, or nothing when cancelled.
using ScreenFontChooser = std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)>;
// The screen-font dialog ("文字設定"): asks for a font (the Qt font dialog unless `chooser` is given), tells the
// user that child windows follow when shown again, stores the choice in settings 0 to 3, applies it to every open
// window and saves the settings (the registry message when that fails). A cancelled dialog changes nothing.
void SelectScreenFont(QWidget* form, const ScreenFontChooser& chooser = {});

// The F1 hook every window's key handler calls; there is no help file, so it does nothing.
void ShowHelp(QWidget* form);
// A window's key handler: for F1 calls ShowHelp and answers true (the key is taken); false for any other key.
bool HandleHelpKey(QWidget* form, const QKeyEvent* event);
// The uniform error box: description, blank, number, " (", procedure, " )".
void ShowErrorMessage(const QString& procedure, const QString& description, int number);

// Closes the first top-level window whose object name equals `name` (case-sensitive); windows made with
// Qt::WA_DeleteOnClose are destroyed with it. False when there is none.
bool UnloadFormByName(const QString& name);
// Closes every top-level window but `except` (menus and other pop-ups are left alone).
void UnloadAllForms(QWidget* except = nullptr);

// The window a window belongs to: its parent's window, else the active window, else the program's main window;
// nothing when none of them is shown.
QWidget* FormOwner(const QWidget* form);
// Centres the window on its owner (on its screen when it has none), wholly on the owner's screen: a window being
// shown at once, one not yet shown when it shows (its size is final only then). Minimised and maximised windows
// are left alone.
void CenterForm(QWidget* form);
// Brings an open window in front of the others and gives it the focus: shown, out of the minimised state, raised
// and made the active window. A modeless window chosen again while it is open, and a window about to ask the user
// something, come forward this way (else a click on the main window leaves them hidden behind it).
void BringFormForward(QWidget* form);
// The window a question, message or dialog asked now belongs to (it stands over that window): the window
// BringFormForward has just brought forward, until the program next handles its events (the window system makes it
// the active window only after that, and a question that belonged to the window active until then would bring that
// window back in front of it); otherwise the active window.
QWidget* QuestionOwner();
// Moves the window (shrinking it when it is larger than the screen, below a minimum size of its own if need be;
// its layout lays the content out again) so that its frame lies wholly on the screen that holds it.
void KeepFormOnScreen(QWidget* form);
// Moves the window's frame to the point, kept wholly on the screen as KeepFormOnScreen does.
void MoveForm(QWidget* form, const QPoint& frameTopLeft);
// The placement of every window of the program: a window that shows for the first time and was not placed by its
// own code is centred on its owner as CenterForm does; every window shown is kept wholly on its screen. Called once
// at start-up.
void PlaceWindowsOnShow();
// Whether the window is still in the moment after its show in which the program places it (PlaceWindowsOnShow,
// CenterForm): a move the window system makes of it then is taken for the window system's placement and answered by
// centring it again; a move once this is over is the user's and stays.
bool IsBeingPlaced(const QWidget* form);
// Every label of the program, a message box's, a tool tip's and Qt's own dialogs' too, shows its text as it stands:
// a label left to guess (Qt::AutoText) is made plain text as it is polished, before it is shown. A name or title from
// elsewhere that reads as markup would otherwise be laid out as rich text, whose images Qt opens and decodes by the
// name they give (a FIFO holding the program for ever, any file of the machine). A label whose text the program
// writes as rich text says so (Qt::RichText). Called once at start-up.
void KeepLabelsPlain();
// No key pressed with Ctrl, Alt or the system key types into, searches in or chooses in any widget of the program
// (a line, a text area, a list box, a list, a tree, a grid, a number box, a check box, a button ...): such a key is a
// command (Alt+Y is the key of はい in every box, pressed when none is up). The menus' keys, the buttons' and labels'
// mnemonics and the shortcuts run before any widget gets the key, as before. Then, judged by the key and not by the
// widget it reaches: a character pressed with Alt or the system key (Ctrl held or not) reaches no widget at all, a
// menu open under the pointer excepted (its characters choose its commands); a key pressed with Ctrl alone reaches
// the widget without its text, so that the widget's own keys still work (Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+A, Ctrl+Z,
// Ctrl+arrows, Ctrl+Home ...). The space bar with Ctrl is the selection key and nothing else: it takes the current
// item into a selection of many items or out of it (a list, a tree), and presses no button, ticks no box or item and
// changes no choice of one; with Alt or the system key it reaches no widget. The platform's standard keys are the
// widgets' whatever they carry. Called once at start-up.
void KeepChordsUntyped();
// While a long operation runs (a RunningWork is held), the user's input (mouse buttons, the wheel, keys, shortcuts,
// context menus, drag and drop, touch) reaches only what belongs to the operation: the windows it runs from (those
// ShowModal shows, which hold the others back no more for its time), the windows and controls marked usable in its
// middle (its progress window, a window's own stop button while its run goes on), every window shown modal (its
// questions, messages and dialogs), and the windows and pop-ups those own. Every other window, the main window with
// its menus, tool bar, lists and keys, takes none until the last operation has ended: a command started there would
// run in the middle of the operation, on the album the operation reads. The window system's close box is no input:
// it still reaches the main window, which asks to stop the operation. Called once at start-up.
void HoldInputWhileWorkRuns();
// Whether the user's input reaching `receiver` is taken now, by the rule above: a widget by itself and the windows it
// lies in; an action or a shortcut by the widgets it stands in (its menus, tool bars and windows).
bool TakesInputNow(const QObject* receiver);
// Marks `widget` (a window, or a control with what it holds) usable while an operation runs (true), or no longer.
void SetUsableInWork(QWidget* widget, bool usable = true);
// Whether the key is one of the platform's standard keys (copy, paste, select all, undo, zoom ...): those are the
// widgets' own, whatever modifiers they carry.
bool IsStandardKey(const QKeyEvent& key);
// Places a window in the normal state: horizontal 0 left edge at 100 twips, 2 right edge 100 twips from the
// screen's right, others centred; vertical 0 top at 100 twips, 2 bottom 600 twips above the screen's bottom,
// others centred. Minimised and maximised windows are left alone; the window is kept on the screen.
void PositionForm(QWidget* form, int horizontal, int vertical);
// Gives the window a minimum size (twips, outer size): Qt keeps it from being made smaller, and a window in the
// normal state that is smaller now is enlarged.
void EnsureMinFormSize(QWidget* form, int minHeightTwips, int minWidthTwips);
// The width a list (one column of text lines) needs to show each of `texts` whole on one line, with its frame and
// the room of its vertical scroll bar.
int ListWidthForTexts(const QAbstractScrollArea* list, const QStringList& texts);
// The width a window needs to show its whole title in the window system's title bar: the title in the bar's font
// drawn bold (as desktops draw it), with the room of the bar's icon and its three buttons.
int TitleBarWidth(const QWidget* form);

// The status bar's text: panel 0 is the bar's simple text; the program's status bars show no panels, so other
// panel numbers change nothing.
void WriteSbBar(QStatusBar* bar, const QString& text, int panel = 0);

// The first row (1-based) whose text in column 0, trimmed, equals `text` trimmed; that row becomes current and
// selected. 0 when none (the current cell is then left on the last row).
int FindSpreadRow(QTableView* grid, const QString& text);

// Control arrays of check boxes and option buttons are button groups whose ids are the indexes.
// The sum of 2 to the power of the id of every ticked button.
int GetCheckMask(const QButtonGroup& group);
// Ticks every button whose bit is set in `mask` and clears the others.
void SetCheckMask(QButtonGroup& group, int mask);
// The lowest id of a selected button; -1 when none.
int GetOptionIndex(const QButtonGroup& group);
// Selects the button of that id (nothing when the group has none).
void SetOptionIndex(QButtonGroup& group, int index);

// A push button of a window with its caption and object name, never the default button of Enter.
QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent);

// Lets `edit` take at most `maxLength` UTF-16 units (0: no limit) the way its own limit does (of a typed or pasted
// text only what fits is kept, the text set by the program cut at its end), except that the cut falls between two
// characters: a surrogate pair across the limit is left out whole, never cut in half. `pattern` (a regular
// expression the whole text must match) is applied after the cut when given.
void SetTextLimit(QLineEdit* edit, int maxLength, const QString& pattern = QString());

// One step of the automatic scrolling of a list while something is dragged over its edge: -1 one line up, +1 one
// line down, 0 none, with the pause in milliseconds that follows it (shorter nearer the edge). `y` and `height`
// are in the same unit.
struct AutoScrollStep {
    int lines = 0;
    int pauseMs = 0;
};
AutoScrollStep AutoScrollDecision(int y, int height);
// Scrolls `control` one line when `y` (pixels within it) is near its top or bottom edge, then pauses; returns the
// lines scrolled (-1, 0, 1).
int AutoScrollList(int y, QAbstractScrollArea* control);

// Shows `form` modal over the program's other windows and returns once it has been closed, with its result, as
// QDialog::exec does. Unlike exec, a long operation run from the form (one that holds a RunningWork) lets the other
// windows work for its time without ending the form: as the first operation starts, every form shown so holds no
// other window back (ModalityLifted), so that the main window's ways out (its close box, 終了, 開く ...) reach the
// main window, which asks to stop the operation as in the middle of its own; the operation's progress window, owned by
// the form, stands over it. As the last operation ends the forms are modal again, or, when a stop was agreed
// to for a way out, closed (cancelled), so that the way follows with none of them open. A form shown while an
// operation runs is one of its questions and holds the others back as questions do.
int ShowModal(QDialog& form);
// Whether a form shown by ShowModal is still open (its loop running): a way out agreed to waits for its end.
bool ModalFormsShown();

// For its lifetime, `form` (a modal window whose loop is not QDialog::exec's, which ends when its window hides)
// blocks no other window; it is shown again where it stood, modal again, at the end (ShowModal uses it). The window
// system takes a window's modality only as it is shown: the form is hidden and shown again.
class ModalityLifted {
public:
    explicit ModalityLifted(QWidget* form);
    ~ModalityLifted();
    ModalityLifted(const ModalityLifted&) = delete;
    ModalityLifted& operator=(const ModalityLifted&) = delete;

private:
    void showWith(Qt::WindowModality modality);

    QPointer<QWidget> m_form;
    Qt::WindowModality m_modality = Qt::NonModal;
};

// For its lifetime, the controls of a window that wait while an operation the window started runs (pressed meanwhile,
// they would start a second one inside it or close the window under it) are disabled; each is as it was at the end.
class ControlsWaitForWork {
public:
    explicit ControlsWaitForWork(const QList<QWidget*>& controls);
    ~ControlsWaitForWork();
    ControlsWaitForWork(const ControlsWaitForWork&) = delete;
    ControlsWaitForWork& operator=(const ControlsWaitForWork&) = delete;

private:
    QList<QPair<QPointer<QWidget>, bool>> m_controls; // each with whether it was enabled
};

// The hourglass pointer for the length of a scope: long commands restore the default pointer on every exit path.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};
