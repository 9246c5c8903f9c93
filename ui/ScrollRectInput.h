#pragma once
// A scroll view whose content moves only through the input bus: the
// toolkit's move becomes a scroll event under the owning window's key and
// this object's name, and the registered listener moves the content, so
// scrolling can be recorded and replayed like a click. While the input
// proxies are off, dragging does not move the content. Main thread only.

#include <memory>
#include <string>

#include "engine/ui/ScrollRect.h"
#include "ui/InputUIEvents.h"
#include "ui/UILifeCycleInterface.h"

template <class T>
class InputEventRegisterInfoT;

class ScrollRectInput : public engine::ScrollRect, public UILifeCycleInterface {
public:
    std::string m_UIEventKey;
    std::shared_ptr<InputEventRegisterInfoT<InputUIOnScrollEvent>> m_register;

    void Init(const std::string& UIEventKey, int id) override;
    void Dispose() override;
    virtual void OnSetContentAnchoredPosition(InputUIOnScrollEvent& e);

protected:
    void SetContentAnchoredPosition(engine::Vector2 position) override;
    // The toolkit's own move.
    void MoveContent(engine::Vector2 position) { engine::ScrollRect::SetContentAnchoredPosition(position); }
};
