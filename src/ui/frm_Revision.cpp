/*
 * Finds, reads and shows the revision history. The file's path is built from the program folder,
 * and its text is read as code page 932. The modal dialog puts that text into a read-only,
 * unwrapped editor, moves the cursor to the start and centres itself. F1-style help keys are
 * passed to the shared handler first.
 */
#include "ui/frm_Revision.h"

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "ui/FormHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString RevisionHistoryPath()
{
    return QDir(platform::programFolder()).filePath(QStringLiteral("ovshusei16.txt"));
}

bool HasRevisionHistory()
{
    return QFileInfo(RevisionHistoryPath()).isFile();
}

QString ReadRevisionHistory()
{
    bool ok = false;
    const QString text = platform::readTextCp932(RevisionHistoryPath(), &ok);
    // A failed read gives an empty string rather than a partial text, so the dialog then shows an
    // empty box.
    return ok ? text : QString();
}

frm_Revision::frm_Revision(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frm_Revision"));
    setWindowTitle(QStringLiteral("更新履歴"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtRevision = new QPlainTextEdit(this);
    txtRevision->setReadOnly(true);
    // Lines are never wrapped, so long lines are reached with the horizontal scroll bar, which
    // always shows.
    txtRevision->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtRevision->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtRevision->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(txtRevision);
    auto* buttons = new QHBoxLayout;
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 480);

    ApplyScreenFont(this);
    txtRevision->clear();
    txtRevision->setPlainText(ReadRevisionHistory());
    // Moves the cursor to the start so the dialog opens at the first lines of the text.
    txtRevision->moveCursor(QTextCursor::Start);
    // Centred last, once its size and font are set.
    CenterForm(this);
}

void frm_Revision::keyPressEvent(QKeyEvent* event)
{
    // The shared help-key handler gets each key first; only keys it declines reach QDialog, which
    // also handles Escape.
    if (!HandleHelpKey(this, event))
        QDialog::keyPressEvent(event);
}
