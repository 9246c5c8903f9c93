#pragma once
// The common base of the storages: scene behaviours that cache what the game
// server says and send the player's requests. A storage listens on the game
// event bus with Listen; UnlistenAll (in its OnDestroy) removes every
// listener it added, by the same expressions. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "game/EventHelper.h"

class BaseStorage : public engine::Behaviour {
protected:
    template <class C, class... T>
    void Listen(const GameEvent<T...>& key, C* self, void (C::*method)(T...)) {
        EventHelper::On(key, self, method);
        m_unlisten.push_back([key, self, method] { EventHelper::Off(key, self, method); });
    }
    void UnlistenAll() {
        auto unlisten = std::move(m_unlisten);
        m_unlisten.clear();
        for (auto& off : unlisten) off();
    }

private:
    std::vector<std::function<void()>> m_unlisten;
};
