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

#include "app/LoadState.h"
#include "engine/Object.h"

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

    // The component, created with its object on first use.
    static ResourceIOTool* GetInstance();

    static inline engine::Ref<ResourceIOTool> instance;
    // Shared by every built-in-resource load the instance runs.
    std::shared_ptr<LoadState> m_loadState = std::make_shared<LoadState>();
};
