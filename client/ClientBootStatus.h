#pragma once
// The client's own first status until the game's screens exist: it starts
// the whole login as the login screen would (account-server prelogin, then
// the game login) with the stored account, or the device's identifier for a
// new player, and logs the progress; once logged in it excavates once, as a
// player's first tap would, and logs what came out. It counts its entries, so that a run in
// Release mode, whose log is off, can be checked.

#include <string>
#include <vector>

#include "app/IApplicationStatus.h"

class ClientBootStatus : public IApplicationStatus {
public:
    void OnEnterStatus() override;
    void OnExitStatus() override;

    static inline int s_enterCount = 0;
    // The login progress values seen so far (1 once logged in).
    static inline std::vector<float> s_progress;
    static inline std::vector<std::string> s_errors;

private:
    void OnProgress(float progress);
    void OnError(std::string error);
    void OnExcavated();
    bool m_excavated = false;
};
