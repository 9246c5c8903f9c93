#pragma once
// A parsed tab-separated data table: row id -> row, plus per-column notes,
// defaults, value types, array separators, enumeration names and asset kinds.
//
// Text format (as read by Analysis, as written by Serialize):
//   line 0            key row: the non-empty cells are the column keys; the
//                     first key names the id column
//   "note"/"default"  header rows before the first data row: a note or a
//                     default per column (cell 0 is stored too)
//   "type"            header row: Type[separators]|EnumType&AssetKind per column
//   other lines       one record each, keyed by the cell under the first key
// Lines end at CR, LF or CRLF; blank lines are skipped; cells are cut at TABs
// outside double quotes (quotes stay in the cell). Nothing is trimmed.
//
// The table owns its rows; it cannot be copied or moved because each row
// points back at it. Analysis builds a whole table or raises one
// "DataTable Analysis Error: ..." error. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FieldType.h"
#include "app/SingleData.h"

class DataTable : public std::unordered_map<std::string, SingleData> {
public:
    static constexpr char c_split = '\t';
    static constexpr const char* c_newline = "\r\n";
    static constexpr const char* c_noteTableTitle = "note";
    static constexpr const char* c_defaultValueTableTitle = "default";
    static constexpr const char* c_fieldTypeTableTitle = "type";
    static constexpr const char* c_EnumSplit = "|";
    static constexpr const char* c_DataFieldAssetTypeSplit = "&";

    // The logical name, set by the loader; used only in messages.
    std::string m_tableName;
    std::map<std::string, std::string> m_defaultValue;
    std::map<std::string, std::string> m_noteValue;
    std::map<std::string, FieldType> m_tableTypes;
    // The column's extra array separators, outermost first.
    std::map<std::string, std::vector<char>> m_ArraySplitFormat;
    std::map<std::string, std::string> m_tableEnumTypes;
    // Column keys in file order; TableKeys[0] names the id column.
    std::vector<std::string> TableKeys;
    // Row ids in file order.
    std::vector<std::string> TableIDs;
    std::map<std::string, DataFieldAssetType> m_fieldAssetTypes;

    DataTable() = default;
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    static std::shared_ptr<DataTable> Analysis(std::string_view stringData);
    static std::string Serialize(const DataTable& data);

    // String for the id column and for columns without a type.
    FieldType GetFieldType(const std::string& key) const;
    // Empty when the column has none.
    std::vector<char> GetArraySplitFormat(const std::string& key) const;
    std::optional<std::string> GetEnumType(const std::string& key) const;
    std::optional<std::string> GetDefault(const std::string& key) const;
    std::optional<std::string> GetNote(const std::string& key) const;
    // The row of that id, or null.
    SingleData* GetLineFromKey(const std::string& key);
    const SingleData* GetLineFromKey(const std::string& key) const;

    // ---- editing, for tools (ignored for the id column where noted)
    // Sets the type, and the enumeration name when one is given; not for the id column.
    void SetFieldType(const std::string& key, FieldType type, std::optional<std::string> enumType = std::nullopt);
    // Not for the id column.
    void SetAssetTypes(const std::string& key, DataFieldAssetType type);
    void SetDefault(const std::string& key, const std::string& value);
    void SetNote(const std::string& key, const std::string& note);

    // Adds a row under its id cell (which becomes m_SingleDataKey) and appends
    // the id; raises without an id cell or for a repeated id.
    void AddData(SingleData data);
    // Replaces the row of its id, or adds it; raises without an id cell.
    void SetData(SingleData data);
    // Removes the row and its id; raises for an unknown id.
    void RemoveData(const std::string& key);

private:
    const std::string* MainKey() const { return TableKeys.empty() ? nullptr : &TableKeys.front(); }
};
