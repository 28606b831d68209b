/*
 * The page-choice dialog. The constructor lays out a prompt, a text box holding the current page,
 * a "/ count" label and the OK and cancel buttons. OK runs ok(), which checks the text with
 * CheckPageText. A valid page is stored in m_page and the dialog is accepted; otherwise the
 * message is shown and the dialog stays open. Cancel rejects, so m_page keeps the page passed in.
 * F1 opens help, and every other key goes to QDialog.
 */
#include "printing/frm_SelectPage.h"

#include "common/MessageSeam.h"
#include "common/Rounding.h"
#include "ui/FormHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

const QString kSelectPageCaption = QStringLiteral("写真帳ページ選択");

} // namespace

frm_SelectPage::frm_SelectPage(int page, int pageCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_page(page)
    , m_pageCount(pageCount)
{
    setObjectName(QStringLiteral("frm_SelectPage"));
    setWindowTitle(kSelectPageCaption);
    setModal(true);
    lblPrompt = new QLabel(QStringLiteral("表示させたいページを指定して下さい"), this);
    txtPage = new QLineEdit(QString::number(page), this);
    lblPageCount = new QLabel(QStringLiteral("/ ") + QString::number(pageCount), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is pressed by Enter typed in the text box.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblPrompt, 0, 0, 1, 2);
    layout->addWidget(txtPage, 1, 0);
    layout->addWidget(lblPageCount, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &frm_SelectPage::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ApplyScreenFont(this);
    CenterForm(this);
    // The shown page starts selected, so typing replaces it instead of appending to it.
    txtPage->selectAll();
}

frm_SelectPage::~frm_SelectPage() = default;

std::variant<int, QString> frm_SelectPage::CheckPageText(const QString& text, int pageCount)
{
    // Full-width digits count as digits.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty())
        return QStringLiteral("ページを設定して下さい");
    bool ok = false;
    // The text is read as a double, so "2.5" passes here and is rounded below. An infinite or NaN
    // result is refused like any other non-number.
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("ページには数値を設定して下さい");
    const QString outOfRange = QStringLiteral("1 ～ ") + QString::number(pageCount) + QStringLiteral("を設定して下さい");
    // A number beyond any page count is refused before it is rounded into a whole number.
    if (value >= double(std::numeric_limits<int>::max()) || value <= 0)
        return outOfRange;
    const int page = RoundHalfEven(value);
    // A positive value can still round to zero or past the count. With 3 pages, "0.5" rounds half
    // to even to 0 and "3.5" rounds to 4, and both are refused, while "2.5" gives 2.
    if (page > pageCount || page <= 0)
        return outOfRange;
    return page;
}

void frm_SelectPage::ok()
{
    const std::variant<int, QString> checked = CheckPageText(txtPage->text(), m_pageCount);
    // Showing the message and returning without accept() leaves m_page unchanged and keeps the
    // dialog open for another try.
    if (const auto* message = std::get_if<QString>(&checked)) {
        MsgBox(*message, MB::OKOnly | MB::Exclamation, kSelectPageCaption);
        return;
    }
    m_page = std::get<int>(checked);
    accept();
}

void frm_SelectPage::keyPressEvent(QKeyEvent* event)
{
    // F1 is consumed here, so it never reaches QDialog.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    // QDialog handles every other key: Escape rejects like cancel, and Enter presses the default
    // OK.
    QDialog::keyPressEvent(event);
}
