/*
 * Keeps a list of enabled cameras and turns world points into pixel positions. OnEnable and
 * OnDisable maintain the list, allCameras filters and sorts it, and main takes the first of the
 * result. The projection takes its pixel size from the target texture or the screen.
 */
#include "engine/ui/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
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

// Holds the texture and mirrors its name into the registered field. The pixel size follows the
// pointer alone, so writing only the name does not change it.
void Camera::SetTargetTexture(const std::shared_ptr<RenderTexture>& t) {
    m_texture = t;
    m_targetTexture = t ? t->name() : std::string();
}

void Camera::OnEnable() { live().emplace_back(this); }

// Also drops references whose camera is gone, so the list does not collect dead entries.
void Camera::OnDisable() {
    auto& v = live();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const Ref<Camera>& r) { return !r.get() || r.get() == this; }),
            v.end());
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (const auto& r : live())
        if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // The stable sort leaves equal depths in list order, which is the order of enabling: a camera
    // switched off and on again goes behind its equals.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->m_depth < b->m_depth; });
    return out;
}

int Camera::pixelWidth() const { return m_texture ? m_texture->width() : Screen::width; }

int Camera::pixelHeight() const { return m_texture ? m_texture->height() : Screen::height; }

std::optional<Vector3> Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    // Undoing the camera's position and rotation puts the point in camera space, where z is the
    // distance ahead.
    Vector3 v = t->rotation().Inverse() * (world - t->position());
    const float w = float(pixelWidth()), h = float(pixelHeight());
    if (w <= 0 || h <= 0) return std::nullopt;
    const float aspect = w / h;
    float halfH;
    if (m_orthographic) {
        halfH = m_orthographicSize;
    } else {
        if (v.z <= 0) return std::nullopt;
        // Half the visible height at the point's distance: a field of view of 60 at z = 10 gives
        // 10 * tan(30°), about 5.77.
        halfH = v.z * std::tan(m_fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    }
    if (halfH <= 0) return std::nullopt;
    const float nx = v.x / (halfH * aspect), ny = v.y / halfH;
    // Maps -1..1 to 0..size without clamping, so points off the screen still get coordinates.
    // Orthographic size 5 on 800x600: the point (5, 5) has nx 0.75 and ny 1, which gives (700,
    // 600).
    return Vector3{(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, v.z};
}

Camera* Camera::main() {
    auto all = allCameras();
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
