/*
 * Keeps the table of native classes and carries messages from native code to scene objects.
 * SendToSceneObject stamps a message with its due frame and posts it to the engine; the posted
 * work posts itself again until that frame comes, then finds the object by name and calls its
 * receiver. One State holds the classes, the pending count and a generation number that voids
 * messages queued before a reset.
 */
#include "engine/NativeRuntime.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

namespace {

struct State {
    std::map<std::string, std::shared_ptr<NativeClass>> classes;
    unsigned generation = 0;
    int pending = 0;
};

State& state() {
    static State s;
    return s;
}

void Deliver(const std::string& objectName, const std::string& method, const std::string& message) {
    // Looked up at delivery, and Find sees active objects only, so an inactive target loses the
    // message too.
    GameObject* go = GameObject::Find(objectName);
    INativeMessageReceiver* receiver = nullptr;
    if (go) {
        for (const auto& c : go->components()) {
            if (c->IsDestroyed()) continue;
            if (auto* r = dynamic_cast<INativeMessageReceiver*>(c.get())) {
                receiver = r;
                break;
            }
        }
    }
    if (!receiver) {
        Debug::LogWarning("SendMessage: object " + objectName + " not found, message " + method + " dropped");
        return;
    }
    GuardedCall([&] { receiver->OnNativeMessage(method, message); }, c_logAsException);
}

struct PendingMessage {
    std::string objectName, method, message;
    int dueFrame;
    unsigned generation;
    void operator()() {
        // No decrement here: the reset that changed the generation already set the count to zero.
        if (generation != state().generation) return;
        if (Time::frameCount < dueFrame) {
            Engine::Post(std::move(*this));  // posted work of this frame runs at its end
            return;
        }
        // Counted off first, so a receiver that asks PendingMessages does not see its own message.
        --state().pending;
        Deliver(objectName, method, message);
    }
};

}  // namespace

void NativeRuntime::RegisterClass(const std::string& name, std::shared_ptr<NativeClass> cls) {
    state().classes[name] = std::move(cls);
}

// A JavaClass made earlier shares ownership and goes on working.
void NativeRuntime::UnregisterClass(const std::string& name) { state().classes.erase(name); }

std::shared_ptr<NativeClass> NativeRuntime::FindClass(const std::string& name) {
    auto it = state().classes.find(name);
    return it == state().classes.end() ? nullptr : it->second;
}

void NativeRuntime::SendToSceneObject(const std::string& objectName, const std::string& method,
                                      const std::string& message, int framesLater) {
    // In frame 10 a value of 0 becomes 1, so the message is due in frame 11.
    if (framesLater < 1) framesLater = 1;
    ++state().pending;
    Engine::Post(PendingMessage{objectName, method, message, Time::frameCount + framesLater, state().generation});
}

int NativeRuntime::PendingMessages() { return state().pending; }

void NativeRuntime::Internal_Reset() {
    State& s = state();
    s.classes.clear();
    s.pending = 0;
    ++s.generation;
}

JavaClass::JavaClass(const std::string& name) : m_name(name), m_class(NativeRuntime::FindClass(name)) {
    if (!m_class) throw NativeException("ClassNotFoundException: " + name);
}

NativeValue JavaClass::CallStatic(const std::string& method, const NativeArgs& args) const {
    return m_class->CallStatic(method, args);
}

}  // namespace engine
