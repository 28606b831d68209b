// Every text of the program closes a parenthesis as wide as the one it opened: a full-width "（" with "）", a
// half-width "(" with ")". The texts are the program's own: every string and character literal of the sources under
// src, read in the order they stand in each file, so that a text put together from pieces ("…（" + name + ")") is
// judged whole. The names of the delivery standards are written as their authorities wrote them and stored in albums
// as such: they are asked of the program's own table and left as they are.
#include "TestSupport.h"

#include "delivery/DeliveryStandards.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace mainwindow_MessageTextsTest {

struct Literal {
    QString text;
    int line = 0;
};

// The string and character literals of a C++ source, in order, comments skipped (raw strings are not used in the
// program's sources; a raw string would be read as an ordinary one).
QList<Literal> literalsOf(const QString& source)
{
    static const QRegularExpression token(
        QStringLiteral(R"re((?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)'|//[^\n]*|/\*[\s\S]*?\*/)re"));
    QList<Literal> literals;
    int line = 1;
    qsizetype counted = 0;
    for (auto it = token.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("//")) || m.captured(0).startsWith(QLatin1String("/*")))
            continue;
        line += int(QStringView(source).mid(counted, m.capturedStart() - counted).count(QLatin1Char('\n')));
        counted = m.capturedStart();
        literals.append({m.hasCaptured(1) ? m.captured(1) : m.captured(2), line});
    }
    return literals;
}

// The pairs of a source whose closing parenthesis is not as wide as the opening one: "<line>: <open>…<close> in
// <texts>".
QStringList mismatchedPairs(const QList<Literal>& literals, const QSet<QString>& keptAsWritten)
{
    struct Open {
        QChar bracket;
        int line;
        qsizetype literal;
    };
    QList<Open> open;
    QStringList found;
    for (qsizetype i = 0; i < literals.size(); ++i) {
        if (keptAsWritten.contains(literals[i].text))
            continue;
        for (const QChar c : literals[i].text) {
            if (c == u'（' || c == u'(') {
                open.append({c, literals[i].line, i});
            } else if ((c == u'）' || c == u')') && !open.isEmpty()) {
                const Open o = open.takeLast();
                if ((o.bracket == u'（') != (c == u'）')) {
                    QStringList texts;
                    for (qsizetype k = o.literal; k <= i; ++k)
                        texts << literals[k].text;
                    found << QString::number(o.line) + QStringLiteral(": ") + o.bracket + QStringLiteral("…") + c
                            + QStringLiteral(" in ") + texts.join(QStringLiteral(" + "));
                }
            }
        }
    }
    return found;
}

TEST(MessageTexts, EveryParenthesisClosesAsWideAsItOpened)
{
    QSet<QString> standards;
    for (const DeliveryStandard& standard : DeliveryStandards())
        standards.insert(standard.name);
    const QString root = testsupport::sourceFolder();
    QStringList mismatched;
    int files = 0;
    int texts = 0;
    QDirIterator sources(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QList<Literal> literals = literalsOf(QString::fromUtf8(file.readAll()));
        ++files;
        texts += int(literals.size());
        for (const QString& pair : mismatchedPairs(literals, standards))
            mismatched << QDir(root).relativeFilePath(path) + QLatin1Char(':') + pair;
    }
    // The reading itself: the sources were found and their texts read.
    ASSERT_GT(files, 100);
    ASSERT_GT(texts, 1000);
    EXPECT_TRUE(mismatched.isEmpty()) << mismatched.join(QLatin1Char('\n')).toStdString();
}

// The judge itself, on texts of its own: a pair put together from pieces is judged whole, a name kept as written is
// left out, and the parentheses inside a text are paired innermost first.
TEST(MessageTexts, TheJudgeFindsAMismatchedPairAcrossPieces)
{
    const auto judged = [](const QString& source, const QSet<QString>& kept = {}) {
        return mismatchedPairs(literalsOf(source), kept).size();
    };
    EXPECT_EQ(judged(QStringLiteral("f(\"エラー（\" + name + QLatin1Char(')'));")), 1);
    EXPECT_EQ(judged(QStringLiteral("f(\"エラー（\" + name + \"）\");")), 0);
    EXPECT_EQ(judged(QStringLiteral("f(\"エラー（(a)\" + name + \"）\"); // （ )")), 0);
    EXPECT_EQ(judged(QStringLiteral("f(\"a(b（c)d）\");")), 2);
    EXPECT_EQ(judged(QStringLiteral("{1, u\"基準（PHOTO)\"},"), {QStringLiteral("基準（PHOTO)")}), 0);
}

} // namespace mainwindow_MessageTextsTest
