#pragma once
// The page choice window "写真帳ページ選択" of the album print preview: the page shown and the page count go in,
// the chosen page comes out (SelectedPageNo); "ｷｬﾝｾﾙ" leaves the page as it was. A text that is empty, no number,
// or (rounded to a whole number, halves to even) outside 1..count is refused with its message and the window stays.
#include <QDialog>

#include <variant>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_SelectPage : public QDialog {
    Q_OBJECT
public:
    // The window as it loads: the page in the box, "/ " and the count beside it; centred, top-most.
    frm_SelectPage(int page, int pageCount, QWidget* parent = nullptr);
    ~frm_SelectPage() override;

    // The page chosen with OK, else the page given.
    int SelectedPageNo() const { return m_page; }

    // The page a text chooses among `pageCount` pages, or the message that refuses it.
    static std::variant<int, QString> CheckPageText(const QString& text, int pageCount);

    // "OK": takes a valid page and closes; otherwise its message, and the window stays.
    void ok();

    QLabel* lblPrompt = nullptr;    // "表示させたいページを指定して下さい"
    QLineEdit* txtPage = nullptr;   // the page
    QLabel* lblPageCount = nullptr; // "/ " and the count
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr; // "ｷｬﾝｾﾙ"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_page = 0;
    int m_pageCount = 0;
};
