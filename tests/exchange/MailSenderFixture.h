#pragma once
// The fixture of the tests that send photos through a stand-in mail sender: the photos over a fake album store,
// the program folder the stand-in lies in and the folder where it records what it was handed.
#include "../album/FakeAlbumStore.h"

#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "platform/OutsidePrograms.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

class MailSenderTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    PhotoList photos{&store};
    QString programs;  // the program folder, with the stand-in sender
    QString record;    // its arguments, the data file's folder and content
    int refreshed = 0; // redraws of the photo list asked for

    void SetUp() override
    {
        programs = state.dir() + QStringLiteral("/programs");
        record = state.dir() + QStringLiteral("/record");
        QDir().mkpath(programs);
        QDir().mkpath(record);
        platform::setOutsideProgramFolder(programs);
    }

    void TearDown() override { platform::setOutsideProgramFolder(QString()); }

    // The stand-in sender: records its arguments, the data file's folder and content; takes the file when `sends`.
    void sender(bool sends) { testsupport::writeMailSenderStandIn(record, sends); }
};
