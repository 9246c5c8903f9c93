#pragma once
// A small engine of named steps with shared variables. Steps do not chain by
// themselves: the host starts each step by name and reads the finish
// notifications to decide what runs next. Main thread only.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "app/ClassName.h"
#include "netfw/flow/FlowItemBase.h"

class SimpleFlowManager {
public:
    std::map<std::string, std::shared_ptr<FlowItemBase>> allFlowItems;
    std::map<std::string, std::any> globalVariables;
    // Raised for every step, after the step's own notifications.
    FlowStartCallBack OnStart;
    FlowFinishedCallBack OnFinished;
    // The step most recently started; it stays current after it finishes.
    std::shared_ptr<FlowItemBase> CurrentRunFlowItem;

    // Stores the step under its name, replacing a step of the same name.
    void AddFlowItem(const std::shared_ptr<FlowItemBase>& item);
    void AddFlowItems(const std::vector<std::shared_ptr<FlowItemBase>>& items);
    void RemoveFlowItem(const std::string& name);

    template <class T>
    std::shared_ptr<T> GetFlowItem() const {
        auto it = allFlowItems.find(ClassNameOf<T>());
        return it == allFlowItems.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    void SetVariable(const std::string& key, std::any value);
    // The value, or null when the key is missing.
    const std::any* GetVariable(const std::string& key) const;
    // The value as T, or none when it is missing or of another type.
    template <class T>
    std::optional<T> GetVariable(const std::string& key) const {
        const std::any* value = GetVariable(key);
        if (!value) return std::nullopt;
        if (const T* typed = std::any_cast<T>(value)) return *typed;
        return std::nullopt;
    }

    // Starts the step of that name; the current step is started again only
    // with `forceRestartIfSameName`. An unknown name is logged.
    void RunFlowItem(const std::string& name, bool forceRestartIfSameName = false, const ObjectArray& paras = {});
    template <class T>
    void RunFlowItem(bool forceRestartIfSameName = false, const ObjectArray& paras = {}) {
        RunFlowItem(ClassNameOf<T>(), forceRestartIfSameName, paras);
    }
    void RunFlowItem(const std::type_info& type, bool forceRestartIfSameName = false, const ObjectArray& paras = {}) {
        RunFlowItem(ClassNameOf(type), forceRestartIfSameName, paras);
    }
};
