/*
 * Tests the input bus from event keys to replay. An event builds a key from its fields,
 * InputManager finds the dispatcher for the event's class, and that calls the handlers of the key,
 * then those for any event of the class, then the hooks. Dispatchers live in a static map and are
 * made on first use, so several tests depend on what was registered before the first dispatch. The
 * later tests cover the proxies, which reuse pooled events, and the way from a serialised event
 * back to a dispatched one.
 */
#include <nlohmann/json.hpp>

#include "InputFixture.h"
#include "app/ApplicationManager.h"
#include "ui/InputNetworkEvents.h"
#include "ui/InputUIEvents.h"

namespace {

struct Calls {
    std::vector<std::string> order;
    // The handlers of one Calls object share the same target, so the hash of the name is passed
    // along to tell them apart. Each handler writes its entry before it throws, so a failing one
    // still appears in the order.
    InputEventHandle<InputUIOnClickEvent> Handler(const std::string& name, bool throws = false) {
        return InputEventHandle<InputUIOnClickEvent>::Bind(this, [this, name, throws](InputUIOnClickEvent& e) {
            order.push_back(name + ":" + e.EventKey());
            if (throws) throw std::runtime_error(name + " failed");
        }, static_cast<long>(std::hash<std::string>{}(name)));
    }
};

}  // namespace

TEST_F(InputFixture, UIEventKeyJoinsNameComponentParmAndType) {
    // An empty parameter keeps its separator, hence the two dots before the type.
    EXPECT_EQ(InputUIOnClickEvent::GetEventKey("W@0", "B"), "W@0.B..Click");
    EXPECT_EQ(InputUIOnClickEvent::GetEventKey("W@0", "B", "1"), "W@0.B.1.Click");
    // The flag selects the last part of the key: true gives PressDown.
    EXPECT_EQ(InputUIOnMouseEvent::GetEventKey("W@0", "B", true), "W@0.B..PressDown");
    EXPECT_EQ(InputUILongPressEvent::GetEventKey("W@0", "B", "p"), "W@0.B.p.LongPress");
    InputUILongPressEvent press("W@0", "B");
    press.m_type = InputUIEventType::PressDown;  // reported type; the key stays LongPress
    EXPECT_EQ(press.EventKey(), "W@0.B..LongPress");
}

TEST_F(InputFixture, DispatchOrderIsKeyHandlersThenAnyEventThenHook) {
    Calls calls;
    InputManager::AddListener<InputUIOnClickEvent>("W@0.B..Click", calls.Handler("A"));
    InputManager::AddAllEventListener<InputUIOnClickEvent>(calls.Handler("any"));
    InputManager::AddAllEventListener("InputUIOnClickEvent",
                                      InputEventCallBack::Bind(&calls, [&](const std::string& name, IInputEventBase&) {
                                          // For this event the hook's name argument is the event
                                          // key, not the class name.
                                          calls.order.push_back("hook:" + name);
                                      }));
    InputUIOnClickEvent e("W@0", "B");
    InputManager::Dispatch(e);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"A:W@0.B..Click", "any:W@0.B..Click", "hook:W@0.B..Click"}));

    calls.order.clear();
    InputUIOnClickEvent other("W@0", "C");  // no handlers under its key
    InputManager::Dispatch(other);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"any:W@0.C..Click", "hook:W@0.C..Click"}));
}

TEST_F(InputFixture, ThrowingHandlerSkipsLaterHandlersOfItsKeyOnly) {
    Calls calls;
    InputManager::AddListener<InputUIOnClickEvent>("W@0.B..Click", calls.Handler("A", true));
    InputManager::AddListener<InputUIOnClickEvent>("W@0.B..Click", calls.Handler("B"));
    InputManager::AddAllEventListener<InputUIOnClickEvent>(calls.Handler("any"));
    InputUIOnClickEvent e("W@0", "B");
    InputManager::Dispatch(e);
    // A throws, so B, under the same key, never runs, while the any-event handler still does.
    // Dispatch returns normally and the failure shows up as one logged error.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"A:W@0.B..Click", "any:W@0.B..Click"}));
    ASSERT_EQ(m_log.Errors().size(), 1u);
    // A search that may only match at position 0 is a starts-with test; the text of the exception
    // follows the prefix.
    EXPECT_EQ(m_log.Errors()[0].rfind("DispatchSingleEvent Name: InputUIOnClickEvent key: W@0.B..Click Exception: ", 0), 0u)
        << m_log.Errors()[0];
    EXPECT_TRUE(m_log.Contains("A failed"));
}

TEST_F(InputFixture, DispatchByNameCreatesTheDispatcherTheTypedCallsUse) {
    InputUIOnClickEvent e("W@0", "B");
    // Nobody listens yet, but dispatching by name still registers a dispatcher under the class
    // name.
    InputManager::Dispatch("InputUIOnClickEvent", e);
    ASSERT_TRUE(InputManager::s_dispatcher.contains("InputUIOnClickEvent"));
    IInputDispatcher* byName = InputManager::s_dispatcher["InputUIOnClickEvent"].get();
    // Both sides are compared as base pointers: the typed call must find the same object and not
    // make a second one, or handlers added by type would miss events sent by name.
    EXPECT_EQ(static_cast<IInputDispatcher*>(InputManager::GetDispatcher<InputUIOnClickEvent>()), byName);
    Calls calls;
    InputManager::AddListener<InputUIOnClickEvent>("W@0.B..Click", calls.Handler("A"));
    InputManager::Dispatch("InputUIOnClickEvent", e);
    EXPECT_EQ(calls.order.size(), 1u);
}

TEST_F(InputFixture, LoadDispatcherRefusesExistingUnknownAndDispatcherNames) {
    InputManager::LoadDispatcher("InputUIOnClickEvent");
    // Loading by name insists on a new entry and throws for an existing one, unlike the generic
    // form further down.
    EXPECT_EQ(ErrorOf([] { InputManager::LoadDispatcher("InputUIOnClickEvent"); }),
              "InputUIOnClickEvent Dispatcher has exist!");
    EXPECT_EQ(ErrorOf([] { InputManager::LoadDispatcher("NoSuchEvent"); }), "NoSuchEvent is not dont have class!");
    EXPECT_NE(ErrorOf([] { InputManager::LoadDispatcher("IInputDispatcher"); }).find("IInputDispatcher"),
              std::string::npos);
    // The three refused calls left nothing behind in the map; only the first load counts.
    EXPECT_EQ(InputManager::s_dispatcher.size(), 1u);
    // The generic form returns the registered one and changes nothing.
    auto* d = InputManager::LoadDispatcher<InputUIOnClickEvent>();
    EXPECT_EQ(static_cast<IInputDispatcher*>(d), InputManager::s_dispatcher["InputUIOnClickEvent"].get());
}

TEST_F(InputFixture, DispatchingAnEventOfAnotherClassFails) {
    InputUIOnScrollEvent scroll("W@0", "List", {1, 2});
    // The mismatch reaches the caller as an exception, whereas an exception from a handler is
    // caught and logged.
    EXPECT_THROW(InputManager::Dispatch("InputUIOnClickEvent", scroll), std::bad_cast);
}

TEST_F(InputFixture, UntypedHandlersAreWrappedOnceAndRemovedByIdentity) {
    int calls = 0;
    auto untyped = InputEventHandle<IInputEventBase>::Bind(&calls, [&](IInputEventBase&) { ++calls; });
    InputManager::AddListener("InputUIOnClickEvent", "k", untyped);
    // The same handle can't be added a second time for this event, not even under another key.
    EXPECT_THROW(InputManager::AddListener("InputUIOnClickEvent", "other", untyped), std::invalid_argument);
    InputUIOnClickEvent e;
    // A key that is set directly is used as it stands, so the event needs no name or component.
    e.m_eventKey = "k";
    InputManager::Dispatch("InputUIOnClickEvent", e);
    EXPECT_EQ(calls, 1);
    InputManager::RemoveListener("InputUIOnClickEvent", "k", untyped);
    // The count stays at 1, which shows that the wrapper made for the untyped handle was found and
    // removed.
    InputManager::Dispatch("InputUIOnClickEvent", e);
    EXPECT_EQ(calls, 1);
    // Removing a handle that is no longer registered throws instead of being ignored.
    EXPECT_EQ(ErrorOf([&] { InputManager::RemoveListener("InputUIOnClickEvent", "k", untyped); }),
              "RemoveListener Exception: dont find Listener Hash ! eventKey: ->k<-");
}

TEST_F(InputFixture, EveryEventHookIsCopiedOnlyIntoDispatchersMadeAfterIt) {
    std::vector<std::string> seen;
    // This dispatcher has to exist before the hook is set; otherwise it would get the hook as
    // well.
    InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::SetOnEveryEventDispatch(InputEventCallBack::Bind(&seen, [&](const std::string& n, IInputEventBase&) {
        seen.push_back(n);
    }));
    InputNetworkEventProxy::DispatchStatusEvent(NetworkState::Connected);  // made before: no hook
    // The dispatcher for messages is first made during this call, after the hook was set, so it
    // carries the hook.
    InputNetworkEventProxy::DispatchMessageEvent("Msg", nlohmann::json::object());
    EXPECT_EQ(seen, (std::vector<std::string>{"Msg"}));
}

TEST_F(InputFixture, HookExceptionIsLoggedWithItsText) {
    InputManager::SetOnEveryEventDispatch(InputEventCallBack::Bind(&m_log, [](const std::string&, IInputEventBase&) {
        throw std::runtime_error("hook broke");
    }));
    InputUIOnClickEvent e("W@0", "B");
    // The hook's exception must not get out of this call; it ends up as a single logged error.
    InputManager::Dispatch(e);
    ASSERT_EQ(m_log.Errors().size(), 1u);
    EXPECT_EQ(m_log.Errors()[0].rfind("AllEventDispatch name: W@0.B..Click key: W@0.B..Click Exception:", 0), 0u);
}

TEST_F(InputFixture, EventsSerialiseTheirFieldsAndCarryTheRunClock) {
    // The fixture clears this static clock again before the next test.
    IInputEventBase::s_runClock = [] { return 2.5f; };
    InputUIOnClickEvent e("W@0", "B", "7");
    (void)e.EventKey();
    // The discarded EventKey call above is there for its effect: the key has to be stored in the
    // event before the fields are written out.
    auto j = nlohmann::json::parse(e.Serialize());
    EXPECT_EQ(j["m_t"], 2.5);
    EXPECT_EQ(j["m_eventKey"], "W@0.B.7.Click");
    EXPECT_EQ(j["m_name"], "W@0");
    EXPECT_EQ(j["m_compName"], "B");
    EXPECT_EQ(j["m_type"], "Click");
    EXPECT_EQ(j["m_pram"], "7");
    // Without clearing the stored key, a reused event would go on reporting its old one.
    e.Reset();
    EXPECT_TRUE(e.m_eventKey.empty());
}

TEST_F(InputFixture, MessageEventWritesItsDataAsContentAndReplayRebuildsIt) {
    nlohmann::json got;
    InputManager::AddListener<InputNetworkMessageEvent>(
        "Login2Client", InputEventHandle<InputNetworkMessageEvent>::Bind(&got, [&](InputNetworkMessageEvent& e) {
            // The handler keeps a serialised copy and not the event, because the event goes back
            // to a pool.
            got = nlohmann::json::parse(e.Serialize());
        }));
    InputNetworkEventProxy::DispatchMessageEvent("Login2Client", {{"Content", "hi"}, {"code", 0}});
    EXPECT_EQ(got["m_MessgaeType"], "Login2Client");
    // The content is JSON text inside a JSON string, so it needs a second parse.
    auto content = nlohmann::json::parse(got["m_content"].get<std::string>());
    EXPECT_EQ(content["Content"], "hi");

    // Only the type and the content text are filled in, as after reading a record. Data parses the
    // content on request, and the key comes from the type.
    InputNetworkMessageEvent replayed;
    replayed.m_MessgaeType = "Login2Client";
    replayed.m_content = got["m_content"];
    EXPECT_EQ(replayed.Data()["code"], 0);
    EXPECT_EQ(replayed.EventKey(), "Login2Client");
}

TEST_F(InputFixture, SixthMessageReusesTheFirstPooledEvent) {
    std::vector<InputNetworkMessageEvent*> seen;
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(
        InputEventHandle<InputNetworkMessageEvent>::Bind(&seen, [&](InputNetworkMessageEvent& e) { seen.push_back(&e); }));
    // Messages M0 to M4 take five different events and M5 gets the first one again. A handler that
    // keeps a pointer therefore sees it change: seen[0] now reads "M5" with i = 5.
    for (int i = 0; i < 6; ++i) InputNetworkEventProxy::DispatchMessageEvent("M" + std::to_string(i), {{"i", i}});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[5], seen[0]);
    EXPECT_NE(seen[4], seen[0]);
    EXPECT_EQ(seen[0]->m_MessgaeType, "M5");
    EXPECT_EQ(seen[0]->Data()["i"], 5);
}

TEST_F(InputFixture, StatusEventsAlternateTwoPooledEventsUnderTheClassName) {
    std::vector<std::pair<InputNetworkConnectStatusEvent*, NetworkState>> seen;
    // No key is given, so the handler is registered under the class name. The status is copied
    // next to the pointer because the third dispatch reuses the first event and overwrites its
    // status.
    InputManager::AddListener<InputNetworkConnectStatusEvent>(InputEventHandle<InputNetworkConnectStatusEvent>::Bind(
        &seen, [&](InputNetworkConnectStatusEvent& e) { seen.push_back({&e, e.m_status}); }));
    InputNetworkEventProxy::DispatchStatusEvent(NetworkState::Connecting);
    InputNetworkEventProxy::DispatchStatusEvent(NetworkState::Connected);
    InputNetworkEventProxy::DispatchStatusEvent(NetworkState::ConnectBreak);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, seen[0].first);
    EXPECT_NE(seen[1].first, seen[0].first);
    EXPECT_EQ(seen[1].second, NetworkState::Connected);
}

TEST_F(InputFixture, ProxiesSwitchedOffDispatchNothing) {
    int calls = 0;
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(
        InputEventHandle<InputNetworkMessageEvent>::Bind(&calls, [&](InputNetworkMessageEvent&) { ++calls; }));
    IInputProxyBase::SetActive(false);
    InputNetworkEventProxy::DispatchMessageEvent("M", nlohmann::json::object());
    InputNetworkEventProxy::DispatchStatusEvent(NetworkState::Connected);
    EXPECT_EQ(calls, 0);
    IInputProxyBase::SetActive(true);
    InputNetworkEventProxy::DispatchMessageEvent("M", nlohmann::json::object());
    // The count is 1 and not 2: a message sent while the proxies were off is dropped, not held
    // back for later.
    EXPECT_EQ(calls, 1);
}

namespace {
struct CountingCreater : IInputOperationEventCreater {
    // The proxy makes the creator from its type and the test holds no instance, so the counter is
    // static and has to be zeroed at the start of the test.
    static inline int s_calls = 0;
    void EventTriggerLogic() override { ++s_calls; }
};
}  // namespace

TEST_F(InputFixture, OperationCreatorsArePolledEveryFrameWhileActive) {
    CountingCreater::s_calls = 0;
    InputManager::Init();
    InputOperationEventProxy::LoadEventCreater<CountingCreater>();
    // A creator class can be loaded only once; the second attempt throws.
    EXPECT_NE(ErrorOf([] { InputOperationEventProxy::LoadEventCreater<CountingCreater>(); }).find(" Creater has Exits!"),
              std::string::npos);
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    IInputProxyBase::SetActive(false);
    ApplicationManager::s_OnApplicationUpdate.Invoke();
    // Two updates ran, but the second came while the proxies were off, so the creator was asked
    // once.
    EXPECT_EQ(CountingCreater::s_calls, 1);
    InputOperationEventProxy::UnLoadEventCreater<CountingCreater>();
    EXPECT_TRUE(InputOperationEventProxy::s_creates.empty());
}

#include "app/JsonUtils.h"
#include "engine/TypeRegistry.h"

TEST_F(InputFixture, ARecordedEventIsRebuiltByClassNameAndReachesTheSameHandler) {
    std::vector<std::string> keys;
    InputManager::AddListener<InputUIOnClickEvent>(
        "W@0.Ok.7.Click", InputEventHandle<InputUIOnClickEvent>::Bind(&keys, [&](InputUIOnClickEvent& e) {
            // The time goes into the entry too, with the six decimals of to_string, so 1.5 reads
            // "1.500000".
            keys.push_back(e.EventKey() + "@" + std::to_string(e.m_t));
        }));
    IInputEventBase::s_runClock = [] { return 1.5f; };
    InputUIOnClickEvent live("W@0", "Ok", "7");
    InputManager::Dispatch("InputUIOnClickEvent", live);
    // Written after the dispatch, so the line holds the event as the handler saw it.
    const std::string line = live.Serialize();

    engine::ObjectPtr rebuilt = JsonUtils::FromJson(engine::TypeRegistry::Find("InputUIOnClickEvent"), line);
    auto e = rebuilt.As<IInputEventBase>();
    ASSERT_TRUE(e);
    // The dispatcher is chosen by the name the rebuilt event reports, so a replay needs no event
    // type at compile time.
    InputManager::Dispatch(e->ClassName(), *e);
    // The first entry is the live event and the second the rebuilt one; equal texts mean that key
    // and time both survived the round trip.
    EXPECT_EQ(keys, (std::vector<std::string>{"W@0.Ok.7.Click@1.500000", "W@0.Ok.7.Click@1.500000"}));
}
