#include <gtest/gtest.h>

#include "console/ConsoleSetup.h"
#include "console/DevelopReplayManager.h"
#include "ui/IInputEventBase.h"

// Input events are stamped with the developer recording's clock once the
// console is installed.
TEST(ConsoleSetup, InputEventsTakeTheRecordingClock) {
    ConsoleSetup::Install();
    DevelopReplayManager::s_currentTime = 3.25f;
    IInputEventBase event;
    EXPECT_FLOAT_EQ(event.m_t, 3.25f);
    DevelopReplayManager::s_currentTime = 0;
    IInputEventBase::s_runClock = nullptr;
}
