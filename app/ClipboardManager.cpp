/*
 * Passes clipboard calls to a plug-in object made for each call; copying also needs the current
 * Android activity, reading does not.
 */
#include "app/ClipboardManager.h"

#include "engine/Clipboard.h"
#include "engine/Log.h"

void ClipboardManager::ToClipboard(const std::string& text) {
    engine::Debug::LogWarning("===ToClipboard====" + text);
    engine::ClipboardTool plugin;
    if (auto activity = engine::AndroidPlayer::currentActivity) plugin.copyTextToClipboard(activity, text);
}

std::string ClipboardManager::GetClipboard() {
    engine::ClipboardTool plugin;
    return plugin.getTextFromClipboard();
}
