#pragma once
// A text box of several lines whose text speaks CR LF line breaks, as the values of the attributes hold them,
// and that takes at most MaxLength characters the way a Windows text box does: a line break counts two, and of a
// typed or pasted text only what fits is kept. Used by the grids' multi-line cells and the attribute editors.
#include <QPlainTextEdit>

class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    QString Text() const;
    // Replaces the text (CR LF, CR or LF breaks); the caret goes to the end. The length limit is not applied.
    void setText(const QString& text);
    // Most characters (line breaks counting two); 0 for no limit.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = std::max(maxLength, 0); }

    // Length of a text as the limit counts it: CR LF, CR and LF each count two.
    static int limitLength(const QString& plainText);

signals:
    // The text changed (after the limit was applied).
    void Change();

private:
    void contentsChanged(int position, int removed, int added);

    int m_maxLength = 0;
    bool m_trimming = false;
};
