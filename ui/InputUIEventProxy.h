/*
 * Offers static functions in two halves: the listener getters hand back a registration record, and
 * the dispatch functions send an event of the matching kind. The halves meet through the event
 * key, so a dispatch finds a handler when name, component, parm and kind are the same on both
 * sides. Getters that take a widget return a record that also holds that widget; those that take
 * only texts return a plain record for code that dispatches by itself, as DragUIInput and
 * MouseDownUp do. The caller keeps the record and ends the registration through its
 * RemoveListener.
 */
#pragma once
// Binds widgets to the input bus: each registration builds a record that
// attaches a widget handler and, through the bus, the game's typed handler
// under the widget's event key; when the widget fires, the proxy makes a UI
// event and dispatches it. Nothing is dispatched while the input proxies are
// off. Main thread only.

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/ui/PointerEvents.h"
#include "ui/IInputProxyBase.h"
#include "ui/InputEventRegisterInfo.h"
#include "ui/InputUIEvents.h"

namespace engine {
class Button;
}
class LongPressAcceptor;
class DragAcceptor;

// A button click: the button gets the press action; a click makes the
// button not interactable, optionally plays the press tween (0.8 then 1.0
// scale, 0.05 s each), dispatches, and makes it interactable again.
class InputButtonClickRegisterInfo : public InputEventRegisterInfoT<InputUIOnClickEvent> {
public:
    engine::Ref<engine::Button> m_button;
    bool m_isAnimation = false;
    // The texts of the key, with m_pram holding what the functions below call parm; keep all three
    // unchanged while the record is registered.
    std::string m_UIName, m_componentName, m_pram;

    void AddListener() override;
    void RemoveListener() override;
    // The click action bound to this record.
    void OnClick();

protected:
    // Protected, so a holder cannot hand the record back itself; holders call RemoveListener and
    // drop their pointer, as the forwarders do.
    void ReturnToPool() override;
};

// One record covers a whole press, because the event's key stays the LongPress one whatever m_type
// says. A short tap reaches the handler as PressDown, PressUp and Click; a held press as
// PressDown, LongPress and PressUp.
class InputlongPressRegisterInfo : public InputEventRegisterInfoT<InputUILongPressEvent> {
public:
    engine::Ref<LongPressAcceptor> m_acceptor;
    std::string m_UIName, m_componentName, m_pram;
    void AddListener() override;
    void RemoveListener() override;

protected:
    void ReturnToPool() override;
};

// The three drag records: the acceptor's matching delegate dispatches.
template <class T>
class InputDragRegisterInfoT : public InputEventRegisterInfoT<T> {
public:
    engine::Ref<DragAcceptor> m_acceptor;
    std::string m_UIName, m_componentName, m_pram;
    // Declared here without a body, so a T other than the three aliased below links only if its
    // definitions are supplied in a source file.
    void AddListener() override;
    void RemoveListener() override;

protected:
    void ReturnToPool() override;
};
using InputBeginDragRegisterInfo = InputDragRegisterInfoT<InputUIOnBeginDragEvent>;
using InputDragRegisterInfo = InputDragRegisterInfoT<InputUIOnDragEvent>;
using InputEndDragRegisterInfo = InputDragRegisterInfoT<InputUIOnEndDragEvent>;

class InputUIEventProxy : public IInputProxyBase {
public:
    static std::shared_ptr<InputButtonClickRegisterInfo> GetOnClickListener(
        engine::Button* button, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
        const InputEventHandle<InputUIOnClickEvent>& callback, bool isAnimation);
    static std::shared_ptr<InputlongPressRegisterInfo> GetLongPressListener(
        LongPressAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName,
        const std::string& parm, const InputEventHandle<InputUILongPressEvent>& callback);
    // With a parm of 3 the key reads like Map.Pin.3.BeginDrag, so several widgets of one name can
    // each have their own handler.
    static std::shared_ptr<InputBeginDragRegisterInfo> GetOnBeginDragListener(
        DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
        const InputEventHandle<InputUIOnBeginDragEvent>& callback);
    static std::shared_ptr<InputDragRegisterInfo> GetOnDragListener(
        DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
        const InputEventHandle<InputUIOnDragEvent>& callback);
    static std::shared_ptr<InputEndDragRegisterInfo> GetOnEndDragListener(
        DragAcceptor* acceptor, const std::string& UIName, const std::string& ComponentName, const std::string& parm,
        const InputEventHandle<InputUIOnEndDragEvent>& callback);

    // Plain records, already on the bus; keys without parm.
    static std::shared_ptr<InputEventRegisterInfoT<InputUIOnBeginDragEvent>> GetOnBeginDragListener(
        const std::string& UIName, const std::string& ComponentName,
        const InputEventHandle<InputUIOnBeginDragEvent>& callback);
    // With UIName Map and component Pin the key is Map.Pin..Drag; a drag dispatched with parm 3
    // goes out as Map.Pin.3.Drag and does not reach this handler.
    static std::shared_ptr<InputEventRegisterInfoT<InputUIOnDragEvent>> GetOnDragListener(
        const std::string& UIName, const std::string& ComponentName, const InputEventHandle<InputUIOnDragEvent>& callback);
    static std::shared_ptr<InputEventRegisterInfoT<InputUIOnEndDragEvent>> GetOnEndDragListener(
        const std::string& UIName, const std::string& ComponentName,
        const InputEventHandle<InputUIOnEndDragEvent>& callback);
    // isDown picks one key, PressDown or PressUp, so code that wants both ends of a press
    // registers twice, as the forwarders do.
    static std::shared_ptr<InputEventRegisterInfoT<InputUIOnMouseEvent>> GetOnMouseListener(
        const std::string& UIName, const std::string& ComponentName, bool isDown,
        const InputEventHandle<InputUIOnMouseEvent>& callback);
    // Not yet on the bus; key without parm.
    static std::shared_ptr<InputEventRegisterInfoT<InputUIOnScrollEvent>> GetOnScrollListener(
        const std::string& UIName, const std::string& ComponentName,
        const InputEventHandle<InputUIOnScrollEvent>& callback);

    static void DispatchOnClickEvent(const std::string& UIName, const std::string& ComponentName, const std::string& parm);
    static void DispatchLongPressEvent(const std::string& UIName, const std::string& ComponentName,
                                       const std::string& parm, InputUIEventType type);
    static void DispatchBeginDragEvent(const std::string& UIName, const std::string& ComponentName,
                                       const std::string& parm, const engine::PointerEventData& data);
    static void DispatchDragEvent(const std::string& UIName, const std::string& ComponentName, const std::string& parm,
                                  const engine::PointerEventData& data);
    static void DispatchEndDragEvent(const std::string& UIName, const std::string& ComponentName,
                                     const std::string& parm, const engine::PointerEventData& data);
    static void DispatchMouseEvent(const std::string& UIName, const std::string& ComponentName, bool isDown,
                                   const std::string& parm);
    static void DispatchScrollEvent(const std::string& UIName, const std::string& ComponentName,
                                    const std::string& parm, engine::Vector2 position);

    // Takes the position too, which GetUIEvent has no argument for; callers of GetUIEvent must
    // fill such extra fields themselves.
    static std::shared_ptr<InputUIOnScrollEvent> GetOnScrollEvent(const std::string& UIName,
                                                                  const std::string& ComponentName,
                                                                  const std::string& parm, engine::Vector2 position);
    template <class T>
    static std::shared_ptr<T> GetUIEvent(const std::string& UIName, const std::string& ComponentName,
                                         const std::string& parm) {
        // A new event per call. T's default constructor picks the starting m_type, so a mouse
        // event begins as PressUp and needs m_type and m_isDown set for a press.
        auto e = std::make_shared<T>();
        // Reset comes before the three assignments so that nothing it clears can wipe the texts.
        e->Reset();
        e->m_name = UIName;
        e->m_compName = ComponentName;
        e->m_pram = parm;
        return e;
    }
};
