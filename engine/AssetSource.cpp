/*
 * Turns resource files into stored assets, and stored assets into live ones. ReadAssetSources
 * picks a kind from the extension, reads the file and returns type, name and payload for each
 * asset in it; CreateAsset later makes an object of that type and lets it parse the payload. Most
 * payload errors therefore surface only in CreateAsset, while the reader checks just the record
 * structure and the PNG size. IsSafeRelativePath is a separate check on path text that never
 * touches the disk.
 */
#include "engine/AssetSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Asset.h"
#include "engine/FileIO.h"
#include "engine/PngImage.h"
#include "engine/Texture.h"
#include "engine/TypeRegistry.h"

namespace engine {

namespace fs = std::filesystem;

// Takes the text after the last dot, unless that dot belongs to a folder: "Icon.PNG" is an Image,
// while "v1.2/readme" is None.
ResourceFileKind ResourceFileKindOf(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot == 0)
        return ResourceFileKind::None;
    std::string ext(fileName.substr(dot + 1));
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* texts[] = {"txt", "json", "bytes", "csv", "tsv", "xml", "yaml", "yml", "html", "htm", "md"};
    for (const char* t : texts)
        if (ext == t) return ResourceFileKind::Text;
    if (ext == "template") return ResourceFileKind::Template;
    if (ext == "asset") return ResourceFileKind::Records;
    if (ext == "png") return ResourceFileKind::Image;
    return ResourceFileKind::None;
}

std::vector<AssetSource> ReadAssetSources(const std::string& filePath) {
    const ResourceFileKind kind = ResourceFileKindOf(filePath);
    // Decided before reading, so a file of no asset kind is never opened and cannot fail.
    if (kind == ResourceFileKind::None) return {};
    auto content = ReadWholeFile(filePath);
    if (!content) throw std::runtime_error("resource file " + filePath + ": cannot be read");
    // Only the last extension is removed: "ui/Icon.big.png" gives "Icon.big".
    const std::string stem = fs::path(filePath).stem().string();
    switch (kind) {
        case ResourceFileKind::Text: return {AssetSource{"TextAsset", stem, std::move(*content)}};
        case ResourceFileKind::Template: return {AssetSource{"Template", stem, std::move(*content)}};
        case ResourceFileKind::None: return {};
        case ResourceFileKind::Image: {
            int w = 0, h = 0;
            try {
                // Gets the size for the sprite below; the texture payload stays the PNG file as it
                // was read. Errors are rethrown with the file path in front.
                PngSize(*content, Texture::kMaxSize, w, h);
            } catch (const std::exception& e) {
                throw std::runtime_error("resource file " + filePath + ": " + e.what());
            }
            // For a 64 by 32 image the rect is [0, 0, 64, 32], in the form Sprite::Internal_Read
            // takes.
            std::string sprite =
                nlohmann::json{{"rect", {0, 0, w, h}}, {"pivot", {0.5, 0.5}}}.dump();
            return {AssetSource{"Texture", stem, std::move(*content)}, AssetSource{"Sprite", stem, std::move(sprite)}};
        }
        case ResourceFileKind::Records: break;
    }
    // Always throws, and the code below depends on it: each check is followed by an access that
    // needs the check to have passed.
    const auto fail = [&](const std::string& what) {
        throw std::runtime_error("resource file " + filePath + ": " + what);
    };
    nlohmann::json j = nlohmann::json::parse(*content, nullptr, false);
    if (!j.is_object() || !j.contains("assets") || !j["assets"].is_array())
        fail("must be a JSON object with an \"assets\" array");
    std::vector<AssetSource> out;
    for (const auto& r : j["assets"]) {
        if (!r.is_object()) fail("each record must be a JSON object");
        // Refusing unknown members means a slip such as "value" for "values" is reported instead
        // of silently giving an asset without its values.
        for (const auto& [key, value] : r.items())
            if (key != "type" && key != "name" && key != "values") fail("unknown record member \"" + key + "\"");
        if (!r.contains("type") || !r["type"].is_string()) fail("a record has no \"type\" text");
        // A record starts with the file's name and an empty object as payload; "name" and "values"
        // replace these when present. Records without a name in one file thus share the same name.
        AssetSource s{r["type"].get<std::string>(), stem, "{}"};
        if (r.contains("name")) {
            if (!r["name"].is_string() || r["name"].get<std::string>().empty())
                fail("\"name\" of a record must be a non-empty text");
            s.name = r["name"].get<std::string>();
        }
        if (r.contains("values")) {
            if (!r["values"].is_object()) fail("\"values\" of " + s.name + " must be a JSON object");
            s.payload = r["values"].dump();
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The name is set before the payload is read. If reading throws, the half-read asset is dropped
// here and the error is passed on with the type and name in front.
std::shared_ptr<Asset> CreateAsset(const std::string& type, const std::string& name, std::string payload) {
    auto asset = TypeRegistry::CreateAs<Asset>(type);
    if (!asset) throw std::runtime_error("\"" + type + "\" is not an asset type");
    asset->SetName(name);
    try {
        asset->Internal_Read(std::move(payload));
    } catch (const std::exception& e) {
        throw std::runtime_error(type + " \"" + name + "\": " + e.what());
    }
    return asset;
}

// Checks the path one part at a time. "a//b" and "a/b/" fail on an empty part and "a/../b" on the
// dots, but a name such as "..." passes. Backslashes are refused up front because Windows treats
// them as separators, which this split on "/" would miss.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace engine
