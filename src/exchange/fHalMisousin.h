#pragma once
// The customer edition's list of unsent photos "未送信メール一覧": "表示" lists the photos waiting to be sent,
// column 1 (a check box, "1" when chosen) picks those "送信" sends by mail.
#include "exchange/UnsentMail.h"

#include <QDialog>

class CellGrid;
class QPushButton;

class fHalMisousin : public QDialog {
    Q_OBJECT
public:
    fHalMisousin(const UnsentMail::SendContext& context, QWidget* parent = nullptr);

    void cmdView_Click();
    // 0: every row chosen; 1: none.
    void cmdSelAll_Click(int index);
    void cmdSend_Click();

    CellGrid* grdList = nullptr;
    QPushButton* cmdSelAll[2] = {nullptr, nullptr};
    QPushButton* cmdView = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    UnsentMail::SendContext m_context;
};
