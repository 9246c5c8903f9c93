/*
 * Checks how an event trigger passes pointer, drag, wheel and selection events to its list of
 * entries. SetUp puts Face, which carries the trigger, on top of Pad, which is a button, so a test
 * can see which of the two takes a click. On() adds entries whose callbacks write a name into
 * calls, and the tests send input and compare that list.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Selectable.h"
#include "support/LogCapture.h"

using namespace uitest;
using engine::EventSystem;
using engine::EventTriggerType;
using engine::GameObject;

namespace {

class Trigger : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Build(CanvasNode("Canvas", {Node("Pad", {Rt(0, 0, 300, 300), C("Image"), C("Button")},
                                         {Node("Face", {Rt(0, 0, 200, 200), C("Image"), C("EventTrigger")})})}));
        trigger = GameObject::Find("Face")->GetComponent<engine::EventTrigger>();
        GameObject::Find("Pad")->GetComponent<engine::Button>()->onClick.AddListener([this] { ++padClicks; });
    }
    // Entries are appended, so the order of the On calls is the order in which entries of one type
    // run. SetUp must have found the trigger first.
    void On(EventTriggerType type, const std::string& name) {
        engine::EventTrigger::Entry e;
        e.eventID = type;
        // The name is copied into the callback, which outlives this call.
        e.callback.AddListener([this, name](engine::PointerEventData&) { calls.push_back(name); });
        trigger->triggers.push_back(std::move(e));
    }
    engine::EventTrigger* trigger = nullptr;
    std::vector<std::string> calls;
    int padClicks = 0;
};

}  // namespace

TEST_F(Trigger, EntriesRunForTheirEventTypeInEntryOrder) {
    // Entries of other types stand between the two drag entries and are skipped on a drag.
    On(EventTriggerType::Drag, "drag1");
    On(EventTriggerType::PointerDown, "down");
    On(EventTriggerType::PointerClick, "click");
    On(EventTriggerType::Drag, "drag2");
    On(EventTriggerType::BeginDrag, "begin");
    On(EventTriggerType::EndDrag, "end");
    On(EventTriggerType::Scroll, "scroll");

    EventSystem::ClickAt("Canvas/Pad/Face");
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "click"}));
    EXPECT_EQ(padClicks, 0);  // the trigger takes the click from the button above it

    calls.clear();
    // Two steps of 30 run both drag entries each time. Face reaches 100 above its centre, so the
    // release at 60 is still over it.
    EventSystem::DragAt("Canvas/Pad/Face", {0, 60}, 2);
    // Down, then the drag begins with the first move past the threshold; the
    // trigger took both press and drag, so the release over it still clicks.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"down", "begin", "drag1", "drag2", "drag1", "drag2", "click", "end"}));

    calls.clear();
    EventSystem::ScrollAt("Canvas/Pad/Face", {0, 1});
    EXPECT_EQ(calls, (std::vector<std::string>{"scroll"}));
}

TEST_F(Trigger, EntriesChangedByACallbackCountFromTheNextEvent) {
    engine::EventTrigger::Entry first;
    first.eventID = EventTriggerType::PointerClick;
    first.callback.AddListener([this](engine::PointerEventData&) {
        calls.push_back("first");
        // The callback empties the list that holds it and then adds to it. "second" still runs, so
        // the event works from the entries as they stood when it came, and "late" waits for the
        // next click.
        trigger->triggers.clear();
        On(EventTriggerType::PointerClick, "late");
    });
    trigger->triggers.push_back(std::move(first));
    On(EventTriggerType::PointerClick, "second");

    EventSystem::ClickAt("Canvas/Pad/Face");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    EventSystem::ClickAt("Canvas/Pad/Face");
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(Trigger, AFailingCallbackIsLoggedAndTheNextStillRuns) {
    testsupport::LogCapture log;
    engine::EventTrigger::Entry bad;
    bad.eventID = EventTriggerType::PointerDown;
    bad.callback.AddListener([](engine::PointerEventData&) { throw std::runtime_error("knob fell off"); });
    trigger->triggers.push_back(std::move(bad));
    On(EventTriggerType::PointerDown, "after");
    EventSystem::PointerDownAt("Canvas/Pad/Face");
    EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
    EXPECT_TRUE(log.Contains("knob fell off"));
}

TEST_F(Trigger, ADisabledTriggerOrASwitchedOffEventSystemCallsNothing) {
    On(EventTriggerType::PointerClick, "click");
    trigger->SetEnabled(false);
    EventSystem::ClickAt("Canvas/Pad/Face");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(padClicks, 1);  // the button above takes it again

    trigger->SetEnabled(true);
    EventSystem::SetEnabled(false);
    EventSystem::ClickAt("Canvas/Pad/Face");
    // The switch is static and goes back on for the last click, which also shows that the entry
    // outlasted both off states.
    EventSystem::SetEnabled(true);
    EXPECT_TRUE(calls.empty());
    EventSystem::ClickAt("Canvas/Pad/Face");
    EXPECT_EQ(calls, (std::vector<std::string>{"click"}));
}

TEST_F(Trigger, SelectAndDeselectReachTheirEntries) {
    On(EventTriggerType::Select, "select");
    On(EventTriggerType::Deselect, "deselect");
    // Selection is set directly, without a click; passing null deselects Face and selects nothing
    // in its place.
    EventSystem::SetSelectedGameObject(GameObject::Find("Face"));
    EventSystem::SetSelectedGameObject(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"select", "deselect"}));
}
