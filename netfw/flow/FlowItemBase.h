#pragma once
// One named step of a SimpleFlowManager. Start runs the step's OnFlowStart
// and raises the start notifications; the step ends itself with Finish
// (error text, absent on success), which raises the step's and then the
// manager's finish notifications. A disabled step finishes at once, without
// running its operations. Steps are held by shared pointers so that
// asynchronous work can test whether its step still exists. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/CallBack.h"

class SimpleFlowManager;
class FlowItemBase;

using FlowStartCallBack = CallBack<FlowItemBase*>;
using FlowFinishedCallBack = CallBack<FlowItemBase*, const std::optional<std::string>&>;

class FlowItemBase : public std::enable_shared_from_this<FlowItemBase> {
public:
    virtual ~FlowItemBase() = default;

    // Set by SimpleFlowManager::AddFlowItem; the manager outlives its steps' work.
    SimpleFlowManager* flowManager = nullptr;
    bool Enable = true;
    FlowStartCallBack OnStart;
    FlowFinishedCallBack OnFinished;

    // The step's class name; a manager holds one step per name.
    std::string Name() const;

    void Start(const ObjectArray& paras = {});
    void Finish(const std::optional<std::string>& error);
    void FinishCallBack(const std::optional<std::string>& error);

protected:
    virtual void OnFlowStart(const ObjectArray& paras);
    virtual void OnFlowFinished();

    // A weak handle on this step for asynchronous callbacks.
    template <class T>
    std::weak_ptr<T> WeakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
};
