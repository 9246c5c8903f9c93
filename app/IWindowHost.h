#pragma once
// The window manager as the framework core sees it: the status machine opens,
// closes and finds windows and switches pointer input through it. The UI
// framework implements it and registers its instance at start-up
// (RegisterUpward<IWindowHost>); calls go through CallUpward<IWindowHost>.
// Windows are opaque here. Main thread only.

#include <functional>
#include <string>

namespace engine {
class GameObject;
}
class UIWindowBase;  // defined by the UI framework

class IWindowHost {
public:
    static constexpr const char* c_serviceName = "IWindowHost";

    virtual ~IWindowHost() = default;

    // ---- open, close, find
    // Opens the window of that name (class name); null when it did not open.
    virtual UIWindowBase* OpenUIWindow(const std::string& name) = 0;
    // Loads and opens it; `opened` gets the window once it is open (or null).
    virtual void OpenUIAsync(const std::string& name, const std::function<void(UIWindowBase*)>& opened) = 0;
    virtual void CloseUIWindow(UIWindowBase* ui, bool isPlayAnim) = 0;
    // The open window of that name (class name), or null.
    virtual UIWindowBase* GetUI(const std::string& name) = 0;

    // ---- facts of one window
    virtual int WindowType(UIWindowBase* ui) = 0;  // m_UIType
    virtual engine::GameObject* WindowObject(UIWindowBase* ui) = 0;
    virtual bool WindowIsOpen(UIWindowBase* ui) = 0;            // Open or OpenAnim
    virtual std::string WindowClassName(UIWindowBase* ui) = 0;  // exact class
    virtual std::string WindowText(UIWindowBase* ui) = 0;       // text form

    // ---- pointer input (the event system's switch)
    virtual void SetEventSystemEnable(bool enable) = 0;
};
