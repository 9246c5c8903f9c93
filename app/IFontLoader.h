#pragma once
// Fonts by logical name, as the language components load them: the assets
// library implements it with its resource manager and registers its
// instance at start-up (RegisterUpward<IFontLoader>); calls go through
// CallUpward. Main thread only.

#include <memory>
#include <string>

namespace engine {
class Font;
}

class IFontLoader {
public:
    static constexpr const char* c_serviceName = "IFontLoader";

    virtual ~IFontLoader() = default;

    // ResourceManager.Load<Font>: the font of that logical name, or null. A
    // font found holds one reference to the name until ReleaseFont. May throw
    // for a name the resources manifest does not know.
    virtual std::shared_ptr<engine::Font> LoadFont(const std::string& name) = 0;
    // Gives back one reference taken by LoadFont.
    virtual void ReleaseFont(const std::string& name) = 0;
};
