#include "app/DataTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "app/TextSplit.h"
#include "engine/Log.h"

namespace {

// Byte classes of the cutting rules: lines end at CR or LF, cells at TABs
// outside double quotes.
[[maybe_unused]] constexpr uint8_t c_plain = 0;  // read by the plain fallback only
constexpr uint8_t c_quote = 1;
constexpr uint8_t c_tab = 2;
constexpr uint8_t c_lineEnd = 3;

constexpr std::array<uint8_t, 256> MakeByteClasses() {
    std::array<uint8_t, 256> classes{};
    classes[static_cast<uint8_t>('"')] = c_quote;
    classes[static_cast<uint8_t>(DataTable::c_split)] = c_tab;
    classes[static_cast<uint8_t>('\r')] = c_lineEnd;
    classes[static_cast<uint8_t>('\n')] = c_lineEnd;
    return classes;
}
constexpr std::array<uint8_t, 256> c_byteClasses = MakeByteClasses();

inline uint8_t ClassOf(char c) { return c_byteClasses[static_cast<uint8_t>(c)]; }

// Finds the quotes, TABs, CRs and LFs of a text in order, sixteen bytes a step.
class SpecialFinder {
public:
    explicit SpecialFinder(const char* end) : m_end(end), m_block(end) {}

    // The first of those bytes at or after p, else the text's end.
    const char* Next(const char* p) {
        if (p >= m_end) return m_end;
        if (static_cast<size_t>(p - m_block) >= 16) Load(p);
        uint32_t mask = m_mask >> (p - m_block);
        while (mask == 0) {
            p = m_block + 16;
            if (p >= m_end) return m_end;
            Load(p);
            mask = m_mask;
        }
        return p + __builtin_ctz(mask);
    }
    // The class of the byte at p, which the last Next call gave.
    uint8_t ClassAt(const char* p) const {
        const uint32_t bit = 1u << (p - m_block);
        return (m_tabs & bit) ? c_tab : (m_quotes & bit) ? c_quote : c_lineEnd;
    }

private:
    // The bit mask of those bytes among the sixteen from p (fewer at the end).
    void Load(const char* p) {
        m_block = p;
        const size_t n = std::min<size_t>(16, size_t(m_end - p));
#ifdef __SSE2__
        char tail[16] = {};
        const char* bytes = p;
        if (n < 16) {
            std::memcpy(tail, p, n);
            bytes = tail;
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i quotes = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
        const __m128i tabs = _mm_cmpeq_epi8(v, _mm_set1_epi8(DataTable::c_split));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        m_quotes = static_cast<uint32_t>(_mm_movemask_epi8(quotes));
        m_tabs = static_cast<uint32_t>(_mm_movemask_epi8(tabs));
        m_mask = m_quotes | m_tabs | static_cast<uint32_t>(_mm_movemask_epi8(ends));
#else
        m_mask = m_quotes = m_tabs = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t c = ClassOf(p[i]);
            if (c != c_plain) m_mask |= 1u << i;
            if (c == c_quote) m_quotes |= 1u << i;
            if (c == c_tab) m_tabs |= 1u << i;
        }
#endif
    }

    const char* m_end;
    // Sixteen bytes from m_block (those before m_end) as bits, lowest first.
    const char* m_block;
    uint32_t m_mask = 0;
    uint32_t m_quotes = 0;
    uint32_t m_tabs = 0;
};

// Walks the text's lines. Lines are the pieces between CR and LF characters;
// `piece` counts the CR and LF characters before the current one, so piece / 2
// is its line number in a file with CRLF line ends.
struct LineCursor {
    const char* p;
    const char* end;
    SpecialFinder find{end};
    size_t piece = 0;

    // Steps over line ends to the next non-empty line; false at the end.
    bool NextLine() {
        while (p != end && ClassOf(*p) == c_lineEnd) {
            ++p;
            ++piece;
        }
        return p != end;
    }
};

// Calls onCell(begin, end) for each cell of the line at the cursor, in
// order: cells are cut at TABs outside double quotes; each quote toggles the
// state and stays in the cell. n TABs give n+1 cells. The cursor stops at
// the line's end.
template <class OnCell>
void ForEachCell(LineCursor& line, OnCell&& onCell) {
    bool quoted = false;
    const char* p = line.p;
    const char* start = p;
    for (;; ++p) {
        p = line.find.Next(p);
        const uint8_t c = p != line.end ? line.find.ClassAt(p) : c_lineEnd;
        if (c == c_quote) {
            quoted = !quoted;
            continue;
        }
        if (c == c_tab && quoted) continue;
        onCell(start, p);
        if (c == c_lineEnd) break;
        start = p + 1;
    }
    line.p = p;
}

// The cells of the line at the cursor, as ForEachCell cuts them.
void CutCells(LineCursor& line, std::vector<std::string_view>& out) {
    out.clear();
    ForEachCell(line, [&](const char* begin, const char* end) { out.emplace_back(begin, size_t(end - begin)); });
}

// The id cell of the line after the cursor's, hashed ahead of its turn so
// that its index slot can be fetched early. A guess: a quote in the id
// leaves it unset, and the row compares it with its own id cell.
struct IdAhead {
    std::string_view id;
    size_t hash = 0;

    // True when there is a guess.
    bool Peek(LineCursor& line) {
        const char* p = line.p;
        while (p != line.end && ClassOf(*p) == c_lineEnd) ++p;
        const char* cellEnd = line.find.Next(p);
        id = std::string_view();
        if (p == line.end || (cellEnd != line.end && ClassOf(*cellEnd) == c_quote)) return false;
        id = std::string_view(p, size_t(cellEnd - p));
        hash = std::hash<std::string_view>{}(id);
        return true;
    }
};

// Upper bound of the lines in `text` (blank ones included), for reserves.
size_t CountLines(std::string_view text) {
    size_t cr = 0;
    size_t lf = 0;
    // Byte-wide counts a chunk at a time, so that the loop runs sixteen bytes a step.
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min<size_t>(255, text.size() - i);
        uint8_t chunkCr = 0;
        uint8_t chunkLf = 0;
        for (size_t k = 0; k < n; ++k) {
            chunkCr += text[i + k] == '\r';
            chunkLf += text[i + k] == '\n';
        }
        cr += chunkCr;
        lf += chunkLf;
        i += n;
    }
    return std::max(cr, lf) + 1;
}

template <class Map, class V>
void AddUnique(Map& map, const std::string& key, V&& value) {
    if (!map.emplace(key, std::forward<V>(value)).second)
        throw std::invalid_argument("an item with the same key has already been added: ->" + key + "<-");
}

// One type cell: Type[separators]|EnumType&AssetKind.
void AnalysisFieldType(DataTable& table, const std::string& key, std::string_view cell) {
    std::vector<std::string_view> parts = SplitText(cell, '&');
    std::vector<std::string_view> pieces = SplitText(parts[0], '|');
    std::string_view spec = pieces[0];

    std::string_view typeName = spec;
    std::optional<std::vector<char>> separators;
    if (spec.find('[') != std::string_view::npos) {
        std::vector<std::string_view> brackets = SplitText(spec, '[');
        typeName = brackets[0];
        separators.emplace();
        for (char c : brackets[1])
            if (c != ']') separators->push_back(c);
    }
    auto type = EnumValueByName<FieldType>(typeName);
    if (!type) throw std::invalid_argument("unknown FieldType ->" + std::string(typeName) + "<-");
    DataFieldAssetType asset = DataFieldAssetType::Data;
    if (parts.size() > 1) {
        auto a = EnumValueByName<DataFieldAssetType>(parts[1]);
        if (!a) throw std::invalid_argument("unknown DataFieldAssetType ->" + std::string(parts[1]) + "<-");
        asset = *a;
    }

    AddUnique(table.m_tableTypes, key, *type);
    if (separators) AddUnique(table.m_ArraySplitFormat, key, std::move(*separators));
    if (pieces.size() > 1) AddUnique(table.m_tableEnumTypes, key, std::string(pieces[1]));
    AddUnique(table.m_fieldAssetTypes, key, asset);
}

// A "note" or "default" row: cell i under key i, cell 0 included.
std::map<std::string, std::string> HeaderValues(const std::vector<std::string_view>& cells,
                                                const std::vector<std::string>& keys) {
    std::map<std::string, std::string> values;
    size_t n = std::min(cells.size(), keys.size());
    for (size_t i = 0; i < n; ++i)
        if (!cells[i].empty()) values[keys[i]] = std::string(cells[i]);
    return values;
}

// Where the analysis is, for the error message.
struct Position {
    const char* stage = "解析Key";
    size_t piece = 0;
    size_t column = 0;
    std::string_view rowKey;
    std::string_view columnKey;
};

}  // namespace

// ---- reading

std::shared_ptr<DataTable> DataTable::Analysis(std::string_view stringData) {
    auto table = std::make_shared<DataTable>();
    Position at;
    try {
        LineCursor line{stringData.data(), stringData.data() + stringData.size()};
        std::vector<std::string_view> cells;

        // Key row: the first piece, even an empty one.
        CutCells(line, cells);
        for (std::string_view c : cells)
            if (!c.empty()) table->TableKeys.emplace_back(c);
        const std::vector<std::string>& keys = table->TableKeys;
        at.column = cells.size() - 1;

        // Header rows, until the first line with another first cell.
        bool dataLine = false;
        while (line.NextLine()) {
            at.piece = line.piece;
            const char* lineStart = line.p;
            CutCells(line, cells);
            std::string_view first = cells[0];
            if (first == c_noteTableTitle) {
                at.stage = "解析注释";
                table->m_noteValue = HeaderValues(cells, keys);
            } else if (first == c_defaultValueTableTitle) {
                at.stage = "解析默认值";
                table->m_defaultValue = HeaderValues(cells, keys);
            } else if (first == c_fieldTypeTableTitle) {
                at.stage = "解析类型";
                table->m_tableTypes.clear();
                size_t n = std::min(cells.size(), keys.size());
                for (size_t k = 1; k < n; ++k) {
                    if (cells[k].empty()) continue;
                    try {
                        AnalysisFieldType(*table, keys[k], cells[k]);
                    } catch (const std::exception& e) {
                        throw std::runtime_error("AnalysisFieldType Exception: column ->" + keys[k] + "<- type ->" +
                                                 std::string(cells[k]) + "<-\n" + engine::ExceptionFullText(e));
                    }
                }
            } else {
                // The data rows start here: read this line again below.
                line.p = lineStart;
                dataLine = true;
                break;
            }
        }

        // Data rows. Each row's cells go to the table's cell buffer; a
        // column key named twice shares one slot and takes the later cell.
        SingleDataCells& store = table->m_cells;
        std::vector<size_t> slotOf(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            size_t slot = store.Slot(keys[k]);
            if (slot == SingleDataCells::npos) {
                slot = store.keys.size();
                store.keys.push_back(keys[k]);
            }
            slotOf[k] = slot;
        }
        const size_t slots = store.keys.size();
        const bool repeatedKeys = slots != keys.size();
        if (stringData.size() >= 0xFFFFFFFFu) throw std::length_error("the table text is 4 GiB or longer");
        if (dataLine) {
            const std::string_view data(line.p, size_t(line.end - line.p));
            const size_t rows = CountLines(data);
            // A row takes at most its line and one separator byte.
            store.text.reserve(data.size() + 1);
            store.ends.reserve(rows * slots);
            table->TableIDs.reserve(rows);
            table->Rehash(rows);
        }
        std::vector<std::string_view> chosen(slots);
        IdAhead ahead;

        for (; dataLine; dataLine = line.NextLine()) {
            at.stage = "解析正文";
            at.piece = line.piece;
            const char* const lineStart = line.p;
            const auto base = static_cast<uint32_t>(store.text.size());
            const auto first = static_cast<uint32_t>(store.ends.size());
            std::string_view id;
            size_t idHash = 0;
            std::string_view cell0;
            size_t cellCount = 0;
            // Bytes of the line that the row keeps: its cells and one byte after each.
            size_t kept = 0;
            if (!repeatedKeys) {
                // The row's cells are the line's first `slots` cells, kept
                // with the byte after each: one copy of the line's start.
                ForEachCell(line, [&](const char* cellStart, const char* cellEnd) {
                    if (cellCount < slots) {
                        store.ends.push_back(base + static_cast<uint32_t>(cellEnd - lineStart));
                        kept = size_t(cellEnd - lineStart) + 1;
                    }
                    if (cellCount == 0) {
                        cell0 = std::string_view(cellStart, size_t(cellEnd - cellStart));
                        if (slots > 0) {
                            id = cell0;
                            if (id.data() == ahead.id.data() && id.size() == ahead.id.size()) {
                                idHash = ahead.hash;
                            } else {
                                idHash = std::hash<std::string_view>{}(id);
                                table->PrefetchSlot(idHash);
                            }
                        }
                    }
                    ++cellCount;
                });
                at.rowKey = cell0;
                // Start the next line's index probe while this row is stored.
                if (slots > 0 && ahead.Peek(line)) table->PrefetchSlot(ahead.hash);
            } else {
                CutCells(line, cells);
                cellCount = cells.size();
                at.rowKey = cells[0];
            }
            if (cellCount < keys.size()) {
                at.column = cellCount;
                at.columnKey = keys[cellCount];
                throw std::out_of_range("index out of range: the line has " + std::to_string(cellCount) +
                                        " cells for " + std::to_string(keys.size()) + " keys");
            }
            if (repeatedKeys) {
                std::fill(chosen.begin(), chosen.end(), std::string_view());
                for (size_t k = 0; k < keys.size(); ++k)
                    if (!cells[k].empty()) chosen[slotOf[k]] = cells[k];
                id = chosen[0];
                idHash = std::hash<std::string_view>{}(id);
            }
            // Failures of adding the row concern the id cell.
            at.column = 0;
            at.columnKey = keys.empty() ? std::string_view() : std::string_view(keys[0]);
            if (slots == 0 || id.empty()) throw std::runtime_error("Add SingleData fail! The dataTable dont have MainKey!");
            const size_t slot = table->ProbeForNew(id, idHash);
            if (slot == npos)
                throw std::invalid_argument("an item with the same key has already been added: ->" + std::string(id) +
                                            "<-");
            if (!repeatedKeys) {
                // The byte after the last cell is the line's end, or none at the text's end.
                const size_t inText = std::min(kept, size_t(line.end - lineStart));
                store.text.append(lineStart, inText);
                if (inText < kept) store.text.push_back(c_split);
            } else {
                for (std::string_view cell : chosen) {
                    store.text.append(cell);
                    store.ends.push_back(static_cast<uint32_t>(store.text.size()));
                    store.text.push_back(c_split);
                }
            }
            table->AddParsedRow(slot, idHash, first, id);
        }
        // The reserve counted line ends and extra cells too.
        if (store.text.capacity() - store.text.size() > store.text.size() / 8) store.text.shrink_to_fit();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("DataTable Analysis Error: 错误位置：") + at.stage +
                                 " 行:" + std::to_string(at.piece / 2) + " 列：" + std::to_string(at.column) +
                                 " key:->" + std::string(at.rowKey) + "<- PropertyName：->" +
                                 std::string(at.columnKey) + "<-\n" + engine::ExceptionFullText(e));
    }
    return table;
}

// ---- writing

std::string DataTable::Serialize(const DataTable& data) {
    const std::vector<std::string>& keys = data.TableKeys;
    std::string out;

    for (size_t k = 0; k < keys.size(); ++k) {
        if (k) out += c_split;
        out += keys[k];
    }
    out += c_newline;

    // A column whose only entry is a non-Data asset kind keeps it too.
    bool anyType = !data.m_tableTypes.empty() || !data.m_ArraySplitFormat.empty() || !data.m_tableEnumTypes.empty() ||
                   std::any_of(data.m_fieldAssetTypes.begin(), data.m_fieldAssetTypes.end(),
                               [](const auto& e) { return e.second != DataFieldAssetType::Data; });
    out += c_fieldTypeTableTitle;
    if (anyType) {
        out += c_split;
        for (size_t k = 1; k < keys.size(); ++k) {
            if (k > 1) out += c_split;
            const std::string& key = keys[k];
            auto t = data.m_tableTypes.find(key);
            out += t != data.m_tableTypes.end() ? EnumValueName(t->second) : "String";
            if (auto s = data.m_ArraySplitFormat.find(key); s != data.m_ArraySplitFormat.end()) {
                out += '[';
                out.append(s->second.begin(), s->second.end());
                out += ']';
            }
            if (auto e = data.m_tableEnumTypes.find(key); e != data.m_tableEnumTypes.end()) {
                out += c_EnumSplit;
                out += e->second;
            }
            if (auto a = data.m_fieldAssetTypes.find(key);
                a != data.m_fieldAssetTypes.end() && a->second != DataFieldAssetType::Data) {
                out += c_DataFieldAssetTypeSplit;
                out += EnumValueName(a->second);
            }
        }
    }
    out += c_newline;

    auto headerRow = [&](const char* title, const std::map<std::string, std::string>& values) {
        out += title;
        if (!values.empty()) {
            out += c_split;
            for (size_t k = 1; k < keys.size(); ++k) {
                if (k > 1) out += c_split;
                if (auto v = values.find(keys[k]); v != values.end()) out += v->second;
            }
        }
        out += c_newline;
    };
    headerRow(c_noteTableTitle, data.m_noteValue);
    headerRow(c_defaultValueTableTitle, data.m_defaultValue);

    for (const std::string& id : data.TableIDs) {
        const SingleData* row = data.GetLineFromKey(id);
        for (size_t k = 0; k < keys.size(); ++k) {
            if (k) out += c_split;
            if (!row) continue;
            auto cell = row->find(keys[k]);
            if (cell == row->end()) continue;
            // The id cell is always written: an empty one would not read back.
            auto def = data.m_defaultValue.find(keys[k]);
            if (k == 0 || def == data.m_defaultValue.end() || def->second != cell->second) out += cell->second;
        }
        out += c_newline;
    }
    return out;
}

// ---- columns

FieldType DataTable::GetFieldType(const std::string& key) const {
    if (const std::string* main = MainKey(); main && *main == key) return FieldType::String;
    auto it = m_tableTypes.find(key);
    return it != m_tableTypes.end() ? it->second : FieldType::String;
}

std::vector<char> DataTable::GetArraySplitFormat(const std::string& key) const {
    auto it = m_ArraySplitFormat.find(key);
    return it != m_ArraySplitFormat.end() ? it->second : std::vector<char>();
}

std::optional<std::string> DataTable::GetEnumType(const std::string& key) const {
    auto it = m_tableEnumTypes.find(key);
    if (it == m_tableEnumTypes.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DataTable::GetDefault(const std::string& key) const {
    auto it = m_defaultValue.find(key);
    if (it == m_defaultValue.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DataTable::GetNote(const std::string& key) const {
    auto it = m_noteValue.find(key);
    if (it == m_noteValue.end()) return std::nullopt;
    return it->second;
}

SingleData* DataTable::GetLineFromKey(const std::string& key) {
    size_t position = Lookup(key);
    return position != npos ? &m_rows[position] : nullptr;
}

const SingleData* DataTable::GetLineFromKey(const std::string& key) const {
    size_t position = Lookup(key);
    return position != npos ? &m_rows[position] : nullptr;
}

void DataTable::SetFieldType(const std::string& key, FieldType type, std::optional<std::string> enumType) {
    if (const std::string* main = MainKey(); main && *main == key) return;
    m_tableTypes[key] = type;
    if (enumType) m_tableEnumTypes[key] = std::move(*enumType);
}

void DataTable::SetAssetTypes(const std::string& key, DataFieldAssetType type) {
    if (const std::string* main = MainKey(); main && *main == key) return;
    m_fieldAssetTypes[key] = type;
}

void DataTable::SetDefault(const std::string& key, const std::string& value) { m_defaultValue[key] = value; }

void DataTable::SetNote(const std::string& key, const std::string& note) { m_noteValue[key] = note; }

// ---- rows

DataTable::iterator DataTable::find(std::string_view key) {
    size_t position = Lookup(key);
    if (position == npos) return end();
    return iterator(m_rows.begin() + static_cast<std::ptrdiff_t>(position), m_rows.end());
}

DataTable::const_iterator DataTable::find(std::string_view key) const {
    size_t position = Lookup(key);
    if (position == npos) return end();
    return const_iterator(m_rows.begin() + static_cast<std::ptrdiff_t>(position), m_rows.end());
}

SingleData& DataTable::at(std::string_view key) {
    size_t position = Lookup(key);
    if (position == npos) throw std::out_of_range("_Map_base::at");
    return m_rows[position];
}

const SingleData& DataTable::at(std::string_view key) const {
    size_t position = Lookup(key);
    if (position == npos) throw std::out_of_range("_Map_base::at");
    return m_rows[position];
}

std::string_view DataTable::KeyAt(size_t position) const {
    if (position < m_parsedRows) return m_cells.Cell(static_cast<uint32_t>(position * m_cells.keys.size()), 0);
    return m_addedIds[position - m_parsedRows];
}

size_t DataTable::Probe(std::string_view key, size_t hash) const {
    const size_t mask = m_index.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& slot = m_index[i];
        if (slot.position == c_emptySlot) return i;
        if (slot.position != c_deletedSlot && slot.tag == tag && KeyAt(slot.position) == key) return i;
    }
}

inline void DataTable::PrefetchSlot(size_t hash) const { __builtin_prefetch(&m_index[hash & (m_index.size() - 1)]); }

size_t DataTable::IndexSlotOf(std::string_view key) const {
    if (m_index.empty()) return npos;
    const size_t i = Probe(key, std::hash<std::string_view>{}(key));
    return m_index[i].position == c_emptySlot ? npos : i;
}

size_t DataTable::ProbeForNew(std::string_view key, size_t hash) {
    if (m_rows.size() >= c_deletedSlot) throw std::length_error("too many rows in one table");
    if (2 * (m_indexUsed + 1) > m_index.size()) Rehash(2 * (m_count + 1));
    const size_t i = Probe(key, hash);
    return m_index[i].position == c_emptySlot ? i : npos;
}

void DataTable::AddParsedRow(size_t slot, size_t hash, uint32_t first, std::string_view id) {
    m_rows.emplace_back(SingleData::ViewTag(), this, &m_cells, first, id);
    Occupy(slot, m_rows.size() - 1, hash);
    ++m_parsedRows;
    ++m_count;
    TableIDs.emplace_back(id);
}

size_t DataTable::Lookup(std::string_view key) const {
    const size_t i = IndexSlotOf(key);
    return i == npos ? npos : m_index[i].position;
}

void DataTable::IndexAt(size_t position) {
    // The id is not indexed yet, so the probe ends at an empty slot.
    const std::string_view key = KeyAt(position);
    const size_t hash = std::hash<std::string_view>{}(key);
    Occupy(Probe(key, hash), position, hash);
}

void DataTable::Occupy(size_t slot, size_t position, size_t hash) {
    m_index[slot] = {static_cast<uint32_t>(position), static_cast<uint32_t>(hash >> 32)};
    ++m_indexUsed;
}

void DataTable::Rehash(size_t rows) {
    // At most half full, tombstones included.
    size_t capacity = 16;
    while (capacity < 2 * rows + 2) capacity *= 2;
    if (capacity <= m_index.size() && 2 * (m_indexUsed + 1) <= m_index.size()) return;
    m_index.assign(capacity, IndexSlot{c_emptySlot, 0});
    m_indexUsed = 0;
    for (size_t p = 0; p < m_rows.size(); ++p)
        if (!m_rows[p].m_removed) IndexAt(p);
}

template <class... A>
void DataTable::Insert(std::string key, A&&... rowArgs) {
    if (m_rows.size() >= c_deletedSlot) throw std::length_error("too many rows in one table");
    if (2 * (m_indexUsed + 1) > m_index.size()) Rehash(2 * (m_count + 1));
    m_rows.emplace_back(std::forward<A>(rowArgs)...);
    if (m_rows.size() > m_parsedRows + m_addedIds.size()) m_addedIds.push_back(key);
    IndexAt(m_rows.size() - 1);
    TableIDs.push_back(std::move(key));
    ++m_count;
}

void DataTable::AddData(SingleData data) {
    const std::string* main = MainKey();
    std::optional<std::string_view> id = main ? std::as_const(data).Find(*main) : std::nullopt;
    if (!id) throw std::runtime_error("Add SingleData fail! The dataTable dont have MainKey!");
    std::string key(*id);
    if (Lookup(key) != npos)
        throw std::invalid_argument("an item with the same key has already been added: ->" + key + "<-");
    data.m_SingleDataKey = key;
    data.data = this;
    Insert(std::move(key), std::move(data));
}

void DataTable::SetData(SingleData data) {
    const std::string* main = MainKey();
    std::optional<std::string_view> id = main ? std::as_const(data).Find(*main) : std::nullopt;
    if (!id) throw std::runtime_error("Add SingleData fail! The dataTable dont have MainKeyKey!");
    std::string key(*id);
    data.m_SingleDataKey = key;
    data.data = this;
    if (size_t position = Lookup(key); position != npos)
        m_rows[position] = std::move(data);
    else
        Insert(std::move(key), std::move(data));
}

void DataTable::RemoveData(const std::string& key) {
    const size_t i = IndexSlotOf(key);
    if (i == npos) throw std::runtime_error("Add SingleData fail!");
    // The row's place stays (other rows keep their addresses), empty.
    SingleData& row = m_rows[m_index[i].position];
    row = SingleData();
    row.m_removed = true;
    m_index[i].position = c_deletedSlot;
    --m_count;
    TableIDs.erase(std::remove(TableIDs.begin(), TableIDs.end(), key), TableIDs.end());
}
