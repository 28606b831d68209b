#include "attributes/MultiLineTextBox.h"

#include <QTextCursor>
#include <QTextDocument>

MultiLineTextBox::MultiLineTextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &MultiLineTextBox::contentsChanged);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_trimming)
            emit Change();
    });
}

QString MultiLineTextBox::Text() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void MultiLineTextBox::setText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool trimming = m_trimming;
    m_trimming = true; // a text set by the program is not cut
    setPlainText(plain);
    m_trimming = trimming;
    moveCursor(QTextCursor::End);
    emit Change();
}

int MultiLineTextBox::limitLength(const QString& plainText)
{
    QString t = plainText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return int(t.size() + t.count(QLatin1Char('\n')) + t.count(QLatin1Char('\r')));
}

void MultiLineTextBox::contentsChanged(int position, int, int added)
{
    if (m_trimming || m_maxLength <= 0 || added <= 0)
        return;
    int over = limitLength(toPlainText()) - m_maxLength;
    if (over <= 0)
        return;
    // Drop the end of what was just typed or pasted until the text fits, a character at a time: a surrogate pair
    // goes whole, so that the cut never leaves half of one.
    m_trimming = true;
    const QString plain = toPlainText();
    QTextCursor cursor(document());
    int end = position + added;
    while (over > 0 && end > position) {
        const int width = end - 2 >= position && end <= plain.size() && plain.at(end - 1).isLowSurrogate()
                && plain.at(end - 2).isHighSurrogate()
            ? 2
            : 1;
        cursor.setPosition(end - width);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        over -= cursor.selectedText() == QChar(QChar::ParagraphSeparator) ? 2 : width;
        cursor.removeSelectedText();
        end -= width;
    }
    m_trimming = false;
    QTextCursor caret = textCursor();
    caret.setPosition(end);
    setTextCursor(caret);
}
