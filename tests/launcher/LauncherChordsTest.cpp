// No chord chooses in the launcher's windows: each window class of the launcher (read from its sources) shown as the
// update check shows it, during a download too, and walked with every chord of its characters as the program's
// windows are (tests/mainwindow/WindowChordsTest.cpp); nothing it holds changes.
#include "launcher/UC_Download.h"
#include "launcher/fSplash.h"
#include "ui/FormHelpers.h"

#include "ChordWalk.h"
#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace launcher_LauncherChordsTest {

using testsupport::ChordWalk;

TEST(LauncherChords, NoChordChangesWhatAWidgetOfTheLaunchersWindowsHolds)
{
    testsupport::CleanState state;
    // As the launcher does at start.
    KeepChordsUntyped();
    ChordWalk::Result walked;
    {
        fSplash splash(QStringLiteral("現場写真"));
        splash.showSplash();
        walked.add(ChordWalk::walkEveryState(&splash));
        // The download's progress shows in it.
        splash.UC_Download->show();
        walked.add(ChordWalk::walkEveryState(&splash));
        splash.unloadSplash();
    }
    EXPECT_TRUE(walked.changes.isEmpty()) << walked.changes.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(walked.chords, 0);
    for (const ChordWalk::WindowClass& c : ChordWalk::windowClassesInSource(testsupport::sourceFolder()))
        if (c.header.startsWith(QStringLiteral("src/launcher/")))
            EXPECT_TRUE(walked.classes.contains(c.name)) << c.name.toStdString() << " not walked";
}

} // namespace launcher_LauncherChordsTest
using namespace launcher_LauncherChordsTest;
