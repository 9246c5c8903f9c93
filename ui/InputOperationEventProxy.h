#pragma once
// The operation-event poller: every frame, while the input proxies are on,
// each registered creator may turn what it watches into input events.
// The game registers none. Main thread only.

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/ClassName.h"
#include "ui/IInputEventBase.h"
#include "ui/IInputProxyBase.h"

// Base of operation events; keyed by class name.
class IInputOperationEventBase : public IInputEventBase {};

class IInputOperationEventCreater {
public:
    virtual ~IInputOperationEventCreater() = default;
    virtual void EventTriggerLogic() = 0;
};

class InputOperationEventProxy : public IInputProxyBase {
public:
    static inline std::vector<std::shared_ptr<IInputOperationEventCreater>> s_creates;

    // Subscribes Update to the application's every-frame callback (once).
    static void Init();
    // Calls every creator in list order, in one guarded block.
    static void Update();

    template <class T>
    static T* LoadEventCreater() {
        for (const auto& c : s_creates) {
            const auto& creator = *c;
            if (typeid(creator) == typeid(T)) throw std::runtime_error(ClassNameOf<T>() + " Creater has Exits!");
        }
        auto c = std::make_shared<T>();
        s_creates.push_back(c);
        return c.get();
    }
    template <class T>
    static void UnLoadEventCreater() {
        for (auto it = s_creates.begin(); it != s_creates.end(); ++it) {
            const auto& creator = **it;
            if (typeid(creator) == typeid(T)) {
                s_creates.erase(it);
                return;
            }
        }
    }
    static void DispatchInputOperationEvent(IInputEventBase& e, const std::string& dispatcherName);

    // Unsubscribes and forgets every creator (tests).
    static void ResetForTests();

private:
    static inline bool s_subscribed = false;
};
