// CSV text: the quoting that keeps a value with a comma, a quote or a line break in its column, and the reader
// that takes such lines back.
#include "common/CsvText.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvText, FieldsKeepTheirColumns)
{
    const QStringList cases[] = {
        {"a", "b", "c"}, {"a,b", "", "c"}, {"say \"hi\"", "x"}, {"two\r\nlines", "last,"}, {"", ""},
    };
    for (const CsvQuoting quoting : {CsvQuoting::WhenNeeded, CsvQuoting::Always}) {
        QString text;
        for (const QStringList& fields : cases)
            text += JoinCsvLine(fields, quoting) + "\r\n";
        const QList<QStringList> records = ParseCsv(text);
        ASSERT_EQ(records.size(), static_cast<qsizetype>(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(records[static_cast<qsizetype>(i)], cases[i]) << i;
    }
    // LF alone and a missing last line end; empty lines are no records.
    EXPECT_EQ(ParseCsv("a,b\n\nc"), (QList<QStringList>{{"a", "b"}, {"c"}}));
}

// Records read from text that comes in pieces give the records of the whole text, wherever the pieces are cut: in
// a quoted field, between two quotes, between CR and LF, at the very end.
TEST(CsvText, RecordsInPiecesAreTheRecordsOfTheWhole)
{
    const struct {
        const char* text;
        QList<QStringList> records;
    } cases[] = {
        {"a,\"b,\"\"c\"\"\"\r\n\"two\r\nlines\",x\r\rlast", {{"a", "b,\"c\""}, {"two\r\nlines", "x"}, {"last"}}},
        {"\"\"\"\"\n,\n\n\"open", {{"\""}, {"", ""}, {"open"}}},
        {"q\"u\"o,\"\"\"\"x\r\n", {{"quo", "\"x"}}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCsv(text), c.records);
        // Every cut into two pieces, and pieces of one character each.
        QList<QStringList> cuts;
        for (qsizetype cut = 0; cut <= text.size(); ++cut)
            cuts.append({text.left(cut), text.mid(cut)});
        QStringList single;
        for (const QChar ch : text)
            single << QString(ch);
        cuts.append(single);
        for (const QStringList& pieces : std::as_const(cuts)) {
            qsizetype next = 0;
            CsvRecordReader reader([&](QString& piece) {
                if (next >= pieces.size())
                    return false;
                piece = pieces.at(next++);
                return true;
            });
            QList<QStringList> read;
            for (PackedStrings record; reader.next(record);)
                read << record.toList();
            EXPECT_EQ(read, c.records) << pieces.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST(CsvText, FieldsAreQuotedAsAsked)
{
    const struct {
        const char* text;
        const char* whenNeeded;
        const char* always;
    } cases[] = {
        {"plain", "plain", "\"plain\""},
        {"", "", "\"\""},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"cr\rlf\n", "\"cr\rlf\n\"", "\"cr\rlf\n\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.whenNeeded)) << c.text;
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text), CsvQuoting::Always), QString::fromUtf8(c.always)) << c.text;
    }
}

} // namespace
