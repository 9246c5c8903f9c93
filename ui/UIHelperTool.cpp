/*
 * Tests what lies under the mouse and assigns sprites by resource name. Both hit tests overwrite
 * the same hit list, so its contents belong to the latest call. Load failures are caught and
 * logged: SetImageSprite then returns normally, and LoadSprite returns null.
 */
#include "ui/UIHelperTool.h"

#include <nlohmann/json.hpp>

#include "assets/ResourceManager.h"
#include "engine/AssetTypes.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteRenderer.h"

bool UIHelperTool::IsHitUI() {
    hit = engine::EventSystem::RaycastAll(engine::Input::mousePosition());
    return !hit.empty();
}

// Compares object pointers, so a hit on a child of go does not count.
bool UIHelperTool::IsClickSceneObject(engine::GameObject* go) {
    hit = engine::EventSystem::RaycastAll(engine::Input::mousePosition());
    for (const auto& r : hit)
        if (r.gameObject.get() == go) return true;
    return false;
}

void UIHelperTool::SetImageSprite(engine::Image* img, const std::string& name, bool is_nativesize) {
    if (name.empty()) {
        engine::Debug::LogError("set_icon Image name 不能为 null !");
        return;
    }
    if (!img) {
        engine::Debug::LogError("set_icon Image 不能为 null !");
        return;
    }
    try {
        auto sprite = ResourceManager::Load<engine::Sprite>(name);
        // Throwing here sends a null result down the same logging path as a failed load, before
        // the image's old sprite is touched.
        if (!sprite) throw std::runtime_error("no sprite " + name);
        img->SetSprite(sprite);
        if (is_nativesize) img->SetNativeSize();
    } catch (const std::exception& e) {
        engine::Debug::LogError("SetImageSprite 加载失败，查看资源是否存在，图片格式是否正确:" + name + "\n" +
                                engine::ExceptionFullText(e));
    }
}

std::shared_ptr<engine::Sprite> UIHelperTool::LoadSprite(const std::string& resName) {
    try {
        auto texture = ResourceManager::Load<engine::Texture>(resName);
        if (!texture) throw std::runtime_error("no texture " + resName);
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->SetName(resName);
        // The sprite covers the whole texture with its pivot in the centre: 256 by 128 gives the
        // rect 0, 0, 256, 128.
        sprite->Internal_Read(nlohmann::json{{"rect", {0, 0, texture->width(), texture->height()}}, {"pivot", {0.5, 0.5}}}
                                  .dump());
        return sprite;
    } catch (const std::exception& e) {
        engine::Debug::LogError("加载图片失败：" + resName + "\n" + engine::ExceptionFullText(e));
        return nullptr;
    }
}

void UIHelperTool::SetSpriteRender(engine::GameObject* go, const std::string& name) {
    if (!go) return;
    auto* renderer = go->GetComponent<engine::SpriteRenderer>();
    if (!renderer) return;
    // The renderer receives the name, not the sprite object; if loading fails, it keeps its
    // present sprite.
    if (auto sprite = LoadSprite(name)) renderer->SetSprite(sprite->name());
}
