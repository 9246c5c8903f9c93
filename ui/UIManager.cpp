/*
 * Keeps windows in two tables keyed by object name, s_UIs for open ones and s_hideUIs for closed
 * ones kept for reuse, and moves them between the two. A new window starts in the hidden table,
 * opening moves it to the open one, and closing brings it back once any exit animation has called
 * back. Exceptions from the windows' own open, close, show and hide hooks are logged, so the
 * bookkeeping around them still completes. The root object is found or created on first use, and
 * the layer, animation and stack managers are components taken from it.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "app/SceneObjectManager.h"
#include "assets/ResourceManager.h"
#include "engine/Application.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "ui/UIAnimManager.h"
#include "ui/UILayerManager.h"
#include "ui/UIStackManager.h"
#include "ui/UISystemEvent.h"
#include "ui/UIWindowBase.h"

using engine::GameObject;
using Status = UIWindowBase::WindowStatus;
using Table = std::map<std::string, std::vector<engine::Ref<UIWindowBase>>>;

namespace {

// Searches from the back, so among several windows of one name the latest added is returned.
// References whose object is gone are skipped.
UIWindowBase* LastLive(const Table& table, const std::string& name) {
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
        if (UIWindowBase* w = r->get()) return w;
    return nullptr;
}

// Looks under the object's current name, so a window renamed after it was added is no longer
// found.
bool Holds(const Table& table, UIWindowBase* ui) {
    auto it = table.find(ui->gameObject()->name());
    return it != table.end() &&
           std::find(it->second.begin(), it->second.end(), engine::Ref<UIWindowBase>(ui)) != it->second.end();
}

// Every live window of a table, in name order then list order.
std::vector<UIWindowBase*> Snapshot(const Table& table) {
    // Callers change the tables while they walk, which would invalidate iterators into them; hence
    // the copy. The pointers do not track lifetime, so callers whose steps may destroy windows
    // wrap each one in a Ref.
    std::vector<UIWindowBase*> out;
    for (const auto& [name, list] : table)
        for (const auto& r : list)
            if (UIWindowBase* w = r.get()) out.push_back(w);
    return out;
}

}  // namespace

// ---- Root and companions

void UIManager::Init() {
    // Both conditions are needed: once the root object is gone, Init has to run again although the
    // flag is set.
    if (isInit && s_UIManagerGo) return;
    isInit = true;
    // Highlighted guide objects sort on their own layer, above every window.
    std::vector<std::string> layers = engine::SortingLayer::layers();
    // Added only when absent, as Init can run more than once.
    if (std::find(layers.begin(), layers.end(), "Guide") == layers.end()) {
        layers.push_back("Guide");
        engine::SortingLayer::SetLayers(layers);
    }
    // A root already in the scene is preferred to creating one from the template.
    GameObject* root = GameObject::Find(c_rootName);
    // Without its template the UI has no root: logged, and start-up goes on.
    if (!root) engine::GuardedCall([&] { root = SceneObjectManager::CreateObjectByPool(c_rootName, nullptr, true); }, "UIManager Init: ");
    AdoptRoot(root);
}

void UIManager::AdoptRoot(GameObject* root) {
    s_UIManagerGo = root;
    // A null root leaves the three manager references as they were.
    if (!root) return;
    s_UILayerManager = root->GetComponent<UILayerManager>();
    s_UIAnimManager = root->GetComponent<UIAnimManager>();
    s_UIStackManager = root->GetComponent<UIStackManager>();
    if (engine::Application::isPlaying) GameObject::DontDestroyOnLoad(root);
}

void UIManager::SetUIManager(GameObject* UIManagerGo) {
    isInit = true;
    AdoptRoot(UIManagerGo);
}

GameObject* UIManager::UIManagerGo() {
    // Each call without a root tries again, and the result can still be null when creation fails.
    if (!s_UIManagerGo) Init();
    return s_UIManagerGo.get();
}
UILayerManager* UIManager::LayerManager() {
    // Init returns at once when the root is alive, so a root without this component ends in the
    // exception below. The other two manager getters work the same way.
    if (!s_UILayerManager) Init();
    if (!s_UILayerManager) throw std::runtime_error("UIManager: the UI root has no UILayerManager");
    return s_UILayerManager.get();
}
UIAnimManager* UIManager::AnimManager() {
    if (!s_UIAnimManager) Init();
    if (!s_UIAnimManager) throw std::runtime_error("UIManager: the UI root has no UIAnimManager");
    return s_UIAnimManager.get();
}
UIStackManager* UIManager::StackManager() {
    if (!s_UIStackManager) Init();
    if (!s_UIStackManager) throw std::runtime_error("UIManager: the UI root has no UIStackManager");
    return s_UIStackManager.get();
}

void UIManager::SetEventSystemEnable(bool enable) { engine::EventSystem::SetEnabled(enable); }

// ---- Creation

UIWindowBase* UIManager::CreateUIWindow(const std::string& UIName) {
    engine::Debug::Log("CreateUIWindow " + UIName);
    GameObject* go = SceneObjectManager::CreateObjectByPool(UIName, UIManagerGo(), true);
    if (!go) throw std::runtime_error("CreateUIWindow Error : ->" + UIName + "<- can not be created!");
    UIWindowBase* ui = go->GetComponent<UIWindowBase>();
    if (!ui) {
        // Nothing of it is kept: the object and its template load go back.
        SceneObjectManager::DestroyObject(go);
        throw std::runtime_error("CreateUIWindow Error : ->" + UIName + "<- don't have UIWindowBase Component!");
    }
    // Sent before InitWindow gets the id, so listeners see a window that is not yet initialised.
    UISystemEvent::Dispatch(ui, UIEvent::OnInit, {});
    ui->windowStatus = Status::Create;
    try {
        // A failing init is only logged; the window is still cached and returned.
        ui->InitWindow(GetUIID(UIName));
    } catch (const std::exception& e) {
        engine::Debug::LogError(UIName + "OnInit Exception: " + engine::ExceptionFullText(e));
    }
    // Cached before layering: if SetLayer throws, the window can still be found by GetHideUI and
    // removed by DestroyAllHideUI.
    AddHideUI(ui);
    LayerManager()->SetLayer(ui);
    return ui;
}

// The first free id at or above the number of open windows of that name, or 0 when none is open.
// Open ids 0 and 2 start the search at 2, which is taken, and give 3.
int UIManager::GetUIID(const std::string& UIName) {
    auto it = s_UIs.find(UIName);
    if (it == s_UIs.end()) return 0;
    std::vector<UIWindowBase*> open;
    for (const auto& r : it->second)
        if (UIWindowBase* w = r.get()) open.push_back(w);
    if (open.empty()) return 0;
    int id = static_cast<int>(open.size());
    for (size_t i = 0; i < open.size();) {
        if (open[i]->UIID() == id) {
            ++id;
            // The scan restarts because the raised id may equal one already passed: for ids 3, 2
            // the start value 2 matches the second, becomes 3, and only a new pass sees that 3 is
            // taken as well.
            i = 0;
        } else {
            ++i;
        }
    }
    return id;
}

// ---- Open and close

UIWindowBase* UIManager::OpenUIWindow(const std::string& UIName, const UICallBack& callback, const ObjectArray& objs) {
    // Takes the window of that name hidden last; a new one is created only when none is cached.
    // Windows of that name already open are not considered, so a second call can open another
    // beside them.
    UIWindowBase* ui = GetHideUI(UIName);
    if (!ui) ui = CreateUIWindow(UIName);
    // Layering first: when it fails the window stays cached, nothing half-open.
    LayerManager()->SetLayer(ui);
    // From here until AddUI the window is in neither table.
    RemoveHideUI(ui);
    AddUI(ui);
    StackManager()->OnUIOpen(ui);
    ui->transform()->SetAsLastSibling();

    ui->windowStatus = Status::OpenAnim;
    UISystemEvent::Dispatch(ui, UIEvent::OnOpen, {});
    try {
        ui->OnOpen();
    } catch (const std::exception& e) {
        engine::Debug::LogError(UIName + " OnOpen Exception: " + engine::ExceptionFullText(e));
    }
    // Sent before the enter animation starts, so it does not mark the end of that animation; the
    // callback and its arguments are handed to the animation manager.
    UISystemEvent::Dispatch(ui, UIEvent::OnOpened, {});
    AnimManager()->StartEnterAnim(ui, callback, objs);
    return ui;
}

void UIManager::OpenUIAsync(const std::string& UIName, const UICallBack& callback, const ObjectArray& objs) {
    // The name, callback and arguments are captured by value, because the caller's references may
    // be gone when the load completes.
    ResourceManager::LoadAsync(UIName, CallBack<std::shared_ptr<engine::Asset>>::Bind(
                                           &s_hideUIs, [UIName, callback, objs](std::shared_ptr<engine::Asset> asset) {
                                               if (!asset) {
                                                   engine::Debug::LogError("OpenUIAsync Error : ->" + UIName +
                                                                           "<- template not found!");
                                                   return;
                                               }
                                               // The load only warms the cache; its reference goes back.
                                               ResourceManager::DestoryAssetsCounter(UIName, 1);
                                               OpenUIWindow(UIName, callback, objs);
                                           }));
}

void UIManager::CloseUIWindow(UIWindowBase* UI, bool isPlayAnim, const UICallBack& callback, const ObjectArray& objs) {
    // Goes first because it throws for a null window or one that is not open, so closing a window
    // twice fails before anything else has changed.
    RemoveUI(UI);
    AnimManager()->StopAnim(UI);
    UI->RemoveAllListener();
    // The caller's callback runs first; when it throws, that is logged and
    // the window is still closed and cached.
    auto finish = [callback](UIWindowBase* w, const ObjectArray& args) {
        if (!callback.IsEmpty()) engine::GuardedCall([&] { callback.Invoke(w, args); });
        CloseUIWindowCallBack(w, args);
    };
    if (isPlayAnim) {
        UI->windowStatus = Status::CloseAnim;
        // While the exit animation runs the window is in neither table: GetUI and GetHideUI do not
        // find it, and opening the same name can create another one.
        AnimManager()->StartExitAnim(UI, UICallBack::Bind(&s_hideUIs, finish), objs);
    } else {
        finish(UI, objs);
    }
}

void UIManager::CloseUIWindow(const std::string& UIname, bool isPlayAnim, const UICallBack& callback,
                              const ObjectArray& objs) {
    // Picks the latest opened window of that name. An unknown name is logged here, whereas the
    // pointer overload throws.
    UIWindowBase* ui = GetUI(UIname);
    if (!ui) {
        engine::Debug::LogError("CloseUIWindow Error UI ->" + UIname + "<-  not Exist!");
        return;
    }
    CloseUIWindow(ui, isPlayAnim, callback, objs);
}

void UIManager::CloseUIWindowCallBack(UIWindowBase* UI, const ObjectArray& objs) {
    (void)objs;
    UI->windowStatus = Status::Close;
    UISystemEvent::Dispatch(UI, UIEvent::OnClose, {});
    try {
        UI->OnClose();
    } catch (const std::exception& e) {
        engine::Debug::LogError(UI->UIName() + " OnClose Exception: " + engine::ExceptionFullText(e));
    }
    StackManager()->OnUIClose(UI);
    // Cached before OnClosed goes out, so a listener to that event can already find the window and
    // open it again.
    AddHideUI(UI);
    UISystemEvent::Dispatch(UI, UIEvent::OnClosed, {});
}

// Changes status and visibility only, not the tables. Null is passed through, which lets the
// overload by name hand over a failed lookup.
UIWindowBase* UIManager::ShowUI(UIWindowBase* ui) {
    if (!ui) return nullptr;
    ui->windowStatus = Status::Open;
    UISystemEvent::Dispatch(ui, UIEvent::OnShow, {});
    try {
        // Both calls share one try block, so OnShow is skipped when Show throws.
        ui->Show();
        ui->OnShow();
    } catch (const std::exception& e) {
        engine::Debug::LogError(ui->UIName() + " OnShow Exception: " + engine::ExceptionFullText(e));
    }
    return ui;
}

UIWindowBase* UIManager::ShowUI(const std::string& UIname) { return ShowUI(GetUI(UIname)); }

// Unlike closing, this leaves the window in s_UIs: GetUI still finds it and ShowUI brings it back.
UIWindowBase* UIManager::HideUI(UIWindowBase* ui) {
    if (!ui) return nullptr;
    ui->windowStatus = Status::Hide;
    UISystemEvent::Dispatch(ui, UIEvent::OnHide, {});
    try {
        ui->Hide();
        ui->OnHide();
    } catch (const std::exception& e) {
        engine::Debug::LogError(ui->UIName() + " OnHide Exception: " + engine::ExceptionFullText(e));
    }
    return ui;
}

UIWindowBase* UIManager::HideUI(const std::string& UIname) { return HideUI(GetUI(UIname)); }

void UIManager::HideOtherUI(const std::string& UIName) {
    // The test is by name, so all windows called UIName are spared, not just one.
    for (UIWindowBase* w : Snapshot(s_UIs))
        if (w->UIName() != UIName) HideUI(w);
}

void UIManager::ShowOtherUI(const std::string& UIName) {
    for (UIWindowBase* w : Snapshot(s_UIs))
        if (w->UIName() != UIName) ShowUI(w);
}

void UIManager::CloseAllUI(bool isPlayerAnim) {
    // One window failing to close is logged; the others still close.
    for (UIWindowBase* w : Snapshot(s_UIs)) {
        engine::Ref<UIWindowBase> ref(w);
        engine::GuardedCall([&] {
            // Closing one window may close or destroy others from the snapshot. The Ref tells
            // whether this one is still alive and GetIsExits whether it is still open; without the
            // second test RemoveUI would throw.
            if (UIWindowBase* live = ref.get(); live && GetIsExits(live)) CloseUIWindow(live, isPlayerAnim);
        });
    }
}

void UIManager::CloseLastUI(UIType uiType) { StackManager()->CloseLastUIWindow(uiType); }

// ---- Caches

UIWindowBase* UIManager::GetUI(const std::string& UIname) { return LastLive(s_UIs, UIname); }
UIWindowBase* UIManager::GetHideUI(const std::string& UIname) { return LastLive(s_hideUIs, UIname); }

// Duplicates are not checked, so the caller has to take the window out of the other table first,
// as OpenUIWindow does.
void UIManager::AddUI(UIWindowBase* UI) {
    s_UIs[UI->gameObject()->name()].emplace_back(UI);
    UI->Show();
}

void UIManager::AddHideUI(UIWindowBase* UI) {
    s_hideUIs[UI->gameObject()->name()].emplace_back(UI);
    UI->Hide();
}

void UIManager::RemoveUI(UIWindowBase* UI) {
    if (!UI) throw std::runtime_error("UIManager: RemoveUI error UI is null: !");
    const std::string& name = UI->gameObject()->name();
    auto it = s_UIs.find(name);
    if (it == s_UIs.end())
        throw std::runtime_error("UIManager: RemoveUI error dont find UI name: ->" + name + "<-  " + UI->ToString());
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), engine::Ref<UIWindowBase>(UI));
    if (pos == list.end())
        throw std::runtime_error("UIManager: RemoveUI error dont find UI: ->" + name + "<-  " + UI->ToString());
    // The name keeps its list even when that becomes empty, so an entry in the table does not mean
    // that a window is open.
    list.erase(pos);
}

void UIManager::RemoveHideUI(UIWindowBase* UI) {
    if (!UI) throw std::runtime_error("UIManager: RemoveUI error l_UI is null: !");
    const std::string& name = UI->gameObject()->name();
    auto it = s_hideUIs.find(name);
    auto pos = it == s_hideUIs.end() ? std::vector<engine::Ref<UIWindowBase>>::iterator{}
                                     : std::find(it->second.begin(), it->second.end(), engine::Ref<UIWindowBase>(UI));
    // The name is tested first: when it is unknown, pos is only a default iterator and must not be
    // compared.
    if (it == s_hideUIs.end() || pos == it->second.end())
        throw std::runtime_error("UIManager: RemoveUI error dont find: " + name + "  " + UI->ToString());
    it->second.erase(pos);
}

// The null test has to come first, since Holds reads the window's object.
bool UIManager::GetIsExits(UIWindowBase* UI) { return UI && Holds(s_UIs, UI); }
bool UIManager::GetIsExitsHide(UIWindowBase* UI) { return UI && Holds(s_hideUIs, UI); }

// ---- Destroy

void UIManager::DestroyOne(UIWindowBase* ui) {
    // Uses the stored references rather than AnimManager() and StackManager(), which would create
    // a root or throw when there is none, for instance during teardown.
    if (s_UIAnimManager) s_UIAnimManager->StopAnim(ui);
    if (s_UIStackManager) s_UIStackManager->Forget(ui);
    UISystemEvent::Dispatch(ui, UIEvent::OnDestroy, {});
    // Guarded so that the object is still handed to DestroyObjectByPool when Dispose throws.
    engine::GuardedCall([&] { ui->Dispose(); }, "OnDestroy :");
    SceneObjectManager::DestroyObjectByPool(ui->gameObject(), true);
}

void UIManager::DestroyUI(UIWindowBase* UI) {
    if (!UI) return;
    engine::Debug::Log("UIManager DestroyUI " + UI->gameObject()->name());
    // A window in neither table, such as one in its exit animation, skips both removals and is
    // still destroyed.
    if (GetIsExitsHide(UI))
        RemoveHideUI(UI);
    else if (GetIsExits(UI))
        RemoveUI(UI);
    DestroyOne(UI);
}

void UIManager::DestroySweep(Table& table) {
    std::vector<UIWindowBase*> windows = Snapshot(table);
    // Emptied before the destruction, so hooks do not find windows about to go, and a window they
    // add to the table meanwhile is not wiped by a later clear.
    table.clear();
    // Each window on its own: one failing window does not keep the others.
    for (UIWindowBase* w : windows) {
        engine::Ref<UIWindowBase> ref(w);
        engine::GuardedCall([&] {
            // Destroying an earlier window may have taken this one with it.
            if (UIWindowBase* live = ref.get()) DestroyOne(live);
        });
    }
}

void UIManager::DestroyAllActiveUI() { DestroySweep(s_UIs); }
void UIManager::DestroyAllHideUI() { DestroySweep(s_hideUIs); }
void UIManager::DestroyAllUI() {
    DestroyAllActiveUI();
    DestroyAllHideUI();
}

// ---- Lookups

UIWindowBase* UIManager::GetUIWindowByEventKey(const std::string& UIEventKey) {
    // The name is the part before the last '@', or the whole key without one. "Shop@2" looks in
    // the list of "Shop" and then compares the full key, which tells windows of one name apart.
    const std::string name = UIEventKey.substr(0, UIEventKey.rfind('@'));
    if (auto it = s_UIs.find(name); it != s_UIs.end())
        for (const auto& r : it->second)
            if (UIWindowBase* w = r.get(); w && w->UIEventKey() == UIEventKey) return w;
    throw std::runtime_error("UIManager: GetUIWindowByEventKey error dont find UI name: ->" + UIEventKey + "<-  " + name);
}

UIBase* UIManager::GetUIBaseByEventKey(const std::string& UIEventKey) {
    const std::string element = UIEventKey.substr(0, UIEventKey.find('.'));
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t pos = element.find('_', start);
        // For the last piece pos is npos, and the oversized count makes substr take the rest.
        pieces.push_back(element.substr(start, pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    std::string key = pieces[0];
    engine::Debug::Log("uiEventKey " + key);
    UIBase* ui = GetUIWindowByEventKey(key);
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Items are looked up by the full key from the window down, not by the piece alone.
        key += "_" + pieces[i];
        engine::Debug::Log("uiEventKey " + key);
        ui = ui->GetItemByKey(key);
    }
    return ui;
}

int UIManager::GetNormalUICount() { return StackManager()->Count(UIType::Normal); }

std::vector<std::string> UIManager::GetCameraNames() {
    std::vector<std::string> out;
    for (const auto& d : LayerManager()->UICameraList) out.push_back(d.m_key);
    return out;
}

GameObject* UIManager::GetCamera(const std::string& CameraKey) {
    // An unknown key throws and an empty one means the first entry; the result is null when that
    // entry's camera was not resolved.
    return LayerManager()->GetUICameraDataByKey(CameraKey).m_camera.get();
}

// The key is not stored in the window, so ResetUICamera can return to the window's own one, and
// opening the window again does so too.
void UIManager::ChangeUICamera(UIWindowBase* ui, const std::string& cameraKey) { LayerManager()->SetLayer(ui, cameraKey); }
void UIManager::ResetUICamera(UIWindowBase* ui) { LayerManager()->SetLayer(ui, ui->cameraKey); }

// Drops references only and destroys no objects. With the flag cleared the next Init starts afresh
// and may find the old root if it is still in the scene.
void UIManager::ResetForTests() {
    s_UIManagerGo = nullptr;
    s_UILayerManager = nullptr;
    s_UIAnimManager = nullptr;
    s_UIStackManager = nullptr;
    s_UIs.clear();
    s_hideUIs.clear();
    isInit = false;
}
