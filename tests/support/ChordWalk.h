#pragma once
// The chord walk: every widget of a window that can take the keyboard gets every key pressed with Alt, Ctrl+Alt, the
// system key (Meta) and Ctrl (where Ctrl with that key is no standard key of the widgets) with each character that
// begins an item of the window (a list box's, a list's, a tree's, a grid's, a tab's, a button's, a box's text), signs
// included, and the space bar with each of them (Ctrl+Space, Ctrl+Shift+Space too); what every widget of the window
// holds (its value, its choice, its current item and selection, its items) is compared before and after each chord.
// Ctrl+Space is the selection key of a list: the selection of a view that selects many items is not compared for it.
// Each chord is judged on its own: Qt joins the keys a list searches by within its type-ahead interval, so the
// interval is made the shortest and passes between two chords to a widget.
//
// A chord is sent as the window system's key reaches a widget when no menu, mnemonic or shortcut of the program
// took it: straight to the widget with the focus (its press and its release), so that a chord that is a command of
// the window (a button's mnemonic) is not carried out. Menus and lists opened by a chord are closed again, and a
// window a chord opens is named among the changes and closed.
//
// The window classes of the program are read from its sources: every class declared in a header under `src` that
// derives from QWidget, QDialog or QMainWindow, or from such a class of the program.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

class ChordWalk {
public:
    struct Result {
        QStringList changes;    // "<widget>: <chord>: <before> → <after>", one a change
        QStringList widgets;    // every widget that took the chords, by its path in the window and its class
        QStringList classes;    // the classes (the program's and Qt's, with their bases) of every widget met
        int chords = 0;         // chords sent
        int states = 0;         // states of the window walked
        QString characters;     // the characters the chords carried

        void add(const Result& other);
    };

    // Walks `window` as it stands.
    static Result walk(QWidget* window);
    // Walks `window` in every state its choices lead to: as it stands; on each page of each tab bar; on each of
    // those, with each check box and option button turned, each of the first `maxChoices` items of each list box
    // chosen and each empty line typed into, as the user does it; each time the widgets that came to be shown or
    // enabled, not walked yet. Each choice is undone before the next.
    static Result walkEveryState(QWidget* window, int maxChoices = 8);

    // The program's window classes read from the headers under `sourceRoot`/src: name and header path (relative).
    struct WindowClass {
        QString name;
        QString header;
    };
    static QList<WindowClass> windowClassesInSource(const QString& sourceRoot);
};

} // namespace testsupport
