#pragma once
// The start menu: a new album for a standard of the five tabs or of the standards catalogue, a recent album,
// another album file or a template file. It opens nothing itself: it checks the choice and hands it back as a
// StartMenuResult that the main window carries out (ApplyStartMenuResult, then open or create).
#include "startmenu/StartMenu.h"

#include <QDialog>
#include <QTextBrowser>

#include <array>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;

// The online news panel: shows a page as plain rich text. It runs no script, loads nothing referenced by the page
// (no images, style sheets or frames) and opens links in the system's browser.
class NewsBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit NewsBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class frm_Menu : public QDialog {
    Q_OBJECT
public:
    // Loads the menu: the offered standards (StandardList is stored), the recent albums, the news panel setting.
    // `context` holds the program's command line (the customer-edition switches) and the album session's edition,
    // kind and open mode; its catalogue runner is the menu's own.
    explicit frm_Menu(const StartMenuContext& context, QWidget* parent = nullptr);
    // The same for a session of the normal edition's defaults.
    explicit frm_Menu(const QString& commandLine, QWidget* parent = nullptr);

    // Shows the menu modally and gives its answer (quit when "終了" was pressed).
    static StartMenuResult Show(const StartMenuContext& context, QWidget* parent = nullptr);

    // The answer once the menu has closed.
    const StartMenuResult& result() const { return m_result; }

    // Selects choice k and applies the option rule (choice 3 then acts as OK).
    void setChoice(int k);
    // The choice selected, StartChoice::None when none.
    int currentChoice() const;
    // OK: checks and carries out the choice; true when the menu closed with it.
    bool acceptChoice();
    // Refills the recent list from "usedfile.ini".
    void GetUsedFileList();

    // Controls, named by their role.
    std::array<QRadioButton*, 5> opt_Choice{};
    QGroupBox* fra_New = nullptr;
    QTabWidget* VSTab = nullptr;
    std::array<QListWidget*, 5> lstYoryo{};
    QListWidget* lst_Mode = nullptr;
    QListWidget* lst_Saved0 = nullptr;
    QLabel* lbl_Clear0 = nullptr;
    QLineEdit* txt_FileName = nullptr;
    QPushButton* cmd_Ref = nullptr;
    QCheckBox* chk = nullptr;
    QFrame* Frame4 = nullptr;
    NewsBrowser* WebBrowser = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmdEnd = nullptr;
    // The offered environment files, "file,tab" per shown status line.
    QStringList envFileList;

    // Escape and the window's close box act as "終了".
    void reject() override;
    // Sizes the menu to its content within the screen (the content scrolls when the screen is too short) and
    // centres it.
    void fitToScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void optionClicked(int k);
    void recentClicked();
    // OK is enabled while the choice can do its work (MenuChoiceReady).
    void updateOkButton();
    void clearHistory();
    void browse();
    void newsPanelToggled(bool hidden);
    void showNewsPanel(bool show);
    void navigateNews();
    void end();
    void sizeLists();

    StartMenuContext m_context;
    StartMenuResult m_result;
    QButtonGroup* m_options = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_placed = false;
};
