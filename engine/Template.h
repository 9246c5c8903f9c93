#pragma once
// Templates: object trees stored as assets (a ".template" resource file or a
// bundle payload), in the description form of GameObject::CreateFromDescription:
// {"name", "active", "layer", "position", "scale",
//  "components": [{"type", "enabled", "values"}], "children": [...]}.
// A template is not a scene object; Instantiate makes one. Main thread only.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/Asset.h"

namespace engine {

class Template : public Asset {
public:
    Template();
    ~Template() override;
    // The description; an empty object once the template is destroyed.
    const nlohmann::json& description() const;
    // The payload must be a JSON object; component types are checked when
    // the template is instantiated.
    void Internal_Read(std::string payload) override;

protected:
    int64_t DataSize() const override { return m_size; }
    void ReleaseData() override;

private:
    std::unique_ptr<nlohmann::json> m_description;
    int64_t m_size = 0;
};

// A new object tree made from the template, at the scene root or under
// `parent` (the template's local placement kept), whose root is named the
// template's name + "(Clone)"; its components wake once the whole tree exists.
// Throws std::invalid_argument for a null or destroyed template and
// std::runtime_error (naming the template) when its description cannot be built.
GameObject* Instantiate(const Template* original, Transform* parent = nullptr);

}  // namespace engine
