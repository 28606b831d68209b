#pragma once
// "文字変換設定画面": the replacement table of the data check in a two-column grid. "設定" checks the rows, makes
// them the table the check uses from now on and writes "SConvert.ini"; "閉じる" asks to save an edit first. The
// rules live in check/StrConvRules.h.
#include "check/CheckState.h"

#include <QDialog>
#include <QList>

class CellGrid;
class QLabel;
class QPushButton;

class frm_StrConv : public QDialog {
    Q_OBJECT
public:
    // Edits `table` (the check's table, which changes on "設定"); the file lies in the data folder `dataFolder`.
    frm_StrConv(QList<StrConvPair>& table, const QString& dataFolder, QWidget* parent = nullptr);

    // The grid was edited since the window opened or the table was last saved.
    bool ChangeFlg() const { return m_changed; }

    // "設定": the input check (a faulty row: its message, and the empty cell becomes active), then the table and
    // the file. True when the table was saved.
    bool cmdSet_Click();
    // "閉じる": closes, asking "変更を保存しますか？" after an edit (Yes saves and closes, No closes, Cancel stays).
    void cmdBack_Click();

    QLabel* Label1 = nullptr;
    CellGrid* sprStrConv = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdBack = nullptr;

protected:
    // Esc and the window's close go the way of "閉じる".
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<StrConvPair>& m_table;
    QString m_dataFolder;
    bool m_changed = false;
    bool m_closing = false;
};
