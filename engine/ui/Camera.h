#pragma once
// Cameras and render textures, as records: a camera keeps its projection,
// clear settings, depth, culling mask and target texture, and counts its
// renders; a render texture keeps its size. Nothing is drawn. Main thread only.
//
// Template values: "m_orthographic", "m_orthographicSize", "m_fieldOfView",
// "m_nearClipPlane", "m_farClipPlane", "m_depth", "m_clearFlags",
// "m_backgroundColor", "m_cullingMask", "m_targetTexture" (a render texture's name).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class RenderTexture : public Asset {
public:
    RenderTexture() = default;
    // A new render texture of that size, named "RenderTexture" + size unless renamed.
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24);
    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    bool IsCreated() const { return m_created; }
    void Release() { m_created = false; }
    // Sampling settings, kept as set: mip-maps off, anisotropic level 1 by default.
    bool useMipMap() const { return m_useMipMap; }
    void SetUseMipMap(bool on) { m_useMipMap = on; }
    int anisoLevel() const { return m_anisoLevel; }
    void SetAnisoLevel(int level) { m_anisoLevel = level; }

protected:
    int64_t DataSize() const override { return int64_t{4} * m_width * m_height; }

private:
    int m_width = 0, m_height = 0, m_depth = 24;
    bool m_created = false;
    bool m_useMipMap = false;
    int m_anisoLevel = 1;
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public UIBehaviour {
public:
    bool m_orthographic = false;
    float m_orthographicSize = 5;
    float m_fieldOfView = 60;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000;
    float m_depth = 0;
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    Color m_backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int m_cullingMask = -1;
    std::string m_targetTexture;

    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_texture; }
    void SetTargetTexture(const std::shared_ptr<RenderTexture>& t);
    // Records one render.
    void Render() { ++m_renders; }
    int renderCount() const { return m_renders; }

    // Screen coordinates (pixels from the bottom left) of a world point, and
    // its distance in front of the camera as z. The screen is the target
    // texture when there is one, else the screen; a point at or behind a
    // perspective camera's plane has no projection (nullopt).
    std::optional<Vector3> WorldToScreenPoint(Vector3 world) const;
    int pixelWidth() const;
    int pixelHeight() const;

    // The enabled camera of lowest depth among active ones (creation order on ties), or null.
    static Camera* main();
    // Every active and enabled camera, by depth.
    static std::vector<Camera*> allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<RenderTexture> m_texture;
    int m_renders = 0;
};

}  // namespace engine
