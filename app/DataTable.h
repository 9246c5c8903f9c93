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
//
// Storage: the cells of the rows read from text sit in one buffer with the
// column keys once per table (SingleDataCells); rows keep stable addresses
// (a removed row leaves an empty hole that lookups and iteration skip); ids
// are found through one open-addressing index. The map-like surface (size,
// find, at, contains, iteration over (id, row) pairs) reads as before.

#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/FieldType.h"
#include "app/SingleData.h"

class DataTable {
public:
    using key_type = std::string;
    using mapped_type = SingleData;
    using size_type = size_t;
    using Rows = std::deque<SingleData>;

    // Walks the live rows in insertion order (file order for a parsed table)
    // as (id, row) pairs; the id is the row's m_SingleDataKey. The pair lives
    // in the iterator, so a reference to it lasts until the iterator moves.
    template <bool Const>
    class Iterator {
        using Base = std::conditional_t<Const, Rows::const_iterator, Rows::iterator>;
        using Row = std::conditional_t<Const, const SingleData, SingleData>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<const std::string&, Row&>;
        using difference_type = std::ptrdiff_t;
        using pointer = value_type*;
        using reference = value_type&;

        Iterator() = default;
        Iterator(Base it, Base end) : m_it(it), m_end(end) { Skip(); }
        Iterator(const Iterator& other) : m_it(other.m_it), m_end(other.m_end) { Settle(); }
        Iterator& operator=(const Iterator& other) {
            m_it = other.m_it;
            m_end = other.m_end;
            Settle();
            return *this;
        }
        operator Iterator<true>() const { return Iterator<true>(m_it, m_end); }
        reference operator*() const { return *m_value; }
        pointer operator->() const { return &*m_value; }
        Iterator& operator++() {
            ++m_it;
            Skip();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_it == other.m_it; }

    private:
        void Skip() {
            while (m_it != m_end && m_it->m_removed) ++m_it;
            Settle();
        }
        void Settle() {
            m_value.reset();
            if (m_it != m_end) m_value.emplace(m_it->m_SingleDataKey, *m_it);
        }
        Base m_it{};
        Base m_end{};
        mutable std::optional<value_type> m_value;
    };
    using value_type = Iterator<false>::value_type;
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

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

    // ---- rows by id (map-like)
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    iterator begin() { return iterator(m_rows.begin(), m_rows.end()); }
    iterator end() { return iterator(m_rows.end(), m_rows.end()); }
    const_iterator begin() const { return const_iterator(m_rows.begin(), m_rows.end()); }
    const_iterator end() const { return const_iterator(m_rows.end(), m_rows.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return Lookup(key) != npos; }
    size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // The row of that id; raises std::out_of_range for an unknown id.
    SingleData& at(std::string_view key);
    const SingleData& at(std::string_view key) const;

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
    static constexpr size_t npos = static_cast<size_t>(-1);
    static constexpr uint32_t c_emptySlot = 0xFFFFFFFFu;
    static constexpr uint32_t c_deletedSlot = 0xFFFFFFFEu;

    const std::string* MainKey() const { return TableKeys.empty() ? nullptr : &TableKeys.front(); }
    // The id a position was added under (a parsed row's id cell in the cell
    // buffer, else kept in m_addedIds); what lookups compare.
    std::string_view KeyAt(size_t position) const;
    // The slot holding the live row of that id, or the empty slot that ends
    // its probe; `hash` is the id's std::hash. The index is not empty.
    size_t Probe(std::string_view key, size_t hash) const;
    // The index slot holding the live row of that id, or npos.
    size_t IndexSlotOf(std::string_view key) const;
    // The empty slot a new row of that id goes to (growing the index first),
    // or npos when the id has a live row.
    size_t ProbeForNew(std::string_view key, size_t hash);
    // Asks the cache for the index slot where a probe for that hash starts.
    void PrefetchSlot(size_t hash) const;
    // Appends a row read from text (its cells from `first` on in m_cells) at
    // the slot ProbeForNew gave; also appends its id to TableIDs.
    void AddParsedRow(size_t slot, size_t hash, uint32_t first, std::string_view id);
    // The position in m_rows of the live row of that id, or npos.
    size_t Lookup(std::string_view key) const;
    // Appends a row made from `rowArgs` under a new id (also to TableIDs)
    // and indexes it.
    template <class... A>
    void Insert(std::string key, A&&... rowArgs);
    void IndexAt(size_t position);
    // Puts the row at `position` into the empty index slot `slot`.
    void Occupy(size_t slot, size_t position, size_t hash);
    void Rehash(size_t rows);

    // Cells of the rows read from text; the rows view into it.
    SingleDataCells m_cells;
    Rows m_rows;
    // Rows [0, m_parsedRows) came from the text, in order; the ids of rows
    // added later, by position - m_parsedRows.
    size_t m_parsedRows = 0;
    std::vector<std::string> m_addedIds;
    // Open addressing, linear probing: positions in m_rows, or the two marks.
    // Each slot: the position, and the hash's upper half to skip most key compares.
    struct IndexSlot {
        uint32_t position;
        uint32_t tag;
    };
    std::vector<IndexSlot> m_index;
    size_t m_count = 0;
    // Index slots holding a position or the deleted mark.
    size_t m_indexUsed = 0;
};
