#pragma once
// "表示要領・基準設定": which standards the start menu shows and in which order. The rows come from the per-user
// status file and the environment folder (ModeOrder::LoadRows); "↑" and "↓" move the active row; "設定" writes the
// status file in the grid's order; "戻　る" closes without writing.
#include "startmenu/ModeOrder.h"

#include <QDialog>

class CellGrid;
class QGroupBox;
class QPushButton;

class frm_ModeOrder : public QDialog {
    Q_OBJECT
public:
    // `statusFile` is the per-user "Ystatus.ini", `envFolder` the program's "Env" folder.
    frm_ModeOrder(const QString& statusFile, const QString& envFolder, const QString& editionCode,
                  QWidget* parent = nullptr);

    // The rows as the grid shows them.
    QList<ModeOrder::Row> rows() const;

    // Change_SprRow: "↑" (0) or "↓" (1) on the active row.
    void Change_SprRow(int direction);
    // "設定".
    void cmdSettei_Click();

    QGroupBox* Frame1 = nullptr;
    CellGrid* spr_ModeOrder = nullptr;
    QPushButton* cmd_Up = nullptr;
    QPushButton* cmd_Down = nullptr;
    QPushButton* cmdSettei = nullptr;
    QPushButton* cmd_Back = nullptr;

private:
    void showRows(const QList<ModeOrder::Row>& rows);

    QString m_statusFile;
};
