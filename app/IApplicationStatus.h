#pragma once
// Base of every status (game screen). Created by class name through the type
// registry and cached by the status machine; register each subclass with
// MUSEUM_REGISTER_TYPE(Class, IApplicationStatus). Main thread only.
//
// The window operations keep m_uiList, the windows opened through this status
// and not yet closed through it, and reach the window manager through the
// window host (IWindowHost; windows are opaque here).

#include <string>
#include <type_traits>
#include <vector>

#include "app/CallBack.h"
#include "app/ClassName.h"
#include "app/IWindowHost.h"
#include "app/Upward.h"
#include "engine/Routine.h"

class UIWindowBase;

class IApplicationStatus {
public:
    using ChangSceneFinish = CallBack<>;

    virtual ~IApplicationStatus() = default;

    std::vector<UIWindowBase*> m_uiList;

    // Once, right after the status object is created.
    virtual void OnCreate() {}
    // Test-mode entry only, outside Release mode, before OnEnterStatus.
    virtual void EnterStatusTestData() {}
    virtual void OnEnterStatus() {}
    virtual void OnExitStatus() {}
    // Every frame / every GUI pass while current.
    virtual void OnUpdate() {}
    virtual void OnGUI() {}
    // A routine for a scene change; the default one invokes `handle` (an
    // exception is logged) on its first step and ends. Nothing calls it.
    virtual engine::Routine InChangeScene(ChangSceneFinish handle);

    // ---- windows
    int GetUIListCount() const { return static_cast<int>(m_uiList.size()); }
    // A copy of m_uiList; with isSort, ordered by SortUIWindow.
    std::vector<UIWindowBase*> GetUIList(bool isSort = false) const;
    // By window type (ascending), then by the sibling position of both
    // windows' objects under a's parent (-1 when not found there).
    static int SortUIWindow(UIWindowBase* a, UIWindowBase* b);
    // The last opened window, or null.
    UIWindowBase* GetStatusTopUIWindow() const;
    // The first window whose scene object has that name, or null.
    UIWindowBase* GetUI(const std::string& name) const;
    template <class T>
    T* GetUI() const {
        return WindowCast<T>(GetUI(ClassNameOf<T>()));
    }
    // True when m_uiList holds a window of exactly class T that is Open or OpenAnim.
    template <class T>
    bool IsUIOpen() const {
        const std::string name = ClassNameOf<T>();
        for (UIWindowBase* w : m_uiList)
            if (CallUpward(&IWindowHost::WindowClassName, w) == name && CallUpward(&IWindowHost::WindowIsOpen, w))
                return true;
        return false;
    }

    // Opens through the window manager and appends the window to m_uiList
    // (a window that failed to open is not listed).
    UIWindowBase* OpenUI(const std::string& name);
    template <class T>
    T* OpenUI() {
        return WindowCast<T>(OpenUI(ClassNameOf<T>()));
    }
    // The window is listed when the window manager reports it open.
    template <class T>
    void OpenUIAsync() {
        OpenUIAsyncByName(ClassNameOf<T>());
    }

    // Removes a listed window and closes it; logs
    // "UI window no open from status :" for a window this status did not open.
    void CloseUI(UIWindowBase* ui, bool isPlayAnim = true);
    template <class T>
    void CloseUI(bool isPlayAnim = true) {
        UIWindowBase* ui = CallUpward(&IWindowHost::GetUI, ClassNameOf<T>());
        if (!ui) LogNotOpened(ClassNameOf<T>());
        CloseUI(ui, isPlayAnim);
    }
    // Closes every listed window in list order, then empties the list.
    void CloseAllUI(bool isPlayAnim = true);

protected:
    IApplicationStatus() = default;  // abstract: never created as itself

private:
    // A window class of the UI library converts as a class; any other T (a
    // test's stand-in) is taken at the same address.
    template <class T>
    static T* WindowCast(UIWindowBase* w) {
        if constexpr (std::is_base_of_v<UIWindowBase, T>)
            return static_cast<T*>(w);
        else
            return reinterpret_cast<T*>(w);
    }
    void OpenUIAsyncByName(const std::string& name);
    static void LogNotOpened(const std::string& what);
};
