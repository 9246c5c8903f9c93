#pragma once
// The local game server and the account server in front of it, wired
// together: the account server hands out the game server's address and
// tells it each login's secret through one registry.

#include <memory>
#include <utility>

#include "support/peers/AccountServer.h"
#include "support/peers/GameServer.h"
#include "support/peers/GameServerSecrets.h"

namespace peers {

struct LocalServers {
    explicit LocalServers(GameServerOptions gameOptions = {}, AccountServerOptions accountOptions = {})
        : secrets(std::make_shared<GameSecretRegistry>()),
          game((gameOptions.secrets = secrets, std::move(gameOptions))),
          account((accountOptions.gameServerAddress = game.Address(), accountOptions.onLogin = secrets->Recorder(),
                   std::move(accountOptions))) {}

    std::shared_ptr<GameSecretRegistry> secrets;
    GameServer game;
    AccountServer account;
};

}  // namespace peers
