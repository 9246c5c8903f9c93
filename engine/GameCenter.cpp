/*
 * Plays a scripted sign-in through the frame loop. Authenticate copies the scripted outcome and
 * posts it as a Pending, which posts itself again until its due frame, then writes the shared
 * State and calls the callback. ScriptSignIn must therefore run before the Authenticate it is
 * meant for. A reset raises the generation, and what was posted earlier lapses without a callback.
 */
#include "engine/GameCenter.h"

#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

namespace {

struct State {
    bool authenticated = false;
    std::string id, name;
    bool scriptSuccess = true;
    std::string scriptId = "G:0001", scriptName = "player";
    int frames = 1;
    int calls = 0;
    unsigned generation = 0;
};

State& state() {
    static State s;
    return s;
}

struct Pending {
    std::function<void()> f;
    int dueFrame;
    unsigned generation;
    void operator()() {
        if (generation != state().generation) return;
        if (Time::frameCount < dueFrame) {
            // The move empties this object's f, so it may not be called here afterwards.
            Engine::Post(std::move(*this));
            return;
        }
        f();
    }
};

}  // namespace

bool GameCenter::authenticated() { return state().authenticated; }
std::string GameCenter::playerID() { return state().authenticated ? state().id : std::string(); }
std::string GameCenter::userName() { return state().authenticated ? state().name : std::string(); }

void GameCenter::Authenticate(std::function<void(bool success)> done) {
    State& s = state();
    ++s.calls;
    const bool ok = s.scriptSuccess;
    const std::string id = s.scriptId, name = s.scriptName;
    // Due at least one frame ahead: called in frame 10, frames 3 gives 13, and 0 or -2 gives 11.
    Engine::Post(Pending{[ok, id, name, done] {
                             state().authenticated = ok;
                             state().id = ok ? id : std::string();
                             state().name = ok ? name : std::string();
                             if (done) done(ok);
                         },
                         Time::frameCount + (s.frames < 1 ? 1 : s.frames), s.generation});
}

void GameCenter::ScriptSignIn(bool success, std::string playerId, std::string name, int frames) {
    State& s = state();
    s.scriptSuccess = success;
    s.scriptId = std::move(playerId);
    s.scriptName = std::move(name);
    s.frames = frames;
}

int GameCenter::authenticateCalls() { return state().calls; }

void GameCenter::Internal_Reset() {
    // State{} would restart the generation at 0 and could let an old Pending match again, so the
    // count is carried over.
    unsigned g = state().generation + 1;
    state() = State{};
    state().generation = g;
}

}  // namespace engine
