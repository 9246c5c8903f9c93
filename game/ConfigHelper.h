#pragma once
// The game tables: loads the eight comma-separated tables once, at the
// object's start, into id-keyed maps of typed rows.
//
// A scene component kept across scene loads; a second instance destroys its
// own object. Get/GetAll answer nothing while no instance exists or its table
// is not loaded. Main thread only.
//
// Table text: line 3 names the columns (lines 1 and 2 are ignored); every later
// line with at least two cells is a row; every comma separates cells (no
// quoting, no trimming); an empty cell reads as "0". A malformed table (fewer
// than three lines, a repeated column name or id, an unparsable number) is
// refused as a whole with an error log and ends the loading; the tables
// loaded before it stay.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "game/SceneSingleton.h"
#include "game/GameConfigs.h"

template <class T>
using ConfigTable = std::map<int32_t, std::shared_ptr<const T>>;

// A table text that does not fit its row class.
class ConfigTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConfigHelper : public engine::Behaviour, public SceneSingleton<ConfigHelper> {
public:
    // The instance, or null when none was created.
    // The start scene's instance, or null (never created on demand).
    static ConfigHelper* Instance() { return m_Instace.get(); }

    // Registers `tableName` with row class T; a name registered before moves
    // to the end of the loading order.
    template <class T>
    void AddConfig(const std::string& tableName) {
        AddConfig(tableName, Loader{std::type_index(typeid(T)), [](std::string_view text) {
                                        return std::static_pointer_cast<const void>(
                                            std::make_shared<const ConfigTable<T>>(Fill<T>(text)));
                                    }});
    }
    // Registers the eight game tables in their order.
    void RegisterGameTables();
    // Loads every registered table in order (see the header note). A text
    // that cannot be found throws.
    void Init();
    // Changes with every load (Init) and unload (the instance destroyed), so
    // what was derived from the tables (CommonDefinde) knows it is stale.
    static uint64_t TablesVersion() { return s_tablesVersion; }

    // Parses a whole table text; throws ConfigTableError.
    template <class T>
    static ConfigTable<T> Fill(std::string_view text) {
        ConfigTable<T> out;
        FillRows(text, T::Columns(), [] { return std::make_shared<T>(); },
                 [&out](int32_t id, std::shared_ptr<BaseConfig> row) {
                     return out.emplace(id, std::static_pointer_cast<const T>(row)).second;
                 });
        return out;
    }
    // One row from its cells; `columns` maps a column name to its position.
    // Throws ConfigTableError for an unparsable number.
    static void CreateRecord(const std::map<std::string, size_t, std::less<>>& columns,
                             const std::vector<std::string_view>& cells, const std::vector<ConfigColumn>& fields,
                             BaseConfig& row, int32_t& id);

    template <class T>
    static std::shared_ptr<const T> Get(int32_t id) {
        const ConfigTable<T>* all = GetAll<T>();
        if (!all) return nullptr;
        auto it = all->find(id);
        return it == all->end() ? nullptr : it->second;
    }
    template <class T>
    static const ConfigTable<T>* GetAll() {
        ConfigHelper* self = Instance();
        if (!self) return nullptr;
        auto it = self->_mConfigMap.find(std::type_index(typeid(T)));
        return it == self->_mConfigMap.end() ? nullptr : static_cast<const ConfigTable<T>*>(it->second.get());
    }

    // Table names in loading order.
    std::vector<std::string> TableNames() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Loader {
        std::type_index type;
        std::function<std::shared_ptr<const void>(std::string_view text)> fill;
    };
    void AddConfig(const std::string& tableName, Loader loader);
    static void FillRows(std::string_view text, const std::vector<ConfigColumn>& fields,
                         const std::function<std::shared_ptr<BaseConfig>()>& make,
                         const std::function<bool(int32_t id, std::shared_ptr<BaseConfig> row)>& add);

    static inline uint64_t s_tablesVersion = 0;
    std::vector<std::pair<std::string, Loader>> _mConfigTypeTable;
    std::map<std::type_index, std::shared_ptr<const void>> _mConfigMap;
};
