// Calls into higher libraries: registered services and start-up slots.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Upward.h"
#include "support/LogCapture.h"

namespace {

class IProbe {
public:
    // The same text opens the warning that the missing-service test expects word for word.
    static constexpr const char* c_serviceName = "IProbe";
    virtual ~IProbe() = default;
    virtual int Twice(int n) = 0;
    virtual void Note(const std::string& text) = 0;
};

class Probe : public IProbe {
public:
    int Twice(int n) override { return 2 * n; }
    void Note(const std::string& text) override {
        // Throws before push_back, so a refused text never reaches notes.
        if (text == "throw") throw std::runtime_error("probe refused");
        notes.push_back(text);
    }
    std::vector<std::string> notes;
};

class Upward : public ::testing::Test {
protected:
    // The tests register a Probe on their own stack, so without this the registration would still
    // point at a destroyed object when the next test starts.
    void TearDown() override { RegisterUpward<IProbe>(nullptr); }
};

TEST_F(Upward, MissingServiceIsLoggedOnceAndAnswersTheDefault) {
    RegisterUpward<IProbe>(nullptr);
    testsupport::LogCapture log;
    EXPECT_EQ(CallUpward(&IProbe::Twice, 4), 0);
    CallUpward(&IProbe::Note, "lost");
    // The third call on the missing service, through two different methods, yet the log still
    // holds one line: the warning is per service, not per call or method.
    EXPECT_EQ(CallUpward(&IProbe::Twice, 5), 0);
    EXPECT_EQ(log.Of(engine::LogType::Warning), std::vector<std::string>{"IProbe is not registered; its calls do nothing"});
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(Upward, RegisteredServiceAnswersAndItsExceptionsPassThrough) {
    Probe probe;
    RegisterUpward<IProbe>(&probe);
    testsupport::LogCapture log;
    EXPECT_EQ(FindUpward<IProbe>(), &probe);
    EXPECT_EQ(CallUpward(&IProbe::Twice, 21), 42);
    CallUpward(&IProbe::Note, "kept");
    EXPECT_EQ(probe.notes, std::vector<std::string>{"kept"});
    EXPECT_THROW(CallUpward(&IProbe::Note, "throw"), std::runtime_error);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Upward, RemovingTheServiceLogsItsAbsenceAgain) {
    Probe probe;
    RegisterUpward<IProbe>(nullptr);
    testsupport::LogCapture log;
    CallUpward(&IProbe::Twice, 1);
    RegisterUpward<IProbe>(&probe);
    // Registering and then removing the probe arms the warning again: one warning from the call
    // before and one from the call after make 2.
    RegisterUpward<IProbe>(nullptr);
    CallUpward(&IProbe::Twice, 1);
    EXPECT_EQ(log.Of(engine::LogType::Warning).size(), 2u);
}

TEST_F(Upward, EmptySlotDoesNothingAndAnswersTheDefault) {
    std::function<std::string(int)> slot;
    // Calling an empty std::function directly would throw std::bad_function_call; CallUpward
    // answers a default-made std::string instead.
    EXPECT_EQ(CallUpward(slot, 3), "");
    slot = [](int n) { return std::to_string(n); };
    EXPECT_EQ(CallUpward(slot, 3), "3");
}

}  // namespace
