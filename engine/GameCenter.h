#pragma once
// In-process stand-in for the device platform's game-centre service: the
// local player's sign-in with a completion, id, user name and signed-in flag.
// The completion arrives on the main thread in a later frame (after the
// scripted number of frames). Engine::Reset resets it. Main thread only.

#include <functional>
#include <string>

namespace engine {

class GameCenter {
public:
    // The local player.
    static bool authenticated();
    static std::string playerID();
    static std::string userName();
    // Starts the sign-in; `done` gets its outcome later.
    static void Authenticate(std::function<void(bool success)> done);

    // ---- Scripting: the outcome of the next sign-ins.
    static void ScriptSignIn(bool success, std::string playerId, std::string name, int frames = 1);
    static int authenticateCalls();

    static void Internal_Reset();
};

}  // namespace engine
