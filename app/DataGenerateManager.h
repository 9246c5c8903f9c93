#pragma once
// Typed row objects of a generated row class T, one cached object per row id,
// read from the table named after T ("Generate" removed from the class name).
//
// The cache fills row by row (GetData) or all at once (PreLoad) and is
// emptied by CleanCache, which the first GetData or PreLoad registers for the
// framework event MemoryEvent::FreeHeapMemory. Row objects outlive
// DataManager::CleanCache. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "app/CallBack.h"
#include "app/DataGenerateBase.h"
#include "app/DataManager.h"
#include "app/GlobalEvent.h"
#include "app/MemoryEvent.h"

template <class T>
class DataGenerateManager {
    static_assert(std::is_base_of_v<DataGenerateBase, T>, "row classes derive DataGenerateBase");
    static_assert(std::is_default_constructible_v<T>, "row classes are created without arguments");

public:
    static inline std::map<std::string, std::shared_ptr<T>> s_dict;
    // The same objects in the order they were created.
    static inline std::vector<std::shared_ptr<T>> s_ListData;
    static inline bool s_isInit = false;
    static inline std::optional<std::string> s_dataName;

    // T's class name with every "Generate" removed; computed once.
    static const std::string& DataName() {
        if (!s_dataName) {
            std::string name = ClassName();
            const std::string word = "Generate";
            for (size_t pos; (pos = name.find(word)) != std::string::npos;) name.erase(pos, word.size());
            s_dataName = name;
        }
        return *s_dataName;
    }

    // The cached row object, else a new T filled by LoadData(key) and cached.
    // LoadData's errors propagate and nothing is cached then.
    static std::shared_ptr<T> GetData(const std::optional<std::string>& key) {
        if (!key) throw std::invalid_argument("DataGenerateManager<" + ClassName() + "> GetData key is Null !");
        Init();
        if (auto it = s_dict.find(*key); it != s_dict.end()) return it->second;
        auto obj = std::make_shared<T>();
        obj->LoadData(*key);
        s_dict.emplace(*key, obj);
        s_ListData.push_back(obj);
        return obj;
    }

    // Whether the table has a row of that id (loads the table).
    static bool GetExistKey(const std::string& key) { return GetDataTable()->contains(key); }

    // GetData of every id, in table order.
    static void PreLoad() {
        Init();
        std::shared_ptr<DataTable> table = GetDataTable();
        for (const std::string& id : table->TableIDs) GetData(id);
    }

    // Every row freshly loaded (the cache is emptied first).
    static std::map<std::string, std::shared_ptr<T>> GetAllData() {
        CleanCache();
        PreLoad();
        return s_dict;
    }
    static std::vector<std::shared_ptr<T>> GetAllDataList() {
        CleanCache();
        PreLoad();
        return s_ListData;
    }

    static std::shared_ptr<DataTable> GetDataTable() { return DataManager::GetData(DataName()); }

    // Empties the row cache; the event's arguments are ignored.
    static void CleanCache(const ObjectArray& = {}) {
        s_dict.clear();
        s_ListData.clear();
    }

    // Empties the cache and takes the event handler off the bus (tests).
    static void ResetForTests() {
        CleanCache();
        if (s_isInit) GlobalEvent::RemoveEvent(MemoryEvent::FreeHeapMemory, CleanHandle());
        s_isInit = false;
    }

private:
    static std::string ClassName() { return DataGenerateClassName(std::type_index(typeid(T))); }

    static EventHandle CleanHandle() {
        return EventHandle::Bind(&s_dict, [](const ObjectArray& args) { CleanCache(args); });
    }

    static void Init() {
        if (s_isInit) return;
        GlobalEvent::AddEvent(MemoryEvent::FreeHeapMemory, CleanHandle(), false);
        s_isInit = true;
    }
};
