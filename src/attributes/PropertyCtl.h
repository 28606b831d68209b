#pragma once
// The editor of one attribute: its caption (red when the item is essential, its description as tool tip), a
// marker telling whether the item goes into the delivery data, and one value control chosen by the item's
// PropertyType — a text box of several lines or a combo box that also takes typing (in the customer edition only
// the shooting-place combos do; the others are chosen from). Every keystroke and choice is written to the item's
// value at once. The text box keeps the item's length, grows by a line height per line
// break, records entered texts in the input history and asks its host to show the history for what is typed.
// Measures are twips.
#include "album/Property.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

class MultiLineTextBox;
class QComboBox;
class QLabel;
class QListWidget;

class PropertyCtl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont PC_LblFont READ PC_LblFont WRITE setPC_LblFont)
    Q_PROPERTY(QFont PC_TxtBFont READ PC_TxtBFont WRITE setPC_TxtBFont)
    Q_PROPERTY(QFont PC_CmbBFont READ PC_CmbBFont WRITE setPC_CmbBFont)
    Q_PROPERTY(bool Wrappable READ Wrappable WRITE setWrappable)
public:
    explicit PropertyCtl(QWidget* parent = nullptr);

    // Fonts of the caption, the text box and the combo box.
    QFont PC_LblFont() const;
    void setPC_LblFont(const QFont& font);
    QFont PC_TxtBFont() const;
    void setPC_TxtBFont(const QFont& font);
    QFont PC_CmbBFont() const;
    void setPC_CmbBFont(const QFont& font);

    // The edition code, handed down by the list.
    QString ActionMode() const { return m_actionMode; }
    void setActionMode(const QString& code) { m_actionMode = code; }
    // The editor stays hidden.
    bool BlankFlg() const { return m_blankFlg; }
    void setBlankFlg(bool blank) { m_blankFlg = blank; }
    // The value control below the caption instead of beside it.
    bool Wrappable() const { return m_wrappable; }
    void setWrappable(bool wrappable);
    // The host's input-history list, shown under the editor while typing.
    void setCurrentListBox(QListWidget* list) { m_listBox = list; }

    // The texts of the two value controls.
    QString TextValue() const;
    QString CmbValue() const;
    // The combo's chosen entry; when none is chosen, the first entry equal to its text; -1 when none.
    int SelectKind() const;
    // Enables or disables both value controls.
    void setValueEnabled(bool enabled);

    // Shows an item (see the rules of each PropertyType); nothing when it is null.
    void SetProperty(const PropertyPtr& item);
    // Shows the item again.
    void Refresh();
    // The item shown.
    PropertyPtr getProperty() const { return m_item; }
    // Puts a text into the text box; the change writes it to the item's value.
    void Settext(const QString& text);
    // What leaving the editor does to the value typed (its window's commands run it, for they may run while the
    // editor keeps the focus): the text an input method is still composing is taken, the text goes into the input
    // history, and a date that does not exist is refused (told, the value on entry back).
    void finishTyping();

    // ---- The customer edition (an edition code beginning with "1")
    bool customerEdition() const { return m_actionMode.startsWith(QLatin1Char('1')); }
    // SetCmbContent: the work contents of the chosen work type as choices; while loading (`loading`) the one equal
    // to the value is selected, otherwise the first (and the item takes it).
    void SetCmbContent(const QStringList& contents, bool loading = false);
    // The combo's text (and the item's value) set by the rules: a restored choice or the inspection result.
    void setComboValue(const QString& text);
    // The choice remembered when the item was shown or last changed (SetCmdOld puts it back).
    const QString& savedChoice() const { return m_savedChoice; }
    void rememberChoice() { m_savedChoice = CmbValue(); }
    // Shows the item with the highlight of the host's active attribute on its value control.
    void SetErrBackColar(const PropertyPtr& item);

    // Height and width of the editor, in twips.
    int HeightTwips() const;
    int WidthTwips() const;
    // The value control that takes the focus (null for an item without one).
    QWidget* valueControl() const;

    // The captions of the combos that take typing in the customer edition; the others are only chosen from.
    static inline const QStringList kTypedCustomerCaptions = {QStringLiteral("撮影位置"), QStringLiteral("撮影状態"),
                                                              QStringLiteral("撮影位置２"), QStringLiteral("撮影位置３")};
    // The tool tip of the marker of items that go into the delivery data.
    static inline const QString kExportXmlTip = QStringLiteral("電子納品データ対象です");

signals:
    // Show the input history for this typed text (auto-complete on).
    void ReInputDsp(const QString& value);
    // The text box of a type-3 item changed its height.
    void NewLine();
    // One of the value controls got the focus.
    void GotFocus();
    // Customer edition: a choice of the combo was made (its value already stored).
    void HalCmbChange();
    // Customer edition: a key would have typed into a combo that is only chosen from (nothing was typed).
    void TypingRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Leaving a date field that names a day that does not exist: told with the check's text, the old value back.
    void refuseImpossibleDate();
    void arrange();
    void textChanged();
    void comboTextChanged();
    void comboChosen();
    void recordHistory();
    void applyCustomerItemRules();
    void hideHistory();
    bool autoComplete() const;
    void setTextBoxHeight(int heightTwips);
    int valueTop() const;
    int valueLeft() const;

    PropertyPtr m_item;
    QLabel* ocxCaption = nullptr;
    QLabel* ocxExportXML = nullptr;
    QLabel* ocxIconDefault = nullptr;
    MultiLineTextBox* ocxValueText = nullptr;
    QComboBox* ocxValueComboBox = nullptr;
    QListWidget* m_listBox = nullptr;
    QString m_actionMode;
    bool m_loading = false;
    bool m_enterFlag = false;
    bool m_changed = false; // the text box's "Change" tag
    bool m_blankFlg = false;
    bool m_wrappable = false;
    bool m_comboLocked = false;
    bool m_comboTyping = true; // the combo takes typing (outside the customer edition: every combo)
    QString m_lastText;
    QString m_textOnEntry; // the text when the field got the focus
    QString m_savedChoice;
    int m_textHeight = 0; // twips
};
