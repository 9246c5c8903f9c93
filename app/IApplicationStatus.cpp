/*
 * Keeps a status's own list of windows in step with the window manager, which does the real
 * opening and closing behind CallUpward. OpenUI and OpenUIAsyncByName append a window once the
 * host hands it over, and CloseUI and CloseAllUI take it off again. The list therefore stays in
 * the order windows were handed over, which GetStatusTopUIWindow relies on; sorting is done on a
 * copy.
 */
#include "app/IApplicationStatus.h"

#include <algorithm>

#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(IApplicationStatus, void);

// The handle is taken by value so that the coroutine frame owns a copy; a reference could dangle
// by the time the routine runs.
engine::Routine IApplicationStatus::InChangeScene(ChangSceneFinish handle) {
    if (handle) engine::GuardedCall([&] { handle.Invoke(); });
    co_return;
}

namespace {

// Sibling position of w's object under `parent`; -1 when it is not a child there.
int positionUnder(engine::Transform* parent, UIWindowBase* w) {
    engine::GameObject* go = CallUpward(&IWindowHost::WindowObject, w);
    if (!parent || !go) return -1;
    const auto& children = parent->children();
    auto it = std::find(children.begin(), children.end(), go->transform());
    return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

}  // namespace

// Both positions are looked up under a's parent, so a b that sits elsewhere gets -1 and sorts
// first. With different parents, SortUIWindow(a, b) and SortUIWindow(b, a) can both answer 1.
int IApplicationStatus::SortUIWindow(UIWindowBase* a, UIWindowBase* b) {
    const int ta = CallUpward(&IWindowHost::WindowType, a);
    const int tb = CallUpward(&IWindowHost::WindowType, b);
    if (ta != tb) return ta < tb ? -1 : 1;
    engine::GameObject* goA = CallUpward(&IWindowHost::WindowObject, a);
    engine::Transform* parent = goA ? goA->transform()->parent() : nullptr;
    const int pa = positionUnder(parent, a);
    const int pb = positionUnder(parent, b);
    return pa == pb ? 0 : (pa < pb ? -1 : 1);
}

std::vector<UIWindowBase*> IApplicationStatus::GetUIList(bool isSort) const {
    std::vector<UIWindowBase*> list = m_uiList;
    if (!isSort) return list;
    // Insertion sort: the comparison need not be a strict order (windows under
    // different parents), and this stays in bounds whatever it answers.
    for (size_t i = 1; i < list.size(); ++i) {
        UIWindowBase* w = list[i];
        size_t j = i;
        // Shifting only on a negative answer keeps equal windows in list order: types 2, 1, 1
        // become 1, 1, 2 with the two 1s unswapped.
        while (j > 0 && SortUIWindow(w, list[j - 1]) < 0) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = w;
    }
    return list;
}

UIWindowBase* IApplicationStatus::GetStatusTopUIWindow() const { return m_uiList.empty() ? nullptr : m_uiList.back(); }

UIWindowBase* IApplicationStatus::GetUI(const std::string& name) const {
    // Matches the scene object's name, not the class, so GetUI<T> finds a window only if its
    // object is named after the class. Windows without an object are skipped.
    for (UIWindowBase* w : m_uiList) {
        engine::GameObject* go = CallUpward(&IWindowHost::WindowObject, w);
        if (go && go->name() == name) return w;
    }
    return nullptr;
}

UIWindowBase* IApplicationStatus::OpenUI(const std::string& name) {
    UIWindowBase* ui = CallUpward(&IWindowHost::OpenUIWindow, name);
    if (ui) m_uiList.push_back(ui);
    return ui;
}

// The window joins the list when its load completes, so several loads are listed in order of
// completion, and CloseUI does not know the window before then.
void IApplicationStatus::OpenUIAsyncByName(const std::string& name) {
    // Statuses live for the whole run, so the window list outlives the load.
    CallUpward(&IWindowHost::OpenUIAsync, name, std::function<void(UIWindowBase*)>([this](UIWindowBase* ui) {
                 if (ui) m_uiList.push_back(ui);
             }));
}

void IApplicationStatus::LogNotOpened(const std::string& what) {
    engine::Debug::LogError("UI window no open from status :" + what);
}

void IApplicationStatus::CloseUI(UIWindowBase* ui, bool isPlayAnim) {
    auto it = ui ? std::find(m_uiList.begin(), m_uiList.end(), ui) : m_uiList.end();
    if (it == m_uiList.end()) {
        LogNotOpened(ui ? CallUpward(&IWindowHost::WindowText, ui) : std::string());
        return;
    }
    // Taken off the list first, so code run by the close no longer finds the window here.
    m_uiList.erase(it);
    CallUpward(&IWindowHost::CloseUIWindow, ui, isPlayAnim);
}

void IApplicationStatus::CloseAllUI(bool isPlayAnim) {
    // A copy is walked because a close that leads back into OpenUI or CloseUI would invalidate
    // iterators into m_uiList.
    const std::vector<UIWindowBase*> list = m_uiList;
    for (UIWindowBase* ui : list) CallUpward(&IWindowHost::CloseUIWindow, ui, isPlayAnim);
    m_uiList.clear();
}
