#pragma once
// One table row: column key -> cell text, holding only the non-empty cells of
// its line. Typed getters parse the cell, or the column default of the owning
// table when the row has no cell, on every call.
//
// Storage: a row read by DataTable::Analysis views its cells in the table's
// one cell buffer (SingleDataCells); the column keys are the table's. Reads
// through a const row (find, at, contains, iteration) copy nothing. Any write
// access (operator[], non-const at/find/begin/end, erase...) first gives the
// row its own cells, a map as before, so references stay valid as a map's do.
// Copying or moving a row always gives the copy its own cells, so a copy
// outlives its table (its `data` pointer does not: it is not owned).
//
// A getter raises std::runtime_error: "Don't Exist Value or DefaultValue ..."
// when there is neither cell nor default, "SingleData <getter> Error ..." with
// the parse error's full text when the text does not parse. The row and its
// table stay usable. Main thread only.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/FieldType.h"
#include "app/ParseTool.h"
#include "engine/Math.h"

class DataTable;

// The cells of every row that one table read from its text, back to back in
// one buffer. Owned by the table; its rows view into it.
struct SingleDataCells {
    // Distinct column keys; a row's cells are indexed by slot, in this order.
    std::vector<std::string> keys;
    // Every row's cells, back to back, each followed by one separator byte
    // (so a row read from a line is one copy of the line's start).
    std::string text;
    // keys.size() entries per row: the end of each of its cells in `text`. A
    // cell starts one byte after the one before it ends (the row's first one
    // byte after the row before ends); an empty cell is absent.
    std::vector<uint32_t> ends;

    size_t Slot(std::string_view key) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return i;
        return npos;
    }
    std::string_view Cell(uint32_t first, size_t slot) const {
        size_t i = first + slot;
        uint32_t begin = i ? ends[i - 1] + 1 : 0;
        return std::string_view(text.data() + begin, ends[i] - begin);
    }
    static constexpr size_t npos = static_cast<size_t>(-1);
};

class SingleData {
public:
    using key_type = std::string;
    using mapped_type = std::string;
    using size_type = size_t;
    // A row's own cells (after a write, or for a row built by hand).
    using Cells = std::unordered_map<std::string, std::string>;
    using iterator = Cells::iterator;

    // Text of a key or cell seen through a const row: a view that also turns
    // into a std::string wherever one is expected.
    class Text : public std::string_view {
    public:
        Text() = default;
        Text(std::string_view s) : std::string_view(s) {}
        operator std::string() const { return std::string(data(), size()); }
    };

    // Walks the non-empty cells of a const row: (key, cell) pairs of views.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<Text, Text>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return m_value; }
        pointer operator->() const { return &m_value; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_slot == other.m_slot && m_it == other.m_it; }

    private:
        friend class SingleData;
        // Skips absent cells from m_slot on and fills m_value.
        void Settle();
        const SingleData* m_row = nullptr;
        size_t m_slot = 0;
        Cells::const_iterator m_it{};
        value_type m_value;
    };

    // The owning table (defaults, column types, name); set when the table adds
    // the row. Not owned.
    DataTable* data = nullptr;
    // The row id, used in messages.
    std::string m_SingleDataKey;

    SingleData() = default;
    explicit SingleData(DataTable* table) : data(table) {}
    // Only DataTable can name the tag: a row of `table` viewing the cells
    // from `first` on in its cell buffer.
    struct ViewTag {
    private:
        friend class DataTable;
        ViewTag() = default;
    };
    SingleData(ViewTag, DataTable* table, const SingleDataCells* cells, uint32_t first, std::string_view id)
        : data(table), m_SingleDataKey(id), m_cells(cells), m_first(first) {}
    SingleData(const SingleData& other);
    SingleData(SingleData&& other) noexcept;
    SingleData& operator=(const SingleData& other);
    SingleData& operator=(SingleData&& other) noexcept;
    ~SingleData() = default;

    // ---- reading: no copies
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(std::string_view key) const { return Find(key).has_value(); }
    size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    const_iterator find(std::string_view key) const;
    // The cell's text; raises std::out_of_range when the row has none.
    std::string at(std::string_view key) const;
    // The cell, or nothing; the view lasts as long as the row is not written.
    std::optional<std::string_view> Find(std::string_view key) const;
    const_iterator begin() const;
    const_iterator end() const;
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // ---- writing: the row takes its own cells first
    std::string& operator[](const std::string& key) { return Own()[key]; }
    std::string& operator[](std::string&& key) { return Own()[std::move(key)]; }
    std::string& at(const std::string& key) { return Own().at(key); }
    iterator find(const std::string& key) { return Own().find(key); }
    iterator begin() { return Own().begin(); }
    iterator end() { return Own().end(); }
    size_t erase(const std::string& key) { return Own().erase(key); }
    iterator erase(iterator it) { return Own().erase(it); }
    void clear() { Own().clear(); }
    template <class... A>
    auto emplace(A&&... args) {
        return Own().emplace(std::forward<A>(args)...);
    }
    template <class... A>
    auto try_emplace(A&&... args) {
        return Own().try_emplace(std::forward<A>(args)...);
    }
    template <class K, class V>
    auto insert_or_assign(K&& key, V&& value) {
        return Own().insert_or_assign(std::forward<K>(key), std::forward<V>(value));
    }
    template <class P>
    auto insert(P&& value) {
        return Own().insert(std::forward<P>(value));
    }
    void reserve(size_t n) { Own().reserve(n); }

    // ---- typed getters
    std::optional<std::string> GetString(const std::string& key) const;
    int32_t GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::vector<std::string> GetStringArray(const std::string& key) const;
    std::vector<int32_t> GetIntArray(const std::string& key) const;
    std::vector<float> GetFloatArray(const std::string& key) const;
    std::vector<bool> GetBoolArray(const std::string& key) const;
    engine::Vector2 GetVector2(const std::string& key) const;
    std::vector<engine::Vector2> GetVector2Array(const std::string& key) const;
    engine::Vector3 GetVector3(const std::string& key) const;
    std::vector<engine::Vector3> GetVector3Array(const std::string& key) const;
    engine::Color GetColor(const std::string& key) const;

    // The value of the registered enumeration E named exactly by the cell.
    template <class E>
    E GetEnum(const std::string& key) const {
        return static_cast<E>(GetEnumValue(std::type_index(typeid(E)), key));
    }
    int64_t GetEnumValue(std::type_index enumType, const std::string& key) const;

    // The cell as a nested array of the column's type and separators.
    ArrayObject GetArray(const std::string& key) const;
    // The same, taken as an array of T (T = std::vector<...> for nested levels).
    template <class T>
    std::vector<T> GetArray(const std::string& key) const {
        return GetArray(key).template As<T>();
    }

    // Absent for "Null", "null", "NULL", "nu11", "none", "nil" and the empty
    // text; the text otherwise.
    static std::optional<std::string> StringFilter(std::optional<std::string_view> value);

private:
    friend class DataTable;

    // The row's own cells, made from the viewed ones on first use.
    Cells& Own();
    // A map of the row's cells (null for a row without any).
    std::unique_ptr<Cells> CellsCopy() const;
    void CopyCellsFrom(const SingleData& other);

    enum class KeyLabel { Arrow, Colon, ColonTight };  // "<- key->", "<- key : ->", "<- key :->"
    struct GetterInfo {
        const char* name;
        KeyLabel label;
        bool showContent;
        bool intWording;  // GetInt and GetIntArray word the missing-value message apart
    };
    // The cell, else the column default; raises the missing-value message.
    std::string_view ValueOrDefault(const std::string& key, const GetterInfo& info) const;
    // Runs `parse` on ValueOrDefault, wrapping a parse failure in the getter's message.
    template <class R, class F>
    R Parse(const std::string& key, const GetterInfo& info, F&& parse) const;
    const std::string& TableName() const;

    // Viewed cells (rows read from text, until written); null otherwise.
    const SingleDataCells* m_cells = nullptr;
    uint32_t m_first = 0;
    // Set by the table on a removed row's slot.
    bool m_removed = false;
    std::unique_ptr<Cells> m_own;
};
