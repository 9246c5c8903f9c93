/*
 * Checks the form of both login settings before handing them to the login platform, and opens the
 * login window whichever way the check goes.
 */
#include "game/screens/MainStatus.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/TapTapLogin.h"
#include "engine/TypeRegistry.h"
#include "game/GameSettings.h"

MUSEUM_REGISTER_TYPE(MainStatus, IApplicationStatus);

// The length is compared first, so a text of the wrong size is refused without looking at its
// characters. The ranges are spelled out, which keeps the result independent of the locale, unlike
// std::isalnum.
bool MainStatus::IsKeyText(const std::string& text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

void MainStatus::OnEnterStatus() {
    if (IsKeyText(GameSettings::TapTapClientId, c_clientIdLength) &&
        IsKeyText(GameSettings::TapTapClientSecret, c_clientSecretLength)) {
        engine::TapTapConfig config;
        config.clientId = GameSettings::TapTapClientId;
        config.clientSecret = GameSettings::TapTapClientSecret;
        config.regionType = engine::TapTapRegion::CN;
        engine::TapTapLogin::Init(config);
    } else {
        engine::Debug::LogError(
            "MainStatus: the login platform's client id or secret in the settings is missing or malformed");
    }
    OpenUI("LoginWindow");
}
