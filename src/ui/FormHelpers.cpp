#include "ui/FormHelpers.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/PageFont.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "common/Twips.h"
#include "ui/PanelWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// The one filter of its kind the application's events go through, made at its first use (again when the application
// that owned the last one has gone).
template <class Filter>
Filter* applicationFilter()
{
    static QPointer<Filter> filter;
    if (!filter)
        filter = new Filter(QCoreApplication::instance());
    return filter;
}

// Has every event of the application go through that filter first.
template <class Filter>
void filterApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(applicationFilter<Filter>());
}

// The limit of SetTextLimit: what is over it is dropped from the end of what was just typed or pasted (the units
// before the caret), a surrogate pair whole.
class TextLimitValidator : public QValidator {
public:
    TextLimitValidator(int maxLength, const QString& pattern, QObject* parent)
        : QValidator(parent), m_maxLength(maxLength)
    {
        if (!pattern.isEmpty())
            m_pattern = new QRegularExpressionValidator(QRegularExpression(pattern), this);
    }

    State validate(QString& input, int& pos) const override
    {
        if (m_maxLength > 0 && input.size() > m_maxLength) {
            const qsizetype over = input.size() - m_maxLength;
            qsizetype end = std::clamp<qsizetype>(pos, over, input.size());
            if (end < input.size() && CharacterStart(input, end) != end)
                ++end; // the pair the caret stands in goes whole
            const qsizetype start = CharacterStart(input, end - over);
            input.remove(start, end - start);
            pos = int(start);
            if (input.size() > m_maxLength)
                input = LeftCharacters(input, m_maxLength);
            pos = std::min(pos, int(input.size()));
        }
        return m_pattern ? m_pattern->validate(input, pos) : Acceptable;
    }

private:
    int m_maxLength;
    QRegularExpressionValidator* m_pattern = nullptr;
};

} // namespace

void SetTextLimit(QLineEdit* edit, int maxLength, const QString& pattern)
{
    if (!edit)
        return;
    if (const QValidator* old = edit->validator(); old && old->parent() == edit)
        delete old;
    edit->setValidator(maxLength > 0 || !pattern.isEmpty() ? new TextLimitValidator(maxLength, pattern, edit)
                                                           : nullptr);
    // The text set before keeps the limit too.
    if (maxLength > 0 && edit->text().size() > maxLength)
        edit->setText(LeftCharacters(edit->text(), maxLength));
}

bool SettingAsBool(const QString& value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && n != 0.0;
}

QFont ScreenFont(const QString& bold, const QString& italic, const QString& name, const QString& size,
                 const QFont& base)
{
    QFont f = base;
    f.setBold(SettingAsBool(bold));
    f.setItalic(SettingAsBool(italic));
    // The Windows faces the settings name by default are drawn with the installed Japanese faces of the same form.
    if (const QString family = SubstituteFontFamily(name.trimmed()); !family.isEmpty())
        f.setFamilies({family});
    bool ok = false;
    const double points = size.trimmed().toDouble(&ok);
    if (ok && std::isfinite(points)) {
        const int whole = int(std::lround(points));
        if (whole > 0)
            f.setPointSize(whole);
    }
    return f;
}

QFont ScreenFont()
{
    const auto& s = Glob().SystemSettings;
    return ScreenFont(s[Setting::FontBold], s[Setting::FontItalic], s[Setting::FontName], s[Setting::FontSize],
                      QApplication::font());
}

namespace {

// Controls that keep the application's font, with everything inside them.
bool keepsApplicationFont(const QWidget* w)
{
    return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w) || qobject_cast<const QToolBar*>(w)
        || qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QTabBar*>(w) || qobject_cast<const ImageLabel*>(w) || qobject_cast<const FlatComboBox*>(w)
        || w->inherits("QPrintPreviewWidget");
}

void applyToChildren(QWidget* parent, const QFont& font)
{
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isWindow())
            continue;
        if (keepsApplicationFont(w)) {
            // Every property set, so nothing is taken over from the parent's screen font.
            QFont own = QApplication::font(w);
            own.setResolveMask(QFont::AllPropertiesResolved);
            w->setFont(own);
            continue;
        }
        w->setFont(font);
        if (auto* grid = qobject_cast<QTableView*>(w)) {
            const int rowHeight = font.pointSize() + 10;
            // Qt keeps sections from getting smaller than the minimum its style gives the font.
            grid->verticalHeader()->setMinimumSectionSize(rowHeight);
            grid->verticalHeader()->setDefaultSectionSize(rowHeight);
            grid->horizontalHeader()->setFixedHeight(rowHeight);
        }
        applyToChildren(w, font);
    }
}

} // namespace

void ApplyScreenFont(QWidget* form)
{
    if (!form)
        return;
    applyToChildren(form, ScreenFont());
}

void SelectScreenFont(QWidget* form, const ScreenFontChooser& chooser)
{
    const QFont initial = ScreenFont();
    std::optional<QFont> chosen;
    if (chooser) {
        chosen = chooser(initial, form);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, form, QStringLiteral("画面のフォント選択"));
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;

    MsgBox(QStringLiteral("子ウインドウの文字は、再表示後に反映されます。"), MB::OKOnly | MB::Information,
           QStringLiteral("確認"));
    auto& s = Glob().SystemSettings;
    s[Setting::FontBold] = chosen->bold() ? QStringLiteral("True") : QStringLiteral("False");
    s[Setting::FontItalic] = chosen->italic() ? QStringLiteral("True") : QStringLiteral("False");
    s[Setting::FontName] = chosen->family();
    const double points = chosen->pointSizeF() > 0 ? chosen->pointSizeF() : chosen->pointSize();
    s[Setting::FontSize] = QString::number(std::max(1L, std::lround(points)));

    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!keepsApplicationFont(w))
            ApplyScreenFont(w);
    }
    SaveSystemSettings();
}

void ShowHelp(QWidget*) {}

bool HandleHelpKey(QWidget* form, const QKeyEvent* event)
{
    if (event->key() != Qt::Key_F1)
        return false;
    ShowHelp(form);
    return true;
}

void ShowErrorMessage(const QString& procedure, const QString& description, int number)
{
    MsgBox(description + QLatin1Char(' ') + QString::number(number) + QStringLiteral(" (") + procedure
               + QStringLiteral(" )"),
           MB::OKOnly);
}

namespace {

// Top-level windows that count as forms: not menus, tool tips or other pop-ups.
bool isForm(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && !qobject_cast<const QMenu*>(w);
}

} // namespace

bool UnloadFormByName(const QString& name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (isForm(w) && w->objectName() == name) {
            w->close();
            return true;
        }
    }
    return false;
}

void UnloadAllForms(QWidget* except)
{
    const auto windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : windows) {
        if (w != except && isForm(w))
            forms << w;
    }
    for (const QPointer<QWidget>& w : forms) {
        if (w)
            w->close();
    }
}

namespace {

QRect screenRect(const QWidget* form)
{
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

const char* const kPlaceOnShow = "pictorumPlaceOnShow";
// How long after its show a window is looked at again: the window system has framed and mapped it by then.
constexpr int kSettleMsecs = 150;
const char* const kShownOnce = "pictorumShownOnce";

// The windows the placement looks after: the program's own windows and dialogs, not menus, tool tips, splash
// screens or embedded widgets.
bool isPlacedWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool: return true;
    default: return false;
    }
}

bool usableOwner(const QWidget* owner, const QWidget* form)
{
    return owner && owner != form && owner->isVisible() && !(owner->windowState() & Qt::WindowMinimized);
}

// The frame's margins of a window; before the window system has framed it, those of its owner (a frame of the same
// desktop), so that the frame and not only the inside is kept on the screen.
QMargins frameMargins(const QWidget* form, const QWidget* owner)
{
    const auto marginsOf = [](const QWidget* w) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = marginsOf(form);
    if (!own.isNull() || !owner || (form->windowFlags() & Qt::FramelessWindowHint))
        return own;
    return marginsOf(owner);
}

QRect availableRect(const QWidget* form, const QWidget* owner)
{
    const QScreen* screen = owner && owner->screen() ? owner->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves (and, when it is larger than the screen, shrinks) the window so that its frame with its top-left corner at
// `frameTopLeft` lies wholly inside `area`. A window is shrunk below the minimum size its own code gave it: the
// screen is all there is, and its layout lays the content out again in that room.
void placeFrame(QWidget* form, QPoint frameTopLeft, const QRect& area, const QMargins& margins)
{
    if (area.isEmpty())
        return;
    const QSize decoration(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize room = area.size() - decoration;
    if (form->width() > room.width() || form->height() > room.height()) {
        if (const QSize minimum = form->minimumSize().boundedTo(room); minimum != form->minimumSize())
            form->setMinimumSize(minimum);
        form->resize(form->size().boundedTo(room));
    }
    const QSize frame = form->size() + decoration;
    const int left = std::max(area.left(), std::min(frameTopLeft.x(), area.left() + area.width() - frame.width()));
    const int top = std::max(area.top(), std::min(frameTopLeft.y(), area.top() + area.height() - frame.height()));
    // A window already where it is to stand is not moved again.
    if (QPoint(left, top) != form->pos())
        form->move(left, top);
}

void centreNow(QWidget* form);

// Centres the window now and once more after its own show has run, when that changed its size (a message box
// fits itself to its text as it shows), or when the window system has put it elsewhere as it framed and mapped it
// (some put a new window at the screen's top-left corner whatever the program asked for): over its owner is where
// it stands, not where the window system first puts it. Looked at again a moment later, once the window system has
// had its say; by then the user has not had the time to move it.
const QString kPlacementWatchName = QStringLiteral("pictorumPlacementWatch");

// For a short while after a window's show, a move the window system makes of it (it tells of one after it has
// mapped the window, and while a long operation runs only at its next yield) is its placement of the new window, not
// the user's: some window managers put a dialog at the screen's top-left corner when the program resizes it before
// they have framed it. The window is centred again, a few times at most, so that a window manager that keeps
// putting it back does not make it jump for ever.
class PlacementWatch : public QObject {
public:
    explicit PlacementWatch(QWidget* form) : QObject(form), m_form(form)
    {
        setObjectName(kPlacementWatchName);
        m_since.start();
        form->installEventFilter(this);
        QTimer::singleShot(kWatchMsecs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form && event->type() == QEvent::Move && event->spontaneous() && m_form->isVisible()
            && m_since.elapsed() < kWatchMsecs && m_recentred < kMostRecentres) {
            const QPoint before = m_form->pos();
            centreNow(m_form);
            if (m_form->pos() != before)
                ++m_recentred;
        }
        return false;
    }

private:
    static constexpr int kWatchMsecs = 1500;
    static constexpr int kMostRecentres = 3;
    QWidget* m_form;
    QElapsedTimer m_since;
    int m_recentred = 0;
};

void centreAsShown(QWidget* form)
{
    centreNow(form);
    const auto again = [form, size = form->size(), at = form->pos()] {
        if (form->isVisible() && (form->size() != size || form->pos() != at))
            centreNow(form);
    };
    QTimer::singleShot(0, form, again);
    QTimer::singleShot(kSettleMsecs, form, again);
    // One watch a window: the one of an earlier show goes (it is no Q_OBJECT class: found by its name).
    for (QObject* earlier : form->findChildren<QObject*>(kPlacementWatchName, Qt::FindDirectChildrenOnly))
        delete earlier;
    new PlacementWatch(form);
}

void centreNow(QWidget* form)
{
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QWidget* owner = FormOwner(form);
    const QRect area = availableRect(form, owner);
    const QMargins margins = frameMargins(form, owner);
    const QSize frame = form->size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect on = owner ? owner->frameGeometry() : area;
    placeFrame(form, on.topLeft() + QPoint((on.width() - frame.width()) / 2, (on.height() - frame.height()) / 2), area,
               margins);
}

// Places the windows as they show: at its first show a window is centred on its owner when its own code asked for
// that or did not place it at all; every window shown is kept wholly on the screen.
class WindowPlacer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            placeOnShow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void placeOnShow(QWidget* form)
    {
        if (!form->isWindow())
            return;
        if (form->property(kPlaceOnShow).toBool()) {
            // Its own code asked for the centre (whatever kind of window it is).
            form->setProperty(kPlaceOnShow, false);
            form->setProperty(kShownOnce, true);
            centreAsShown(form);
            return;
        }
        if (!isPlacedWindow(form))
            return;
        const bool first = !form->property(kShownOnce).toBool();
        form->setProperty(kShownOnce, true);
        if (first && !form->testAttribute(Qt::WA_Moved))
            centreAsShown(form);
        else
            KeepFormOnScreen(form);
    }
};

} // namespace

QWidget* FormOwner(const QWidget* form)
{
    if (const QWidget* parent = form->parentWidget(); parent && usableOwner(parent->window(), form))
        return parent->window();
    if (QWidget* active = QApplication::activeWindow(); usableOwner(active, form))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && usableOwner(w, form))
            return w;
    }
    return nullptr;
}

void CenterForm(QWidget* form)
{
    if (form->isVisible()) {
        centreNow(form);
        return;
    }
    // Its size is final only when it shows.
    form->setProperty(kPlaceOnShow, true);
    form->installEventFilter(applicationFilter<WindowPlacer>());
}

void KeepFormOnScreen(QWidget* form)
{
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QWidget* owner = FormOwner(form);
    const QMargins margins = frameMargins(form, owner);
    // The program places its windows by their frames (move): until the window system has framed a window, its
    // position is where its frame is to stand, and only a framed window has its inside below its frame. Read as
    // the inside, the place asked for would be taken for a frame one title bar higher, and every show of a window
    // kept where the user left it would move it up by a title bar.
    const QPoint frameTopLeft = form->pos();
    // The screen that holds the window's centre, else the owner's.
    const QScreen* screen = QGuiApplication::screenAt(form->frameGeometry().center());
    const QRect area = screen ? screen->availableGeometry() : availableRect(form, owner);
    placeFrame(form, frameTopLeft, area, margins);
}

namespace {

// The window BringFormForward brought forward in the current pass of the event loop.
QPointer<QWidget>& broughtForward()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

void BringFormForward(QWidget* form)
{
    if (!form)
        return;
    if (form->isMinimized())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
    broughtForward() = form;
    // From the next pass on the window system has had its say about which window is active.
    QTimer::singleShot(0, form, [form] {
        if (broughtForward() == form)
            broughtForward() = nullptr;
    });
}

QWidget* QuestionOwner()
{
    if (QWidget* form = broughtForward(); form && form->isVisible())
        return form;
    return QApplication::activeWindow();
}

void MoveForm(QWidget* form, const QPoint& frameTopLeft)
{
    // A place given now wins over a centre asked for earlier.
    form->setProperty(kPlaceOnShow, false);
    form->move(frameTopLeft);
    KeepFormOnScreen(form);
}

bool IsBeingPlaced(const QWidget* form)
{
    return form && form->findChild<QObject*>(kPlacementWatchName, Qt::FindDirectChildrenOnly);
}

void PlaceWindowsOnShow()
{
    filterApplication<WindowPlacer>();
}

namespace {

// Makes every label plain text as it is polished (KeepLabelsPlain).
class LabelPlainer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

void KeepLabelsPlain()
{
    filterApplication<LabelPlainer>();
}

namespace {

// The text a key event carries, to be taken out of it on its way (a protected member, reached through a class of
// its own that adds nothing).
struct KeyEventText : QKeyEvent {
    static QString& of(QKeyEvent* event) { return event->*(&KeyEventText::m_text); }
};

} // namespace

bool IsStandardKey(const QKeyEvent& key)
{
    const QMetaEnum keys = QMetaEnum::fromType<QKeySequence::StandardKey>();
    for (int i = 0; i < keys.keyCount(); ++i) {
        const auto standard = QKeySequence::StandardKey(keys.value(i));
        if (standard != QKeySequence::UnknownKey && key.matches(standard))
            return true;
    }
    return false;
}

namespace {

// How a key pressed with Ctrl, Alt or the system key goes on to the widget it reaches, judged by the key alone,
// whatever the widget: every widget that takes a character as text (a line, a list box that searches its items, a
// spin box ...) gets it only through the key's text, and the widgets that take the space bar as a press (a button, a
// check box) or a sign as a step (a tree's +, - and *) take them by the key.
//
// The space bar pressed with Ctrl is the selection key alone: where the focused widget keeps a selection of many
// items (a list or a tree the user builds a set in), it takes the current item into that set or out of it, as the
// platform's lists do with Ctrl+Space; it never presses a button, ticks a box or an item, opens a list or starts an
// edit, which the widgets do with the space bar whatever the modifiers. With Alt or the system key it reaches no
// widget, as a character does.
enum class ChordReach { AsItIs, WithoutText, Nowhere, SelectionKey };

ChordReach chordReach(const QObject* receiver, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers chord = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chord)
        return ChordReach::AsItIs;
    // A menu open under the pointer takes a character as the choice of one of its commands (Alt still held from the
    // key that opened it): that is a command, as the menus' keys are.
    if (qobject_cast<const QMenu*>(receiver) || qobject_cast<const QMenuBar*>(receiver))
        return ChordReach::AsItIs;
    // The key of a character: a code below Qt's special keys that is printable, or a printable text (a layout's
    // character Qt knows no key for). What Ctrl does to the text differs by platform (a control character here, the
    // letter there); the key does not.
    const int code = key.key();
    if (code == Qt::Key_Space || code == Qt::Key_Select)
        return chord & (Qt::AltModifier | Qt::MetaModifier) ? ChordReach::Nowhere : ChordReach::SelectionKey;
    const bool character = (code > 0 && code < Qt::Key_Escape && QChar::isPrint(char32_t(code)))
        || (!key.text().isEmpty() && key.text().at(0).isPrint());
    // A character with Alt or the system key was a mnemonic's, a menu's or a shortcut's, which have had it before any
    // widget (the shortcut override and the shortcut come before the key press): no widget gets it, neither as text
    // nor by its key. The platform's standard keys stay the widgets'.
    if (character && (chord & (Qt::AltModifier | Qt::MetaModifier)) && !IsStandardKey(key))
        return ChordReach::Nowhere;
    // With Ctrl alone a key is a widget's command by its key (Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+Home ...): it goes on,
    // its text taken out.
    return key.text().isEmpty() ? ChordReach::AsItIs : ChordReach::WithoutText;
}

// The selection command a view gives a key at its current item (a protected member, reached through a class of its
// own that adds nothing).
struct ViewSelection : QAbstractItemView {
    static QItemSelectionModel::SelectionFlags command(const QAbstractItemView* view, const QModelIndex& index,
                                                       const QEvent* key)
    {
        return (view->*(&ViewSelection::selectionCommand))(index, key);
    }
};

// The selection key pressed with a chord: the current item in or out of a selection of many; nothing elsewhere.
void selectionKey(QObject* receiver, const QKeyEvent& key)
{
    auto* view = qobject_cast<QAbstractItemView*>(receiver);
    if (!view || !view->selectionModel() || !view->currentIndex().isValid())
        return;
    // A selection of one item is the widget's choice, which no chord changes.
    const QAbstractItemView::SelectionMode mode = view->selectionMode();
    if (mode == QAbstractItemView::NoSelection || mode == QAbstractItemView::SingleSelection)
        return;
    const QModelIndex current = view->currentIndex();
    view->selectionModel()->select(current, ViewSelection::command(view, current, &key));
}

// Sees every key press of the application before the widget it is sent to (KeepChordsUntyped).
class ChordUntyper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (chordReach(watched, *key)) {
        case ChordReach::AsItIs: return false;
        case ChordReach::WithoutText: KeyEventText::of(key).clear(); return false;
        case ChordReach::Nowhere: key->accept(); return true;
        case ChordReach::SelectionKey:
            selectionKey(watched, *key);
            key->accept();
            return true;
        }
        return false;
    }
};

} // namespace

void KeepChordsUntyped()
{
    filterApplication<ChordUntyper>();
}

namespace {

// The windows shown by ShowModal whose loops run now, innermost last (of them, those shown while an operation ran:
// its own questions, which hold the others back as any question does), and those a long operation has lifted.
struct ModalForms {
    QList<QPointer<QDialog>> shown;
    QList<QPointer<QDialog>> questions;
    std::vector<std::unique_ptr<ModalityLifted>> lifted;
    QList<QPointer<QDialog>> liftedForms;
};

ModalForms& modalForms()
{
    static ModalForms forms;
    return forms;
}

// As a long operation starts: every window shown by ShowModal holds no other back until the operation has ended.
void liftModalForms()
{
    ModalForms& forms = modalForms();
    for (const QPointer<QDialog>& form : std::as_const(forms.shown)) {
        if (!form || forms.questions.contains(form) || forms.liftedForms.contains(form) || !form->isVisible()
            || form->windowModality() == Qt::NonModal)
            continue;
        forms.liftedForms << form;
        forms.lifted.push_back(std::make_unique<ModalityLifted>(form));
    }
}

// As the last one has ended: a stop agreed to for a way out of the main window closes the lifted windows at once,
// innermost first, so that the way follows with none of them open over the album; otherwise they are modal again at
// once, so that no way out reaches the main window between two operations of a window still open over it.
void settleModalForms(bool stopAgreed)
{
    ModalForms& forms = modalForms();
    const QList<QPointer<QDialog>> lifted = std::exchange(forms.liftedForms, {});
    if (stopAgreed) {
        for (auto form = lifted.crbegin(); form != lifted.crend(); ++form) {
            if (!*form || !(*form)->isVisible())
                continue;
            (*form)->reject();
            if ((*form)->isVisible()) // a window that takes no cancel
                (*form)->done(QDialog::Rejected);
        }
    }
    // Innermost first, as they were lifted outermost first (a window closed above stays closed).
    while (!forms.lifted.empty())
        forms.lifted.pop_back();
}

} // namespace

int ShowModal(QDialog& form)
{
    static const bool hooked = [] {
        RunningWork::setWindowHooks({liftModalForms, settleModalForms});
        return true;
    }();
    Q_UNUSED(hooked);
    QEventLoop loop;
    QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    ModalForms& forms = modalForms();
    forms.shown << &form;
    if (RunningWork::anyRunning())
        forms.questions << &form;
    loop.exec(QEventLoop::DialogExec);
    for (QList<QPointer<QDialog>>* list : {&forms.shown, &forms.questions}) {
        list->removeAll(&form);
        list->removeAll(nullptr);
    }
    return form.result();
}

bool ModalFormsShown()
{
    modalForms().shown.removeAll(nullptr);
    return !modalForms().shown.isEmpty();
}

ModalityLifted::ModalityLifted(QWidget* form)
{
    if (!form || !form->isVisible() || form->windowModality() == Qt::NonModal)
        return;
    m_form = form;
    m_modality = form->windowModality();
    showWith(Qt::NonModal);
}

ModalityLifted::~ModalityLifted()
{
    // A form closed meanwhile stays closed.
    if (m_form && m_form->isVisible())
        showWith(m_modality);
}

void ModalityLifted::showWith(Qt::WindowModality modality)
{
    const QPoint at = m_form->pos();
    m_form->hide();
    m_form->setWindowModality(modality);
    m_form->move(at);
    m_form->show();
}

ControlsWaitForWork::ControlsWaitForWork(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (!control)
            continue;
        m_controls.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
}

ControlsWaitForWork::~ControlsWaitForWork()
{
    for (const auto& [control, enabled] : std::as_const(m_controls))
        if (control)
            control->setEnabled(enabled);
}

namespace {

const char* const kUsableInWork = "pictorumUsableInWork";

// The widget a window of no owner serves: a pop-up that takes the keys for a box (the list a name box offers as the
// user types) stands for that box, its focus proxy.
const QWidget* ownerOf(const QWidget* w)
{
    if (const QWidget* parent = w->parentWidget())
        return parent;
    return w->isWindow() && w->focusProxy() != w ? w->focusProxy() : nullptr;
}

// Whether the widget belongs to what a running operation lets the user use: it, or a widget or window it lies in or
// is owned by (a pop-up of no owner by the box it serves), is marked usable, is shown modal or is a window ShowModal
// showed and the operation lifted.
bool usableInWork(const QWidget* widget)
{
    const ModalForms& forms = modalForms();
    for (const QWidget* w = widget; w; w = ownerOf(w)) {
        if (w->property(kUsableInWork).toBool())
            return true;
        if (!w->isWindow())
            continue;
        if (w->windowModality() != Qt::NonModal)
            return true;
        for (const QPointer<QDialog>& form : forms.liftedForms)
            if (form == w)
                return true;
    }
    return false;
}

// The events by which the user acts on a widget (an action or a shortcut: its shortcut event), each of which would
// start or change something. A move of the mouse counts while a button is held (it drags or selects).
bool isUserInput(const QObject* receiver, const QEvent* event)
{
    if (!receiver->isWidgetType())
        return event->type() == QEvent::Shortcut;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::InputMethod: return true;
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseMove: return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default: return false;
    }
}

// Sees every event of the application before its receiver and drops the user's input that no window may take now
// (HoldInputWhileWorkRuns).
class WorkInputGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(watched, event) || TakesInputNow(watched))
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Refused: the drag shows that nothing is dropped here.
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            break;
        }
        default:
            // Taken here, so that it goes on to no widget the receiver lies in (and a shortcut override taken keeps
            // the key from any shortcut).
            event->accept();
            break;
        }
        return true;
    }
};

} // namespace

bool TakesInputNow(const QObject* receiver)
{
    if (!receiver || !RunningWork::anyRunning())
        return true;
    if (receiver->isWidgetType())
        return usableInWork(static_cast<const QWidget*>(receiver));
    QList<QObject*> owners;
    if (const auto* action = qobject_cast<const QAction*>(receiver))
        owners = action->associatedObjects();
    if (receiver->parent())
        owners << receiver->parent();
    return std::any_of(owners.cbegin(), owners.cend(), [](const QObject* owner) {
        return owner->isWidgetType() && usableInWork(static_cast<const QWidget*>(owner));
    });
}

void SetUsableInWork(QWidget* widget, bool usable)
{
    if (widget)
        widget->setProperty(kUsableInWork, usable);
}

void HoldInputWhileWorkRuns()
{
    filterApplication<WorkInputGate>();
}

int ListWidthForTexts(const QAbstractScrollArea* list, const QStringList& texts)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const QStyle* style = list->style();
    // An item's text lies inside the margins of its focus frame.
    const int item = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return widest + item + metrics.averageCharWidth() + 2 * list->frameWidth()
        + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
}

int TitleBarWidth(const QWidget* form)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = std::max(metrics.height(), form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
    return metrics.horizontalAdvance(form->windowTitle()) + 2 * metrics.averageCharWidth() + 4 * bar;
}

void PositionForm(QWidget* form, int horizontal, int vertical)
{
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect screen = screenRect(form);
    const QSize size = form->frameGeometry().size();
    int left = screen.left() + (screen.width() - size.width()) / 2;
    if (horizontal == 0)
        left = screen.left() + twips::toPixels(100);
    else if (horizontal == 2)
        left = screen.left() + screen.width() - size.width() - twips::toPixels(100);
    int top = screen.top() + (screen.height() - size.height()) / 2;
    if (vertical == 0)
        top = screen.top() + twips::toPixels(100);
    else if (vertical == 2)
        top = screen.top() + screen.height() - size.height() - twips::toPixels(600);
    form->setProperty(kPlaceOnShow, false);
    form->move(left, top);
    if (form->isVisible())
        KeepFormOnScreen(form);
}

void EnsureMinFormSize(QWidget* form, int minHeightTwips, int minWidthTwips)
{
    // The measures are of the outer window; Qt's minimum is of the inside, so the frame comes off.
    const QSize frame = form->isVisible() ? form->frameGeometry().size() - form->geometry().size() : QSize(0, 0);
    const QSize minimum(std::max(0, twips::toPixels(minWidthTwips) - frame.width()),
                        std::max(0, twips::toPixels(minHeightTwips) - frame.height()));
    form->setMinimumSize(minimum);
    if (!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        form->resize(form->size().expandedTo(minimum));
}

void WriteSbBar(QStatusBar* bar, const QString& text, int panel)
{
    if (!bar || panel != 0)
        return;
    if (text.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(text);
}

int FindSpreadRow(QTableView* grid, const QString& text)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model)
        return 0;
    const QString wanted = text.trimmed();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->data(index).toString().trimmed() == wanted) {
            grid->setCurrentIndex(index);
            if (grid->selectionModel())
                grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return row + 1;
        }
    }
    if (rows > 0)
        grid->setCurrentIndex(model->index(rows - 1, 0));
    return 0;
}

namespace {

// The group's buttons by id, lowest id first.
QList<std::pair<int, QAbstractButton*>> buttonsById(const QButtonGroup& group)
{
    QList<std::pair<int, QAbstractButton*>> list;
    const auto buttons = group.buttons();
    for (QAbstractButton* b : buttons)
        list.append({group.id(b), b});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

} // namespace

int GetCheckMask(const QButtonGroup& group)
{
    int mask = 0;
    for (const auto& [id, button] : buttonsById(group)) {
        if (id >= 0 && id < 31 && button->isChecked())
            mask += 1 << id;
    }
    return mask;
}

void SetCheckMask(QButtonGroup& group, int mask)
{
    for (const auto& [id, button] : buttonsById(group)) {
        if (id >= 0 && id < 31)
            button->setChecked((mask & (1 << id)) != 0);
    }
}

int GetOptionIndex(const QButtonGroup& group)
{
    for (const auto& [id, button] : buttonsById(group)) {
        if (button->isChecked())
            return id;
    }
    return -1;
}

void SetOptionIndex(QButtonGroup& group, int index)
{
    if (QAbstractButton* b = group.button(index))
        b->setChecked(true);
}

AutoScrollStep AutoScrollDecision(int y, int height)
{
    const int edge = static_cast<int>(std::lrint(height / 10.0));
    if (edge <= 0)
        return {};
    if (y > 0 && y < edge)
        return {-1, y / 2};
    if (y > height - edge && y < height)
        return {1, (height - y) / 2};
    return {};
}

int AutoScrollList(int y, QAbstractScrollArea* control)
{
    if (!control)
        return 0;
    const AutoScrollStep step = AutoScrollDecision(y, control->viewport()->height());
    if (step.lines == 0)
        return 0;
    QScrollBar* bar = control->verticalScrollBar();
    bar->triggerAction(step.lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    if (step.pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(step.pauseMs));
    return step.lines;
}

QPushButton* MakeButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}
