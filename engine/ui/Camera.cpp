#include "engine/ui/Camera.h"

#include <algorithm>

#include "engine/TypeRegistry.h"
#include "engine/ui/SpriteRenderer.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::SpriteRenderer, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(SpriteRenderer, m_sprite, m_color, m_sortingOrder, m_sortingLayerName, m_flipX, m_flipY);
MUSEUM_REGISTER_TYPE(engine::TextMesh, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(TextMesh, m_text, m_color, m_fontSize, m_characterSize, m_font);
MUSEUM_REGISTER_TYPE(engine::RenderTexture, engine::Asset);
MUSEUM_REGISTER_ENUM(engine::CameraClearFlags, {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
MUSEUM_REGISTER_TYPE(engine::Camera, engine::UIBehaviour);
MUSEUM_REGISTER_FIELDS(Camera, m_orthographic, m_orthographicSize, m_fieldOfView, m_nearClipPlane, m_farClipPlane,
                       m_depth, m_clearFlags, m_backgroundColor, m_cullingMask, m_targetTexture);

namespace {
std::vector<Ref<Camera>>& live() {
    static std::vector<Ref<Camera>> cams;
    return cams;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth) {
    auto t = std::make_shared<RenderTexture>();
    t->m_width = width;
    t->m_height = height;
    t->m_depth = depth;
    t->m_created = true;
    t->SetName("RenderTexture" + std::to_string(width) + "x" + std::to_string(height));
    return t;
}

void Camera::SetTargetTexture(const std::shared_ptr<RenderTexture>& t) {
    m_texture = t;
    m_targetTexture = t ? t->name() : std::string();
}

void Camera::OnEnable() { live().emplace_back(this); }

void Camera::OnDisable() {
    auto& v = live();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const Ref<Camera>& r) { return !r.get() || r.get() == this; }),
            v.end());
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const auto& r : live())
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->m_depth < b->m_depth; });
    return out;
}

Camera* Camera::main() {
    auto all = allCameras();
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
