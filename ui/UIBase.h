/*
 * Gives a UI element access to its children by name and keeps the records needed to undo what it
 * has registered or created. A name leads through GetChildObject to an object and through GetComp
 * to a component, which is then cached in the map for its type and tested for destruction on later
 * use. Awake resolves the template's object list, while Init supplies the id that goes into the
 * event key, so names depend on the first step and listeners on the second. Listener records,
 * child items, tweens and model previews sit in lists on the element, so teardown can work from
 * these instead of searching the scene.
 */
#pragma once
// The base of every UI element: windows, list cells, nested panels and
// created items.
//
//   identity      UIName (the object name, or parent key "_" object name),
//                 UIID, UIEventKey = UIName "@" UIID; it names the element's
//                 input events
//   lookup        children by name from the template's list m_objectList,
//                 one cache per component kind; a miss throws
//   listeners     every input and framework listener registered here is
//                 recorded, so RemoveAllListener takes them all away
//   items         created from the scene-object pool, disposed with it
//   guide         lifts named or created children above the guide's mask
//
// Template values: "m_objectList": paths of the named children, relative to
// the element's object ("Panel/Ok"). Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalEvent.h"
#include "app/LanguageManager.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/InputDispatcher.h"
#include "ui/InputUIEvents.h"
#include "ui/UILifeCycleInterface.h"

namespace engine {
class Button;
class Canvas;
class Image;
class InputField;
class RawImage;
class RectTransform;
class ScrollRect;
class Slider;
class Sprite;
class Text;
class TextMesh;
class Toggle;
class SpriteRenderer;
}  // namespace engine

// Forward declarations are enough for the pointers, Ref and shared_ptr members below. A source
// file that uses GetComp with one of these types should include that type's header, because the
// template calls GetComponent<T> there.
class AnimData;
class DragAcceptor;
class GuideHeightLightComponent;
class InputEventRegisterInfo;
class LongPressAcceptor;
class ReusingScrollRect;
class UIJoyStick;
class UIJoyStickBase;
#include "ui/UIModelShowTool.h"

// Two life cycles meet in this class: the engine's Awake and the UI's Init and Dispose. Awake does
// nothing here beyond ResolveObjectList, so an element that is awake may still have no id and
// should not be taken as initialised.
class UIBase : public engine::Behaviour, public UILifeCycleInterface {
public:
    // ---- fields
    engine::Ref<engine::Canvas> m_canvas;
    // Part of the event key, so -1 marks an element that has not been given an id yet. Two
    // elements with the same name are told apart by this number alone.
    int m_UIID = -1;
    // Optional, so that "no name yet" differs from an empty name. Read it through UIName(), since
    // using the optional directly while it is unset is undefined.
    std::optional<std::string> m_UIName;
    std::vector<engine::Ref<engine::GameObject>> m_objectList;
    std::vector<std::string> m_objectPaths;  // template form of m_objectList

    // Framework events whose Refresh UIWindowBase::AddEventListener subscribed.
    std::vector<GlobalEvent::EnumKey> m_EventNames;
    // Records of the handlers added with AddEventListener, kept so that RemoveAllListener can find
    // them. They are separate from m_EventNames, which belongs to the window's own Refresh
    // subscriptions.
    std::vector<EventHandRegisterInfo> m_EventListeners;
    // One list per kind of input event, so a search for a click record never meets a drag record.
    // The records have shared ownership: a holder can go on using one after it has left its list.
    std::vector<std::shared_ptr<InputEventRegisterInfo>> m_OnClickEvents, m_LongPressEvents, m_DragEvents,
        m_BeginDragEvents, m_EndDragEvents;
    // A Ref does not keep its object alive and yields null once that object is destroyed, so test
    // get() when walking this list.
    std::vector<engine::Ref<UIBase>> m_ChildList;
    int m_childUIIndex = 0;
    std::map<std::string, int> loadSpriteNames;
    std::vector<std::shared_ptr<UIModelShowData>> modelList;
    // Plain pointers, which unlike a Ref do not turn null when their target dies. A component
    // added here has to live at least as long as its entry, and the type shows no ownership.
    std::vector<UILifeCycleInterface*> m_lifeComponent;
    // A vector of pairs in spite of its name: finding an object means a linear search, and the
    // container itself does not stop one object from being entered twice.
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Ref<GuideHeightLightComponent>>> m_CreateCanvasDict;
    std::vector<std::shared_ptr<AnimData>> animDataList;

    // ---- life cycle and identity
    void Init(const std::string& UIEventKey, int id) override;
    // For an element that gets no key from its caller: InitAs receives nullopt, which it can tell
    // apart from an empty string.
    void Init(int id) { InitAs(std::nullopt, id); }
    void Dispose() override;
    // OnInit and OnUIDestroy are hooks for subclasses. Both are empty here, so an override has no
    // need to call the base version.
    virtual void OnInit() {}
    virtual void OnUIDestroy() {}
    // Virtual, so a subclass can drop listeners of its own as well. Such an override must also
    // call this version, or the listeners recorded in the lists above stay registered.
    virtual void RemoveAllListener();

    void AddLifeCycleComponent(UILifeCycleInterface* component);
    void DisposeLifeComponent();
    void CreateObjectTable();
    void ClearObject();

    int UIID() const { return m_UIID; }
    const std::string& UIName();
    // Replaces the stored name and nothing else: records already in the listener lists are left as
    // they are. Because the event key is built from the name, set the name before adding
    // listeners; a later change makes the element's key differ from the one they were added under.
    void SetUIName(std::string name) { m_UIName = std::move(name); }
    std::string UIEventKey();
    engine::RectTransform* RectTransform();

    // ---- named children
    bool HaveObject(const std::string& name) const;
    // Not const, unlike HaveObject, so it may alter the element's lookup tables; a caller holding
    // a const element can use HaveObject only.
    bool GetHasChildObject(const std::string& name);
    // A name that is not in the list throws instead of giving null. GetComp relies on this and
    // uses the result without a test.
    engine::GameObject* GetChildObject(const std::string& name);
    engine::Vector3 GetPosition(const std::string& name, bool islocal);

    // The getters from here on throw when the child or its component is absent, so ask HaveObject
    // first when a child is optional. Do not store the returned pointer for long: it dangles once
    // the object is destroyed, whereas a new call notices the loss.
    engine::RectTransform* GetRectTransform(const std::string& name);
    UIBase* GetUIBase(const std::string& name);
    engine::Image* GetImage(const std::string& name);
    engine::Text* GetText(const std::string& name);
    // Returns the same type as GetText but has its own cache, m_advancedTexts, so the same name
    // may be held in both maps.
    engine::Text* GetAdvancedText(const std::string& name);
    engine::TextMesh* GetTextMesh(const std::string& name);
    engine::Toggle* GetToggle(const std::string& name);
    engine::Button* GetButton(const std::string& name);
    engine::InputField* GetInputField(const std::string& name);
    engine::ScrollRect* GetScrollRect(const std::string& name);
    engine::RawImage* GetRawImage(const std::string& name);
    engine::Slider* GetSlider(const std::string& name);
    engine::Canvas* GetCanvas(const std::string& name);
    ReusingScrollRect* GetReusingScrollRect(const std::string& name);
    // Defined with the joysticks (UIJoyStick.cpp).
    UIJoyStick* GetJoyStick(const std::string& name);
    UIJoyStickBase* GetJoyStick_ro(const std::string& name);
    LongPressAcceptor* GetLongPressComp(const std::string& name);
    DragAcceptor* GetDragComp(const std::string& name);

    // ---- listeners
    void AddOnClickListener(const std::string& buttonName, const InputEventHandle<InputUIOnClickEvent>& callback,
                            const std::string& parm = {}, bool isAnimation = false);
    // For a button created at run time, which has no path in the template's list and so cannot be
    // found by name. The caller hands over the button itself, with compName as its name.
    void AddOnClickListenerByCreate(engine::Button* button, const std::string& compName,
                                    const InputEventHandle<InputUIOnClickEvent>& callback, const std::string& parm = {});
    void AddLongPressListener(const std::string& compName, const InputEventHandle<InputUILongPressEvent>& callback,
                              const std::string& parm = {});
    void AddBeginDragListener(const std::string& compName, const InputEventHandle<InputUIOnBeginDragEvent>& callback,
                              const std::string& parm = {});
    void AddOnDragListener(const std::string& compName, const InputEventHandle<InputUIOnDragEvent>& callback,
                           const std::string& parm = {});
    void AddEndDragListener(const std::string& compName, const InputEventHandle<InputUIOnEndDragEvent>& callback,
                            const std::string& parm = {});
    // A framework event handler (persistent), removed by RemoveAllListener.
    void AddEventListener(const GlobalEvent::EnumKey& key, const EventHandle& handle);
    // Lets callers pass an enumerator of any enum type; GlobalEvent::Key turns it into the EnumKey
    // that the overload above records. The enable_if condition takes this template out of
    // consideration for arguments that are not enums.
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    void AddEventListener(E key, const EventHandle& handle) {
        AddEventListener(GlobalEvent::Key(key), handle);
    }
    // The parm used at registration is not implied here: leaving it out means an empty string, so
    // a listener added with a parm should be removed with the same one.
    void RemoveOnClickListener(const std::string& buttonName, const InputEventHandle<InputUIOnClickEvent>& callback,
                               const std::string& parm = {});
    void RemoveLongPressListener(const std::string& compName, const InputEventHandle<InputUILongPressEvent>& callback,
                                 const std::string& parm = {});
    std::shared_ptr<InputEventRegisterInfo> GetClickRegisterInfo(const std::string& buttonName,
                                                                 const InputEventHandle<InputUIOnClickEvent>& callback,
                                                                 const std::string& parm = {});
    std::shared_ptr<InputEventRegisterInfo> GetLongPressRegisterInfo(
        const std::string& compName, const InputEventHandle<InputUILongPressEvent>& callback, const std::string& parm = {});
    // True when no record of the list has that key.
    static bool GetRegister(const std::vector<std::shared_ptr<InputEventRegisterInfo>>& list, const std::string& eventKey);

    // ---- items
    UIBase* CreateItem(const std::string& itemName, engine::GameObject* parent, bool isActive);
    UIBase* CreateItem(const std::string& itemName, const std::string& fatherName, bool isActive = true);
    UIBase* SetItem(engine::GameObject* item);
    void DestroyItem(UIBase* item, bool isActive = true);
    // Write the delay as a float. DestroyItem(item, 0.5f) picks this overload and
    // DestroyItem(item, true) the one above, but 0.5 or 1 converts equally well to bool and float,
    // so the call is ambiguous and does not compile.
    void DestroyItem(UIBase* item, float delayTime);
    void CleanItem(bool isActive = true);
    UIBase* GetItemByIndex(const std::string& itemName, int index);
    // Takes a whole event key, such as "Cell@4", and so can single out one of several items
    // created under the same name.
    UIBase* GetItemByKey(const std::string& uiEvenyKey);
    bool GetItemIsExist(const std::string& itemName);

    // ---- setters on named children
    void SetText(const std::string& textID, const std::string& content);
    void SetAdvancedText(const std::string& textID, const std::string& content);
    void SetTextByLanguage(const std::string& textID, const std::string& contentID, const LanguageArgs& objs = {});
    // The spelling differs from SetTextByLanguage, so the two are not overloads. This one takes a
    // module name between the text's name and the content id; both are strings, so the compiler
    // cannot notice a swap.
    void SetTextByLangeage(const std::string& textID, const std::string& moduleName, const std::string& contentID,
                           const LanguageArgs& objs = {});
    void SetTextByLanguagePath(const std::string& textID, const std::string& languagePath, const LanguageArgs& objs = {});
    void SetTextStyle(const std::string&, const std::string&) {}
    void SetTextColor(const std::string& textID, engine::Color color);
    void SetImageColor(const std::string& imageName, engine::Color color);
    void SetImageAlpha(const std::string& imageName, float alpha);
    void SetImageFillAmount(const std::string& imageName, float value);
    void SetImageSprite(const std::string& imageName, const std::string& spriteName, bool isNativeSize = false);
    void SetImageSprite(engine::Image* image, const std::string& spriteName, bool isNativeSize = false);
    void SetInputText(const std::string& textID, const std::string& content);
    void SetMeshText(const std::string& textID, const std::string& content);
    void SetSlider(const std::string& sliderID, float value);
    void SetActive(const std::string& gameObjectID, bool isShow);
    void SetEnabeled(const std::string& buttonID, bool enable);
    void SetButtonInteractable(const std::string& buttonID, bool enable);
    void SetRectWidth(const std::string& transformID, float value, float height);
    void SetWidth(const std::string& transformID, float width, float height);
    void SetSizeDelta(float width, float height);
    void SetPosition(const std::string& transformID, float x, float y, float z, bool islocal);
    void SetAnchoredPosition(const std::string& transformID, float x, float y);
    void SetScale(const std::string& transformID, float x, float y, float z);

    // ---- tweens, sprites and model previews released with the element
    void AddAnimData(const std::shared_ptr<AnimData>& data);
    void CleanAnim();
    void ClearLoadSprite();
    // A model preview recorded with this element, shown in the named raw image.
    std::shared_ptr<UIModelShowData> SetRawImageByModelShowCamera(const std::string& rawImageName,
                                                                  const std::string& modelName,
                                                                  const std::optional<std::string>& layerName = std::nullopt,
                                                                  const UIModelShowOptions& options = {});
    std::shared_ptr<UIModelShowData> CreateModelShow(const std::string& modelName,
                                                     const std::optional<std::string>& layerName = std::nullopt,
                                                     const UIModelShowOptions& options = {});
    void RemoveModelShowCamera(const std::shared_ptr<UIModelShowData>& data);
    void CleanModelShowCameraList();

    // ---- guide
    GuideHeightLightComponent* SetGuideMode(const std::string& objName, int order = 1);
    GuideHeightLightComponent* SetGuideMode(engine::GameObject* go, int order = 1);
    GuideHeightLightComponent* SetItemGuideMode(const std::string& itemName, int order = 1);
    GuideHeightLightComponent* SetItemGuideModeByIndex(const std::string& itemName, int index, int order = 1);
    GuideHeightLightComponent* SetSelfGuideMode(int order = 1);
    void CancelGuideModel(engine::GameObject* go);
    void ClearGuideModel();
    std::vector<engine::GameObject*> GetHeightLightObjects();
    engine::GameObject* GetGuideFixObject(const std::string& path);
    engine::GameObject* GetGuideDynamicCreateItem(const std::string& itemName);

    // ---- coordinates: divided, resp. multiplied, by the local scale of the
    // root of that UI camera entry
    static engine::Vector3 WorldPosToUIPos(engine::Vector3 worldPos, const std::string& cameraKey = {});
    // Inverse of WorldPosToUIPos for the same cameraKey. With a root scale of 0.5, world x 10
    // becomes UI x 10 / 0.5 = 20, and 20 * 0.5 gives 10 again. Different keys may mean different
    // scales, so keep to one key for a round trip.
    static engine::Vector3 UIPosToWorldPos(engine::Vector3 uiPos, const std::string& cameraKey = {});

    // ---- engine
    void Awake() override { ResolveObjectList(); }
    void LoadEditorValues(const nlohmann::json& values) override;

protected:
    void InitAs(const std::optional<std::string>& key, int id);

private:
    // The component T of a named child, cached until it is destroyed; a
    // missing one throws "<UIName> <getter> -><name><- is Null !".
    template <class T>
    T* GetComp(std::map<std::string, engine::Ref<T>>& cache, const std::string& name, const char* getter);
    // GetComp replaces dead entries by itself but trusts a live one. If a name comes to mean
    // another object while the old one still exists, the cached component is returned until its
    // map is cleared.
    void ClearCaches();
    // Called from Awake. A subclass that overrides Awake replaces that call, so it must call
    // UIBase::Awake for the template paths to be resolved.
    void ResolveObjectList();
    std::string InputKey() { return UIEventKey(); }

    // A flag of its own, because an empty m_objects cannot tell a table not yet built from an
    // element without named children.
    bool m_objectsBuilt = false;
    std::map<std::string, engine::Ref<engine::GameObject>> m_objects;
    std::map<std::string, engine::Ref<UIBase>> m_uiBases;
    std::map<std::string, engine::Ref<engine::Image>> m_images;
    std::map<std::string, engine::Ref<engine::Text>> m_texts, m_advancedTexts;
    std::map<std::string, engine::Ref<engine::TextMesh>> m_textmeshs;
    std::map<std::string, engine::Ref<engine::Button>> m_buttons;
    std::map<std::string, engine::Ref<engine::ScrollRect>> m_scrollRects;
    std::map<std::string, engine::Ref<ReusingScrollRect>> m_reusingScrollRects;
    std::map<std::string, engine::Ref<engine::RawImage>> m_rawImages;
    std::map<std::string, engine::Ref<engine::RectTransform>> m_rectTransforms;
    std::map<std::string, engine::Ref<engine::InputField>> m_inputFields;
    std::map<std::string, engine::Ref<engine::Slider>> m_Sliders;
    std::map<std::string, engine::Ref<engine::Canvas>> m_Canvas;
    std::map<std::string, engine::Ref<engine::Toggle>> m_Toggle;
    std::map<std::string, engine::Ref<UIJoyStick>> m_joySticks;
    std::map<std::string, engine::Ref<UIJoyStickBase>> m_joySticks_ro;
    std::map<std::string, engine::Ref<LongPressAcceptor>> m_longPressList;
    std::map<std::string, engine::Ref<DragAcceptor>> m_dragList;
    engine::Ref<engine::RectTransform> m_rectTransform;
};

template <class T>
T* UIBase::GetComp(std::map<std::string, engine::Ref<T>>& cache, const std::string& name, const char* getter) {
    // Finding an entry is not enough, as its component may have been destroyed. Erasing the dead
    // entry before the new lookup means that none is left behind if that lookup throws.
    if (auto it = cache.find(name); it != cache.end()) {
        if (T* c = it->second.get()) return c;
        cache.erase(it);  // destroyed since: looked up again
    }
    engine::GameObject* go = GetChildObject(name);
    T* c = go->GetComponent<T>();
    // A null name in a UIBase accessor shows up here with its context: getter "GetImage" and name
    // "Icon" on an element named "Shop" give "Shop GetImage ->Icon<- is Null !".
    if (!c) throw std::runtime_error(UIName() + " " + getter + " ->" + name + "<- is Null !");
    // Reached on success only. Failures are not cached, so a component added to the child later is
    // found by the next call.
    cache[name] = engine::Ref<T>(c);
    return c;
}
