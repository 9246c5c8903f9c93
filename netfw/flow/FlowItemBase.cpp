/*
 * Carries a step through its life: Start runs the operations and then raises the start events,
 * while Finish runs the closing hook and then raises the finish events. In both, the step's own
 * listeners hear before the manager's.
 */
#include "netfw/flow/FlowItemBase.h"

#include "app/ClassName.h"
#include "engine/Log.h"
#include "netfw/flow/SimpleFlowManager.h"

// typeid on the object gives the derived class, so subclasses need no override.
std::string FlowItemBase::Name() const { return ClassNameOf(typeid(*this)); }

void FlowItemBase::OnFlowStart(const ObjectArray&) {}

void FlowItemBase::OnFlowFinished() {}

void FlowItemBase::Start(const ObjectArray& paras) {
    engine::Debug::Log("FlowItemBase.start:" + Name());
    if (!Enable) {
        // Calls FinishCallBack directly, so a disabled step skips OnFlowFinished and raises no
        // start events.
        FinishCallBack(std::nullopt);
        return;
    }
    auto keep = shared_from_this();  // a handler may replace this step in its manager
    OnFlowStart(paras);
    // A step that calls Finish inside OnFlowStart has raised its finish events before these start
    // events.
    OnStart.Invoke(this);
    if (flowManager) flowManager->OnStart.Invoke(this);
}

void FlowItemBase::Finish(const std::optional<std::string>& error) {
    engine::Debug::Log("FlowItemBase.Finish:" + Name() + " error:" + error.value_or(""));
    // Keeps the step alive until both notifications are done, even if a handler drops the
    // manager's pointer to it.
    auto keep = shared_from_this();
    OnFlowFinished();
    FinishCallBack(error);
}

void FlowItemBase::FinishCallBack(const std::optional<std::string>& error) {
    OnFinished.Invoke(this, error);
    if (flowManager) flowManager->OnFinished.Invoke(this, error);
}
