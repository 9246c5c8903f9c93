/*
 * Supplies windows and a list cell whose hooks leave a trace that tests can compare. Window hooks
 * append the window's name and the hook's name to the shared g_journal, so the order of calls
 * across several windows shows in one list. Clicks and cell calls are counted on the object
 * itself. The throw switches are static and act on all JournalWindow objects at once.
 */
#pragma once
// Window classes of the UI tests: they journal their hooks and can be told
// to throw or to animate over frames.

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "ui/UIWindowBase.h"

namespace uifw {

inline std::vector<std::string> g_journal;

class JournalWindow : public UIWindowBase {
public:
    static inline bool s_throwOnOpen = false;
    static inline bool s_throwOnRemoveListeners = false;
    int m_clicks = 0;
    std::vector<std::string> m_clickKeys;

    void OnInit() override { g_journal.push_back(UIName() + ".OnInit"); }
    void OnOpen() override {
        g_journal.push_back(UIName() + ".OnOpen");
        // The entry is written before the throw, so a failed open still shows in the journal, but
        // no click listener has been added.
        if (s_throwOnOpen) throw std::runtime_error("open broke");
        // Objects that are gone or have no Button are skipped, so a window may list plain nodes
        // too.
        for (const auto& obj : m_objectList)
            if (engine::GameObject* go = obj.get(); go && go->GetComponent<engine::Button>())
                AddOnClickListener(go->name(), InputEventHandle<InputUIOnClickEvent>::Bind(this, &JournalWindow::OnOk));
    }
    void OnClose() override { g_journal.push_back(UIName() + ".OnClose"); }
    void OnHide() override { g_journal.push_back(UIName() + ".OnHide"); }
    void OnShow() override { g_journal.push_back(UIName() + ".OnShow"); }
    void OnRefresh(const ObjectArray&) override { g_journal.push_back(UIName() + ".OnRefresh"); }
    void OnCompleteEnterAnim() override { g_journal.push_back(UIName() + ".OnCompleteEnterAnim"); }
    void OnCompleteExitAnim() override { g_journal.push_back(UIName() + ".OnCompleteExitAnim"); }
    void OnUIDestroy() override { g_journal.push_back(UIName() + ".OnUIDestroy"); }
    void RemoveAllListener() override {
        // The base class runs first: the listeners are already removed when the exception leaves.
        UIWindowBase::RemoveAllListener();
        if (s_throwOnRemoveListeners) throw std::runtime_error("listeners broke");
    }
    void OnOk(InputUIOnClickEvent& e) {
        ++m_clicks;
        m_clickKeys.push_back(e.EventKey());
    }
};

// Enter and exit animations that take three frames each.
class SlowWindow : public JournalWindow {
public:
    // Yields three times before it calls done, so a test can act while the window is still
    // entering.
    engine::Routine EnterAnim(UIAnimCallBack done, UICallBack cb, ObjectArray objs) override {
        for (int i = 0; i < 3; ++i) co_await engine::NextFrame{};
        done.Invoke(this, cb, objs);
    }
    engine::Routine ExitAnim(UIAnimCallBack done, UICallBack cb, ObjectArray objs) override {
        for (int i = 0; i < 3; ++i) co_await engine::NextFrame{};
        done.Invoke(this, cb, objs);
    }
};

}  // namespace uifw

#include "ui/ReusingScrollItemBase.h"

namespace uifw {

// A list cell that records what it was given.
class TestCell : public ReusingScrollItemBase {
public:
    std::vector<int> m_contents;
    int m_shows = 0, m_hides = 0, m_exits = 0;
    // Appends rather than overwrites, so a reused cell shows each index it was given, in order.
    void SetContent(int index, const ReusingRow&) override { m_contents.push_back(index); }
    void OnShow() override { ++m_shows; }
    void OnHide() override { ++m_hides; }
    void OnExit() override { ++m_exits; }
};

}  // namespace uifw
