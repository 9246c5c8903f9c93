/*
 * Connects UI widgets to the input bus. A Get...Listener call fills a pooled record with the event
 * key, the callback and the names; AddListener on a widget record then hooks both the bus and the
 * widget. When the widget fires, the record calls the matching Dispatch method, which builds an
 * event from the same names and sends it to the dispatcher of its class, and that one calls the
 * handlers under the event's key. RemoveListener undoes both hooks and parks the record, so a
 * record must not be used after it.
 */
#include "ui/InputUIEventProxy.h"

#include "app/BehaviourRuntime.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/DragAcceptor.h"
#include "ui/LongPressAcceptor.h"

namespace {

// The press tween: to 0.8 over 0.05 s, back to 1.0 over 0.05 s (real time,
// so a frozen time scale does not hold the button), then the dispatch. The
// button is interactable again at the end whatever happened meanwhile.
engine::Routine PressAnimation(engine::Ref<engine::Button> button, std::string UIName, std::string comp,
                               std::string parm) {
    // The parameters are taken by value, so the coroutine keeps its own copies and does not depend
    // on the click record, which may be back in its pool before the tween ends.
    const float half = 0.05f;
    for (int phase = 0; phase < 2; ++phase) {
        const float from = phase == 0 ? 1.0f : 0.8f, to = phase == 0 ? 0.8f : 1.0f;
        float t = 0;
        // Each phase takes at least one frame, because the wait comes before the test. With frames
        // of 0.016 s, t runs 0.016, 0.032, 0.048, 0.064, so a phase lasts four frames; the excess
        // is not carried into the next phase.
        while (t < half) {
            co_await engine::NextFrame{};
            t += engine::Time::unscaledDeltaTime;
            engine::Button* b = button.get();
            // A button that is gone ends the routine here, so its click is not dispatched.
            if (!b) co_return;
            // Capped at 1 so that a long frame lands exactly on the target scale. In the first
            // phase t = 0.016 gives k = 0.32 and a scale of 1.0 - 0.2 * 0.32 = 0.936.
            const float k = t >= half ? 1.0f : t / half;
            const float s = from + (to - from) * k;
            b->transform()->SetLocalScale({s, s, s});
        }
    }
    // While the proxies are inactive this returns without an event, and the button is still
    // released below.
    InputUIEventProxy::DispatchOnClickEvent(UIName, comp, parm);
    // Fetched again because a click handler may have destroyed the button.
    if (engine::Button* b = button.get()) b->SetInteractable(true);
}

}  // namespace

// ---- Records

void InputButtonClickRegisterInfo::OnClick() {
    engine::Button* button = m_button.get();
    if (!button) return;
    // Blocks further clicks until this one is finished. Both paths below have to undo it: the
    // animated one at the end of the coroutine, the direct one through the guard object.
    button->SetInteractable(false);
    if (m_isAnimation) {
        BehaviourRuntime::Instance()->StartCoroutine(PressAnimation(m_button, m_UIName, m_componentName, m_pram));
        return;
    }
    // Interactable again even when a handler throws.
    struct Restore {
        // The guard holds its own reference: a handler may call RemoveListener on this record,
        // which sets m_button to null before the destructor runs.
        engine::Ref<engine::Button> b;
        ~Restore() {
            if (engine::Button* live = b.get()) live->SetInteractable(true);
        }
    } restore{m_button};
    InputUIEventProxy::DispatchOnClickEvent(m_UIName, m_componentName, m_pram);
}

// The bus is hooked before the widget, so the callback is in place when the first click arrives.
// The lambda captures the raw record pointer, and the same pointer is the token RemoveListener
// uses to find it; the record must therefore stay alive until it is removed. With no button, just
// the bus side is registered.
void InputButtonClickRegisterInfo::AddListener() {
    InputEventRegisterInfoT<InputUIOnClickEvent>::AddListener();
    if (engine::Button* b = m_button.get()) b->onClick.AddListener([this] { OnClick(); }, this);
}

// The order matters: the button is needed to unhook the click, and the base call comes last
// because it clears the callback and parks the record, after which another caller may be given it.
void InputButtonClickRegisterInfo::RemoveListener() {
    if (engine::Button* b = m_button.get()) b->onClick.RemoveListener(this);
    m_button = nullptr;
    InputEventRegisterInfoT<InputUIOnClickEvent>::RemoveListener();
}

// Overrides the base so that the record goes back to the pool GetOnClickListener draws from; the
// base version would park it among the plain records of the same event type. shared_from_this
// needs the record to be owned by a shared_ptr.
void InputButtonClickRegisterInfo::ReturnToPool() {
    HeapObjectPool<InputButtonClickRegisterInfo>::PutObject(
        std::static_pointer_cast<InputButtonClickRegisterInfo>(shared_from_this()));
}

// Works like the click record: bus first, then the acceptor, with the record pointer as the token
// for removal. The names are read when the press fires, and the type reported by the acceptor is
// passed on unchanged.
void InputlongPressRegisterInfo::AddListener() {
    InputEventRegisterInfoT<InputUILongPressEvent>::AddListener();
    if (LongPressAcceptor* a = m_acceptor.get())
        a->OnLongPress.Add(this, [this](InputUIEventType type) {
            InputUIEventProxy::DispatchLongPressEvent(m_UIName, m_componentName, m_pram, type);
        });
}

// The acceptor is unhooked while m_acceptor still points to it; the base call parks the record and
// so has to be last.
void InputlongPressRegisterInfo::RemoveListener() {
    if (LongPressAcceptor* a = m_acceptor.get()) a->OnLongPress.Remove(this);
    m_acceptor = nullptr;
    InputEventRegisterInfoT<InputUILongPressEvent>::RemoveListener();
}

void InputlongPressRegisterInfo::ReturnToPool() {
    HeapObjectPool<InputlongPressRegisterInfo>::PutObject(
        std::static_pointer_cast<InputlongPressRegisterInfo>(shared_from_this()));
}

namespace {
// Picks the acceptor's delegate for the event class at compile time, so that adding and removing
// use the same one. The last branch takes every other T, so a new drag event class needs its own
// branch here and in DispatchDrag.
template <class T>
InputUIEventDragCallBack& DelegateOf(DragAcceptor* a) {
    if constexpr (std::is_same_v<T, InputUIOnBeginDragEvent>) return a->m_OnBeginDrag;
    else if constexpr (std::is_same_v<T, InputUIOnDragEvent>) return a->m_OnDrag;
    else return a->m_OnEndDrag;
}
template <class T>
void DispatchDrag(const std::string& n, const std::string& c, const std::string& p, const engine::PointerEventData& d) {
    if constexpr (std::is_same_v<T, InputUIOnBeginDragEvent>) InputUIEventProxy::DispatchBeginDragEvent(n, c, p, d);
    else if constexpr (std::is_same_v<T, InputUIOnDragEvent>) InputUIEventProxy::DispatchDragEvent(n, c, p, d);
    else InputUIEventProxy::DispatchEndDragEvent(n, c, p, d);
}
}  // namespace

// One body serves the three drag events; T selects both the acceptor delegate to listen on and the
// dispatch method to call. The captured record pointer must stay valid until RemoveListener.
template <class T>
void InputDragRegisterInfoT<T>::AddListener() {
    InputEventRegisterInfoT<T>::AddListener();
    if (DragAcceptor* a = m_acceptor.get())
        DelegateOf<T>(a).Add(this, [this](engine::PointerEventData& e) {
            DispatchDrag<T>(m_UIName, m_componentName, m_pram, e);
        });
}

template <class T>
void InputDragRegisterInfoT<T>::RemoveListener() {
    if (DragAcceptor* a = m_acceptor.get()) DelegateOf<T>(a).Remove(this);
    m_acceptor = nullptr;
    InputEventRegisterInfoT<T>::RemoveListener();
}

// The record is parked in the pool of its own drag class, where DragRecord looks for it. The
// explicit this-> is needed because the base class depends on T.
template <class T>
void InputDragRegisterInfoT<T>::ReturnToPool() {
    HeapObjectPool<InputDragRegisterInfoT<T>>::PutObject(
        std::static_pointer_cast<InputDragRegisterInfoT<T>>(this->shared_from_this()));
}

// The member bodies are in this source file, so other source files can link against just the
// instantiations listed here.
template class InputDragRegisterInfoT<InputUIOnBeginDragEvent>;
template class InputDragRegisterInfoT<InputUIOnDragEvent>;
template class InputDragRegisterInfoT<InputUIOnEndDragEvent>;

// ---- Registrations

namespace {
// A pooled record of a widget's event: key, callback and the names it was
// registered under; the caller sets the widget.
template <class R, class T>
std::shared_ptr<R> WidgetRecord(const std::string& UIName, const std::string& ComponentName, const std::string& parm,
                                const InputEventHandle<T>& callback) {
    // The record may come from an earlier registration, so every field set here is overwritten.
    // The key is built from all three names and has to match the key of the dispatched event, or
    // the callback is not found. Nothing is hooked yet.
    auto info = HeapObjectPool<R>::GetObject();
    info->eventKey = T::GetEventKey(UIName, ComponentName, parm);
    info->callBack = callback;
    info->m_UIName = UIName;
    info->m_componentName = ComponentName;
    info->m_pram = parm;
    return info;
}
}  // namespace

// The returned record is inactive until its AddListener is called. The animation flag is assigned
// on every request, so a reused record cannot keep the choice of its previous owner.
std::shared_ptr<InputButtonClickRegisterInfo> InputUIEventProxy::GetOnClickListener(
    engine::Button* button, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
    const InputEventHandle<InputUIOnClickEvent>& callback, bool isAnimation) {
    auto info = WidgetRecord<InputButtonClickRegisterInfo>(UIName, ComponentName, parm, callback);
    info->m_button = button;
    info->m_isAnimation = isAnimation;
    return info;
}

std::shared_ptr<InputlongPressRegisterInfo> InputUIEventProxy::GetLongPressListener(
    LongPressAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
    const InputEventHandle<InputUILongPressEvent>& callback) {
    auto info = WidgetRecord<InputlongPressRegisterInfo>(UIName, ComponentName, parm, callback);
    info->m_acceptor = acceptor;
    return info;
}

namespace {
template <class R, class T>
std::shared_ptr<R> DragRecord(DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName,
                              const std::string& parm, const InputEventHandle<T>& callback) {
    auto info = WidgetRecord<R>(UIName, ComponentName, parm, callback);
    info->m_acceptor = acceptor;
    return info;
}
// Makes a record with no widget behind it: it listens on the bus, and something else has to
// dispatch the events. With add set it is already registered on return, and a second AddListener
// would add the callback again; without it the caller has to call AddListener.
template <class T>
std::shared_ptr<InputEventRegisterInfoT<T>> PlainRecord(const std::string& key, const InputEventHandle<T>& callback,
                                                        bool add) {
    auto info = HeapObjectPool<InputEventRegisterInfoT<T>>::GetObject();
    info->eventKey = key;
    info->callBack = callback;
    if (add) info->AddListener();
    return info;
}
}  // namespace

// This overload and its drag and end-drag counterparts return an unregistered record tied to an
// acceptor; the overloads without an acceptor return one that is already registered.
std::shared_ptr<InputBeginDragRegisterInfo> InputUIEventProxy::GetOnBeginDragListener(
    DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
    const InputEventHandle<InputUIOnBeginDragEvent>& callback) {
    return DragRecord<InputBeginDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback);
}
std::shared_ptr<InputDragRegisterInfo> InputUIEventProxy::GetOnDragListener(
    DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
    const InputEventHandle<InputUIOnDragEvent>& callback) {
    return DragRecord<InputDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback);
}
std::shared_ptr<InputEndDragRegisterInfo> InputUIEventProxy::GetOnEndDragListener(
    DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
    const InputEventHandle<InputUIOnEndDragEvent>& callback) {
    return DragRecord<InputEndDragRegisterInfo>(acceptor, UIName, ComponentName, parm, callback);
}

std::shared_ptr<InputEventRegisterInfoT<InputUIOnBeginDragEvent>> InputUIEventProxy::GetOnBeginDragListener(
    const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnBeginDragEvent>& callback) {
    return PlainRecord(InputUIOnBeginDragEvent::GetEventKey(UIName, ComponentName), callback, true);
}
std::shared_ptr<InputEventRegisterInfoT<InputUIOnDragEvent>> InputUIEventProxy::GetOnDragListener(
    const std::string& UIName, const std::string& ComponentName, const InputEventHandle<InputUIOnDragEvent>& callback) {
    return PlainRecord(InputUIOnDragEvent::GetEventKey(UIName, ComponentName), callback, true);
}
std::shared_ptr<InputEventRegisterInfoT<InputUIOnEndDragEvent>> InputUIEventProxy::GetOnEndDragListener(
    const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnEndDragEvent>& callback) {
    return PlainRecord(InputUIOnEndDragEvent::GetEventKey(UIName, ComponentName), callback, true);
}
// isDown is part of the key, so presses and releases are registered separately; a caller that
// wants both needs two records.
std::shared_ptr<InputEventRegisterInfoT<InputUIOnMouseEvent>> InputUIEventProxy::GetOnMouseListener(
    const std::string& UIName, const std::string& ComponentName, bool isDown,
    const InputEventHandle<InputUIOnMouseEvent>& callback) {
    return PlainRecord(InputUIOnMouseEvent::GetEventKey(UIName, ComponentName, isDown), callback, true);
}
// Unlike the other plain records, this one is returned unregistered, and the caller has to add it.
std::shared_ptr<InputEventRegisterInfoT<InputUIOnScrollEvent>> InputUIEventProxy::GetOnScrollListener(
    const std::string& UIName, const std::string& ComponentName,
    const InputEventHandle<InputUIOnScrollEvent>& callback) {
    return PlainRecord(InputUIOnScrollEvent::GetEventKey(UIName, ComponentName), callback, false);
}

// ---- Dispatch

void InputUIEventProxy::DispatchOnClickEvent(const std::string& UIName, const std::string& ComponentName,
                                             const std::string& parm) {
    if (!IsActive()) return;
    auto e = GetUIEvent<InputUIOnClickEvent>(UIName, ComponentName, parm);
    InputManager::Dispatch("InputUIOnClickEvent", *e);
}

void InputUIEventProxy::DispatchLongPressEvent(const std::string& UIName, const std::string& ComponentName,
                                               const std::string& parm, InputUIEventType type) {
    // Tested before an event is taken, so an inactive proxy does no further work.
    if (!IsActive()) return;
    auto e = GetUIEvent<InputUILongPressEvent>(UIName, ComponentName, parm);
    e->m_type = type;
    // The key comes from the same function WidgetRecord uses, so it matches the registration. The
    // type is not part of it: one listener receives every type the acceptor reports and tells them
    // apart by m_type.
    e->m_eventKey = InputUILongPressEvent::GetEventKey(UIName, ComponentName, parm);
    InputManager::Dispatch("InputUILongPressEvent", *e);
}

namespace {
// Shared body of the three drag dispatches. The name must be the class name of T, because the
// dispatcher found by it casts the event to its own class and a mismatch throws std::bad_cast.
template <class T>
void DispatchDragEvent(const char* name, const std::string& UIName, const std::string& ComponentName,
                       const std::string& parm, const engine::PointerEventData& data) {
    if (!IInputProxyBase::IsActive()) return;
    auto e = InputUIEventProxy::GetUIEvent<T>(UIName, ComponentName, parm);
    e->m_dragPosition = data.position;
    e->m_delta = data.delta;
    InputManager::Dispatch(name, *e);
}
}  // namespace

// The leading :: in these three methods reaches the file-local template; without it the lookup
// would stop at the class's own DispatchDragEvent.
void InputUIEventProxy::DispatchBeginDragEvent(const std::string& UIName, const std::string& ComponentName,
                                               const std::string& parm, const engine::PointerEventData& data) {
    ::DispatchDragEvent<InputUIOnBeginDragEvent>("InputUIOnBeginDragEvent", UIName, ComponentName, parm, data);
}
void InputUIEventProxy::DispatchDragEvent(const std::string& UIName, const std::string& ComponentName,
                                          const std::string& parm, const engine::PointerEventData& data) {
    ::DispatchDragEvent<InputUIOnDragEvent>("InputUIOnDragEvent", UIName, ComponentName, parm, data);
}
void InputUIEventProxy::DispatchEndDragEvent(const std::string& UIName, const std::string& ComponentName,
                                             const std::string& parm, const engine::PointerEventData& data) {
    ::DispatchDragEvent<InputUIOnEndDragEvent>("InputUIOnEndDragEvent", UIName, ComponentName, parm, data);
}

void InputUIEventProxy::DispatchMouseEvent(const std::string& UIName, const std::string& ComponentName, bool isDown,
                                           const std::string& parm) {
    if (!IsActive()) return;
    auto e = GetUIEvent<InputUIOnMouseEvent>(UIName, ComponentName, parm);
    e->m_isDown = isDown;
    // Both fields carry the same fact and must agree: true gives PressDown, false gives PressUp.
    e->m_type = isDown ? InputUIEventType::PressDown : InputUIEventType::PressUp;
    InputManager::Dispatch("InputUIOnMouseEvent", *e);
}

// Builds the event without dispatching it and without testing whether the proxies are active;
// DispatchScrollEvent makes that test first.
std::shared_ptr<InputUIOnScrollEvent> InputUIEventProxy::GetOnScrollEvent(const std::string& UIName,
                                                                          const std::string& ComponentName,
                                                                          const std::string& parm,
                                                                          engine::Vector2 position) {
    auto e = GetUIEvent<InputUIOnScrollEvent>(UIName, ComponentName, parm);
    e->m_pos = position;
    return e;
}

void InputUIEventProxy::DispatchScrollEvent(const std::string& UIName, const std::string& ComponentName,
                                            const std::string& parm, engine::Vector2 position) {
    if (!IsActive()) return;
    auto e = GetOnScrollEvent(UIName, ComponentName, parm, position);
    InputManager::Dispatch("InputUIOnScrollEvent", *e);
}
