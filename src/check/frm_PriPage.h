#pragma once
// "ページ指定": the page dialog of the check result preview. It shows the page count and the page shown; "OK" with
// a page within the count turns the preview to it, "ｷｬﾝｾﾙ" leaves it.
#include <QDialog>

#include <functional>
#include <variant>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frm_PriPage : public QDialog {
    Q_OBJECT
public:
    // `showPage` turns the preview to a page (from 1).
    frm_PriPage(int currentPage, int pageCount, std::function<void(int)> showPage, QWidget* parent = nullptr);
    ~frm_PriPage() override;

    // The page a text chooses among `pageCount` pages (compared as numbers), or the message that refuses it. A text
    // without digits, or one naming no page (0), counts as no page given.
    static std::variant<int, QString> CheckPageText(const QString& text, int pageCount);

    // "OK": turns the preview and closes, or shows why not and stays.
    void ok();

    QGroupBox* fraPage = nullptr;
    QLabel* lblPageNumber = nullptr;
    QLineEdit* txtPNumber = nullptr;
    QLabel* lblkigo = nullptr;
    QLabel* lblAllPNumr = nullptr;
    QPushButton* cmdBtn[2] = {};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_pageCount = 0;
    std::function<void(int)> m_showPage;
};
