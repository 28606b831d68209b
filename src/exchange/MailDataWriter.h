#pragma once
// The lines of the mail sender's data file ("PostwickData.dat"), one writer for every command that sends photos by
// mail (the folder tree's, the photo list's and the customer edition's list of unsent photos). Each line is a name,
// a TAB and a value (a TAB, CR or LF inside either becomes a blank, so no value can make a line of its own); a
// photo begins with "/* NEXT DATA */". The file is CP932 text with CR LF line ends.
//
// Customer form: "件名：" and the subject first; per photo its file, its reference drawings ("DraftFullPath" and the
// drawing attribute's three digits) and every attribute, "伝送状態" with the state the photo is sent with.
// Standard form: per photo its file and its attributes that are visible and essential or locked; no subject, no
// drawings. A line that code page 932 cannot hold whole is noted (losses()) under its name and the photo's file.
#include "common/Cp932Losses.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DraftList;
class Photo;

enum class MailDataForm { Standard, Customer };

class MailDataWriter {
public:
    explicit MailDataWriter(MailDataForm form, const QString& subject = QString());

    // Appends the lines of `photo` (its file in the album's photo folder). The customer form takes its drawings from
    // `drafts` and writes "伝送状態" as `sendState`. False, with the drawing attribute's value in `missingDrawing`,
    // when a drawing it names is not in the album; nothing of the photo is appended then.
    bool addPhoto(const Photo& photo, const DraftList* drafts, const QString& sendState = QString(),
                  QString* missingDrawing = nullptr);

    // Why the files of `photo` the mail sender would read cannot go (its photo file and, in the customer form, its
    // drawings): the first that cannot be used as it is (PictureFileProblem, the file read whole and a JPEG's picture
    // decoded: no regular file, a link out of the album, a read that fails, damaged anywhere or cut short), named
    // with its reason; "" when all can. A missing file is left to the callers' own rules (the missing-photo refusal,
    // the missing drawing).
    static QString UnusableFileText(const Photo& photo, const DraftList* drafts, MailDataForm form);

    // The lines so far.
    const QStringList& lines() const { return m_lines; }
    // The lines so far that the file holds with a "?" ("件名", "<photo file> <name>").
    const Cp932Losses& losses() const { return m_losses; }
    // The file's content: every line in CP932 followed by CR LF.
    QByteArray bytes() const;

    // The drawing number of a drawing attribute ("参考図ファイル名" and three characters); "" for other keys.
    static QString DrawingNumber(const QString& key);

private:
    MailDataForm m_form;
    QStringList m_lines;
    Cp932Losses m_losses;
};
