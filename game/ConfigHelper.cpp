/*
 * Reads the registered table texts through the resource provider and turns them into typed rows
 * held by id. Awake claims the single instance, Start registers the tables and runs Init, and each
 * loader reaches FillRows, which calls CreateRecord per row and stores the result through the add
 * callback. Column lists and callbacks carry the row type, so the parsing is written once for all
 * tables. Init and OnDestroy bump the version by which derived values notice a change.
 */
#include "game/ConfigHelper.h"

#include <algorithm>

#include "app/ParseTool.h"
#include "app/IResourceProvider.h"
#include "app/Upward.h"
#include "app/TextSplit.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

// Scenes name it as a component.
MUSEUM_REGISTER_TYPE(ConfigHelper, engine::Behaviour);

void ConfigHelper::Awake() { ClaimInstance(this); }

void ConfigHelper::Start() {
    if (!IsInstance(this)) return;
    RegisterGameTables();
    Init();
}

void ConfigHelper::OnDestroy() {
    // Only the claimed instance may clear the pointer; a duplicate being destroyed would otherwise
    // take the tables away from everyone.
    if (!IsInstance(this)) return;
    m_Instace = nullptr;
    ++s_tablesVersion;
}

// Order matters, since a refused table ends the loading: if "language" is refused, "level",
// "mail_info" and "task" are not loaded and CommonDefinde cannot fill.
void ConfigHelper::RegisterGameTables() {
    AddConfig<constant>("constant");
    AddConfig<gem_info>("gem_info");
    AddConfig<gem_quality>("gem_quality");
    AddConfig<hall_appearance>("hall_appearance");
    AddConfig<language>("language");
    AddConfig<level>("level");
    AddConfig<mail_info>("mail_info");
    AddConfig<task>("task");
}

void ConfigHelper::AddConfig(const std::string& tableName, Loader loader) {
    // Keeps one entry per name, so Init cannot load a table twice.
    std::erase_if(_mConfigTypeTable, [&](const auto& entry) { return entry.first == tableName; });
    _mConfigTypeTable.emplace_back(tableName, std::move(loader));
}

std::vector<std::string> ConfigHelper::TableNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _mConfigTypeTable) names.push_back(entry.first);
    return names;
}

void ConfigHelper::Init() {
    ++s_tablesVersion;
    for (const auto& [name, loader] : _mConfigTypeTable) {
        const std::optional<std::string> text = CallUpward(&IResourceProvider::LoadText, name);
        if (!text) throw ConfigTableError("game table " + name + " cannot be loaded");
        try {
            // The right side is evaluated first, so a refused text leaves no empty entry in the
            // map.
            _mConfigMap[loader.type] = loader.fill(*text);
        } catch (const ConfigTableError& e) {
            // The tables before this one stay; the later ones stay missing.
            engine::Debug::LogError("game table " + name + " refused: " + e.what());
            return;
        }
    }
}

void ConfigHelper::FillRows(std::string_view text, const std::vector<ConfigColumn>& fields,
                            const std::function<std::shared_ptr<BaseConfig>()>& make,
                            const std::function<bool(int32_t id, std::shared_ptr<BaseConfig> row)>& add) {
    // Lines and cells below are views into this string, so it must outlive them unchanged. A CR is
    // dropped only before an LF; a lone one stays in its cell.
    std::string normalised;
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        normalised += text[i];
    }
    const std::vector<std::string_view> lines = SplitText(normalised, '\n');
    if (lines.size() < 3) throw ConfigTableError("fewer than three lines");

    std::map<std::string, size_t, std::less<>> columns;
    const std::vector<std::string_view> names = SplitText(lines[2], ',');
    for (size_t i = 0; i < names.size(); ++i) {
        // Unnamed columns are exempt from the duplicate check, and their cells are ignored.
        if (names[i].empty()) continue;
        if (!columns.emplace(std::string(names[i]), i).second)
            throw ConfigTableError("column ->" + std::string(names[i]) + "<- named twice");
    }

    for (size_t n = 3; n < lines.size(); ++n) {
        const std::vector<std::string_view> cells = SplitText(lines[n], ',');
        if (cells.size() < 2) continue;
        std::shared_ptr<BaseConfig> row = make();
        int32_t id = 0;
        try {
            CreateRecord(columns, cells, fields, *row, id);
        } catch (const ConfigTableError& e) {
            throw ConfigTableError("line " + std::to_string(n + 1) + ": " + e.what());
        }
        if (!add(id, std::move(row)))
            throw ConfigTableError("line " + std::to_string(n + 1) + ": id " + std::to_string(id) + " repeated");
    }
}

void ConfigHelper::CreateRecord(const std::map<std::string, size_t, std::less<>>& columns,
                                const std::vector<std::string_view>& cells, const std::vector<ConfigColumn>& fields,
                                BaseConfig& row, int32_t& id) {
    id = 0;
    for (const ConfigColumn& field : fields) {
        auto col = columns.find(field.name);
        // A missing column or a short row leaves the field at the value make() gave it. Without an
        // "id" column id stays 0, so a second row is refused as repeated.
        if (col == columns.end() || col->second >= cells.size()) continue;
        // Text fields get the "0" as well, so an empty text cell does not read as an empty string.
        const std::string cell = cells[col->second].empty() ? std::string("0") : std::string(cells[col->second]);
        try {
            switch (field.kind) {
                case ConfigColumn::Kind::Text: field.setText(row, cell); break;
                case ConfigColumn::Kind::Float: field.setFloat(row, ParseTool::GetFloat(cell)); break;
                case ConfigColumn::Kind::Int: field.setInt(row, ParseTool::GetInt(cell)); break;
            }
            if (field.name == "id") id = ParseTool::GetInt(cell);
        } catch (const std::invalid_argument& e) {
            throw ConfigTableError("column " + field.name + ": " + e.what());
        }
    }
}
