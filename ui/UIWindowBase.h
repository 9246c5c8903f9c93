#pragma once
// The base of every window: its layer type, status, camera key and depth,
// and the hooks the window manager calls at each step of opening, closing,
// hiding, showing, refreshing and animating. A window is initialised once,
// when the manager creates it: its own named children first, then each
// nested element of its lists, recursively, exactly once.
//
// Template values (besides UIBase's): "cameraKey", "m_UIType" (name or
// number), "m_PosZ", "m_bgMask" and "m_uiRoot" (paths from the window).
// Main thread only.

#include <string>
#include <vector>

#include "engine/Routine.h"
#include "ui/UIBase.h"
#include "ui/UICallBack.h"
#include "ui/UIType.h"

class UIWindowBase : public UIBase {
public:
    enum class WindowStatus { Create = 0, Open = 1, Close = 2, OpenAnim = 3, CloseAnim = 4, Hide = 5 };

    std::string cameraKey;
    UIType m_UIType = UIType::GameUI;
    WindowStatus windowStatus = WindowStatus::Create;
    engine::Ref<engine::GameObject> m_bgMask;
    engine::Ref<engine::GameObject> m_uiRoot;
    float m_PosZ = 0;

    // ---- hooks, in slot order after UIBase's
    void RemoveAllListener() override;
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnHide() {}
    virtual void OnShow() {}
    virtual void OnRefresh(const ObjectArray& args) { (void)args; }
    // The default routines call animComplete on their first step.
    virtual engine::Routine EnterAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs);
    virtual void OnCompleteEnterAnim() {}
    virtual engine::Routine ExitAnim(UIAnimCallBack animComplete, UICallBack callBack, ObjectArray objs);
    virtual void OnCompleteExitAnim() {}
    virtual void Show();
    virtual void Hide();

    void InitWindow(int id);
    void RecursionInitUI(UIBase* parentUI, UIBase* UIbase, int id, std::vector<UILifeCycleInterface*>& UIList);
    // Raises OnRefresh, then OnRefresh(args).
    void Refresh(const ObjectArray& args = {});
    // Refreshes the window whenever that framework event is raised, until it closes.
    void AddEventListener(const GlobalEvent::EnumKey& key);
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    void AddEventListener(E key) {
        AddEventListener(GlobalEvent::Key(key));
    }
    using UIBase::AddEventListener;

    // "name (ClassName)".
    std::string ToString() const { return engine::Component::ToString(); }

    void LoadEditorValues(const nlohmann::json& values) override;
    void Awake() override;

private:
    EventHandle RefreshHandle();
    std::string m_bgMaskPath, m_uiRootPath;
};
