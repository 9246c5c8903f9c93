/*
 * Fixes how numbered placeholders are filled from a list of strings and which text must pass
 * through untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TextFormat.h"

namespace {

TEST(TextFormat, ReplacesKnownPlaceholdersAndLeavesEverythingElse) {
    const std::vector<std::string> args{"a", "bb", "{1}"};
    // In "{{0}}" only the inner part is replaced, "{00}" counts as index 0, and an index too large
    // for an integer must stay as text, not wrap around to a valid one.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{0}/{1}", "a/bb"},
        {"{1}{0}{1}", "bbabb"},
        {"{2}", "{1}"},  // an argument is not replaced again
        {"{3} {9}", "{3} {9}"},
        {"{", "{"},
        {"}{", "}{"},
        {"{0", "{0"},
        {"{x}", "{x}"},
        {"{-1}", "{-1}"},
        {"{{0}}", "{a}"},
        {"{00}", "a"},
        {"{99999999999999999999}", "{99999999999999999999}"},
        {"%s %d", "%s %d"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFormat::Format(c.format, args), c.expected) << c.format;
}

TEST(TextFormat, NoArgumentsLeavesTheTextAsItIs) {
    EXPECT_EQ(TextFormat::Format("收集进度{0}/{1}", {}), "收集进度{0}/{1}");
}

}  // namespace
