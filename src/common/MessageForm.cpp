/*
 * Lays out a message form in twips from a request of CR-separated lists: message labels first,
 * then text boxes, option buttons, check boxes and command buttons. A Placer places each section,
 * keeping the running position and the right and bottom edges. The units digit of each list's code
 * sets how its controls flow, and the digits above it become the mode stored in the layout.
 * messageFormResultFor turns an answer back into a result, taking anything left unanswered from
 * the layout.
 */
#include "common/MessageForm.h"

#include "platform/TextCodec.h"

#include <algorithm>

using namespace MessageFormMeasure;

namespace {

// The text without trailing blanks.
QString trimRight(const QString& text)
{
    // Only spaces count as blanks, so a trailing tab stays.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

int unitsDigit(qint64 code)
{
    // The sign is dropped first, so codes 23 and -23 both give 3. A plain -23 % 10 would give -3
    // and match no placement case.
    return int((code < 0 ? -code : code) % 10);
}

// Places the controls of one form top to bottom, keeping the running position and the content edges.
class Placer {
public:
    explicit Placer(MessageFormLayout& out) : m_out(out) {}

    int x = 0;
    int y = 0;

    // Appends a control of the fixed height at the current position and grows the right and bottom
    // edges by it plus a Gap. The returned reference points into the layout's list and holds only
    // until the next append.
    MessageFormControl& place(MessageFormKind kind, int index, const QString& text, int width)
    {
        MessageFormControl c;
        c.kind = kind;
        c.index = index;
        c.text = text;
        c.twips = QRect(x, y, width, ControlHeight);
        m_out.controls.append(c);
        m_right = std::max(m_right, x + width + Gap);
        m_bottom = std::max(m_bottom, y + ControlHeight + Gap);
        return m_out.controls.last();
    }

    // Moves on after control number `j` of a list arranged by units digit `u`.
    void advance(int u, int j, int width, int across)
    {
        // Units digit 0 puts everything in one row, each step being the control's width plus
        // `across`.
        if (u == 0) {
            x += width + across;
        } else if (u == 1) {
            // Units digit 1 gives one control per row, and x stays where it is.
            y += ControlHeight + Gap;
        } else if ((j + 1) % u != 0) {
            // Any other digit u gives u controls per row. For example, u = 3 places j = 0 and 1
            // side by side and starts a new row at RowLeft after j = 2.
            x += width + Gap;
        } else {
            y += ControlHeight + Gap;
            x = RowLeft;
        }
    }

    // After a list all in one row: the next section starts on a new row.
    void endRow(int u)
    {
        // Only units digit 0 needs this, because with 1 each control has already moved y down.
        if (u == 0) {
            y += ControlHeight + Gap;
            x = RowLeft;
        }
    }

    int right() const { return m_right; }
    int bottom() const { return m_bottom; }

private:
    MessageFormLayout& m_out;
    int m_right = 0;
    int m_bottom = 0;
};

} // namespace

const MessageFormControl* MessageFormLayout::find(MessageFormKind kind, int index) const
{
    for (const MessageFormControl& c : controls)
        if (c.kind == kind && c.index == index)
            return &c;
    return nullptr;
}

int MessageFormLayout::count(MessageFormKind kind) const
{
    return int(std::count_if(controls.begin(), controls.end(),
                             [kind](const MessageFormControl& c) { return c.kind == kind; }));
}

QStringList messageFormLines(const QString& list)
{
    // An empty list gives no lines, where split would give one empty line.
    if (list.isEmpty())
        return {};
    return list.split(QLatin1Char('\r'));
}

int ansiByteLength(const QString& text)
{
    // Width is counted in CP932 bytes, so a full-width Japanese character counts two and an ASCII
    // one counts one.
    return int(platform::toCp932(text).size());
}

int messageFormWidth(MessageFormKind kind, const QString& text)
{
    // For example, a label of 3 bytes is 3 × TwipsPerByte + LabelExtra wide, and a choice gets
    // ChoiceExtra instead.
    const int extra = (kind == MessageFormKind::Option || kind == MessageFormKind::CheckBox) ? ChoiceExtra : LabelExtra;
    return TwipsPerByte * ansiByteLength(text) + extra;
}

MessageFormLayout layoutMessageForm(const MessageFormRequest& request)
{
    MessageFormLayout out;
    Placer p(out);
    int labels = 0;

    // Message lines, one label per line.
    p.y = Gap;
    for (const QString& line : messageFormLines(request.messages)) {
        p.x = MessageLeft;
        // The width is measured on the untrimmed line, trailing blanks included, while the stored
        // text is trimmed.
        const MessageFormControl& c = p.place(MessageFormKind::Label, labels++, trimRight(line),
                                              messageFormWidth(MessageFormKind::Label, line));
        p.y += c.twips.height() + Gap;
    }
    p.x = MessageLeft;

    // Text boxes.
    if (const QStringList lines = messageFormLines(request.texts); !lines.isEmpty()) {
        const int u = unitsDigit(request.textCode);
        // For example, textCode 32 gives txtMode 3 and units 2, which means two boxes per row.
        out.txtMode = int(request.textCode / 10);
        int first = 0;
        for (int j = 0; j < lines.size(); ++j) {
            QString body = lines.at(j);
            // A leading '-' marks the box that becomes firstTextBox. With several marks the last
            // one wins, and with none it is box 0.
            if (body.startsWith(QLatin1Char('-'))) {
                body.remove(0, 1);
                first = j;
            }
            const int w = messageFormWidth(MessageFormKind::TextBox, body);
            p.place(MessageFormKind::TextBox, j, trimRight(body), w);
            p.advance(u, j, w, Gap);
        }
        out.firstTextBox = first;
        p.endRow(u);
    }

    // Option buttons and check boxes: the same placement, with heading labels among them.
    auto choices = [&](const QString& list, qint64 code, MessageFormKind kind) {
        const int u = unitsDigit(code);
        int j = 0;
        QList<int> marked;
        for (const QString& line : messageFormLines(list)) {
            // A '_' line becomes a heading label and takes a label index but no choice index, so j
            // counts only the options or boxes.
            if (line.startsWith(QLatin1Char('_'))) {
                const QString body = line.mid(1);
                const MessageFormControl& c =
                    p.place(MessageFormKind::Label, labels++, trimRight(body), messageFormWidth(MessageFormKind::Label, body));
                p.y += c.twips.height() + Gap;
                continue;
            }
            QString body = line;
            if (body.startsWith(QLatin1Char('-'))) {
                body.remove(0, 1);
                marked << j;
            }
            const int w = messageFormWidth(kind, body);
            // Unlike labels and text boxes, the text of a choice is stored untrimmed.
            p.place(kind, j, body, w);
            p.advance(u, j, w, Gap);
            ++j;
        }
        p.endRow(u);
        // Returns the number of choices and the indexes marked with '-'.
        return std::pair{j, marked};
    };

    if (!request.options.isEmpty()) {
        out.optMode = request.optionCode / 10;
        const auto [count, marked] = choices(request.options, request.optionCode, MessageFormKind::Option);
        if (count > 0) {
            // The last marked option wins; without one, option 0.
            out.selectedOption = marked.isEmpty() ? 0 : marked.last();
            // Only the selected option ends up checked.
            for (MessageFormControl& c : out.controls)
                if (c.kind == MessageFormKind::Option)
                    c.checked = c.index == out.selectedOption;
        }
    }

    if (!request.checks.isEmpty()) {
        out.chkMode = int(request.checkCode / 10);
        const auto [count, marked] = choices(request.checks, request.checkCode, MessageFormKind::CheckBox);
        Q_UNUSED(count);
        // Only bits 0 to 62 are used, so a mark on index 63 or later is dropped. For example,
        // marks on 0 and 2 give checkMask 5.
        for (int j : marked)
            if (j < 63)
                out.checkMask |= qint64(1) << j;
        for (MessageFormControl& c : out.controls)
            if (c.kind == MessageFormKind::CheckBox)
                c.checked = c.index < 63 && (out.checkMask & (qint64(1) << c.index));
    }

    // Command buttons; all in one row they are centred under the widest content.
    if (const QStringList lines = messageFormLines(request.buttons); !lines.isEmpty()) {
        const int u = unitsDigit(request.buttonCode);
        out.cmdMode = request.buttonCode / 10;
        int first = 0;
        // Where the buttons begin in the list, so that the centring shift below moves only them.
        const qsizetype start = out.controls.size();
        for (int j = 0; j < lines.size(); ++j) {
            QString body = lines.at(j);
            if (body.startsWith(QLatin1Char('-'))) {
                body.remove(0, 1);
                first = j;
            }
            const int w = messageFormWidth(MessageFormKind::Button, body);
            p.place(MessageFormKind::Button, j, body, w);
            // Buttons in a single row are spaced by ButtonRowGap, and otherwise by Gap.
            p.advance(u, j, w, u == 0 ? ButtonRowGap : Gap);
        }
        out.firstButton = first;
        if (u == 0) {
            p.endRow(u);
            const QRect last = out.controls.last().twips;
            // The row's right edge includes its trailing Gap, so it compares with p.right(), which
            // includes one too.
            const int rowRight = last.left() + last.width() + Gap;
            const int h = p.right();
            if (h - rowRight > 1) {
                // The buttons move by half the slack. For example, a content edge at 5000 and a
                // row edge at 3000 move every button 1000 twips right. A slack of 1 or less leaves
                // them where they are.
                const int shift = (h - rowRight) / 2;
                for (qsizetype i = start; i < out.controls.size(); ++i)
                    out.controls[i].twips.translate(shift, 0);
            }
        }
    }

    out.contentWidth = p.right();
    // A row left open by the last section (k per row, not full) still belongs inside the window.
    out.contentHeight = std::max(p.y, p.bottom());
    out.windowWidth = out.contentWidth + FrameWidth;
    out.windowHeight = out.contentHeight + FrameHeight;
    return out;
}

QPoint messageFormTopLeft(const QRect& screen)
{
    // Centres a form of the design size on the screen. A screen smaller than the design gives a
    // position left of or above the screen's origin.
    const QSize design = twips::toPixels(QSize(DesignWidth, DesignHeight));
    return {screen.x() + (screen.width() - design.width()) / 2, screen.y() + (screen.height() - design.height()) / 2};
}

std::optional<int> pairedCheckBox(int chkMode, int index)
{
    // Mode 1 pairs check boxes 0 and 1, each naming the other. Any other mode or index has no
    // pair.
    if (chkMode == 1 && (index == 0 || index == 1))
        return 1 - index;
    return std::nullopt;
}

MessageFormResult messageFormResultFor(const MessageFormLayout& layout, const MessageFormAnswer& answer)
{
    MessageFormResult result;
    // A negative button means there was no answer, so the result is returned without taking
    // anything from it.
    if (answer.button < 0)
        return result;
    result.button = answer.button;
    if (answer.texts) {
        result.texts = answer.texts->join(QLatin1Char('\r'));
    } else {
        QStringList texts;
        // Without edited texts, the boxes' initial texts are collected up to the first missing
        // index, with their '-' marker and trailing blanks already gone.
        for (int j = 0; const MessageFormControl* c = layout.find(MessageFormKind::TextBox, j); ++j)
            texts << c->text;
        result.texts = texts.join(QLatin1Char('\r'));
    }
    // An option or checks left unanswered fall back to the layout's initial selection and mask.
    result.option = answer.option.value_or(layout.selectedOption);
    result.checks = answer.checks.value_or(layout.checkMask);
    return result;
}

MessageFormResult ShowMessageForm(const MessageFormRequest& request)
{
    return messageSeam().messageForm(request);
}

int ShowMessageForm(const QString& messages, const QString& buttons, int& buttonCode, QString& texts, int textCode,
                    const QString& options, int& optionCode, const QString& checks, qint64& checkCode,
                    const QString& caption)
{
    // The codes and texts passed in are overwritten with the answer after the form is shown.
    MessageFormRequest request;
    request.messages = messages;
    request.buttons = buttons;
    request.buttonCode = buttonCode;
    request.texts = texts;
    request.textCode = textCode;
    request.options = options;
    request.optionCode = optionCode;
    request.checks = checks;
    request.checkCode = checkCode;
    request.caption = caption;
    const MessageFormResult result = ShowMessageForm(request);
    buttonCode = result.button;
    texts = result.texts;
    // optionCode receives the chosen option's index, not the code that was passed in.
    optionCode = result.option;
    checkCode = result.checks;
    return result.button;
}
