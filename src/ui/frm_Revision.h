#pragma once
// The revision history "更新履歴": the text file "ovshusei16.txt" of the program folder (code page 932), read-only.
// The help menu offers it only when the file exists.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The revision history's file in the program folder.
QString RevisionHistoryPath();
// Whether the program folder holds the revision history.
bool HasRevisionHistory();
// Its whole text; "" when it cannot be read.
QString ReadRevisionHistory();

class frm_Revision : public QDialog {
    Q_OBJECT
public:
    explicit frm_Revision(QWidget* parent = nullptr);

    QPlainTextEdit* txtRevision = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
