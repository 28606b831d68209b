/*
 * Lets the user choose up to three sort keys, each ascending or descending, and sorts the photo
 * list set on the dialog. Each time the window is shown, Form_Activate refills the three combos
 * with the captions of the list's visible attributes. cmdOK_Click maps the chosen captions back to
 * attribute keys, and SortPhoto pairs them with their directions and hands them, together with
 * m_folderKey and m_sortSelection, to SortPhotos, keeping the outcome in m_outcome.
 */
#include "attributes/SortSelect.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "ui/FormHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const kFrameCaptions[] = {"最優先される項目", "2番目に優先される項目", "3番目に優先される項目"};

} // namespace

SortSelect::SortSelect(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SortSelect"));
    setWindowTitle(QStringLiteral("並べ替え"));
    auto* layout = new QVBoxLayout(this);
    for (int k = 0; k < 3; ++k) {
        auto* frame = new QGroupBox(QString::fromUtf8(kFrameCaptions[k]), this);
        auto* row = new QHBoxLayout(frame);
        m_combos[k] = new QComboBox(frame);
        m_combos[k]->setObjectName(QStringLiteral("Combo1_%1").arg(k));
        m_combos[k]->setMinimumContentsLength(20);
        row->addWidget(m_combos[k], 1);
        auto* group = new QButtonGroup(frame);
        for (int d = 0; d < 2; ++d) {
            // For key k, m_options[2k] is ascending and m_options[2k+1] descending; SortPhoto
            // reads only the ascending button.
            QRadioButton*& option = m_options[2 * k + d];
            option = new QRadioButton(d == 0 ? QStringLiteral("昇順") : QStringLiteral("降順"), frame);
            option->setObjectName(QStringLiteral("Option1_%1").arg(2 * k + d));
            // A button group per frame makes the two directions of one key exclusive without
            // affecting the other frames.
            group->addButton(option);
            row->addWidget(option);
        }
        m_options[2 * k]->setChecked(true);
        layout->addWidget(frame);
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &SortSelect::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyScreenFont(this);
}

void SortSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterForm(this);
    // The combos are refilled on every show, after centering, so they follow the list's current
    // attribute template.
    Form_Activate();
}

void SortSelect::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void SortSelect::Form_Activate()
{
    const PropertyListPtr items = m_photoList ? m_photoList->PhotoPropertyList() : nullptr;
    // Without a list or template, OK stays disabled and the combos stay empty, so no sort can be
    // started.
    m_ok->setEnabled(bool(items));
    for (QComboBox* combo : m_combos)
        combo->clear();
    if (!items)
        return;
    // The second and third key may stay unused: their lists begin with a blank.
    m_combos[1]->addItem(QStringLiteral(" "));
    m_combos[2]->addItem(QStringLiteral(" "));
    for (const PropertyPtr& p : *items) {
        // Hidden attributes and the photo's file name are never offered, so the first combo holds
        // only attributes, while the other two start with the blank.
        if (!p->Visible() || p->key() == kPhotoFileNameKey)
            continue;
        for (QComboBox* combo : m_combos)
            combo->addItem(p->Caption());
    }
}

void SortSelect::cmdOK_Click()
{
    const PropertyListPtr items = m_photoList ? m_photoList->PhotoPropertyList() : nullptr;
    QStringList keys;
    for (const QComboBox* combo : m_combos) {
        QString key;
        if (items) {
            for (const PropertyPtr& p : *items) {
                // Captions are matched back to keys: the first attribute with an equal caption
                // wins, and the blank entry yields an empty key unless some attribute's caption is
                // a single space.
                if (p->Caption() == combo->currentText()) {
                    key = p->key();
                    break;
                }
            }
        }
        keys << key;
    }
    {
        // The hourglass is scoped to end when the sort finishes, before accept closes the window.
        Hourglass hourglass;
        SortPhoto(keys);
    }
    accept();
}

PhotoSortOutcome SortSelect::SortPhoto(const QStringList& keys)
{
    QList<PhotoSortKey> sortKeys;
    for (int k = 0; k < 3; ++k)
        sortKeys.append({keys.value(k), m_options[2 * k]->isChecked()});
    m_outcome =
        m_photoList ? SortPhotos(*m_photoList, sortKeys, m_folderKey, m_sortSelection) : PhotoSortOutcome::Nothing;
    return m_outcome;
}
