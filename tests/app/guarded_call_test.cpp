/*
 * Checks two wrappers that run a callable and turn an exception into one error entry in the log.
 * GuardedCall reports success as a bool, GuardedValue returns the result or a given fallback. The
 * entry is built from a prefix, the exception's text with its nested causes, and an optional
 * suffix.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GuardedCall.h"
#include "support/LogCapture.h"

namespace {

[[noreturn]] void ThrowNested() {
    try {
        throw std::runtime_error("cause");
    } catch (...) {
        // Attaches the exception being handled, so it has to be called inside the catch block.
        std::throw_with_nested(std::runtime_error("outer"));
    }
}

}  // namespace

TEST(GuardedCall, AFailureIsLoggedAsAnErrorWithPrefixFullTextAndSuffix) {
    struct Case {
        const char* name;
        bool (*call)();
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"plain", [] { return GuardedCall([] { throw std::runtime_error("boom"); }); }, {"boom"}},
        {"prefix", [] { return GuardedCall([] { throw std::runtime_error("boom"); }, "Send Error "); }, {"Send Error boom"}},
        {"suffix", [] { return GuardedCall([] { throw std::runtime_error("boom"); }, "A:\n", " name"); }, {"A:\nboom name"}},
        {"causes", [] { return GuardedCall([] { ThrowNested(); }, "P "); }, {"P outer\ncause"}},
        {"not a std exception", [] { return GuardedCall([] { throw 7; }, "P "); }, {"P unknown exception"}},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(log.Errors(), c.errors) << c.name;
        // Equal counts mean that nothing besides the expected errors was logged.
        EXPECT_EQ(log.lines().size(), c.errors.size()) << c.name;
    }
}

TEST(GuardedCall, ASuccessRunsOnceLogsNothingAndMakesNoPrefix) {
    testsupport::LogCapture log;
    int runs = 0, prefixes = 0;
    // The prefix is a callable here and is called only on a failure: prefixes stays 0 after this
    // success and becomes 1 after the throwing call below.
    EXPECT_TRUE(GuardedCall([&] { ++runs; }, [&] { return ++prefixes, std::string("P "); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(prefixes, 0);
    EXPECT_FALSE(GuardedCall([&] { throw std::runtime_error("boom"); }, [&] { return ++prefixes, std::string("P "); }));
    EXPECT_EQ(prefixes, 1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"P boom"});
}

TEST(GuardedValue, TheResultOrTheFallbackOnceTheFailureIsLogged) {
    testsupport::LogCapture log;
    EXPECT_EQ(GuardedValue([] { return 3; }, -1, "P "), 3);
    EXPECT_TRUE(log.lines().empty());
    // The body only throws, so without the written return type the lambda would return void and
    // not match the int fallback.
    EXPECT_EQ(GuardedValue([]() -> int { throw std::runtime_error("boom"); }, -1, "P "), -1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"P boom"});
}
