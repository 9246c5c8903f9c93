#pragma once
// Base of the generated row classes: one field "m_" + column key per column
// plus m_key, filled from one row of the class's table.
//
// A generated class overrides LoadData(key) to fetch its table through
// DataManager::GetData, take the row with GetRowOrThrow, set m_key and read
// every column with the typed getter of its type; LoadData(table, key) does
// the same from a given table (rows downloaded by the networking) without the
// existence check. Main thread only.

#include <string>
#include <typeindex>

#include "app/DataTable.h"

class DataGenerateBase {
public:
    virtual ~DataGenerateBase() = default;

    // Fills this object from the row `key` of its own table; the base does nothing.
    virtual void LoadData(const std::string& key);
    // Fills this object from the row `key` of `table`; the base logs
    // "默认方法不能加载数据！" and does nothing else.
    virtual void LoadData(const DataTable& table, const std::string& key);

protected:
    // The row, or raises table name + "Generate LoadData Exception Not Fond
    // key ->" + key + "<-".
    static const SingleData& GetRowOrThrow(const DataTable& table, const std::string& key);
};

// The class name (without namespace) of a row class: its registered name, else
// the name of its C++ type.
std::string DataGenerateClassName(std::type_index type);
