#pragma once
// The UI root as UIBase's coordinate conversions reach it: the root object
// of a UI camera entry. The window manager's side implements it and
// UiSetup::Install registers it (RegisterUpward<IUIRoot>); without one the
// conversions use a scale of one. Main thread only.

#include <string>

namespace engine {
class GameObject;
}

class IUIRoot {
public:
    static constexpr const char* c_serviceName = "IUIRoot";

    virtual ~IUIRoot() = default;
    // The m_root of the entry of that key (empty: the first entry), or null
    // when the entry has none. Builds the UI root on first use; throws as
    // UILayerManager::GetUICameraDataByKey does.
    virtual engine::GameObject* UICameraRoot(const std::string& cameraKey) = 0;
};
