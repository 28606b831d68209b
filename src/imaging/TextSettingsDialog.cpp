/*
 * Edits TextSettings in a modal dialog: the text, font face, point size, colour, four style check
 * boxes and horizontal alignment, all preset from the given settings. The face is tracked in
 * m_family rather than read from the font box, so a preset face name passes through unchanged
 * unless the user picks another. settings collects every control into a new TextSettings, and ask
 * returns it on OK.
 */
#include "imaging/TextSettingsDialog.h"

#include "ui/FormHelpers.h"
#include "imaging/DialogButtons.h"
#include "imaging/ColourButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

TextSettingsDialog::TextSettingsDialog(const TextSettings& preset, QWidget* parent)
    : QDialog(parent), m_family(preset.fontFamily)
{
    setObjectName(QStringLiteral("TextSettingsDialog"));
    setWindowTitle(QStringLiteral("文字"));
    txtText = new QPlainTextEdit(preset.text, this);
    cboFont = new QFontComboBox(this);
    // The preset face may be one that only fontconfig's substitution knows; it is kept unless another is chosen.
    cboFont->setCurrentFont(QFont(preset.fontFamily));
    // The edit text shows the preset name even when the box resolved the font to another family.
    cboFont->setEditText(preset.fontFamily);
    // Connected after presetting, so the setCurrentFont above cannot replace m_family with the
    // resolved family.
    connect(cboFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) { m_family = f.family(); });
    txtSize = new QSpinBox(this);
    // A preset outside 4 to 500 points is clamped: 2 shows as 4.
    txtSize->setRange(4, 500);
    txtSize->setSuffix(QStringLiteral(" pt"));
    txtSize->setValue(preset.pointSize);
    cmdColor = new ColourButton(preset.color, this);
    chkBold = new QCheckBox(QStringLiteral("太字(&B)"), this);
    chkItalic = new QCheckBox(QStringLiteral("斜体(&I)"), this);
    chkUnderline = new QCheckBox(QStringLiteral("下線(&U)"), this);
    chkStrikeOut = new QCheckBox(QStringLiteral("取り消し線(&K)"), this);
    chkBold->setChecked(preset.bold);
    chkItalic->setChecked(preset.italic);
    chkUnderline->setChecked(preset.underline);
    chkStrikeOut->setChecked(preset.strikeOut);
    cboAlignment = new QComboBox(this);
    // The alignment flag is stored as int item data and read back in settings.
    cboAlignment->addItem(QStringLiteral("左揃え"), int(Qt::AlignLeft));
    cboAlignment->addItem(QStringLiteral("中央揃え"), int(Qt::AlignHCenter));
    cboAlignment->addItem(QStringLiteral("右揃え"), int(Qt::AlignRight));
    // Masking keeps only the horizontal bits, so AlignLeft | AlignTop still matches the left
    // entry; any value without a match gives -1, which selects left.
    cboAlignment->setCurrentIndex(qMax(0, cboAlignment->findData(int(preset.alignment & Qt::AlignHorizontal_Mask))));

    auto* styles = new QHBoxLayout;
    for (QCheckBox* box : {chkBold, chkItalic, chkUnderline, chkStrikeOut})
        styles->addWidget(box);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文字(&T)"), txtText);
    form->addRow(QStringLiteral("フォント(&F)"), cboFont);
    form->addRow(QStringLiteral("サイズ(&S)"), txtSize);
    form->addRow(QStringLiteral("色(&C)"), cmdColor);
    form->addRow(QStringLiteral("スタイル"), styles);
    form->addRow(QStringLiteral("配置(&A)"), cboAlignment);
    auto* buttons = OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ApplyScreenFont(this);
    // Focus starts on the text so the user can type at once.
    txtText->setFocus();
}

TextSettings TextSettingsDialog::settings() const
{
    TextSettings s;
    // toPlainText keeps the line breaks the user typed.
    s.text = txtText->toPlainText();
    s.fontFamily = m_family;
    s.pointSize = txtSize->value();
    s.color = cmdColor->colour();
    s.bold = chkBold->isChecked();
    s.italic = chkItalic->isChecked();
    s.underline = chkUnderline->isChecked();
    s.strikeOut = chkStrikeOut->isChecked();
    // Only the three horizontal flags listed in the combo can come back here.
    s.alignment = Qt::Alignment(cboAlignment->currentData().toInt());
    return s;
}

std::optional<TextSettings> TextSettingsDialog::ask(const TextSettings& preset, QWidget* parent)
{
    TextSettingsDialog dialog(preset, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}
