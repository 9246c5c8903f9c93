/*
 * Resets the static state of the input bus before and after each test, so neither leftovers of an
 * earlier test nor settings of a failed one reach the next; the captured log belongs to one test.
 */
#pragma once
// Input bus tests: a clean bus, proxies on, and a log recorder.

#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "support/UiReset.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputOperationEventProxy.h"

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        testsupport::ResetInputBus();
        IInputProxyBase::SetActive(true);
        IInputEventBase::s_runClock = nullptr;
    }
    testsupport::LogCapture m_log;
};

using testsupport::ErrorOf;
