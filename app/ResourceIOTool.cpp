/*
 * Reads and writes whole files at once, and runs slower loads as coroutines on a single component.
 * The static async calls fetch that component through GetInstance, start a routine on it, and the
 * routine reports through the callback once per step. Text and texture writes both end in
 * CreateFile, which turns a failure into a logged false. Text reads answer a missing file with an
 * empty string, whereas bundle and texture reads throw.
 */
#include "app/ResourceIOTool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/FileTool.h"
#include "app/PathTool.h"
#include "app/PathUtils.h"
#include "engine/AssetBundle.h"
#include "engine/AssetTypes.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TypeRegistry.h"
#include "engine/WWW.h"

MUSEUM_REGISTER_TYPE(ResourceIOTool, engine::Behaviour);

namespace fs = std::filesystem;

namespace {

// The parameters are taken by value because the routine keeps running after the starting call has
// returned; references to the caller's arguments could dangle after the first co_await.
engine::Routine LoadByResourcesAsync(std::shared_ptr<LoadState> state, std::string path, const engine::TypeInfo* type,
                                     LoadCallBack callBack) {
    std::shared_ptr<engine::ResourceRequest> request = engine::Resources::LoadAsync(path, type);
    for (;;) {
        // Progress is refreshed before the done check, so the final callback also sees the state
        // of the finished request.
        state->UpdateProgress(*request);
        if (request->isDone()) break;
        callBack.Invoke(state, nullptr);
        co_await engine::NextFrame{};
    }
    // A load that finds nothing is logged, but the callback still runs with a null asset, so the
    // caller learns that the load has ended.
    if (!request->asset()) engine::Debug::LogError("ResourceLoadAsync: nothing loaded at " + path);
    callBack.Invoke(state, request->asset());
}

engine::Routine LoadByAssetsBundleAsync(std::string path, AssetBundleLoadCallBack callBack) {
    std::shared_ptr<engine::AssetBundleCreateRequest> request = engine::AssetBundle::LoadFromFileAsync(path);
    auto state = std::make_shared<LoadState>();
    for (;;) {
        // A request that is already done skips the loop and gives a single callback, the one with
        // the bundle.
        if (request->isDone()) break;
        state->UpdateProgress(*request);
        callBack.Invoke(state, nullptr);
        co_await engine::NextFrame{};
    }
    std::shared_ptr<engine::AssetBundle> bundle = request->assetBundle();
    // A failed load leaves no bundle to name; the callback below then receives null.
    if (bundle) bundle->SetName(path);
    state->UpdateProgress(*request);
    callBack.Invoke(state, bundle);
}

engine::Routine LoadByWWWAsync(std::string url, WWWLoadCallBack callBack) {
    std::shared_ptr<engine::WWW> www = engine::WWW::Load(url);
    auto state = std::make_shared<LoadState>();
    for (;;) {
        state->UpdateProgress(*www);
        // The callback comes before the done check, because leaving the loop first would drop the
        // report of the finished load.
        callBack.Invoke(state, www);
        if (www->isDone()) break;
        co_await engine::NextFrame{};
    }
}

void DropUtf8Mark(std::string& text) {
    // Searching backwards from position 0 tests the start of the text only. The bytes EF BB BF 41
    // become "A"; the same mark further in stays.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
}

}  // namespace

std::string ResourceIOTool::ReadStringByFile(const std::string& path) {
    // With an error code the file checks do not throw; a path that cannot be examined counts as
    // missing here.
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        engine::Debug::Log("path dont exists ! : " + path);
        return std::string();
    }
    if (fs::is_directory(path, ec)) {
        engine::Debug::LogError("Load text fail ! message:" + path + " is a folder");
        return std::string();
    }
    // A successful call need not clear errno, so an old error could otherwise be logged as the
    // reason for this failure.
    errno = 0;
    auto text = engine::ReadWholeFile(path);
    if (!text) {
        engine::Debug::LogError(std::string("Load text fail ! message:") +
                                (errno ? std::strerror(errno) : "cannot read " + path));
        return std::string();
    }
    DropUtf8Mark(*text);
    return *text;
}

std::string ResourceIOTool::ReadStringByResource(const std::string& path) {
    std::string stem = PathUtils::RemoveExtension(path);
    // The resource is looked up without its extension: "cfg/items.txt" is loaded as "cfg/items".
    // An empty or rejected path ends here, before the engine is asked.
    if (stem.empty() || !PathTool::CheckRelativePath(stem)) return std::string();
    std::shared_ptr<engine::TextAsset> text = engine::Resources::Load<engine::TextAsset>(stem);
    return text ? text->text() : std::string();
}

bool ResourceIOTool::WriteStringByFile(const std::string& path, std::string_view content) {
    return CreateFile(path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

bool ResourceIOTool::CreateFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string reason;
    try {
        // The folder has to exist before the write. An exception from creating it is caught below
        // and reported like a failed write.
        FileTool::CreatFilePath(path);
        errno = 0;
        if (engine::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            return true;
        reason = errno ? std::strerror(errno) : "cannot write " + path;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    engine::Debug::LogError("File Create Fail! \n" + reason);
    return false;
}

void ResourceIOTool::DeleteFile(const std::string& path) {
    std::error_code ec;
    // A folder or a missing path is left alone without a message. The removal itself takes no
    // error code, so its failure throws std::filesystem::filesystem_error.
    if (fs::is_regular_file(path, ec)) fs::remove(path);
}

ResourceIOTool* ResourceIOTool::GetInstance() {
    // The component is made again when the stored reference no longer yields one.
    if (ResourceIOTool* live = instance.get()) return live;
    engine::GameObject* go = engine::GameObject::Create("ResourceIO");
    engine::GameObject::DontDestroyOnLoad(go);
    ResourceIOTool* tool = go->AddComponent<ResourceIOTool>();
    instance = engine::Ref<ResourceIOTool>(tool);
    return tool;
}

std::string ResourceIOTool::ReadStringByBundle(const std::string& path) {
    std::shared_ptr<engine::AssetBundle> bundle = engine::AssetBundle::LoadFromFile(path);
    if (!bundle) throw std::runtime_error("not a bundle: " + path);
    std::string text;
    std::vector<std::string> names = bundle->GetAllAssetNames();
    // Only the first listed asset is read. A bundle with no assets, or whose first asset is not
    // text, leaves the result empty.
    if (!names.empty())
        if (auto asset = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAsset(names.front()))) text = asset->text();
    // The text has been copied out by now, which matters because this call also unloads the
    // objects loaded from the bundle.
    bundle->Unload(true);
    return text;
}

std::shared_ptr<engine::Texture> ResourceIOTool::ReadTextureByFile(const std::string& path, int width, int height) {
    std::optional<std::string> bytes = engine::ReadWholeFile(path);
    if (!bytes) throw std::runtime_error("cannot read " + path);
    auto texture = engine::Texture::Create(width, height);
    texture->LoadImage(*bytes);
    return texture;
}

bool ResourceIOTool::WriteTexture2DByFile(const std::string& path, const engine::Texture& texture) {
    const std::string png = texture.EncodeToPNG();
    // The span only points into png, which stays alive because CreateFile finishes the write
    // before it returns.
    return CreateFile(path, std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
}

engine::Coroutine ResourceIOTool::ResourceLoadAsync(const std::string& path, const engine::TypeInfo* type,
                                                    const LoadCallBack& callBack) {
    return GetInstance()->LoadMethod(path, type, callBack);
}

engine::Coroutine ResourceIOTool::AssetsBundleLoadAsync(const std::string& path, const AssetBundleLoadCallBack& callBack) {
    return GetInstance()->LoadAssetsBundleMethod(path, callBack);
}

engine::Coroutine ResourceIOTool::WWWLoadAsync(const std::string& url, const WWWLoadCallBack& callBack) {
    return GetInstance()->LoadWWWethod(url, callBack);
}

engine::Coroutine ResourceIOTool::LoadMethod(const std::string& path, const engine::TypeInfo* type,
                                             const LoadCallBack& callBack) {
    // Each step updates the shared record just before its callback. With several resource loads
    // running, a callback should read the values during the call, since another load's step
    // overwrites them.
    return StartCoroutine(LoadByResourcesAsync(m_loadState, path, type, callBack));
}

engine::Coroutine ResourceIOTool::LoadAssetsBundleMethod(const std::string& path, const AssetBundleLoadCallBack& callBack) {
    return StartCoroutine(LoadByAssetsBundleAsync(path, callBack));
}

engine::Coroutine ResourceIOTool::LoadWWWethod(const std::string& url, const WWWLoadCallBack& callBack) {
    return StartCoroutine(LoadByWWWAsync(url, callBack));
}
