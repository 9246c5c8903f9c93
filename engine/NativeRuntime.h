#pragma once
// The phone runtime's native side: a registry of in-process native classes
// standing for the Java classes the bridge calls, and the path from the
// native side back to a named scene object.
//
//   engine::JavaClass sdk("sdkInterface.SdkInterface");   // throws when absent
//   sdk.CallStatic("EngineRequestFunction", {requestText});
//   bool b = sdk.CallStatic<bool>("GetPrePay", {"WX"});
//
// A message back (SendToSceneObject) is delivered on the main thread in a
// later frame than the call that queued it, never inside it; when the named
// object (or a receiver component on it) is gone by then, the message is
// dropped with a warning. An exception of the receiver is logged by the
// engine and goes no further. Engine::Reset forgets classes and messages.
// Main thread only.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using NativeArgs = std::vector<std::string>;
// What a native static method answers: nothing, a bool, an int or a text.
using NativeValue = std::variant<std::monostate, bool, int, std::string>;

// A failure raised on the native side (class or method not found, a wrong
// answer type, or a native method's own failure).
class NativeException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One native class with static methods.
class NativeClass {
public:
    virtual ~NativeClass() = default;
    // Throws NativeException for a method the class does not have.
    virtual NativeValue CallStatic(const std::string& method, const NativeArgs& args) = 0;
};

// A component that receives the native side's messages by method name.
class INativeMessageReceiver {
public:
    virtual ~INativeMessageReceiver() = default;
    virtual void OnNativeMessage(const std::string& method, const std::string& message) = 0;
};

class NativeRuntime {
public:
    static void RegisterClass(const std::string& name, std::shared_ptr<NativeClass> cls);
    static void UnregisterClass(const std::string& name);
    // Null when no class of that name is registered.
    static std::shared_ptr<NativeClass> FindClass(const std::string& name);

    // Queues `message` for method `method` of the scene object named
    // `objectName`, delivered `framesLater` frames after the current one (at
    // least one).
    static void SendToSceneObject(const std::string& objectName, const std::string& method,
                                  const std::string& message, int framesLater = 1);
    // Messages queued and not yet delivered or dropped.
    static int PendingMessages();

    static void Internal_Reset();
};

// A handle of a native class, as the engine's Java bridge gives it.
class JavaClass {
public:
    // Throws NativeException "ClassNotFoundException: <name>" when absent.
    explicit JavaClass(const std::string& name);

    NativeValue CallStatic(const std::string& method, const NativeArgs& args = {}) const;
    // The answer as R (bool, int or std::string); throws NativeException
    // when the method answers another type.
    template <class R>
    R CallStatic(const std::string& method, const NativeArgs& args = {}) const {
        NativeValue v = CallStatic(method, args);
        if (auto* r = std::get_if<R>(&v)) return *r;
        throw NativeException("native method " + method + " answered an unexpected type");
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::shared_ptr<NativeClass> m_class;
};

}  // namespace engine
