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
