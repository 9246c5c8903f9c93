#include <gtest/gtest.h>

#include "app/ClipboardManager.h"
#include "engine/Clipboard.h"
#include "support/LogCapture.h"

namespace {

TEST(ClipboardManager, CopiesAndReadsTheClipboard) {
    testsupport::LogCapture log;
    ClipboardManager::ToClipboard("1111111111");
    EXPECT_EQ(ClipboardManager::GetClipboard(), "1111111111");
    EXPECT_EQ(log.Of(engine::LogType::Warning), (std::vector<std::string>{"===ToClipboard====1111111111"}));
}

TEST(ClipboardManager, WithoutAnActivityTheClipboardStays) {
    engine::Clipboard::systemCopyBuffer = "before";
    auto saved = engine::AndroidPlayer::currentActivity;
    engine::AndroidPlayer::currentActivity.reset();
    testsupport::LogCapture log;
    ClipboardManager::ToClipboard("after");
    engine::AndroidPlayer::currentActivity = saved;
    EXPECT_EQ(ClipboardManager::GetClipboard(), "before");
    EXPECT_TRUE(log.Contains("===ToClipboard====after"));
}

}  // namespace
