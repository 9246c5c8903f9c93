#pragma once
// The switch of the engine's logger. Main thread.
//
// For now switching on only enables the logger; the log file writer comes
// with the developer tools' log files.

class Log {
public:
    // Enables (true) or disables (false) the engine's logger for all later log calls.
    static void Init(bool isOpenLog);
};
