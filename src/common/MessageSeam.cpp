#include "common/MessageSeam.h"

#include "common/M000F.h"
#include "common/MessageForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {
MessageSeam*& installedSeam()
{
    static MessageSeam* s = nullptr;
    return s;
}
QString& titleStore()
{
    static QString s = QStringLiteral("デジタル写真管理システム Orvane");
    return s;
}

MsgResult defaultAnswer(int style)
{
    const int buttons = style & MB::ButtonMask;
    const int def = (style & MB::DefaultMask) / 256; // 0 = first button
    static const QList<QList<MsgResult>> table = {
        {MsgResult::Ok},
        {MsgResult::Ok, MsgResult::Cancel},
        {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore},
        {MsgResult::Yes, MsgResult::No, MsgResult::Cancel},
        {MsgResult::Yes, MsgResult::No},
        {MsgResult::Retry, MsgResult::Cancel},
    };
    const auto& row = table.value(buttons, table[0]);
    return row.value(def, row.first());
}

QWidget* ownerWindow()
{
    return QApplication::activeWindow();
}
} // namespace

MessageSeam& messageSeam()
{
    static QtMessageSeam qtSeam;
    return installedSeam() ? *installedSeam() : qtSeam;
}

void setMessageSeam(MessageSeam* seam)
{
    installedSeam() = seam;
}

QString applicationTitle()
{
    return titleStore();
}

void setApplicationTitle(const QString& title)
{
    titleStore() = title;
}

MsgResult MsgBox(const QString& text, int style, const QString& title)
{
    return messageSeam().message({text, title.isEmpty() ? applicationTitle() : title, style});
}

// ---- Qt dialogs ---------------------------------------------------------------------------------------------

MsgResult QtMessageSeam::message(const MessageRequest& request)
{
    QMessageBox box(ownerWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.style & MB::IconMask) {
    case MB::Critical: box.setIcon(QMessageBox::Critical); break;
    case MB::Question: box.setIcon(QMessageBox::Question); break;
    case MB::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MB::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QMessageBox::StandardButton qt; MsgResult r; };
    static const QList<QList<B>> table = {
        {{QMessageBox::Ok, MsgResult::Ok}},
        {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}},
        {{QMessageBox::Abort, MsgResult::Abort}, {QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Ignore, MsgResult::Ignore}},
        {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}, {QMessageBox::Cancel, MsgResult::Cancel}},
        {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}},
        {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}},
    };
    const auto& row = table.value(request.style & MB::ButtonMask, table[0]);
    for (const B& b : row)
        box.addButton(b.qt);
    const int def = (request.style & MB::DefaultMask) / 256;
    box.setDefaultButton(row.value(def, row.first()).qt);
    const int pressed = box.exec();
    for (const B& b : row)
        if (pressed == b.qt)
            return b.r;
    // Closed by the window's close box: the box's escape answer.
    for (const B& b : row)
        if (b.r == MsgResult::Cancel || b.r == MsgResult::No)
            return b.r;
    return row.first().r;
}

QStringList QtMessageSeam::openFiles(const FileDialogRequest& request, int* filterIndex)
{
    QString selected;
    QStringList files;
    if (request.multiple)
        files = QFileDialog::getOpenFileNames(ownerWindow(), request.title, request.initialFolder, request.filter, &selected);
    else {
        const QString f = QFileDialog::getOpenFileName(ownerWindow(), request.title, request.initialFolder, request.filter, &selected);
        if (!f.isEmpty())
            files << f;
    }
    if (filterIndex)
        *filterIndex = qMax(0, request.filter.split(QStringLiteral(";;")).indexOf(selected));
    return files;
}

QString QtMessageSeam::saveFile(const FileDialogRequest& request)
{
    QString start = request.initialFolder;
    if (!request.defaultName.isEmpty())
        start = start.isEmpty() ? request.defaultName : start + QLatin1Char('/') + request.defaultName;
    return QFileDialog::getSaveFileName(ownerWindow(), request.title, start, request.filter);
}

QString QtMessageSeam::chooseFolder(const QString& title, const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(ownerWindow(), title, initialFolder);
}

MessageFormResult QtMessageSeam::messageForm(const MessageFormRequest& request)
{
    M000F form(ownerWindow());
    form.build(request);
    form.exec();
    return form.answer();
}

std::optional<QFont> QtMessageSeam::chooseFont(const FontDialogRequest& request)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, request.initial, ownerWindow(), request.title);
    if (!ok)
        return std::nullopt;
    return font;
}

bool QtMessageSeam::printerDialog(const PrinterDialogRequest& request, QPrinter& printer)
{
    if (request.kind == PrinterDialogKind::PageSetup) {
        QPageSetupDialog dialog(&printer, ownerWindow());
        if (!request.title.isEmpty())
            dialog.setWindowTitle(request.title);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, ownerWindow());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (request.maxPage > 0) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(request.minPage, request.maxPage);
    }
    return dialog.exec() == QDialog::Accepted;
}

// ---- scripted answers ---------------------------------------------------------------------------------------

ScriptedMessageSeam::ScriptedMessageSeam()
    : m_previous(installedSeam())
{
    setMessageSeam(this);
}

ScriptedMessageSeam::~ScriptedMessageSeam()
{
    if (installedSeam() == this)
        setMessageSeam(m_previous);
}

MsgResult ScriptedMessageSeam::message(const MessageRequest& request)
{
    m_messages << request;
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultAnswer(request.style);
}

QStringList ScriptedMessageSeam::openFiles(const FileDialogRequest& request, int* filterIndex)
{
    m_fileDialogs << request;
    if (filterIndex)
        *filterIndex = 0;
    return m_openAnswers.isEmpty() ? QStringList() : m_openAnswers.takeFirst();
}

QString ScriptedMessageSeam::saveFile(const FileDialogRequest& request)
{
    m_fileDialogs << request;
    return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.takeFirst();
}

QString ScriptedMessageSeam::chooseFolder(const QString& title, const QString& initialFolder)
{
    FileDialogRequest r;
    r.title = title;
    r.initialFolder = initialFolder;
    m_fileDialogs << r;
    return m_folderAnswers.isEmpty() ? QString() : m_folderAnswers.takeFirst();
}

MessageFormResult ScriptedMessageSeam::messageForm(const MessageFormRequest& request)
{
    m_forms << request;
    const MessageFormLayout layout = layoutMessageForm(request);
    MessageFormAnswer answer;
    if (!m_formAnswers.isEmpty())
        answer = m_formAnswers.takeFirst();
    else
        answer.button = layout.firstButton;
    return messageFormResultFor(layout, answer);
}

std::optional<QFont> ScriptedMessageSeam::chooseFont(const FontDialogRequest& request)
{
    m_fontDialogs << request;
    return m_fontAnswers.isEmpty() ? std::nullopt : m_fontAnswers.takeFirst();
}

bool ScriptedMessageSeam::printerDialog(const PrinterDialogRequest& request, QPrinter& printer)
{
    m_printerDialogs << request;
    if (m_printerAnswers.isEmpty())
        return false;
    const PrinterDialogAnswer answer = m_printerAnswers.takeFirst();
    return answer && answer(printer);
}

QStringList ScriptedMessageSeam::texts() const
{
    QStringList out;
    for (const MessageRequest& m : m_messages)
        out << m.text;
    return out;
}

void ScriptedMessageSeam::clear()
{
    m_answers.clear();
    m_openAnswers.clear();
    m_saveAnswers.clear();
    m_folderAnswers.clear();
    m_formAnswers.clear();
    m_messages.clear();
    m_fileDialogs.clear();
    m_forms.clear();
    m_fontAnswers.clear();
    m_fontDialogs.clear();
    m_printerAnswers.clear();
    m_printerDialogs.clear();
}
