#pragma once
// The platform clipboard: in-process text. On a phone it is reached through
// the clipboard plug-in class of the Java runtime (ClipboardTool: constructed
// without arguments, copyTextToClipboard(activity, text),
// getTextFromClipboard()), which needs the player's current activity; this
// stand-in keeps that shape. Main thread only.

#include <memory>
#include <string>

namespace engine {

// The phone player's activity; the player class holds the current one.
struct Activity {};

struct AndroidPlayer {
    // Null where there is no activity (tests clear it).
    static inline std::shared_ptr<Activity> currentActivity = std::make_shared<Activity>();
};

class Clipboard {
public:
    static inline std::string systemCopyBuffer;
};

class ClipboardTool {
public:
    // Does nothing without an activity.
    void copyTextToClipboard(const std::shared_ptr<Activity>& activity, const std::string& text) {
        if (activity) Clipboard::systemCopyBuffer = text;
    }
    std::string getTextFromClipboard() { return Clipboard::systemCopyBuffer; }
};

}  // namespace engine
