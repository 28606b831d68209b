#pragma once
// "納品データチェック": the view of one DataCheck. It prepares the check when it loads, offers the scope boxes,
// the photo-file options and the automatic replacement, starts and stops the run, shows every finding in the
// seven-column result grid as it is found, writes the grid to a CSV file, hands it to the print, and jumps from a
// finding to the photo and attribute or to the index data. The main window opens it modeless; the export dialog
// loads it without showing it and runs it through runCheck().
#include "check/DataCheck.h"

#include <QWidget>

#include <array>
#include <functional>

class BusyIndicator;
class CellGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class frm_Check : public QWidget {
    Q_OBJECT
public:
    // `rules` null: the stand-in rules.
    frm_Check(CheckEnvironment environment, CheckHooks hooks, std::unique_ptr<CheckRuleSet> rules = {},
              QWidget* parent = nullptr);
    ~frm_Check() override;

    DataCheck& check() { return *m_check; }

    // Form_Load: prepares the check and the controls. False when the preparation stopped (after its message); the
    // window cannot run then.
    bool load();

    // setAlbum and the scope (see DataCheck).
    void setAlbum(Album* album);
    void setIsAllAlbum(bool on) { m_check->setIsAllAlbum(on); }
    void setIsCheckXML(bool on) { m_check->setIsCheckXML(on); }
    // The folder under check, shown in txtkey; "" for the whole album.
    void setFolderKey(const QString& key);

    // cmd_Check_Click: starts a run, or asks the running one to stop. The result of a started run; NotPrepared
    // when it only asked to stop.
    CheckRunResult cmd_Check_Click();
    // The export dialog's run: both boxes ticked, then a run as cmd_Check_Click starts it.
    CheckRunResult runCheck();
    // "ファイル出力", "印刷", "閉じる", "置換設定".
    void cmd_OutFile_Click();
    void cmd_Print_Click();
    void cmd_Close_Click();
    void cmdReplace_Click();
    // A double click on a finding.
    void spr_Check_DblClick(int col, int row);

    // The print of the result grid: the preview and print of the sheet (check/CheckResultPrint.h) unless replaced.
    // Without one "印刷" is disabled.
    void setPrintHandler(std::function<void(frm_Check&)> handler);

    // The caption suffix of an ended run.
    static const QString& EndedSuffix();

    std::array<QCheckBox*, 2> chkXML{};
    QLineEdit* txtkey = nullptr;
    QGroupBox* fraCheckPixel = nullptr;
    QCheckBox* chkPixel = nullptr;
    QLineEdit* txtPixel0 = nullptr;
    QLineEdit* txtPixel1 = nullptr;
    QCheckBox* chkExif = nullptr;
    QCheckBox* chkJacic = nullptr;
    QGroupBox* fraReplace = nullptr;
    QCheckBox* chkReplace = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmd_Check = nullptr;
    QPushButton* cmd_OutFile = nullptr;
    QPushButton* cmd_Print = nullptr;
    QPushButton* cmd_Close = nullptr;
    CellGrid* spr_Check = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    BusyIndicator* Animation1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showOptions();
    void takeOptions();
    void setRunning(bool running);
    void appendRow(int gridRow);
    CheckRunResult startRun();

    DataCheck* m_check;
    std::function<void(frm_Check&)> m_print;
};
