#pragma once
// Opens, closes, hides, shows and destroys windows by name. A window is an
// object from the scene-object pool, made from the window template of that
// name and carrying a UIWindowBase. Two caches keyed by window name hold the
// open windows and the closed ones kept for reuse; the companions on the UI
// root ("UIManager") parent windows by layer, remember the open order per
// layer and run the animations; UISystemEvent announces every step.
//
// Consistency: a destroyed window leaves the open table, the cache, the
// stacks and its animation; closing during an enter animation stops it;
// each window of a sweep (close all, destroy all) is guarded on its own.
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "app/ClassName.h"
#include "engine/Object.h"
#include "ui/UICallBack.h"
#include "ui/UIType.h"

class UIWindowBase;
class UIBase;
class UILayerManager;
class UIAnimManager;
class UIStackManager;

class UIManager {
public:
    static constexpr const char* c_rootName = "UIManager";

    static inline engine::Ref<engine::GameObject> s_UIManagerGo;
    static inline engine::Ref<UILayerManager> s_UILayerManager;
    static inline engine::Ref<UIAnimManager> s_UIAnimManager;
    static inline engine::Ref<UIStackManager> s_UIStackManager;
    static inline std::map<std::string, std::vector<engine::Ref<UIWindowBase>>> s_UIs;
    static inline std::map<std::string, std::vector<engine::Ref<UIWindowBase>>> s_hideUIs;
    static inline bool isInit = false;

    static engine::GameObject* UIManagerGo();
    static UILayerManager* LayerManager();
    static UIAnimManager* AnimManager();
    static UIStackManager* StackManager();

    static void Init();
    static void SetEventSystemEnable(bool enable);

    // ---- open and close
    static UIWindowBase* OpenUIWindow(const std::string& UIName, const UICallBack& callback = {},
                                      const ObjectArray& objs = {});
    template <class T>
    static T* OpenUIWindow() {
        return dynamic_cast<T*>(OpenUIWindow(ClassNameOf<T>()));
    }
    static void OpenUIAsync(const std::string& UIName, const UICallBack& callback = {}, const ObjectArray& objs = {});
    template <class T>
    static void OpenUIAsync(const UICallBack& callback = {}, const ObjectArray& objs = {}) {
        OpenUIAsync(ClassNameOf<T>(), callback, objs);
    }
    static void CloseUIWindow(UIWindowBase* UI, bool isPlayAnim = true, const UICallBack& callback = {},
                              const ObjectArray& objs = {});
    static void CloseUIWindow(const std::string& UIname, bool isPlayAnim = true, const UICallBack& callback = {},
                              const ObjectArray& objs = {});
    template <class T>
    static void CloseUIWindow(bool isPlayAnim = true, const UICallBack& callback = {}, const ObjectArray& objs = {}) {
        CloseUIWindow(ClassNameOf<T>(), isPlayAnim, callback, objs);
    }
    static void CloseUIWindowCallBack(UIWindowBase* UI, const ObjectArray& objs);

    static UIWindowBase* ShowUI(UIWindowBase* ui);
    static UIWindowBase* ShowUI(const std::string& UIname);
    static UIWindowBase* HideUI(UIWindowBase* ui);
    static UIWindowBase* HideUI(const std::string& UIname);
    static void HideOtherUI(const std::string& UIName);
    static void ShowOtherUI(const std::string& UIName);
    static void CloseAllUI(bool isPlayerAnim = false);
    static void CloseLastUI(UIType uiType = UIType::Normal);

    // ---- creation and caches
    static UIWindowBase* CreateUIWindow(const std::string& UIName);
    template <class T>
    static T* CreateUIWindow() {
        return dynamic_cast<T*>(CreateUIWindow(ClassNameOf<T>()));
    }
    static int GetUIID(const std::string& UIName);
    static UIWindowBase* GetUI(const std::string& UIname);
    template <class T>
    static T* GetUI() {
        return dynamic_cast<T*>(GetUI(ClassNameOf<T>()));
    }
    static UIWindowBase* GetHideUI(const std::string& UIname);
    template <class T>
    static T* GetHideUI() {
        return dynamic_cast<T*>(GetHideUI(ClassNameOf<T>()));
    }
    static void AddUI(UIWindowBase* UI);
    static void RemoveUI(UIWindowBase* UI);
    static void AddHideUI(UIWindowBase* UI);
    static void RemoveHideUI(UIWindowBase* UI);
    static bool GetIsExits(UIWindowBase* UI);
    static bool GetIsExitsHide(UIWindowBase* UI);

    // ---- destroy
    static void DestroyUI(UIWindowBase* UI);
    static void DestroyAllUI();
    static void DestroyAllActiveUI();
    static void DestroyAllHideUI();

    // ---- lookups
    static UIWindowBase* GetUIWindowByEventKey(const std::string& UIEventKey);
    static UIBase* GetUIBaseByEventKey(const std::string& UIEventKey);
    static int GetNormalUICount();
    static std::vector<std::string> GetCameraNames();
    static engine::GameObject* GetCamera(const std::string& CameraKey);
    static void ChangeUICamera(UIWindowBase* ui, const std::string& cameraKey);
    static void ResetUICamera(UIWindowBase* ui);
    static void SetUIManager(engine::GameObject* UIManagerGo);

    // Forgets the root, the tables and the flag (tests).
    static void ResetForTests();

private:
    static void DestroySweep(std::map<std::string, std::vector<engine::Ref<UIWindowBase>>>& table);
    static void DestroyOne(UIWindowBase* ui);
    static void AdoptRoot(engine::GameObject* root);
};
