#pragma once
// Whole-text reads from files and built-in text resources, and file writes.
// The component lives on a hidden scene object "ResourceIO" kept across scene
// loads (GetInstance) and holds the progress record of its loads. Main
// thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/CallBack.h"
#include "app/LoadState.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

namespace engine {
class Asset;
class AssetBundle;
struct TypeInfo;
class WWW;
}  // namespace engine

using LoadCallBack = CallBack<const std::shared_ptr<LoadState>&, const std::shared_ptr<engine::Asset>&>;
using AssetBundleLoadCallBack = CallBack<const std::shared_ptr<LoadState>&, const std::shared_ptr<engine::AssetBundle>&>;
using WWWLoadCallBack = CallBack<const std::shared_ptr<LoadState>&, const std::shared_ptr<engine::WWW>&>;

class ResourceIOTool : public engine::Behaviour {
public:
    // The whole file as text. A missing file logs "path dont exists ! : " +
    // path (information); a read failure logs the error "Load text fail !
    // message:" + the reason; both give "".
    static std::string ReadStringByFile(const std::string& path);
    // The text of the engine's built-in text asset at the path without its
    // extension; "" when there is none (or the path leaves the resources folder).
    static std::string ReadStringByResource(const std::string& path);
    static bool WriteStringByFile(const std::string& path, std::string_view content);
    // Writes the bytes as the file's whole new content, creating the folder;
    // false after logging the error "File Create Fail! \n" + the reason (the
    // old file then stays).
    static bool CreateFile(const std::string& path, std::span<const std::uint8_t> bytes);
    static void DeleteFile(const std::string& path);
    // The main asset of the bundle file as text ("" when it is no text
    // asset); the bundle is closed with its loaded objects afterwards. A file
    // that is no sound bundle throws std::runtime_error.
    static std::string ReadStringByBundle(const std::string& path);
    // A new texture of width × height filled by decoding the file's image
    // bytes (it takes the image's own size, as decoding does). A missing
    // file or bytes that are no sound image throw std::runtime_error.
    static std::shared_ptr<engine::Texture> ReadTextureByFile(const std::string& path, int width, int height);
    // The texture encoded as PNG and written to the path, folder created; the
    // failure is that of CreateFile.
    static bool WriteTexture2DByFile(const std::string& path, const engine::Texture& texture);

    // Asynchronous loads, run as routines on the instance one step a frame;
    // each step calls the callback with the load's state and, once done, its
    // result (null before, and when nothing loaded).
    //  - a built-in resource (typed when `type` is set), sharing m_loadState;
    //  - a bundle file, named after the path once loaded, with a new state;
    //  - a legacy web load of a URL or local file, with a new state; the
    //    callback gets the load in every step, the one that finds it done too.
    static engine::Coroutine ResourceLoadAsync(const std::string& path, const engine::TypeInfo* type,
                                               const LoadCallBack& callBack);
    static engine::Coroutine AssetsBundleLoadAsync(const std::string& path, const AssetBundleLoadCallBack& callBack);
    static engine::Coroutine WWWLoadAsync(const std::string& url, const WWWLoadCallBack& callBack);
    engine::Coroutine LoadMethod(const std::string& path, const engine::TypeInfo* type, const LoadCallBack& callBack);
    engine::Coroutine LoadAssetsBundleMethod(const std::string& path, const AssetBundleLoadCallBack& callBack);
    engine::Coroutine LoadWWWethod(const std::string& url, const WWWLoadCallBack& callBack);

    // The component, created with its object on first use.
    static ResourceIOTool* GetInstance();

    static inline engine::Ref<ResourceIOTool> instance;
    // Shared by every built-in-resource load the instance runs.
    std::shared_ptr<LoadState> m_loadState = std::make_shared<LoadState>();
};
