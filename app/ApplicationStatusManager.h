#pragma once
// The status machine: statuses are created by class name (once, then cached)
// and exactly one is current. A switch closes the current status's windows,
// runs its exit hook, frees memory when the memory monitor asks, makes the
// target current and runs its entry hook, optionally inside a camera fade.
// The switch steps are guarded: a throwing hook is logged and the switch
// completes. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/CallBack.h"
#include "app/ClassName.h"
#include "app/IApplicationStatus.h"

class ApplicationStatusManager {
public:
    static inline IApplicationStatus* s_currentAppStatus = nullptr;
    // The status last entered by a switch; unset until the first one (the
    // test-mode entry records no name).
    static inline std::optional<std::string> s_currentAppStatusName;
    // After every switch, with the new current status.
    static inline CallBack<IApplicationStatus*> OnStatusChangeCallBack;
    static inline std::map<std::string, std::shared_ptr<IApplicationStatus>> s_status;
    static inline float s_fadeInTime = 0.5f;
    static inline float s_afterInDelayTime = 0.1f;
    static inline float s_fadeOutTime = 0.4f;

    // Subscribes AppUpdate and AppOnGUI to the application's every-frame and
    // GUI-pass callbacks.
    static void Init();
    static void AppUpdate();
    static void AppOnGUI();

    static void SetFadeTime(float fadeInTime, float afterInDelayTime, float fadeOutTime);

    // Nothing when statusName is the recorded current name; else the switch.
    static void EnterStatus(const std::string& statusName, bool isFade = true);
    template <class T>
    static void EnterStatus(bool isFade = true) {
        EnterStatus(ClassNameOf<T>(), isFade);
    }
    // The switch, also when T is current.
    template <class T>
    static void ForceEnterStatus(bool isFade = true) {
        EnterStatusLogic(ClassNameOf<T>(), isFade);
    }
    // The switch. With a fade and a current status it happens when the screen
    // is black; without a current status it happens at once, without fade.
    // A name that is no status class logs an error and changes nothing.
    static void EnterStatusLogic(const std::string& statusName, bool isFade = true);

    // The developer launch's entry: exit the current status, enter the target
    // (with its test data outside Release mode). Records no name, leaves input
    // and memory alone, invokes no callback and guards no hook.
    static void EnterTestModel(const std::string& statusName);
    template <class T>
    static void EnterTestModel() {
        EnterTestModel(ClassNameOf<T>());
    }

    // The cached status of that name, else a new one (OnCreate runs before it
    // is cached). Null (and an error log) when no status class has that name.
    static IApplicationStatus* GetStatus(const std::string& statusName);
    template <class T>
    static T* GetStatus() {
        return dynamic_cast<T*>(GetStatus(ClassNameOf<T>()));
    }
    static IApplicationStatus* CreateStatus(const std::string& statusName);
    template <class T>
    static T* CreateStatus() {
        return dynamic_cast<T*>(CreateStatus(ClassNameOf<T>()));
    }

    // Forgets every status, the current one, the callback and the fade times
    // (tests only).
    static void ResetForTests();

private:
    static bool IsStatusClass(const std::string& statusName);
    static bool MakeCurrent(const std::string& statusName);
    static void SwitchAfterFadeIn(const std::string& statusName);
    static void EnterAndNotify(const std::string& statusName);
};
