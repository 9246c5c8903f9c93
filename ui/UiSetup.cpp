#include "ui/UiSetup.h"

#include <algorithm>

#include "app/LanguageManager.h"
#include "app/StartupHooks.h"
#include "app/Upward.h"
#include "assets/MemoryReleaseHooks.h"
#include "ui/IUIRoot.h"
#include "ui/InputManager.h"
#include "ui/UILayerManager.h"
#include "ui/UIManager.h"
#include "ui/UiWindowHost.h"

namespace {

// The UI root is built on the first lookup.
class UiRoot final : public IUIRoot {
public:
    engine::GameObject* UICameraRoot(const std::string& cameraKey) override {
        return UIManager::LayerManager()->GetUICameraDataByKey(cameraKey).m_root.get();
    }
};

}  // namespace

void UiSetup::Install() {
    static UiWindowHost s_host;
    static UiRoot s_root;
    RegisterUpward<IWindowHost>(&s_host);
    RegisterUpward<IUIRoot>(&s_root);
    StartupHooks::InputManagerInit = [] { InputManager::Init(); };
    StartupHooks::UIManagerInit = [] { UIManager::Init(); };
    StartupHooks::LanguageManagerInit = [] { LanguageManager::Init(); };
    // The low-memory release: cached hidden windows and the language texts go.
    MemoryReleaseHooks::DestroyAllHideUI = [] { UIManager::DestroyAllHideUI(); };
}
