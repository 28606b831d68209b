/*
 * A two-tab settings dialog for the number of backup generations and for where a double-clicked
 * check error jumps. loadForm fills both from Glob().SystemSettings. The count is corrected by
 * CheckBackupGenerations when its field loses focus and again before saving, and the arrow buttons
 * step it within 1 to 30. The settings button stores both values through SaveBasicSettings, while
 * the close button rejects without storing anything.
 */
#include "ui/frm_Basic.h"

#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "ui/BasicSettings.h"
#include "ui/FormHelpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

frm_Basic::frm_Basic(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_Basic"));
    setWindowTitle(QStringLiteral("環境設定"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    tabBasic = new QTabWidget(this);
    layout->addWidget(tabBasic);

    auto* backup = new QWidget(tabBasic);
    auto* backupLayout = new QVBoxLayout(backup);
    backupLayout->addWidget(new QLabel(QStringLiteral("【バックアップのタイミング】"), backup));
    backupLayout->addWidget(
        new QLabel(QStringLiteral("アルバムを開くタイミングで自動でバックアップファイルを作成します。\n"
                                  "バックアップファイルは、アルバムフォルダ内の「BackUp」フォルダに保存されます。\n"
                                  "以下指定の世代までバックアップをとります。"),
                   backup));
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("バックアップ世代数："), backup));
    txtBackUp = new QLineEdit(backup);
    txtBackUp->setMaximumWidth(60);
    // The filter catches the field's focus loss to correct the typed count.
    txtBackUp->installEventFilter(this);
    udBackUpUp = new QToolButton(backup);
    udBackUpUp->setArrowType(Qt::UpArrow);
    udBackUpDown = new QToolButton(backup);
    udBackUpDown->setArrowType(Qt::DownArrow);
    numberRow->addWidget(txtBackUp);
    numberRow->addWidget(udBackUpUp);
    numberRow->addWidget(udBackUpDown);
    numberRow->addStretch();
    backupLayout->addLayout(numberRow);
    backupLayout->addStretch();
    tabBasic->addTab(backup, QStringLiteral("バックアップ"));

    auto* check = new QWidget(tabBasic);
    auto* checkLayout = new QVBoxLayout(check);
    auto* frame = new QGroupBox(QStringLiteral(" 【チェック結果エラー箇所への移動方法】 "), check);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(
        new QLabel(QStringLiteral("チェックした結果、エラーが表示された場合ダブルクリックすることで\n"
                                  "該当箇所へジャンプします。\n"
                                  "以下の設定はジャンプの先を、「カード形式」か「表形式」のどちらかを\n"
                                  "選択することができます。"),
                   frame));
    // The ids 0 and 1 are the indexes SetOptionIndex and GetOptionIndex read and write.
    optErrCheck = new QButtonGroup(this);
    auto* card = new QRadioButton(QStringLiteral("「カード形式」で表示する"), frame);
    auto* table = new QRadioButton(QStringLiteral("「表形式」で表示する"), frame);
    optErrCheck->addButton(card, 0);
    optErrCheck->addButton(table, 1);
    frameLayout->addWidget(card);
    frameLayout->addWidget(table);
    checkLayout->addWidget(frame);
    checkLayout->addStretch();
    tabBasic->addTab(check, QStringLiteral("チェック"));

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("設定"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    connect(udBackUpUp, &QToolButton::clicked, this, [this] { step(1); });
    connect(udBackUpDown, &QToolButton::clicked, this, [this] { step(-1); });
    connect(cmdOK, &QPushButton::clicked, this, &frm_Basic::save);
    // Closing only rejects; a save already made with the settings button stays.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    loadForm();
}

void frm_Basic::loadForm()
{
    ApplyScreenFont(this);
    const AppState& g = Glob();
    bool ok = false;
    // The stored count is trimmed and read as a number, then rounded to the nearest whole number.
    // For example, "5.6" shows as "6", and under the default rounding mode "2.5" shows as "2".
    // Text that is not a finite number is shown as it is stored.
    const double generations = g.SystemSettings[Setting::BackUpCount].trimmed().toDouble(&ok);
    txtBackUp->setText(ok && std::isfinite(generations) ? QString::number(qint64(std::nearbyint(generations)))
                                                        : g.SystemSettings[Setting::BackUpCount]);
    // EntryFormOption turns the stored text into the index of the radio button to check.
    SetOptionIndex(*optErrCheck, EntryFormOption(g.SystemSettings[Setting::EntryForm]));
    CenterForm(this);
}

void frm_Basic::checkGenerations()
{
    // Any warning is shown first. The field then always takes the corrected text, even when there
    // was no warning.
    const GenerationsCheck c = CheckBackupGenerations(txtBackUp->text());
    if (!c.warning.isEmpty())
        MsgBox(c.warning, MB::OKOnly | MB::Exclamation, QStringLiteral("確認"));
    txtBackUp->setText(c.text);
}

void frm_Basic::step(int by)
{
    // The up-down control moves within 1 to 30.
    bool ok = false;
    // A field that is not a whole number counts as 1 before the step. For example, "abc" with up
    // gives 2, "30" with up stays 30, and "1" with down stays 1.
    const int now = txtBackUp->text().trimmed().toInt(&ok);
    txtBackUp->setText(QString::number(qBound(1, (ok ? now : 1) + by, 30)));
}

void frm_Basic::save()
{
    // A value typed and not yet left is corrected before it is stored.
    checkGenerations();
    const int option = GetOptionIndex(*optErrCheck);
    // The confirmation appears only when SaveBasicSettings reports success.
    if (SaveBasicSettings(txtBackUp->text(), option))
        MsgBox(QStringLiteral("設定しました"), MB::OKOnly, QStringLiteral("設定完了"));
}

bool frm_Basic::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on to QDialog, so the field loses focus normally after the check.
    if (watched == txtBackUp && event->type() == QEvent::FocusOut)
        checkGenerations();
    return QDialog::eventFilter(watched, event);
}

void frm_Basic::keyPressEvent(QKeyEvent* event)
{
    // HandleHelpKey sees each key first; the rest keep QDialog's handling, so Escape still closes
    // without saving.
    if (!HandleHelpKey(this, event))
        QDialog::keyPressEvent(event);
}
