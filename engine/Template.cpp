/*
 * Turns JSON text into a stored description and builds live object trees from it. A read replaces
 * the held description only after its checks pass, so a failed one leaves the old content.
 */
#include "engine/Template.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/TypeRegistry.h"

namespace engine {

static const TypeInfo& s_templateReg = TypeRegistry::Register<Template, Asset>("Template", "engine::Template");

Template::Template() : m_description(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
Template::~Template() = default;

const nlohmann::json& Template::description() const { return *m_description; }

void Template::Internal_Read(std::string payload) {
    // The last argument turns parse exceptions off; bad text gives a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(payload, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("not valid JSON");
    if (!j.is_object()) throw std::runtime_error("the description must be a JSON object");
    // Counts the payload's text, not the memory of the parsed tree.
    m_size = static_cast<int64_t>(payload.size());
    *m_description = std::move(j);
}

void Template::ReleaseData() {
    *m_description = nlohmann::json::object();
    m_size = 0;
}

GameObject* Instantiate(const Template* original, Transform* parent) {
    if (!original || original->IsDestroyed())
        throw std::invalid_argument("The template you want to instantiate is null.");
    // Works on a copy, so naming the clone leaves the template unchanged for later instances.
    nlohmann::json d = original->description();
    d["name"] = original->name() + "(Clone)";
    try {
        return GameObject::CreateFromDescription(d, parent);
    } catch (const std::exception& e) {
        throw std::runtime_error("Instantiate " + original->name() + ": " + e.what());
    }
}

}  // namespace engine
