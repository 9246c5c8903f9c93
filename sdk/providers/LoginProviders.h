#pragma once
// The four login providers. Each turns a login request into one login
// result reported through LoginInterface::LoginCallBack (which stamps the
// provider's platform). None overrides LoginOut. Main thread only.

#include <string>
#include <vector>

#include "sdk/SDKInterfaces.h"

// The tag is "account|password digest[|...]"; reports at once. The game
// server verifies the account. A tag of one part fails (std::out_of_range).
class AccountLoginSDKClass : public LoginInterface {
public:
    LoginPlatform GetLoginPlatform() override { return LoginPlatform::AccountLogin; }
    void Login(const std::string& tag) override;
};

// Reports at once with the device's unique identifier as the account.
class TouristLoginSDKClass : public LoginInterface {
public:
    void Init() override { LoginInterface::Init(); }
    LoginPlatform GetLoginPlatform() override { return LoginPlatform::Tourist; }
    void Login(const std::string& tag) override;
};

// Asks the native SDK to log in as "WeiXin"; the result comes back as a callback.
class WXLoginSDKClass : public LoginInterface {
public:
    std::vector<engine::RuntimePlatform> GetPlatform() override;
    LoginPlatform GetLoginPlatform() override { return LoginPlatform::WeiXin; }
    void Login(const std::string& tag) override;
};

// The device platform's game-centre sign-in. A second login reports twice:
// at once with the current state, and again when the new sign-in completes.
class GameCenterLoginSDKClass : public LoginInterface {
public:
    static inline bool isAuthenticated = false;

    void Init() override {}
    std::vector<engine::RuntimePlatform> GetPlatform() override;
    LoginPlatform GetLoginPlatform() override { return LoginPlatform::Apple; }
    void Login(const std::string& tag) override;
    void AccessGameCenter();
    void AccessGameCenterCallback(bool success);
};
