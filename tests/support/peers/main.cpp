// museum_local_servers: runs the local servers on 127.0.0.1 until Ctrl-C.
//   museum_local_servers [--account-port N] [--game-port N]
// Defaults: account server 18080, game server 18081. The account server hands
// out 127.0.0.1:<game port> as the game-server address.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "support/peers/AccountServer.h"
#include "support/peers/GameServer.h"
#include "support/peers/GameServerSecrets.h"

namespace {

int Usage() {
    std::cerr << "usage: museum_local_servers [--account-port N] [--game-port N]\n";
    return 2;
}

bool ParsePort(const char* text, std::uint16_t& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint16_t accountPort = 18080;
    std::uint16_t gamePort = 18081;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::uint16_t* target = arg == "--account-port" ? &accountPort : arg == "--game-port" ? &gamePort : nullptr;
        if (!target || i + 1 >= argc || !ParsePort(argv[++i], *target)) return Usage();
    }

    // Block the stop signals before any server thread starts, so that only
    // sigwait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        // The account server records each login's secret; the game server
        // reads it when that player's "_login" arrives.
        auto secrets = std::make_shared<peers::GameSecretRegistry>();
        peers::GameServer game(peers::LocalGameServerOptions(gamePort, secrets, std::cerr));
        auto accountOptions = peers::LocalAccountServerOptions(accountPort, game.Address(), std::cerr);
        accountOptions.onLogin = secrets->Recorder();
        peers::AccountServer account(std::move(accountOptions));
        // The bound ports, on stdout for scripts; the logs go to stderr.
        std::cout << "account server: " << account.Url() << "\n";
        std::cout << "game server: " << game.Url() << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
        std::cerr << "stopping\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
