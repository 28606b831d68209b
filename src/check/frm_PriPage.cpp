/*
 * Asks for a page number in a small modal dialog of fixed size. The field starts with the current
 * page selected, so typing replaces it. OK checks the text with CheckPageText; a valid page is
 * passed to the showPage callback and the dialog accepts, while a refused page shows its message
 * and keeps the dialog open.
 */
#include "check/frm_PriPage.h"

#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

frm_PriPage::frm_PriPage(int currentPage, int pageCount, std::function<void(int)> showPage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pageCount(pageCount),
      m_showPage(std::move(showPage))
{
    setObjectName(QStringLiteral("frm_PriPage"));
    setWindowTitle(QStringLiteral("ページ指定"));
    setModal(true);
    fraPage = new QGroupBox(QStringLiteral(" 表示するﾍﾟｰｼﾞを指定してください "), this);
    fraPage->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    lblPageNumber = new QLabel(QStringLiteral("ﾍﾟｰｼﾞ番号 :"), fraPage);
    txtPNumber = new QLineEdit(QString::number(currentPage), fraPage);
    txtPNumber->setAlignment(Qt::AlignRight);
    lblkigo = new QLabel(QStringLiteral("/"), fraPage);
    lblAllPNumr = new QLabel(QString::number(pageCount), fraPage);
    auto* row = new QHBoxLayout(fraPage);
    for (QWidget* w : {static_cast<QWidget*>(lblPageNumber), static_cast<QWidget*>(txtPNumber),
                       static_cast<QWidget*>(lblkigo), static_cast<QWidget*>(lblAllPNumr)})
        row->addWidget(w);
    cmdBtn[0] = new QPushButton(QStringLiteral("OK"), this);
    cmdBtn[0]->setDefault(true);
    cmdBtn[1] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBtn[0]);
    buttons->addWidget(cmdBtn[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraPage);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdBtn[0], &QPushButton::clicked, this, &frm_PriPage::ok);
    connect(cmdBtn[1], &QPushButton::clicked, this, &QDialog::reject);

    ApplyScreenFont(this);
    CenterForm(this);
    txtPNumber->selectAll();
}

frm_PriPage::~frm_PriPage() = default;

std::variant<int, QString> frm_PriPage::CheckPageText(const QString& text, int pageCount)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString noPage = QStringLiteral("ﾍﾟｰｼﾞが指定されていません。");
    // Full-width digits count as digits.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (!digits.match(t).hasMatch())
        return noPage;
    const double value = t.toDouble();
    if (value < 1)
        return noPage;
    if (value > double(pageCount))
        return QStringLiteral("指定されたﾍﾟｰｼﾞは総ﾍﾟｰｼﾞを超えています。");
    return int(value);
}

void frm_PriPage::ok()
{
    const std::variant<int, QString> checked = CheckPageText(txtPNumber->text(), m_pageCount);
    // On a refusal the callback is not called and the dialog stays open.
    if (const auto* message = std::get_if<QString>(&checked)) {
        MsgBox(*message, MB::OKOnly | MB::Exclamation);
        return;
    }
    // The callback is optional; without one, OK only closes the dialog.
    if (m_showPage)
        m_showPage(std::get<int>(checked));
    accept();
}

void frm_PriPage::keyPressEvent(QKeyEvent* event)
{
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}
