// The test executables' precompiled headers: the libraries' set and the test framework.
#pragma once

#include "Library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if __has_include(<QTest>)
#include <QSignalSpy>
#include <QTest>
#endif
