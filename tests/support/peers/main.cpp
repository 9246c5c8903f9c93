// museum_local_servers: runs the local servers on 127.0.0.1 until Ctrl-C.
//   museum_local_servers [--account-port N] [--game-port N] [--tables DIR]
//                        [--files DIR] [--files-port N]
// Defaults: account server 18080, game server 18081, file server 18082 (only
// with --files: it serves DIR, the hot-update server layout). The account server hands
// out 127.0.0.1:<game port> as the game-server address. The game server takes
// its rules from the game tables in DIR (default res/Tables when it exists,
// else its built-in rules).
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "support/peers/AccountServer.h"
#include "support/peers/FileServer.h"
#include "support/peers/GameServer.h"
#include "support/peers/GameServerRules.h"
#include "support/peers/GameServerSecrets.h"

namespace {

int Usage() {
    std::cerr << "usage: museum_local_servers [--account-port N] [--game-port N] [--tables DIR] [--files DIR] [--files-port N]\n";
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
    std::uint16_t filesPort = 18082;
    std::string tables;
    std::string files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--tables" && i + 1 < argc) {
            tables = argv[++i];
            continue;
        }
        if (arg == "--files" && i + 1 < argc) {
            files = argv[++i];
            continue;
        }
        std::uint16_t* target = arg == "--account-port" ? &accountPort
                                : arg == "--game-port"  ? &gamePort
                                : arg == "--files-port" ? &filesPort
                                                        : nullptr;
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
        auto gameOptions = peers::LocalGameServerOptions(gamePort, secrets, std::cerr);
        const bool given = !tables.empty();
        if (!given && std::filesystem::is_directory("res/Tables")) tables = "res/Tables";
        if (!tables.empty()) {
            try {
                gameOptions.rules = peers::LoadGameRules(tables);
                std::cerr << "game rules from " << tables << "\n";
            } catch (const std::exception& e) {
                std::cerr << "game tables: " << e.what() << "\n";
                if (given) return 1;
                std::cerr << "game rules: built in\n";
            }
        }
        peers::GameServer game(std::move(gameOptions));
        auto accountOptions = peers::LocalAccountServerOptions(accountPort, game.Address(), std::cerr);
        accountOptions.onLogin = secrets->Recorder();
        peers::AccountServer account(std::move(accountOptions));
        std::unique_ptr<peers::FileServer> fileServer;
        if (!files.empty()) {
            if (!std::filesystem::is_directory(files)) {
                std::cerr << "file server: no folder " << files << "\n";
                return 1;
            }
            fileServer = std::make_unique<peers::FileServer>(peers::FileServerOptions{filesPort, files, &std::cerr});
            std::cerr << "file server: serving " << files << ", listening on 127.0.0.1:" << fileServer->Port() << "\n";
        }
        // The bound ports, on stdout for scripts; the logs go to stderr.
        if (fileServer) std::cout << "file server: " << fileServer->Url() << "\n";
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
