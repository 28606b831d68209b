/*
 * Builds the message dialog from the layout computed for a request, enlarged when the screen font
 * exceeds the design font, and records the answer when a button is pressed. Each control goes into
 * its kind's list (lbl, txt, opt, chk, cmd), and the results use positions in those lists.
 * commandPressed stores every result before accept(), and answer() reports them only once intCmd
 * is set. While the window is shown, check-box clicks apply the pairing rule of intChkMode.
 */
#include "ui/M000F.h"

#include "ui/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

M000F::M000F(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("M000F"));
    m_options = new QButtonGroup(this);
    // One exclusive group for all option buttons, so ticking one clears whichever option was
    // ticked before.
    m_options->setExclusive(true);
}

namespace {

// The layout measures texts for the design font of 9 points (twelve pixels to a full-width character).
constexpr double kDesignPoints = 9.0;

QRect scaled(const QRect& r, double ratio)
{
    // Each measure is rounded on its own: at a ratio of 12 / 9, (90, 30, 180, 24) becomes (120,
    // 40, 240, 32).
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

} // namespace

void M000F::build(const MessageFormRequest& request)
{
    m_layout = layoutMessageForm(request);
    // A screen font larger than the design font enlarges the window and its controls by the same ratio, so that no
    // text is cut.
    const double ratio = std::max(1.0, ScreenFont().pointSizeF() / kDesignPoints);
    intChkMode = m_layout.chkMode;
    intCmdMode = m_layout.cmdMode;
    intOptMode = m_layout.optMode;
    intTxtMode = m_layout.txtMode;

    for (const MessageFormControl& c : m_layout.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case MessageFormKind::Label: {
            auto* l = new QLabel(c.text, this);
            // Plain text, so request text that looks like markup is shown as written.
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            lbl << l;
            w = l;
            break;
        }
        case MessageFormKind::TextBox: {
            auto* t = new QLineEdit(c.text, this);
            txt << t;
            w = t;
            break;
        }
        case MessageFormKind::Option: {
            auto* o = new QRadioButton(c.text, this);
            // The layout index becomes the button's id in the group; intOpt instead takes the
            // button's position in opt.
            m_options->addButton(o, c.index);
            o->setChecked(c.checked);
            opt << o;
            w = o;
            break;
        }
        case MessageFormKind::CheckBox: {
            auto* k = new QCheckBox(c.text, this);
            k->setChecked(c.checked);
            const int index = c.index;
            // `clicked` comes from the user only: ticks set while building do not apply the mode's rule.
            connect(k, &QCheckBox::clicked, this, [this, index] { checkClicked(index); });
            chk << k;
            w = k;
            break;
        }
        case MessageFormKind::Button: {
            auto* b = new QPushButton(c.text, this);
            // Not auto-default, so a focused button does not take Enter; only the first button,
            // made default below, does.
            b->setAutoDefault(false);
            const int index = c.index;
            connect(b, &QPushButton::clicked, this, [this, index] { commandPressed(index); });
            cmd << b;
            w = b;
            break;
        }
        }
        // Named after the kind and the layout index: the option of index 2 is "opt_2".
        w->setObjectName(QStringLiteral("%1_%2")
                             .arg(c.kind == MessageFormKind::Label     ? QStringLiteral("lbl")
                                  : c.kind == MessageFormKind::TextBox ? QStringLiteral("txt")
                                  : c.kind == MessageFormKind::Option  ? QStringLiteral("opt")
                                  : c.kind == MessageFormKind::CheckBox ? QStringLiteral("chk")
                                                                        : QStringLiteral("cmd"))
                             .arg(c.index));
        // The ratio is never below 1: an 8-point screen font keeps the design pixels, and a
        // 12-point one multiplies them by 12 / 9.
        w->setGeometry(scaled(c.pixels(), ratio));
    }
    // The screen font, as every window of the program has it.
    ApplyScreenFont(this);

    // First focus: the marked (or first) button, else the marked (or first) text box; that text box comes next.
    QWidget* firstText = m_layout.firstTextBox >= 0 ? txt.value(m_layout.firstTextBox) : nullptr;
    QWidget* firstButton = m_layout.firstButton >= 0 ? cmd.value(m_layout.firstButton) : nullptr;
    if (firstButton) {
        // As the default button, it is pressed by Enter even while the focus is in the text box.
        static_cast<QPushButton*>(firstButton)->setDefault(true);
        if (firstText)
            setTabOrder(firstButton, firstText);
        firstButton->setFocus();
    } else if (firstText) {
        firstText->setFocus();
    }

    setWindowTitle(request.caption);
    // The layout's client size, scaled, becomes the window's fixed size.
    setFixedSize(scaled(QRect(QPoint(0, 0), m_layout.clientPixels()), ratio).size());
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Where the design places it, kept on the screen when the larger font made it larger.
        const QRect available = screen->availableGeometry();
        const QPoint at = messageFormTopLeft(available);
        // Each coordinate is clamped: on a screen 1920 wide starting at 0, a 600-wide window meant
        // for x 1500 moves to 1320. A window wider than the screen keeps its left edge on the
        // screen's.
        move(std::max(available.left(), std::min(at.x(), available.right() + 1 - width())),
             std::max(available.top(), std::min(at.y(), available.bottom() + 1 - height())));
    }
}

MessageFormResult M000F::answer() const
{
    MessageFormResult r;
    // No button was pressed (close box or Escape), so the default result is returned and the
    // recorded values are not used.
    if (intCmd < 0)
        return r;
    r.button = intCmd;
    r.texts = strTxt;
    r.option = intOpt;
    r.checks = lngChk;
    return r;
}

void M000F::commandPressed(int index)
{
    intCmd = index;
    intOpt = -1;
    for (int i = 0; i < opt.size(); ++i)
        if (opt.at(i)->isChecked()) {
            intOpt = i;
            break;
        }
    lngChk = 0;
    // Bits 0 to 62 only, which keeps lngChk non-negative; check boxes from position 63 on are not
    // recorded.
    for (int i = 0; i < chk.size() && i < 63; ++i)
        if (chk.at(i)->isChecked())
            lngChk |= qint64(1) << i;
    QStringList texts;
    for (const QLineEdit* t : txt)
        texts << t->text();
    // Boxes holding "a" and "b" give a, a carriage return, then b; with no text boxes the result
    // is empty.
    strTxt = texts.join(QLatin1Char('\r'));
    accept();
}

void M000F::checkClicked(int index)
{
    if (!isVisible())
        return;
    // The mode names the partner of this check box. No partner, or a partner beyond the boxes
    // made, leaves the click alone.
    const std::optional<int> other = pairedCheckBox(intChkMode, index);
    if (!other || *other >= chk.size())
        return;
    QCheckBox* partner = chk.at(*other);
    // Ticking clears and disables the partner; unticking enables the partner again but leaves it
    // unticked.
    if (chk.at(index)->isChecked()) {
        partner->setChecked(false);
        partner->setEnabled(false);
    } else {
        partner->setEnabled(true);
    }
}
