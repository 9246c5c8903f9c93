/*
 * Checks the wrappers that run a callable and turn an exception into a log line, a fallback value
 * or an exception_ptr. GuardedCall answers whether the callable finished, GuardedValue gives its
 * result or the fallback, and CaughtBy hands the exception back without logging. Nested exceptions
 * are thrown on purpose to see how the text of the causes is joined, one line per level with the
 * outermost first, and a thrown int stands for anything not derived from std::exception.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GuardedCall.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"

namespace {

[[noreturn]] void ThrowNested() { testsupport::ThrowNested("outer", "cause"); }

// Three levels, the innermost not a std::exception.
[[noreturn]] void ThrowDeep() {
    // throw_with_nested attaches the exception being handled at that moment, so each level must be
    // thrown from inside a catch block. The result is "top" holding "middle" holding the int 7.
    try {
        try {
            throw 7;
        } catch (int) {
            std::throw_with_nested(std::runtime_error("middle"));
        }
    } catch (const std::runtime_error&) {
        std::throw_with_nested(std::logic_error("top"));
    }
}

}  // namespace

TEST(GuardedCall, AFailureIsLoggedAsAnErrorWithPrefixFullTextAndSuffix) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets each row
        // carry its own call.
        bool (*call)();
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"plain", [] { return engine::GuardedCall([] { throw std::runtime_error("boom"); }); }, {"boom"}},
        {"prefix", [] { return engine::GuardedCall([] { throw std::runtime_error("boom"); }, "Send Error "); }, {"Send Error boom"}},
        {"suffix", [] { return engine::GuardedCall([] { throw std::runtime_error("boom"); }, "A:\n", " name"); }, {"A:\nboom name"}},
        {"causes", [] { return engine::GuardedCall([] { ThrowNested(); }, "P "); }, {"P outer\ncause"}},
        {"not a std exception", [] { return engine::GuardedCall([] { throw 7; }, "P "); }, {"P unknown exception"}},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(log.Errors(), c.errors) << c.name;
        // Counts lines of every type, so an extra line that is not an error would fail here.
        EXPECT_EQ(log.lines().size(), c.errors.size()) << c.name;
    }
}

TEST(GuardedCall, ASuccessRunsOnceLogsNothingAndMakesNoPrefix) {
    testsupport::LogCapture log;
    int runs = 0, prefixes = 0;
    // The prefix can be a callable, made only when there is a failure to log; the counter proves
    // that success does not pay for it.
    EXPECT_TRUE(engine::GuardedCall([&] { ++runs; }, [&] { return ++prefixes, std::string("P "); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(prefixes, 0);
    EXPECT_FALSE(engine::GuardedCall([&] { throw std::runtime_error("boom"); }, [&] { return ++prefixes, std::string("P "); }));
    EXPECT_EQ(prefixes, 1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"P boom"});
}

TEST(GuardedValue, TheResultOrTheFallbackOnceTheFailureIsLogged) {
    testsupport::LogCapture log;
    EXPECT_EQ(engine::GuardedValue([] { return 3; }, -1, "P "), 3);
    EXPECT_TRUE(log.lines().empty());
    // The return type is spelled out because a body that only throws would be deduced as void,
    // leaving no int to return.
    EXPECT_EQ(engine::GuardedValue([]() -> int { throw std::runtime_error("boom"); }, -1, "P "), -1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"P boom"});
}

TEST(GuardedCall, TheLineIsWrittenAsItsCatchLogSays) {
    using engine::CatchLog;
    using engine::LogType;
    // Unlike the table above, each row also names the log type, since a CatchLog can change it.
    struct Case {
        const char* name;
        bool (*call)();
        LogType type;
        std::string text;
    };
    // With causes off only the outermost message is used: ThrowDeep gives "P top S" instead of
    // three lines. An int has no message, so it reads "unknown exception" in either form.
    const Case cases[] = {
        {"engine form", [] { return engine::GuardedCall([] { ThrowNested(); }, engine::c_logAsException); },
         LogType::Exception, "outer\ncause"},
        {"engine form, not a std exception", [] { return engine::GuardedCall([] { throw 7; }, engine::c_logAsException); },
         LogType::Exception, "unknown exception"},
        {"three levels", [] { return engine::GuardedCall([] { ThrowDeep(); }, "P "); }, LogType::Error,
         "P top\nmiddle\nunknown exception"},
        {"outer message only",
         [] { return engine::GuardedCall([] { ThrowDeep(); }, CatchLog{.prefix = "P ", .suffix = " S", .causes = false}); },
         LogType::Error, "P top S"},
        {"outer message only, not a std exception",
         [] { return engine::GuardedCall([] { throw 7; }, CatchLog{.prefix = "P ", .causes = false}); }, LogType::Error,
         "P unknown exception"},
        {"another type", [] { return engine::GuardedCall([] { ThrowNested(); }, CatchLog{.prefix = "P ", .type = LogType::Log}); },
         LogType::Log, "P outer\ncause"},
        {"made prefix, outer message only",
         [] {
             // When a callable makes the prefix, the one in the CatchLog is not used, while its
             // suffix, type and causes still apply.
             return engine::GuardedCall([] { ThrowNested(); }, [] { return std::string("made "); },
                                        CatchLog{.prefix = "ignored ", .suffix = " S", .type = LogType::Warning, .causes = false});
         },
         LogType::Warning, "made outer S"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(c.call()) << c.name;
        // Stops the test on a wrong count, since lines()[0] is read next.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0].type, c.type) << c.name;
        EXPECT_EQ(log.lines()[0].text, c.text) << c.name;
    }
}

TEST(CaughtBy, AnswersWhatWasThrownAndLogsNothing) {
    testsupport::LogCapture log;
    int runs = 0;
    // A null pointer means that nothing was thrown.
    EXPECT_EQ(engine::CaughtBy([&] { ++runs; }), nullptr);
    EXPECT_EQ(runs, 1);
    std::exception_ptr caught = engine::CaughtBy([] { ThrowNested(); });
    ASSERT_NE(caught, nullptr);
    // The full text joins the causes by newlines; the message below is the outermost one alone.
    EXPECT_EQ(engine::ExceptionFullText(caught), "outer\ncause");
    EXPECT_EQ(engine::ExceptionMessage(caught), "outer");
    caught = engine::CaughtBy([] { throw 7; });
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(engine::ExceptionFullText(caught), "unknown exception");
    EXPECT_EQ(engine::ExceptionMessage(caught), "unknown exception");
    // Covers all three calls above, including the two that threw.
    EXPECT_TRUE(log.lines().empty());
}
