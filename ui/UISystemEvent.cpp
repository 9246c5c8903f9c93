/*
 * Keeps two listener tables, one keyed by event and one by window name and then event, and raises
 * a window's life-cycle events to both. Registration creates the slot it needs, removal looks the
 * slot up first, and Dispatch reads the tables without adding to them. Both tables are static, so
 * a listener outlives the window it watches unless it is removed.
 */
#include "ui/UISystemEvent.h"

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "ui/UIType.h"
#include "ui/UIWindowBase.h"

void UISystemEvent::RegisterAllUIEvent(UIEvent e, const UICallBack& callBack) { s_allUIEvents[e].Add(callBack); }

void UISystemEvent::RemoveAllUIEvent(UIEvent e, const UICallBack& callBack) {
    auto it = s_allUIEvents.find(e);
    if (it == s_allUIEvents.end()) {
        engine::Debug::LogError("RemoveAllUIEvent don't exits: " + engine::TypeRegistry::EnumName(e));
        return;
    }
    // The entry stays in the map even when its last listener goes, so a later removal for the same
    // event passes the check above without a log.
    it->second.Remove(callBack);
}

void UISystemEvent::RegisterEvent(const std::string& UIName, UIEvent e, const UICallBack& callBack) {
    s_singleUIEvents[UIName][e].Add(callBack);
}

void UISystemEvent::RemoveEvent(const std::string& UIName, UIEvent e, const UICallBack& callBack) {
    auto it = s_singleUIEvents.find(UIName);
    // Both levels are checked because the [e] below would otherwise insert an empty callback for
    // an event nobody registered.
    if (it == s_singleUIEvents.end() || !it->second.contains(e)) {
        engine::Debug::LogError("RemoveEvent 不存在的事件！ UIName " + UIName + " UIEvent " +
                                engine::TypeRegistry::EnumName(e));
        return;
    }
    it->second[e].Remove(callBack);
}

void UISystemEvent::Dispatch(UIWindowBase* window, UIEvent e, const ObjectArray& args) {
    if (!window) {
        engine::Debug::LogError("Dispatch UI is null!");
        return;
    }
    engine::GuardedCall(
        [&] {
            auto it = s_allUIEvents.find(e);
            if (it != s_allUIEvents.end()) {
                // The call runs on a local copy, so cb itself stays alive even if a listener
                // changes or erases the map entry.
                UICallBack cb = it->second;
                cb.Invoke(window, args);
            }
        },
        "UISystemEvent Dispatch error:");
    engine::GuardedCall(
        [&] {
            // The match is on the object's name, so windows that share a name share these
            // listeners.
            auto named = s_singleUIEvents.find(window->gameObject()->name());
            if (named == s_singleUIEvents.end()) return;
            auto it = named->second.find(e);
            if (it != named->second.end()) {
                UICallBack cb = it->second;
                cb.Invoke(window, args);
            }
        },
        "UISystemEvent Dispatch error:");
}

void UISystemEvent::ResetForTests() {
    s_allUIEvents.clear();
    s_singleUIEvents.clear();
}

// The numbers must stay equal to the enum values in the header.
MUSEUM_REGISTER_ENUM(UIEvent, {{"OnOpen", 0},
                               {"OnOpened", 1},
                               {"OnClose", 2},
                               {"OnClosed", 3},
                               {"OnHide", 4},
                               {"OnShow", 5},
                               {"OnInit", 6},
                               {"OnDestroy", 7},
                               {"OnRefresh", 8},
                               {"OnStartEnterAnim", 9},
                               {"OnCompleteEnterAnim", 10},
                               {"OnStartExitAnim", 11},
                               {"OnCompleteExitAnim", 12}});
MUSEUM_REGISTER_ENUM(UIType, {{"GameUI", 0}, {"Fixed", 1}, {"Normal", 2}, {"TopBar", 3}, {"Upper", 4}, {"PopUp", 5}});
