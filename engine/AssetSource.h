#pragma once
// Resource files and the stored form of assets, shared by the built-in
// resources and the bundle builder. Any thread for reading files; assets are
// made and used on the main thread.
//
// The kind of a resource file comes from its extension (letter case ignored):
//   .txt .json .bytes .csv .tsv .xml .yaml .yml .html .htm .md  a TextAsset
//   .template                                                    a Template
//   .asset   JSON records: {"assets": [{"type", "name", "values"}, ...]}
//   .png     a Texture of its pixels, then a Sprite of the whole image
//            (pivot at the centre)
// Files of any other extension hold no asset. Every asset is named after the
// file name without its extension; a record may give its own "name".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Asset;

// An asset in its stored form: the registered class name, the asset's name
// and the payload that Asset::Internal_Read takes.
struct AssetSource {
    std::string type;
    std::string name;
    std::string payload;
};

enum class ResourceFileKind { None, Text, Template, Records, Image };

ResourceFileKind ResourceFileKindOf(std::string_view fileName);

// The assets of one resource file, in order; empty for a file of no asset
// kind. Throws std::runtime_error naming the file when it cannot be read,
// its records are malformed or its image header is not a PNG's.
std::vector<AssetSource> ReadAssetSources(const std::string& filePath);

// A new asset (not yet in the asset store) from its stored form. Throws
// std::runtime_error for a type that is not a creatable asset class or a
// payload the class refuses.
std::shared_ptr<Asset> CreateAsset(const std::string& type, const std::string& name, std::string payload);

// True for a relative path of plain "/"-separated names: not empty, not
// absolute, no empty, "." or ".." part, no backslash or NUL.
bool IsSafeRelativePath(std::string_view path);

}  // namespace engine
