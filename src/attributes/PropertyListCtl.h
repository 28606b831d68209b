#pragma once
// The attribute list: one PropertyCtl per visible item of a PropertyList, stacked in one column whose height
// follows the multi-line editors. It tells its host which item has the focus (ChangeCurrentProperty), what is
// being typed (ReInputDsp, with the editor's index) and how large it has become (RESIZE); hosts put it in a
// scrolling viewport. Editors are numbered from 1 in list order; 0 is the hidden template that carries the
// editors' fonts and width. Measures are twips.
#include "album/PropertyList.h"

#include <QFont>
#include <QList>
#include <QWidget>

class PropertyCtl;
class QLabel;
class QListWidget;

class PropertyListCtl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont PLC_CmbProperty READ PLC_CmbProperty WRITE setPLC_CmbProperty)
    Q_PROPERTY(QFont PLC_LblProperty READ PLC_LblProperty WRITE setPLC_LblProperty)
    Q_PROPERTY(QFont PLC_TxtProperty READ PLC_TxtProperty WRITE setPLC_TxtProperty)
public:
    explicit PropertyListCtl(QWidget* parent = nullptr);

    // Fonts of the template editor's combo box, caption and text box; setting one takes the font's name.
    QFont PLC_CmbProperty() const;
    void setPLC_CmbProperty(const QFont& font);
    QFont PLC_LblProperty() const;
    void setPLC_LblProperty(const QFont& font);
    QFont PLC_TxtProperty() const;
    void setPLC_TxtProperty(const QFont& font);

    // The edition code handed to every editor.
    QString ActionMode() const { return m_actionMode; }
    void setActionMode(const QString& code) { m_actionMode = code; }
    // The host's input-history list, handed to every editor.
    void setCurrentListBox(QListWidget* list);

    // Shows a list (none clears the editors): an editor for every visible item not captioned "写真ファイル名";
    // the item keyed `activeAttr` is highlighted and, once the list is shown, gets the focus once.
    void setPropertyList(const PropertyListPtr& list, const QString& activeAttr = QString());
    // The left edge of editor `index` and its top plus its height.
    void getLTValue(int index, int& left, int& top) const;
    // Puts `value` into editor `index` and gives it the focus.
    void SetData(int index, const QString& value);

    // The editors shown (index 1 first); editor(0) is the template.
    int editorCount() const { return int(m_editors.size()) - 1; }
    PropertyCtl* editor(int index) const;
    // The editor that last got the focus.
    PropertyCtl* currentEditor() const { return m_current; }
    // The value being typed in that editor is finished as leaving it would (PropertyCtl::finishTyping); the host's
    // commands run it first.
    void commitEditing();
    // The top of editor `index`, the list's height and width.
    int topTwips(int index) const;
    int HeightTwips() const { return m_heightTwips; }
    int WidthTwips() const { return m_widthTwips; }

    static inline const QString kFileNameCaption = QStringLiteral("写真ファイル名");
    // Customer edition: the refusal of a changed work type or work content once the photo has been sent.
    static inline const QString kSentRefusal = QStringLiteral("一度送信したものは変更できません。");
    // The send-state label beside the editors (customer edition), in twips.
    static constexpr int kSendStateWidth = 570;
    static constexpr int kSendStateHeight = 220;
    QLabel* sendStateLabel() const { return ocxSendState; }

signals:
    // The list's height or width changed; hosts size their viewport to it.
    void RESIZE();
    // An editor got the focus.
    void ChangeCurrentProperty(const PropertyPtr& CurrentProperty);
    // Show the input history under editor `index` for the typed `value`.
    void ReInputDsp(int index, const QString& value);
    // Customer edition: a passed inspection locks the form on the contractor side.
    void HalFormLock();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeFrom(int index);
    void measure();
    void focusActive();
    int indexOf(const PropertyCtl* editor) const;
    // The customer edition: the linked editors found, the inspection flow after a choice, the composed title.
    void connectCustomerEditors();
    void HalCmbChange(int index);
    bool sent() const;
    void HalSendState(int index, const QString& text);
    void typingRefused(int index);
    void compose();

    PropertyListPtr m_list;
    QList<PropertyCtl*> m_editors; // 0 is the template
    QList<int> m_tops;
    PropertyCtl* m_current = nullptr;
    QListWidget* m_listBox = nullptr;
    QLabel* ocxSendState = nullptr; // customer edition: the send state of the photo shown ("送信中" and so on)
    QString m_activeAttr;
    QString m_actionMode;
    int m_workTypeEditor = 0; // customer edition: editor indexes, 0 for none
    int m_interimEditor = 0;
    int m_resultEditor = 0;
    int m_heightTwips = 0;
    int m_widthTwips = 0;
};
