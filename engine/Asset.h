#pragma once
// Assets: the engine objects that come from the built-in resources or from
// asset bundles (texts, templates, sprites, textures, clips, fonts, shaders,
// the bundle manifest, and bundles themselves).
//
// Ownership: the engine's asset store keeps every loaded asset alive until it
// is unloaded. Code that keeps an asset holds a std::shared_ptr to it, which
// also marks it as used for Resources::UnloadUnusedAssets, or a Ref<T>
// handle, which does not. An unloaded asset reads as destroyed: its handles
// read null and its data is gone. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Object.h"

namespace engine {

struct TypeInfo;

class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset();
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    int GetInstanceID() const { return m_instanceId; }
    bool IsDestroyed() const { return m_destroyed; }

    // The registered class name ("Sprite"), or the compiler's name when unregistered.
    std::string TypeName() const;
    // "name (TypeName)".
    std::string ToString() const;
    // Bytes held in memory: an estimate of the object and its data; 0 once destroyed.
    virtual int64_t GetRuntimeMemorySize() const;
    // True when the asset's class is `type` or derives from it; null matches every asset.
    bool IsA(const TypeInfo* type) const;

    // Destroys an asset at once. Only with allowDestroyingAssets, so that an
    // asset is not lost by accident (otherwise an error is logged and nothing
    // happens). A bundle is unloaded together with its loaded objects.
    static void DestroyImmediate(Asset* asset, bool allowDestroyingAssets = false);

    // Reads the data from its stored form (a resource file's content or a
    // bundle payload). Throws std::runtime_error saying what is wrong.
    virtual void Internal_Read(std::string payload);
    // Marks the asset destroyed, frees its data and drops it from the store.
    virtual void Internal_Destroy();

protected:
    Asset();
    // Bytes of data held besides the object itself.
    virtual int64_t DataSize() const { return 0; }
    virtual void ReleaseData() {}
    void MarkDestroyed() { m_destroyed = true; }

private:
    std::string m_name;
    int m_instanceId;
    bool m_destroyed = false;
};

}  // namespace engine
