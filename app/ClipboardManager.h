#pragma once
// Copies text to and reads text from the phone's clipboard through its
// clipboard plug-in. Main thread only.

#include <string>

class ClipboardManager {
public:
    // Logs the warning "===ToClipboard====" + text; without a current
    // activity the clipboard stays as it was.
    static void ToClipboard(const std::string& text);
    static std::string GetClipboard();
};
