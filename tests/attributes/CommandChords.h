#pragma once
// Keys pressed with Ctrl, Alt or the system key, each as the window system gives it: the letter's text with the
// modifiers. Every one is a command, never text (Alt+Y is the key of はい, Alt+N of いいえ).
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace attributes_test {

struct CommandChord {
    const char* name;
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
};

inline const CommandChord kCommandChords[] = {
    {"Alt+Y", Qt::Key_Y, "y", Qt::AltModifier},
    {"Alt+N", Qt::Key_N, "n", Qt::AltModifier},
    {"Alt+K", Qt::Key_K, "k", Qt::AltModifier},
    {"Alt+Shift+K", Qt::Key_K, "K", Qt::AltModifier | Qt::ShiftModifier},
    {"Ctrl+Alt+Y", Qt::Key_Y, "y", Qt::ControlModifier | Qt::AltModifier},
    {"Meta+Y", Qt::Key_Y, "y", Qt::MetaModifier},
    {"Ctrl+Y", Qt::Key_Y, "y", Qt::ControlModifier},
    {"Ctrl+5 on the keypad", Qt::Key_5, "5", Qt::ControlModifier | Qt::KeypadModifier},
};

// Presses every chord into `box`, which holds `typed`: the box's text (`text`) stays as it was after each. Then the
// standard editing keys still work on it: Ctrl+A and Ctrl+X cut it all, Ctrl+V puts it back.
inline void expectChordsTypeNothing(QWidget* box, const QString& typed, const std::function<QString()>& text)
{
    for (const CommandChord& chord : kCommandChords) {
        SCOPED_TRACE(chord.name);
        QTest::sendKeyEvent(QTest::Click, box, chord.key, QString::fromLatin1(chord.text), chord.modifiers);
        EXPECT_EQ(text(), typed);
    }
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), QString());
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), typed);
}

} // namespace attributes_test
