/*
 * Turns photos into the lines of the mail sender's data file. The constructor writes the subject
 * line for the customer form. addPhoto gathers one photo's lines in a list of its own and appends
 * them only once every drawing it names is found, so a refused photo leaves earlier lines
 * untouched. Every line added is also given to m_losses. bytes() encodes the lines collected so
 * far.
 */
#include "exchange/MailDataWriter.h"

#include "album/Draft.h"
#include "album/Photo.h"
#include "album/PropertyList.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "exchange/MailSendState.h"
#include "platform/TextCodec.h"

#include <QDir>

namespace {
const QString kNextData = QStringLiteral("/* NEXT DATA */");
const QString kDrawingKey = QStringLiteral("参考図ファイル名");

// A TAB or a line end inside a key or value would start another field or line: it becomes a blank.
QString field(QString text)
{
    // Each of the three characters is replaced wherever it appears, so "a\tb\r\nc" becomes "a b
    // c".
    for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
        text.replace(c, QLatin1Char(' '));
    return text;
}

QString line(const QString& name, const QString& value)
{
    return field(name) + QLatin1Char('\t') + field(value);
}
} // namespace

MailDataWriter::MailDataWriter(MailDataForm form, const QString& subject) : m_form(form)
{
    // Only the customer form has a subject line. It is noted under "件名" so that a subject CP932
    // cannot hold is named.
    if (form == MailDataForm::Customer) {
        m_lines << QStringLiteral("件名：") + field(subject);
        m_losses.note(QStringLiteral("件名"), m_lines.last());
    }
}

QString MailDataWriter::DrawingNumber(const QString& key)
{
    // A key counts only when everything but its last three characters equals kDrawingKey. For
    // example, kDrawingKey + "001" gives "001", while kDrawingKey alone gives "".
    if (key.size() <= 4 || key.left(key.size() - 3) != kDrawingKey)
        return QString();
    return key.right(3);
}

QString MailDataWriter::UnusableFileText(const Photo& photo, const DraftList* drafts, MailDataForm form)
{
    // The photo is always at index 0. A drawing attribute whose file is not in `drafts` adds
    // nothing here; addPhoto reports that case as a missing drawing.
    QStringList files = {photo.PhotoFullPath()};
    if (form == MailDataForm::Customer && photo.propertyList() && drafts) {
        for (const PropertyPtr& p : *photo.propertyList()) {
            if (DrawingNumber(p->key()).isEmpty() || p->text().isEmpty())
                continue;
            if (const DraftPtr drawing = drafts->Item(StripExtension(p->text())))
                files << drawing->DraftFullPath();
        }
    }
    // The check stops at the first file with a problem. A file that is not found is passed over.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        // The files after the photo are its drawings: their damage named as a drawing's.
        if (const QString problem = PictureFileProblem(file, JpegWalk::Decoded);
            !problem.isEmpty() && problem != kSourceNotFoundText)
            return QStringLiteral("送信できないファイルがあります。") + (i == 0 ? problem : DrawingReason(problem))
                + QStringLiteral("\r\n") + QDir::toNativeSeparators(NativePath(file));
    }
    return QString();
}

bool MailDataWriter::addPhoto(const Photo& photo, const DraftList* drafts, const QString& sendState,
                              QString* missingDrawing)
{
    // The lines are built locally, so a photo refused below appends nothing.
    QStringList lines = {kNextData,
                         line(QStringLiteral("PhotoFullPath"), QDir::toNativeSeparators(photo.PhotoFullPath()))};
    const PropertyListPtr& attributes = photo.propertyList();
    if (m_form == MailDataForm::Customer && attributes) {
        for (const PropertyPtr& p : *attributes) {
            const QString number = DrawingNumber(p->key());
            if (number.isEmpty() || p->text().isEmpty())
                continue;
            // When `drafts` is null, every drawing the photo names counts as missing.
            const DraftPtr drawing = drafts ? drafts->Item(StripExtension(p->text())) : nullptr;
            if (!drawing) {
                if (missingDrawing)
                    *missingDrawing = p->text();
                return false;
            }
            lines << line(QStringLiteral("DraftFullPath") + number, QDir::toNativeSeparators(drawing->DraftFullPath()));
        }
    }
    // The attributes are walked a second time so that the drawing lines come before all attribute
    // lines.
    if (attributes) {
        for (const PropertyPtr& p : *attributes) {
            if (m_form == MailDataForm::Customer)
                lines << line(p->key(), p->key() == kSendStateKey ? sendState : p->text());
            else if (p->Visible() && (p->Essential() || p->Locked()))
                lines << line(p->key(), p->text());
        }
    }
    for (const QString& l : std::as_const(lines))
        m_losses.note(photo.PhotoFileName() + QLatin1Char(' ') + l.section(QLatin1Char('\t'), 0, 0), l);
    m_lines << lines;
    return true;
}

QByteArray MailDataWriter::bytes() const
{
    // The lines are joined with CR LF first and then encoded to CP932 as one text.
    return platform::toCp932(platform::joinCrLf(m_lines));
}
