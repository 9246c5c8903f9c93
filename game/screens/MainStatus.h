#pragma once
// The game's first status: initialises the login platform from the settings
// (GameSettings::TapTapClientId and TapTapClientSecret, region CN), then
// opens LoginWindow. A client id or secret that is missing or not of its
// form (18, resp. 40, letters and digits) is logged without its value and
// the platform is left uninitialised, so a sign-in answers an error and the
// login button comes back. Main thread only.

#include <string>

#include "app/IApplicationStatus.h"

class MainStatus : public IApplicationStatus {
public:
    static constexpr size_t c_clientIdLength = 18;
    static constexpr size_t c_clientSecretLength = 40;

    void OnEnterStatus() override;

    // Whether `text` is `length` ASCII letters and digits.
    static bool IsKeyText(const std::string& text, size_t length);
};
