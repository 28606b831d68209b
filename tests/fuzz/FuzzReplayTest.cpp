// Every file of a fuzz target's corpus (its seeds and what earlier runs found) goes through the target without a
// fault: a crash, a sanitizer report or a differential target's abort ends the test's process.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fuzz_FuzzReplayTest {

const QString kCorpus = QStringLiteral(PICTORUM_FUZZ_CORPUS_DIR);

std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (const fuzz::Target& target : fuzz::targets())
        names.emplace_back(target.name);
    return names;
}

class FuzzCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, EveryFileReadsWithoutAFault)
{
    const QString name = QString::fromStdString(GetParam());
    const fuzz::Target* target = fuzz::findTarget(name);
    ASSERT_NE(target, nullptr);
    fuzz::setUp();
    const QDir folder(kCorpus + QLatin1Char('/') + name);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no seed for " << GetParam();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile input(folder.filePath(file));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        target->run(input.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A corpus folder whose target was renamed or removed would never be replayed.
TEST(FuzzCorpusFolders, EachNamesATarget)
{
    for (const QString& folder : QDir(kCorpus).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_NE(fuzz::findTarget(folder), nullptr) << folder.toStdString();
}

} // namespace fuzz_FuzzReplayTest
