/*
 * Gives a UI element access to its named child objects and their components, and keeps track of
 * its listeners, child items, tweens, sprites and model previews so that Dispose can release them.
 * Init sets the name and id that form UIEventKey, builds the name table from m_objectList and then
 * calls OnInit. Getters and setters that take a name go through that table. What the element
 * acquires is recorded in lists, and Dispose works through them. Items are UIBase objects
 * themselves, initialised with this element's key, so keys nest and Dispose recurses down the
 * tree.
 */
#include "ui/UIBase.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/Upward.h"
#include "app/SceneObjectManager.h"
#include "assets/AnimSystem.h"
#include "app/StringExtends.h"
#include "app/Timer.h"
#include "assets/ResourceManager.h"
#include "assets/ResourcesConfigManager.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIValues.h"
#include "ui/DragAcceptor.h"
#include "ui/GuideHeightLightComponent.h"
#include "ui/InputEventRegisterInfo.h"
#include "ui/InputUIEventProxy.h"
#include "ui/LongPressAcceptor.h"
#include "ui/ReusingScrollRect.h"
#include "ui/UIHelperTool.h"
#include "ui/IUIRoot.h"
#include "engine/ui/Camera.h"
#include "ui/UIModelShowTool.h"

using engine::GameObject;

namespace {

// Turns the two characters backslash and n into one line break, so the four characters a\nb become
// three. A backslash at the end or before another character is copied as it is.
std::string ReplaceNewlines(const std::string& content) {
    if (content.empty()) return content;
    std::string out;
    out.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\\' && i + 1 < content.size() && content[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += content[i];
        }
    }
    return out;
}

// Returns at least one part, so parts[0] is valid for the callers: an empty string gives one empty
// part, and "a." gives "a" and an empty part. For the last part pos is npos and the count pos -
// start is far too large, which substr cuts to the end of the string.
std::vector<std::string> Split(const std::string& s, char c) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(c, start);
        out.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos) return out;
        start = pos + 1;
    }
}

}  // namespace

// ---- Life cycle and identity

void UIBase::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) return;
    if (auto it = values.find("m_objectList"); it != values.end() && it->is_array()) {
        m_objectPaths.clear();
        // An entry that is no string becomes an empty path, so the entries after it keep their
        // index; ResolveObjectList turns it into an empty reference.
        for (const auto& p : *it) m_objectPaths.push_back(p.is_string() ? p.get<std::string>() : std::string());
    }
}

void UIBase::ResolveObjectList() {
    // With no paths waiting the present m_objectList stays, so a second CreateObjectTable does not
    // wipe it.
    if (m_objectPaths.empty()) return;
    m_objectList.clear();
    for (const std::string& path : m_objectPaths) {
        engine::Transform* t = path.empty() ? nullptr : engine::ResolvePath(transform(), path);
        m_objectList.push_back(t ? engine::Ref<GameObject>(t->gameObject()) : engine::Ref<GameObject>());
    }
    m_objectPaths.clear();
}

void UIBase::Init(const std::string& UIEventKey, int id) { InitAs(UIEventKey, id); }

// The key and id must be in place before OnInit, where listeners may be added under UIEventKey.
// With key "Main@0", object "Row" and id 3 the name is "Main@0_Row" and the event key
// "Main@0_Row@3". Without a key m_UIName is left alone, and UIName falls back to the object's
// name.
void UIBase::InitAs(const std::optional<std::string>& key, int id) {
    if (key) m_UIName = *key + "_" + gameObject()->name();
    m_UIID = id;
    m_canvas = GetComponent<engine::Canvas>();
    CreateObjectTable();
    OnInit();
}

// The fallback name is stored on first use, so renaming the object later does not change
// UIEventKey.
const std::string& UIBase::UIName() {
    if (!m_UIName) m_UIName = gameObject()->name();
    return *m_UIName;
}

std::string UIBase::UIEventKey() { return UIName() + "@" + std::to_string(m_UIID); }

engine::RectTransform* UIBase::RectTransform() {
    if (!m_rectTransform) m_rectTransform = dynamic_cast<engine::RectTransform*>(transform());
    return m_rectTransform.get();
}

void UIBase::AddLifeCycleComponent(UILifeCycleInterface* component) {
    component->Init(UIEventKey(), static_cast<int>(m_lifeComponent.size()));
    m_lifeComponent.push_back(component);
}

// Works on a copy, so a component that changes m_lifeComponent while being disposed does not break
// the loop. Each Dispose has its own GuardedCall, with the event key in the message to tell which
// element it came from.
void UIBase::DisposeLifeComponent() {
    auto list = m_lifeComponent;
    for (UILifeCycleInterface* c : list)
        engine::GuardedCall([&] { c->Dispose(); },
                            "UIBase DisposeLifeComponent Exception -> UIEventKey: " + UIEventKey() + " Exception: ");
    m_lifeComponent.clear();
}

// The caches hold components by object name. A rebuilt table may give a name to another object, so
// CreateObjectTable empties them along with m_objects.
void UIBase::ClearCaches() {
    m_uiBases.clear();
    m_images.clear();
    m_texts.clear();
    m_advancedTexts.clear();
    m_textmeshs.clear();
    m_buttons.clear();
    m_scrollRects.clear();
    m_reusingScrollRects.clear();
    m_rawImages.clear();
    m_rectTransforms.clear();
    m_inputFields.clear();
    m_Sliders.clear();
    m_Canvas.clear();
    m_Toggle.clear();
    m_joySticks.clear();
    m_joySticks_ro.clear();
    m_longPressList.clear();
    m_dragList.clear();
}

// Pending paths are resolved first, because the table is filled from m_objectList. m_objectsBuilt
// is set even if the list is empty, so the lazy lookups do not rebuild the table at every miss.
void UIBase::CreateObjectTable() {
    ResolveObjectList();
    m_objectsBuilt = true;
    m_objects.clear();
    ClearCaches();
    for (size_t i = 0; i < m_objectList.size(); ++i) {
        GameObject* go = m_objectList[i].get();
        if (!go) {
            engine::Debug::LogWarning(gameObject()->name() + " m_objectList[" + std::to_string(i) + "] is Null !");
            continue;
        }
        // Of two objects with the same name the first in list order keeps it; the later one is
        // logged and cannot be reached by name.
        if (m_objects.contains(go->name())) {
            engine::Debug::LogError("CreateObjectTable ContainsKey ->" + go->name() + "<-");
            continue;
        }
        m_objects.emplace(go->name(), go);
    }
}

// Rewrites m_objectList with the live objects, each once, in name order. The stable sort keeps
// objects of equal name in their old order, so the same one still wins in CreateObjectTable.
// m_objects is not rebuilt here.
void UIBase::ClearObject() {
    std::vector<GameObject*> live;
    for (const auto& r : m_objectList)
        if (GameObject* go = r.get(); go && std::find(live.begin(), live.end(), go) == live.end()) live.push_back(go);
    std::stable_sort(live.begin(), live.end(), [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
    m_objectList.assign(live.begin(), live.end());
}

// The order matters. ClearGuideModel comes first because it also visits the items in m_ChildList,
// which CleanItem empties. OnUIDestroy runs after the listeners, tweens, items, previews and
// sprites have been released, so code there must not count on them, while the life cycle
// components are disposed after it.
void UIBase::Dispose() {
    ClearGuideModel();
    RemoveAllListener();
    CleanAnim();
    CleanItem(true);
    CleanModelShowCameraList();
    ClearLoadSprite();
    engine::GuardedCall([&] { OnUIDestroy(); }, "UIBase Dispose Exception -> UIEventKey: " + UIEventKey() + " Exception: ");
    DisposeLifeComponent();
}

void UIBase::RemoveAllListener() {
    for (auto& info : m_EventListeners) info.RemoveListener();
    m_EventListeners.clear();
    // Each list is moved out and emptied before its records are removed, so a RemoveListener that
    // reaches back into this element finds an empty list and not one being walked.
    for (auto* list : {&m_OnClickEvents, &m_LongPressEvents, &m_DragEvents, &m_BeginDragEvents, &m_EndDragEvents}) {
        auto records = std::move(*list);
        list->clear();
        for (auto& r : records) r->RemoveListener();
    }
}

// ---- Named children

bool UIBase::HaveObject(const std::string& name) const { return m_objectsBuilt && m_objects.contains(name); }

bool UIBase::GetHasChildObject(const std::string& name) {
    // Builds the table on first use, which the const HaveObject cannot do; that one answers false
    // until the table exists. A name whose object has been destroyed since counts as missing here.
    if (!m_objectsBuilt) CreateObjectTable();
    auto it = m_objects.find(name);
    return it != m_objects.end() && it->second;
}

// Throws rather than returning null, so the setters below can use the result unchecked. The two
// messages tell a name that is not in the table from one whose object has since gone.
GameObject* UIBase::GetChildObject(const std::string& name) {
    if (!m_objectsBuilt) CreateObjectTable();
    auto it = m_objects.find(name);
    if (it == m_objects.end())
        throw std::runtime_error("UIWindowBase GetChildObject error: " + UIName() + " dont find ->" + name + "<-");
    if (!it->second)
        throw std::runtime_error("UIWindowBase GetChildObject error: " + UIName() + " m_objects[" + name + "] is null !!");
    return it->second.get();
}

engine::Vector3 UIBase::GetPosition(const std::string& name, bool islocal) {
    engine::Transform* t = GetChildObject(name)->transform();
    return islocal ? t->localPosition() : t->position();
}

// A cached entry counts if its reference is still live; otherwise the lookup runs again and
// overwrites it. The child's transform is cast, not searched for as a component, and a child
// without a RectTransform throws.
engine::RectTransform* UIBase::GetRectTransform(const std::string& n) {
    if (auto it = m_rectTransforms.find(n); it != m_rectTransforms.end() && it->second) return it->second.get();
    auto* rt = dynamic_cast<engine::RectTransform*>(GetChildObject(n)->transform());
    if (!rt) throw std::runtime_error(UIName() + " GetRectTransform ->" + n + "<- is Null !");
    m_rectTransforms[n] = engine::Ref<engine::RectTransform>(rt);
    return rt;
}
// From here to GetDragComp each getter hands GetComp its own cache map and its name. GetText and
// GetAdvancedText both return an engine::Text but use separate maps. A new getter needs a map that
// ClearCaches empties too.
UIBase* UIBase::GetUIBase(const std::string& n) { return GetComp(m_uiBases, n, "GetUIBase"); }
engine::Image* UIBase::GetImage(const std::string& n) { return GetComp(m_images, n, "GetImage"); }
engine::Text* UIBase::GetText(const std::string& n) { return GetComp(m_texts, n, "GetText"); }
engine::Text* UIBase::GetAdvancedText(const std::string& n) { return GetComp(m_advancedTexts, n, "GetAdvancedText"); }
engine::TextMesh* UIBase::GetTextMesh(const std::string& n) { return GetComp(m_textmeshs, n, "GetTextMesh"); }
engine::Toggle* UIBase::GetToggle(const std::string& n) { return GetComp(m_Toggle, n, "GetToggle"); }
engine::Button* UIBase::GetButton(const std::string& n) { return GetComp(m_buttons, n, "GetButton"); }
engine::InputField* UIBase::GetInputField(const std::string& n) { return GetComp(m_inputFields, n, "GetInputField"); }
engine::ScrollRect* UIBase::GetScrollRect(const std::string& n) { return GetComp(m_scrollRects, n, "GetScrollRect"); }
engine::RawImage* UIBase::GetRawImage(const std::string& n) { return GetComp(m_rawImages, n, "GetRawImage"); }
engine::Slider* UIBase::GetSlider(const std::string& n) { return GetComp(m_Sliders, n, "GetSlider"); }
engine::Canvas* UIBase::GetCanvas(const std::string& n) { return GetComp(m_Canvas, n, "GetCanvas"); }
ReusingScrollRect* UIBase::GetReusingScrollRect(const std::string& n) {
    return GetComp(m_reusingScrollRects, n, "GetReusingScrollRect");
}
LongPressAcceptor* UIBase::GetLongPressComp(const std::string& n) {
    return GetComp(m_longPressList, n, "GetLongPressComp");
}
DragAcceptor* UIBase::GetDragComp(const std::string& n) { return GetComp(m_dragList, n, "GetDragComp"); }

// ---- Listeners

void UIBase::AddOnClickListener(const std::string& buttonName, const InputEventHandle<InputUIOnClickEvent>& callback,
                                const std::string& parm, bool isAnimation) {
    // RemoveOnClickListener finds this record by a key built anew, so the button name, parm,
    // callback and this element's name and id must be the same at both times.
    auto info = InputUIEventProxy::GetOnClickListener(GetButton(buttonName), UIEventKey(), buttonName, parm, callback,
                                                      isAnimation);
    info->AddListener();
    m_OnClickEvents.push_back(info);
}

// The button is passed in, so compName is not looked up in the object table; it goes into the
// record as the name to find it by.
void UIBase::AddOnClickListenerByCreate(engine::Button* button, const std::string& compName,
                                        const InputEventHandle<InputUIOnClickEvent>& callback, const std::string& parm) {
    auto info = InputUIEventProxy::GetOnClickListener(button, UIEventKey(), compName, parm, callback, false);
    info->AddListener();
    m_OnClickEvents.push_back(info);
}

void UIBase::AddLongPressListener(const std::string& compName, const InputEventHandle<InputUILongPressEvent>& callback,
                                  const std::string& parm) {
    auto info = InputUIEventProxy::GetLongPressListener(GetLongPressComp(compName), UIEventKey(), compName, parm, callback);
    info->AddListener();
    m_LongPressEvents.push_back(info);
}

void UIBase::AddBeginDragListener(const std::string& compName,
                                  const InputEventHandle<InputUIOnBeginDragEvent>& callback, const std::string& parm) {
    auto info = InputUIEventProxy::GetOnBeginDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
    info->AddListener();
    m_BeginDragEvents.push_back(info);
}

void UIBase::AddOnDragListener(const std::string& compName, const InputEventHandle<InputUIOnDragEvent>& callback,
                               const std::string& parm) {
    auto info = InputUIEventProxy::GetOnDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
    info->AddListener();
    m_DragEvents.push_back(info);
}

void UIBase::AddEndDragListener(const std::string& compName, const InputEventHandle<InputUIOnEndDragEvent>& callback,
                                const std::string& parm) {
    auto info = InputUIEventProxy::GetOnEndDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
    info->AddListener();
    m_EndDragEvents.push_back(info);
}

// Registers at once and keeps key and handle in a record, which RemoveAllListener uses to undo the
// registration.
void UIBase::AddEventListener(const GlobalEvent::EnumKey& key, const EventHandle& handle) {
    EventHandRegisterInfo info;
    info.m_EventKey = key;
    info.m_hande = handle;
    GlobalEvent::AddEnumEvent(key, handle, false);
    m_EventListeners.push_back(std::move(info));
}

namespace {
template <class T>
std::shared_ptr<InputEventRegisterInfo> TakeRecord(std::vector<std::shared_ptr<InputEventRegisterInfo>>& list,
                                                   const std::string& key, const InputEventHandle<T>& callback,
                                                   bool remove) {
    // A match needs the same event type, event key and callback. The cast rejects records of
    // another event type; if the same listener was added twice, the first record is returned.
    for (auto it = list.begin(); it != list.end(); ++it) {
        auto* typed = dynamic_cast<InputEventRegisterInfoT<T>*>(it->get());
        if (!typed || typed->eventKey != key || !(typed->callBack == callback)) continue;
        // Copied before the erase, which destroys the list's own pointer, so the record stays
        // alive for the caller.
        auto found = *it;
        if (remove) list.erase(it);
        return found;
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<InputEventRegisterInfo> UIBase::GetClickRegisterInfo(
    const std::string& buttonName, const InputEventHandle<InputUIOnClickEvent>& callback, const std::string& parm) {
    auto r = TakeRecord(m_OnClickEvents, InputUIOnClickEvent::GetEventKey(UIEventKey(), buttonName, parm), callback, false);
    if (!r)
        throw std::runtime_error("GetClickRegisterInfo Exception not find RegisterInfo by " + buttonName + " parm " + parm);
    return r;
}

std::shared_ptr<InputEventRegisterInfo> UIBase::GetLongPressRegisterInfo(
    const std::string& compName, const InputEventHandle<InputUILongPressEvent>& callback, const std::string& parm) {
    auto r =
        TakeRecord(m_LongPressEvents, InputUILongPressEvent::GetEventKey(UIEventKey(), compName, parm), callback, false);
    if (!r)
        throw std::runtime_error("GetLongPressRegisterInfo Exception not find RegisterInfo by " + compName + " parm " +
                                 parm);
    return r;
}

void UIBase::RemoveOnClickListener(const std::string& buttonName, const InputEventHandle<InputUIOnClickEvent>& callback,
                                   const std::string& parm) {
    auto r = GetClickRegisterInfo(buttonName, callback, parm);
    // r came from this same list and a missing record has thrown already, so find cannot return
    // end. The record leaves the list before RemoveListener, and r keeps it alive until then.
    m_OnClickEvents.erase(std::find(m_OnClickEvents.begin(), m_OnClickEvents.end(), r));
    r->RemoveListener();
}

void UIBase::RemoveLongPressListener(const std::string& compName,
                                     const InputEventHandle<InputUILongPressEvent>& callback, const std::string& parm) {
    auto r = GetLongPressRegisterInfo(compName, callback, parm);
    m_LongPressEvents.erase(std::find(m_LongPressEvents.begin(), m_LongPressEvents.end(), r));
    r->RemoveListener();
}

// True means the key is still free, false that a record with it exists.
bool UIBase::GetRegister(const std::vector<std::shared_ptr<InputEventRegisterInfo>>& list, const std::string& eventKey) {
    for (const auto& r : list)
        if (r->eventKey == eventKey) return false;
    return true;
}

// ---- Items

UIBase* UIBase::CreateItem(const std::string& itemName, GameObject* parent, bool isActive) {
    return SetItem(SceneObjectManager::CreateObjectByPool(itemName, parent, isActive));
}

UIBase* UIBase::CreateItem(const std::string& itemName, const std::string& fatherName, bool isActive) {
    return CreateItem(itemName, GetChildObject(fatherName), isActive);
}

UIBase* UIBase::SetItem(GameObject* item) {
    if (!item) throw std::runtime_error("CreateItem Error : item is null");
    // The object comes from a pool, so whatever scale and position it was left with is replaced
    // before Init.
    item->transform()->SetLocalScale(engine::Vector3::one());
    item->transform()->SetLocalPosition(engine::Vector3::zero());
    UIBase* ui = item->GetComponent<UIBase>();
    if (!ui) throw std::runtime_error("CreateItem Error : ->" + item->name() + "<- don't have UIBase Component!");
    // The child's key contains this element's key, and the index keeps items of the same name
    // apart. The item enters m_ChildList after Init, so during its own OnInit the parent cannot
    // find it yet.
    ui->Init(UIEventKey(), m_childUIIndex);
    // Destroying one item does not free its index: after items 0, 1 and 2, destroying 1 still
    // gives the next item 3. CleanItem sets it back to 0.
    ++m_childUIIndex;
    m_ChildList.emplace_back(ui);
    return ui;
}

// An item that is null or no child of this element is ignored, so a second call for the same item
// does nothing. It leaves the list before Dispose, so code run by Dispose no longer finds it here.
void UIBase::DestroyItem(UIBase* item, bool isActive) {
    auto it = std::find(m_ChildList.begin(), m_ChildList.end(), engine::Ref<UIBase>(item));
    if (!item || it == m_ChildList.end()) return;
    m_ChildList.erase(it);
    item->Dispose();
    SceneObjectManager::DestroyObjectByPool(item->gameObject(), isActive);
}

// Dispose runs at once; delayTime is for the pool. The second argument picks the overload: a bool
// or a float is clear, but a plain int converts equally well to both and does not compile.
void UIBase::DestroyItem(UIBase* item, float delayTime) {
    auto it = std::find(m_ChildList.begin(), m_ChildList.end(), engine::Ref<UIBase>(item));
    if (!item || it == m_ChildList.end()) return;
    m_ChildList.erase(it);
    item->Dispose();
    SceneObjectManager::DestroyObjectByPool(item->gameObject(), delayTime);
}

void UIBase::CleanItem(bool isActive) {
    // The items are moved out first, so a DestroyItem called from an item's Dispose finds no match
    // and does not disturb the loop. Each item has its own GuardedCall.
    auto items = std::move(m_ChildList);
    m_ChildList.clear();
    for (auto& ref : items) {
        UIBase* item = ref.get();
        if (!item) continue;
        engine::GuardedCall(
            [&] {
                item->Dispose();
                SceneObjectManager::DestroyObjectByPool(item->gameObject(), isActive);
            },
            "CleanItem Error! UIName " + UIName() + " Exception :");
    }
    m_childUIIndex = 0;
}

// index counts from 1 among live items of that name, in creation order: with children A, B, A,
// index 2 of A is the third child. Index 0 or one too high throws; GetItemIsExist tells without
// throwing whether there is one at all.
UIBase* UIBase::GetItemByIndex(const std::string& itemName, int index) {
    int seen = 0;
    for (auto& ref : m_ChildList)
        if (UIBase* item = ref.get(); item && item->gameObject()->name() == itemName && ++seen == index) return item;
    throw std::runtime_error(UIName() + " GetItem Exception Dont find Item: " + itemName);
}

UIBase* UIBase::GetItemByKey(const std::string& uiEvenyKey) {
    for (auto& ref : m_ChildList)
        if (UIBase* item = ref.get(); item && item->UIEventKey() == uiEvenyKey) return item;
    throw std::runtime_error(UIName() + " GetItemByKey Exception Dont find Item: " + uiEvenyKey);
}

bool UIBase::GetItemIsExist(const std::string& itemName) {
    for (auto& ref : m_ChildList)
        if (UIBase* item = ref.get(); item && item->gameObject()->name() == itemName) return true;
    return false;
}

// ---- Setters

void UIBase::SetText(const std::string& textID, const std::string& content) {
    GetText(textID)->SetText(ReplaceNewlines(content));
}
void UIBase::SetAdvancedText(const std::string& textID, const std::string& content) {
    GetAdvancedText(textID)->SetText(ReplaceNewlines(content));
}
void UIBase::SetTextByLanguage(const std::string& textID, const std::string& contentID, const LanguageArgs& objs) {
    // value_or empties the label when the lookup yields nothing, so an old text does not stay.
    // Unlike SetText, the language setters do not turn a written backslash and n into a line
    // break.
    GetText(textID)->SetText(LanguageManager::GetContent(LanguageManager::c_defaultModuleKey, contentID, objs).value_or(""));
}
void UIBase::SetTextByLangeage(const std::string& textID, const std::string& moduleName, const std::string& contentID,
                               const LanguageArgs& objs) {
    GetText(textID)->SetText(LanguageManager::GetContent(moduleName, contentID, objs).value_or(""));
}
void UIBase::SetTextByLanguagePath(const std::string& textID, const std::string& languagePath, const LanguageArgs& objs) {
    GetText(textID)->SetText(LanguageManager::GetContentByKey(languagePath, objs).value_or(""));
}
void UIBase::SetTextColor(const std::string& textID, engine::Color color) { GetText(textID)->SetColor(color); }
void UIBase::SetImageColor(const std::string& imageName, engine::Color color) { GetImage(imageName)->SetColor(color); }
void UIBase::SetImageAlpha(const std::string& imageName, float alpha) {
    engine::Image* img = GetImage(imageName);
    engine::Color c = img->color();
    c.a = alpha;
    img->SetColor(c);
}
void UIBase::SetImageFillAmount(const std::string& imageName, float value) { GetImage(imageName)->SetFillAmount(value); }

void UIBase::SetImageSprite(const std::string& imageName, const std::string& spriteName, bool isNativeSize) {
    SetImageSprite(GetImage(imageName), spriteName, isNativeSize);
}

void UIBase::SetImageSprite(engine::Image* image, const std::string& spriteName, bool isNativeSize) {
    if (!ResourcesConfigManager::GetIsExitRes(spriteName)) {
        engine::Debug::LogError("SetImageSprite 资源不存在! ->" + spriteName + "<-");
        return;
    }
    UIHelperTool::SetImageSprite(image, spriteName, isNativeSize);
    // Counted after the sprite has been set, so a call that throws adds nothing. ClearLoadSprite
    // hands the count back: a sprite set three times, on one image or several, is released with 3.
    // Replacing it by another sprite does not lower its count.
    ++loadSpriteNames[spriteName];
}

void UIBase::SetInputText(const std::string& textID, const std::string& content) { GetInputField(textID)->SetText(content); }
void UIBase::SetMeshText(const std::string& textID, const std::string& content) { GetTextMesh(textID)->SetText(content); }
void UIBase::SetSlider(const std::string& sliderID, float value) { GetSlider(sliderID)->SetValue(value); }
void UIBase::SetActive(const std::string& gameObjectID, bool isShow) { GetChildObject(gameObjectID)->SetActive(isShow); }
void UIBase::SetEnabeled(const std::string& buttonID, bool enable) { GetButton(buttonID)->SetEnabled(enable); }
void UIBase::SetButtonInteractable(const std::string& buttonID, bool enable) {
    GetButton(buttonID)->SetInteractable(enable);
}
void UIBase::SetRectWidth(const std::string& transformID, float value, float height) {
    GetRectTransform(transformID)->SetSizeDelta({-2 * value, height});
}
void UIBase::SetWidth(const std::string& transformID, float width, float height) {
    GetRectTransform(transformID)->SetSizeDelta({width, height});
}
void UIBase::SetSizeDelta(float width, float height) {
    // A missing RectTransform is passed over silently here, while the setters that go through
    // GetRectTransform throw.
    if (engine::RectTransform* rt = RectTransform()) rt->SetSizeDelta({width, height});
}
void UIBase::SetPosition(const std::string& transformID, float x, float y, float z, bool islocal) {
    engine::RectTransform* rt = GetRectTransform(transformID);
    if (islocal)
        rt->SetLocalPosition({x, y, z});
    else
        rt->SetPosition({x, y, z});
}
void UIBase::SetAnchoredPosition(const std::string& transformID, float x, float y) {
    GetRectTransform(transformID)->SetAnchoredPosition({x, y});
}
void UIBase::SetScale(const std::string& transformID, float x, float y, float z) {
    GetChildObject(transformID)->transform()->SetLocalScale({x, y, z});
}

// ---- Tweens, sprites, model previews

void UIBase::AddAnimData(const std::shared_ptr<AnimData>& data) { animDataList.push_back(data); }

// The list is emptied before the tweens are stopped, so an AnimData added meanwhile lands in the
// fresh list and is not lost.
void UIBase::CleanAnim() {
    auto list = std::move(animDataList);
    animDataList.clear();
    for (auto& a : list) AnimSystem::StopAnim(a, false);
}

void UIBase::ClearLoadSprite() {
    for (const auto& [name, times] : loadSpriteNames) ResourceManager::DestoryAssetsCounter(name, times);
    loadSpriteNames.clear();
}

std::shared_ptr<UIModelShowData> UIBase::CreateModelShow(const std::string& modelName,
                                                         const std::optional<std::string>& layerName,
                                                         const UIModelShowOptions& options) {
    auto data = UIModelShowTool::CreateModelData(modelName, layerName, options);
    modelList.push_back(data);
    return data;
}

std::shared_ptr<UIModelShowData> UIBase::SetRawImageByModelShowCamera(const std::string& rawImageName,
                                                                      const std::string& modelName,
                                                                      const std::optional<std::string>& layerName,
                                                                      const UIModelShowOptions& options) {
    // Looked up first, so a wrong image name throws before a model is created for it.
    engine::RawImage* raw = GetRawImage(rawImageName);
    auto data = CreateModelShow(modelName, layerName, options);
    raw->SetTexture(std::static_pointer_cast<engine::Asset>(data->renderTexture));
    return data;
}

namespace {
// Without a camera root the scale is one, so both conversions return the position unchanged.
engine::Vector3 RootScale(const std::string& cameraKey) {
    engine::GameObject* root = CallUpward(&IUIRoot::UICameraRoot, cameraKey);
    return root ? root->transform()->localScale() : engine::Vector3::one();
}
}  // namespace

// Divides each axis by the root's scale, and UIPosToWorldPos multiplies by it again: with a scale
// of 0.01, world x 1.5 is UI x 150. The root's position is not taken into account, and its scale
// must not be 0 on an axis.
engine::Vector3 UIBase::WorldPosToUIPos(engine::Vector3 worldPos, const std::string& cameraKey) {
    const engine::Vector3 s = RootScale(cameraKey);
    return {worldPos.x / s.x, worldPos.y / s.y, worldPos.z / s.z};
}

engine::Vector3 UIBase::UIPosToWorldPos(engine::Vector3 uiPos, const std::string& cameraKey) {
    return uiPos.Scaled(RootScale(cameraKey));
}

// Data that is not in modelList is left alone, so removing the same preview twice disposes it
// once.
void UIBase::RemoveModelShowCamera(const std::shared_ptr<UIModelShowData>& data) {
    auto it = std::find(modelList.begin(), modelList.end(), data);
    if (it == modelList.end()) return;
    modelList.erase(it);
    UIModelShowTool::DisposeModelShow(data);
}

void UIBase::CleanModelShowCameraList() {
    auto list = std::move(modelList);
    modelList.clear();
    for (auto& m : list) UIModelShowTool::DisposeModelShow(m);
}

// ---- Guide

GuideHeightLightComponent* UIBase::SetGuideMode(const std::string& objName, int order) {
    return SetGuideMode(GetGuideFixObject(objName), order);
}

// Adds the component once per object. Null comes back for a null object and also for one already
// in guide mode, so callers must check the result before using it.
GuideHeightLightComponent* UIBase::SetGuideMode(GameObject* go, int order) {
    if (!go) return nullptr;
    for (auto& [obj, comp] : m_CreateCanvasDict)
        if (obj.get() == go) return nullptr;
    auto* comp = go->AddComponent<GuideHeightLightComponent>();
    comp->order = order;
    m_CreateCanvasDict.emplace_back(go, comp);
    return comp;
}

GuideHeightLightComponent* UIBase::SetItemGuideMode(const std::string& itemName, int order) {
    return SetGuideMode(GetGuideDynamicCreateItem(itemName), order);
}

GuideHeightLightComponent* UIBase::SetItemGuideModeByIndex(const std::string& itemName, int index, int order) {
    return SetGuideMode(GetItemByIndex(itemName, index)->gameObject(), order);
}

GuideHeightLightComponent* UIBase::SetSelfGuideMode(int order) { return SetGuideMode(gameObject(), order); }

void UIBase::CancelGuideModel(GameObject* go) {
    if (!go) {
        engine::Debug::LogError("go is null");
        return;
    }
    for (auto it = m_CreateCanvasDict.begin(); it != m_CreateCanvasDict.end(); ++it) {
        if (it->first.get() != go) continue;
        if (GuideHeightLightComponent* comp = it->second.get()) {
            comp->ClearGuide();
            GameObject::DestroyImmediate(comp);
        }
        m_CreateCanvasDict.erase(it);
        // The erase has made the iterator invalid, and SetGuideMode allows one entry per object,
        // so there is nothing more to look for.
        return;
    }
}

void UIBase::ClearGuideModel() {
    // CancelGuideModel erases from m_CreateCanvasDict, so the loop walks a copy.
    auto snapshot = m_CreateCanvasDict;
    for (auto& [obj, comp] : snapshot) {
        if (GameObject* go = obj.get()) {
            CancelGuideModel(go);
        } else if (GuideHeightLightComponent* c = comp.get()) {
            c->ClearGuide();
        }
    }
    // Items keep guide entries of their own, so the call goes down through the item tree.
    for (auto& ref : m_ChildList)
        if (UIBase* item = ref.get()) item->ClearGuideModel();
    // Removes what CancelGuideModel could not reach: entries whose object is gone.
    m_CreateCanvasDict.clear();
}

std::vector<GameObject*> UIBase::GetHeightLightObjects() {
    std::vector<GameObject*> out;
    for (auto& [obj, comp] : m_CreateCanvasDict)
        if (GameObject* go = obj.get()) out.push_back(go);
    return out;
}

// In "a.b.c" a is found as a UIBase, b must carry a UIBase whose table holds c, and c can be any
// object. A path without a dot is a plain child name. A part that cannot be resolved throws.
GameObject* UIBase::GetGuideFixObject(const std::string& path) {
    if (path.find('.') == std::string::npos) return GetChildObject(path);
    std::vector<std::string> parts = Split(path, '.');
    UIBase* element = GetUIBase(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        GameObject* go = element->GetChildObject(parts[i]);
        if (i + 1 == parts.size()) return go;
        UIBase* next = go->GetComponent<UIBase>();
        if (!next) throw std::runtime_error(UIName() + " GetGuideFixObject ->" + parts[i] + "<- is no UIBase !");
        element = next;
    }
    return element->gameObject();
}

// Resolves a path with indexed items. For "Panel.Row[1].Icon" the first call finds the child Panel
// and passes "Row[1].Icon" on to it; there the second live item named Row is taken, and its child
// Icon is the result. An item that is not found is logged and gives null, but an unknown child
// name throws from GetChildObject.
GameObject* UIBase::GetGuideDynamicCreateItem(const std::string& itemName) {
    if (itemName.empty()) {
        engine::Debug::LogError("GetGuideDynamicCreateItem itemName is Null!! ");
        return nullptr;
    }
    engine::Debug::Log("GetGuideDynamicCreateItem.itemName :" + itemName);
    std::vector<std::string> parts = Split(itemName, '.');
    const std::string& first = parts[0];
    GameObject* result = nullptr;
    const size_t open = first.find('[');
    if (open == std::string::npos) {
        // A named child element; a path of that one part is the child itself.
        if (parts.size() == 1) return GetChildObject(first);
        return GetUIBase(first)->GetGuideDynamicCreateItem(itemName.substr(first.size() + 1));
    }
    const size_t close = first.find(']', open);
    const std::string name = first.substr(0, open);
    // For "Row[1]" open is 3 and close 5, so one character is read. Without a closing bracket the
    // rest of the part is read; text with no number at its start makes stoi throw.
    int n = std::stoi(first.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    const int count = static_cast<int>(m_ChildList.size());
    if (n < 0) n += count;
    engine::Debug::Log("UIBase : Index :" + std::to_string(n) + "  firstName :" + name +
                       " m_ChildList:" + std::to_string(count));
    UIBase* found = nullptr;
    int seen = 0;
    for (auto& ref : m_ChildList) {
        UIBase* item = ref.get();
        if (!item) continue;
        engine::Debug::Log("Item:" + item->ToString());
        if (item->gameObject()->name() != name) continue;
        // seen is compared before it is raised, so the count starts at 0: Row[0] is the item that
        // GetItemByIndex finds with 1.
        if (seen++ == n) {
            found = item;
            break;
        }
    }
    if (found) {
        if (parts.size() > 1) {
            const std::string rest = itemName.substr(first.size() + 1);
            engine::Debug::Log("childName:" + parts[1]);
            // An index in the next part means an item of the found element, so that element
            // resolves the rest; otherwise the names are walked through the object tables.
            if (parts[1].find('[') != std::string::npos) {
                engine::Debug::Log("childName:" + rest);
                result = found->GetGuideDynamicCreateItem(rest);
            } else {
                engine::Debug::Log("afterNames :" + rest + "  UIBase:" + TypeName());
                std::vector<std::string> after = Split(rest, '.');
                UIBase* element = found;
                for (size_t i = 0; i < after.size(); ++i) {
                    GameObject* go = element->GetChildObject(after[i]);
                    if (i + 1 == after.size()) {
                        result = go;
                        break;
                    }
                    element = go->GetComponent<UIBase>();
                    // Where GetGuideFixObject throws for a middle part without a UIBase, this walk
                    // ends with no result, which is logged below.
                    if (!element) break;
                }
            }
        } else {
            result = found->gameObject();
        }
    }
    if (!result)
        engine::Debug::LogError("GetGuideDynamicCreateItem error :UIEventKey " + UIEventKey() + "itemName " + itemName);
    return result;
}

MUSEUM_REGISTER_TYPE(UIBase, engine::Behaviour);
