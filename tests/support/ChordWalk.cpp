#include "ChordWalk.h"

#include "ui/FormHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

namespace {

// The widget's path in its window, by object name (class name where it has none).
QString pathOf(const QWidget* w, const QWidget* window)
{
    QStringList parts;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return parts.join(QLatin1Char('/')) + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className())
        + QLatin1Char(')');
}

QString shown(const QVariant& v)
{
    if (v.canConvert<QString>())
        return v.toString();
    if (v.canConvert<QStringList>())
        return v.toStringList().join(QLatin1Char('|'));
    return QString();
}

QString indexPath(QModelIndex i)
{
    QStringList rows;
    for (; i.isValid(); i = i.parent())
        rows.prepend(QString::number(i.row()) + QLatin1Char(',') + QString::number(i.column()));
    return rows.join(QLatin1Char('/'));
}

// Whether the view keeps a selection of many items: the set the selection key (Ctrl+Space) takes the current item
// into and out of, the user's working set rather than a value of the window.
bool selectsMany(const QAbstractItemView* view)
{
    const QAbstractItemView::SelectionMode mode = view->selectionMode();
    return mode != QAbstractItemView::NoSelection && mode != QAbstractItemView::SingleSelection;
}

// What the widget holds, as a user sees it: every property Qt announces changes of (a box's text, a check box's
// state, a list box's choice, a number, a page ...) and the property a user edits; for a list, a tree or a grid its
// current item, its selection and its items (the first 200 rows of 30 columns, their text and their tick). Judging
// the selection key, the selection of a view that selects many is left out: taking an item into it is that key's.
QString valueOf(const QWidget* w, bool selectionKey = false)
{
    QStringList parts;
    const QMetaObject* meta = w->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isReadable() || !(p.hasNotifySignal() || p.isUser()))
            continue;
        parts << QString::fromLatin1(p.name()) + QLatin1Char('=') + shown(p.read(w));
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(w);
    if (view && !qobject_cast<const QHeaderView*>(w) && view->model()) {
        const QAbstractItemModel* model = view->model();
        parts << QStringLiteral("current=") + indexPath(view->currentIndex());
        if (const QItemSelectionModel* selection = view->selectionModel();
            selection && !(selectionKey && selectsMany(view))) {
            QStringList picked;
            for (const QModelIndex& i : selection->selectedIndexes())
                picked << indexPath(i);
            picked.sort();
            parts << QStringLiteral("selected=") + picked.join(QLatin1Char(';'));
        }
        const QModelIndex root = view->rootIndex();
        const int rows = std::min(model->rowCount(root), 200);
        const int columns = std::min(model->columnCount(root), 30);
        QStringList cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QModelIndex i = model->index(r, c, root);
                cells << model->data(i, Qt::DisplayRole).toString() + QLatin1Char('#')
                        + model->data(i, Qt::CheckStateRole).toString();
            }
        parts << QStringLiteral("items=") + cells.join(QLatin1Char('|'));
    }
    return parts.join(QLatin1Char(' '));
}

// Every widget of the window and what it holds.
QHash<const QWidget*, QString> snapshot(const QWidget* window, bool selectionKey)
{
    QHash<const QWidget*, QString> values;
    values.insert(window, valueOf(window, selectionKey));
    for (const QWidget* w : window->findChildren<QWidget*>())
        values.insert(w, valueOf(w, selectionKey));
    return values;
}

// The texts that stand for the widget's items, to take their first characters.
QStringList itemTexts(const QWidget* w)
{
    QStringList texts;
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        texts << combo->currentText();
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()
               && !qobject_cast<const QHeaderView*>(w)) {
        const QAbstractItemModel* model = view->model();
        std::function<void(const QModelIndex&, int)> walkRows = [&](const QModelIndex& parent, int depth) {
            const int rows = std::min(model->rowCount(parent), 500);
            const int columns = std::min(model->columnCount(parent), 40);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const QModelIndex i = model->index(r, c, parent);
                    texts << model->data(i, Qt::DisplayRole).toString();
                    if (c == 0 && depth < 3 && model->hasChildren(i))
                        walkRows(i, depth + 1);
                }
        };
        walkRows(view->rootIndex(), 0);
    } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < bar->count(); ++i)
            texts << bar->tabText(i);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        texts << button->text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        texts << box->title();
    } else if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        texts << line->text();
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        texts << spin->text();
    } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) {
        texts << edit->toPlainText();
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(w)) {
        texts << edit->toPlainText();
    }
    return texts;
}

// The first characters of the window's items, each once, in the order met.
QStringList firstCharacters(const QWidget* window)
{
    QStringList characters;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        for (QString text : itemTexts(w)) {
            // A button's "&" marks its mnemonic; "&&" stands for "&".
            if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w))
                text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            if (text.isEmpty())
                continue;
            const QString first = text.at(0).isHighSurrogate() && text.size() > 1 ? text.left(2) : text.left(1);
            if (!first.at(0).isPrint() && !first.at(0).isHighSurrogate())
                continue;
            if (!characters.contains(first))
                characters << first;
        }
    }
    // A window without items (a progress window): the first characters of what it shows, its title and labels.
    if (characters.isEmpty()) {
        QStringList texts{window->windowTitle()};
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        for (const QString& text : texts)
            if (!text.isEmpty() && text.at(0).isPrint() && !characters.contains(text.left(1)))
                characters << text.left(1);
    }
    return characters;
}

bool isStandardKey(int key, Qt::KeyboardModifiers modifiers)
{
    return IsStandardKey(QKeyEvent(QEvent::KeyPress, key, modifiers));
}

struct Chord {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString name;
    bool selectionKey = false; // Ctrl with the space bar
};

// The chords of one character: Alt, Ctrl+Alt, the system key, and Ctrl where Ctrl with the key is none of the
// widgets' standard keys (copy, paste, select all, undo, zoom ...) nor the space bar (spaceChords).
QList<Chord> chordsOf(const QString& character)
{
    const char32_t c = character.toUcs4().value(0);
    const int key = int(QChar::toUpper(c));
    // A capital is typed with Shift.
    const Qt::KeyboardModifiers shift = QChar::isUpper(c) ? Qt::ShiftModifier : Qt::NoModifier;
    QList<Chord> chords;
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } sets[] = {
        {Qt::AltModifier, "Alt+"},
        {Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+"},
        {Qt::MetaModifier, "Meta+"},
        {Qt::ControlModifier, "Ctrl+"},
    };
    for (const auto& set : sets) {
        const Qt::KeyboardModifiers modifiers = set.modifiers | shift;
        if (set.modifiers == Qt::ControlModifier && (key == Qt::Key_Space || isStandardKey(key, modifiers)))
            continue;
        chords.append({key, modifiers, character,
                       QString::fromLatin1(set.name) + (shift ? QStringLiteral("Shift+") : QString()) + character});
    }
    return chords;
}

// The space bar with every chord, sent to every widget whatever its items: with Ctrl (and Shift) it is the selection
// key of a list (it may take the current item into a selection of many, nothing else), which the widgets also take
// as the press of a button or the tick of a box; with Alt, Ctrl+Alt or the system key a character.
QList<Chord> spaceChords()
{
    const QString space(QLatin1Char(' '));
    return {
        {Qt::Key_Space, Qt::ControlModifier, space, QStringLiteral("Ctrl+Space"), true},
        {Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, space, QStringLiteral("Ctrl+Shift+Space"), true},
        {Qt::Key_Space, Qt::AltModifier, space, QStringLiteral("Alt+Space")},
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, space, QStringLiteral("Ctrl+Alt+Space")},
        {Qt::Key_Space, Qt::MetaModifier, space, QStringLiteral("Meta+Space")},
    };
}

// Whether the widget can take the keyboard now.
bool takesFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus || w->focusPolicy() & Qt::ClickFocus)
        && !qobject_cast<const QHeaderView*>(w);
}

// Closes what a chord opened: menus and lists opened under a widget, and every window shown since `before`
// (named among the changes).
void closeOpened(const QSet<QWidget*>& before, const QString& what, QStringList& changes)
{
    for (int guard = 0; guard < 10; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (before.contains(w) || !w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (qEnvironmentVariableIsSet("PICTORUM_CHORD_WALK_TRACE"))
            qWarning("chord walk: closing %s (%s)", w->metaObject()->className(), qPrintable(what));
        changes << what + QStringLiteral(": opened ") + QString::fromLatin1(w->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            if (dialog->isVisible()) // one that takes no cancel
                dialog->done(QDialog::Accepted);
        } else {
            w->close();
        }
    }
}

QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows.insert(w);
    return windows;
}

// Walks `targets` of `window` with the chords of the window's characters.
ChordWalk::Result walkTargets(QWidget* window, const QList<QWidget*>& targets)
{
    ChordWalk::Result result;
    result.states = 1;
    if (targets.isEmpty())
        return result;
    const QStringList characters = firstCharacters(window);
    result.characters = characters.join(QString());
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(0);
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QElapsedTimer waited;
        waited.start();
        while (!window->isActiveWindow() && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QSet<QWidget*> windowsBefore = shownWindows();
    // A window a chord opens with a loop of its own (a modal one) is closed from that loop.
    QTimer watch;
    watch.setInterval(50);
    QStringList opened;
    QString current;
    QObject::connect(&watch, &QTimer::timeout, [&] { closeOpened(windowsBefore, current, opened); });
    watch.start();

    QList<QPointer<QWidget>> alive;
    for (QWidget* w : targets)
        alive << w;
    const auto focusOn = [&](QWidget* w) -> QWidget* {
        // A window none of whose widgets takes the keyboard gets the keys itself.
        if (w == window)
            return window->isVisible() ? window : nullptr;
        if (!w || !takesFocus(w))
            return nullptr;
        w->setFocus(Qt::TabFocusReason);
        QWidget* focused = window->focusWidget();
        return focused ? focused : w;
    };
    // Focus is moved over every widget twice first: what a box does to its text as it is left is done before the
    // chords are judged.
    for (int settle = 0; settle < 2; ++settle)
        for (const QPointer<QWidget>& w : alive)
            focusOn(w);
    QCoreApplication::processEvents();
    for (const QPointer<QWidget>& w : alive)
        if (w && (takesFocus(w) || w == window))
            result.widgets << (w == window ? QStringLiteral("(the window itself)") : pathOf(w, window));
    if (qEnvironmentVariableIsSet("PICTORUM_CHORD_WALK_TRACE"))
        qWarning("chord walk: widgets %s", qPrintable(result.widgets.join(QStringLiteral("; "))));

    QElapsedTimer sinceRound;
    sinceRound.start();
    QList<Chord> chords;
    for (const QString& character : characters)
        chords << chordsOf(character);
    chords << spaceChords();
    for (const Chord& chord : std::as_const(chords)) {
        // The type-ahead interval (now 0 ms) passes between two chords to one widget.
        if (sinceRound.elapsed() < 2)
            QThread::msleep(2);
        sinceRound.restart();
        const QHash<const QWidget*, QString> before = snapshot(window, chord.selectionKey);
        QSet<const QWidget*> told;
        for (const QPointer<QWidget>& w : alive) {
            QWidget* target = focusOn(w);
            if (!target)
                continue;
            QPointer<QWidget> guard = target;
            const QString was = valueOf(target, chord.selectionKey);
            current = pathOf(target, window) + QStringLiteral(": ") + chord.name;
            QKeyEvent press(QEvent::KeyPress, chord.key, chord.modifiers, chord.text);
            QApplication::sendEvent(target, &press);
            if (guard) {
                QKeyEvent release(QEvent::KeyRelease, chord.key, chord.modifiers, chord.text);
                QApplication::sendEvent(target, &release);
            }
            ++result.chords;
            closeOpened(windowsBefore, current, opened);
            if (guard && valueOf(target, chord.selectionKey) != was) {
                result.changes << current + QStringLiteral(": ") + was + QStringLiteral(" → ")
                        + valueOf(target, chord.selectionKey);
                told.insert(target);
            }
        }
        // What changed elsewhere in the window in this round.
        const QHash<const QWidget*, QString> after = snapshot(window, chord.selectionKey);
        for (auto i = after.cbegin(); i != after.cend(); ++i) {
            const auto was = before.constFind(i.key());
            if (was != before.cend() && *was != i.value() && !told.contains(i.key()))
                result.changes << pathOf(i.key(), window) + QStringLiteral(": ") + chord.name
                        + QStringLiteral(" (to some widget): ") + *was + QStringLiteral(" → ") + i.value();
        }
    }
    watch.stop();
    result.changes << opened;
    QApplication::setKeyboardInputInterval(interval);
    return result;
}

QStringList classesOf(const QWidget* window)
{
    QSet<QString> names;
    QList<const QWidget*> all{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        all << w;
    for (const QWidget* w : all)
        for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
            names.insert(QString::fromLatin1(m->className()));
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

void processEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

void ChordWalk::Result::add(const Result& other)
{
    changes << other.changes;
    widgets << other.widgets;
    for (const QString& c : other.classes)
        if (!classes.contains(c))
            classes << c;
    chords += other.chords;
    states += other.states;
    for (const QChar c : other.characters)
        if (!characters.contains(c))
            characters += c;
}

ChordWalk::Result ChordWalk::walk(QWidget* window)
{
    QList<QWidget*> targets;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (takesFocus(w))
            targets << w;
    if (targets.isEmpty())
        targets << window;
    Result result = walkTargets(window, targets);
    result.classes = classesOf(window);
    return result;
}

ChordWalk::Result ChordWalk::walkEveryState(QWidget* window, int maxChoices)
{
    QPointer<QWidget> alive = window;
    Result result;
    result.classes = classesOf(window);
    QSet<QWidget*> walked;
    const auto walkNew = [&] {
        if (!alive)
            return;
        processEvents();
        QList<QWidget*> targets;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (takesFocus(w) && !walked.contains(w))
                targets << w;
        for (QWidget* w : targets)
            walked.insert(w);
        result.add(walkTargets(window, targets));
        for (const QString& c : classesOf(window))
            if (!result.classes.contains(c))
                result.classes << c;
    };
    // The choices a user can make now: each a way to make it and to undo it.
    struct Choice {
        QString name;
        std::function<void()> make;
        std::function<void()> undo;
    };
    QSet<QString> made;
    const auto choicesNow = [&] {
        QList<Choice> choices;
        if (!alive)
            return choices;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // Qt's own buttons of a widget (a tool bar's extension) open menus, they choose nothing.
            if (!b->isCheckable() || !b->isVisible() || !b->isEnabled() || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QPointer<QAbstractButton> button = b;
            const bool was = b->isChecked();
            // An option button of a group: the one checked before is pressed again.
            QPointer<QAbstractButton> before;
            const bool exclusive = (b->group() && b->group()->exclusive()) || b->autoExclusive();
            if (exclusive) {
                if (was)
                    continue;
                if (b->group()) {
                    before = b->group()->checkedButton();
                } else if (b->parentWidget()) {
                    for (QAbstractButton* s : b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                        if (s->isChecked() && s->autoExclusive())
                            before = s;
                }
            }
            choices.append({pathOf(b, window) + QStringLiteral(" pressed"),
                            [button] {
                                if (button)
                                    button->click();
                            },
                            [button, before, was] {
                                if (before && !before->isChecked())
                                    before->click();
                                else if (button && !before && button->isChecked() != was)
                                    button->click();
                            }});
        }
        for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
            if (!g->isCheckable() || !g->isVisible() || !g->isEnabled())
                continue;
            QPointer<QGroupBox> box = g;
            const bool was = g->isChecked();
            choices.append({pathOf(g, window) + QStringLiteral(" ticked"),
                            [box, was] {
                                if (box)
                                    box->setChecked(!was);
                            },
                            [box, was] {
                                if (box)
                                    box->setChecked(was);
                            }});
        }
        // A line left empty, typed into: the boxes the typing enables (a row of conditions below a text given).
        for (QLineEdit* l : window->findChildren<QLineEdit*>()) {
            if (!l->isVisible() || !l->isEnabled() || l->isReadOnly() || !l->text().isEmpty()
                || qobject_cast<QComboBox*>(l->parentWidget()) || qobject_cast<QAbstractSpinBox*>(l->parentWidget()))
                continue;
            QPointer<QLineEdit> line = l;
            // As the user types and takes it out again.
            const auto key = [line](int code, Qt::KeyboardModifiers modifiers, const QString& text) {
                if (!line)
                    return;
                line->setFocus(Qt::TabFocusReason);
                QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
                QApplication::sendEvent(line, &press);
                QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
                QApplication::sendEvent(line, &release);
            };
            choices.append({pathOf(l, window) + QStringLiteral(" typed into"),
                            [key] { key(Qt::Key_1, Qt::NoModifier, QStringLiteral("1")); },
                            [key] {
                                key(Qt::Key_A, Qt::ControlModifier, QString());
                                key(Qt::Key_Backspace, Qt::NoModifier, QString());
                            }});
        }
        for (QComboBox* c : window->findChildren<QComboBox*>()) {
            if (!c->isVisible() || !c->isEnabled() || c->isEditable())
                continue;
            QPointer<QComboBox> combo = c;
            const int was = c->currentIndex();
            for (int i = 0; i < std::min(c->count(), maxChoices); ++i) {
                if (i == was)
                    continue;
                // As the user chooses: the list's choice and its signal.
                const auto choose = [combo](int index) {
                    if (!combo || index < 0 || index >= combo->count())
                        return;
                    combo->setCurrentIndex(index);
                    emit combo->activated(index);
                    emit combo->textActivated(combo->itemText(index));
                };
                choices.append({pathOf(c, window) + QStringLiteral(" item ") + QString::number(i),
                                [choose, i] { choose(i); }, [choose, was] { choose(was); }});
            }
        }
        return choices;
    };
    const auto makeEach = [&](const QList<Choice>& choices) {
        for (const Choice& choice : choices) {
            if (!alive || made.contains(choice.name))
                continue;
            made.insert(choice.name);
            if (qEnvironmentVariableIsSet("PICTORUM_CHORD_WALK_TRACE"))
                qWarning("chord walk: %s", qPrintable(choice.name));
            const QSet<QWidget*> windowsBefore = shownWindows();
            QStringList opened;
            QTimer watch;
            watch.setInterval(50);
            QObject::connect(&watch, &QTimer::timeout, [&] { closeOpened(windowsBefore, QString(), opened); });
            watch.start();
            choice.make();
            watch.stop();
            closeOpened(windowsBefore, QString(), opened);
            walkNew();
            choice.undo();
            closeOpened(windowsBefore, QString(), opened);
            processEvents();
        }
    };

    walkNew();
    if (result.widgets.isEmpty() && alive)
        result.add(walkTargets(window, {window}));
    // Each page of each tab bar, and on it every choice.
    QList<QPointer<QTabBar>> bars;
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        bars << bar;
    for (const QPointer<QTabBar>& bar : bars) {
        if (!bar || !alive)
            continue;
        const int was = bar->currentIndex();
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar || !bar->isTabEnabled(i) || !bar->isVisible())
                continue;
            bar->setCurrentIndex(i);
            walkNew();
            makeEach(choicesNow());
        }
        if (bar)
            bar->setCurrentIndex(was);
    }
    makeEach(choicesNow());
    processEvents();
    return result;
}

QList<ChordWalk::WindowClass> ChordWalk::windowClassesInSource(const QString& sourceRoot)
{
    // Every class of the headers and its public bases.
    const QRegularExpression declaration(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*((?:(?:public|protected|private)?\s*[\w:]+\s*,?\s*)+)\{)"));
    QMap<QString, QStringList> bases;
    QMap<QString, QString> headers;
    QDirIterator files(sourceRoot + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = declaration.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            QStringList list;
            for (QString base : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                base = base.trimmed();
                base.remove(QRegularExpression(QStringLiteral("^(public|protected|private)\\s+")));
                list << base.trimmed();
            }
            bases.insert(m.captured(1), list);
            headers.insert(m.captured(1), QDir(sourceRoot).relativeFilePath(path));
        }
    }
    QSet<QString> windows{QStringLiteral("QWidget"), QStringLiteral("QDialog"), QStringLiteral("QMainWindow")};
    QList<WindowClass> found;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto i = bases.cbegin(); i != bases.cend(); ++i) {
            if (windows.contains(i.key()))
                continue;
            for (const QString& base : i.value())
                if (windows.contains(base)) {
                    windows.insert(i.key());
                    found.append({i.key(), headers.value(i.key())});
                    grew = true;
                    break;
                }
        }
    }
    std::sort(found.begin(), found.end(), [](const WindowClass& a, const WindowClass& b) { return a.name < b.name; });
    return found;
}

} // namespace testsupport
