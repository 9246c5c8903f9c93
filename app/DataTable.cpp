#include "app/DataTable.h"

#include <algorithm>
#include <stdexcept>

#include "app/TextSplit.h"
#include "engine/Log.h"

namespace {

// Every piece between CR and LF characters, empty ones included, so that a
// piece's index / 2 is its line number in a file with CRLF line ends.
void CutLines(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(text.substr(start));
}

// Cells cut at TABs outside double quotes; each quote toggles the state and
// stays in the cell. n TABs give n+1 cells.
void CutCells(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == DataTable::c_split && !quoted) {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(line.substr(start));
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
        std::vector<std::string_view> lines;
        std::vector<std::string_view> cells;
        CutLines(stringData, lines);

        // Key row.
        CutCells(lines[0], cells);
        for (std::string_view c : cells)
            if (!c.empty()) table->TableKeys.emplace_back(c);
        const std::vector<std::string>& keys = table->TableKeys;
        at.column = cells.size() - 1;

        // Header rows, until the first line with another first cell.
        size_t i = 1;
        for (; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            at.piece = i;
            CutCells(lines[i], cells);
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
                break;
            }
        }

        // Data rows.
        table->reserve(lines.size() - i);
        table->TableIDs.reserve(lines.size() - i);
        for (; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            at.stage = "解析正文";
            at.piece = i;
            CutCells(lines[i], cells);
            at.rowKey = cells[0];
            if (cells.size() < keys.size()) {
                at.column = cells.size();
                at.columnKey = keys[cells.size()];
                throw std::out_of_range("index out of range: the line has " + std::to_string(cells.size()) +
                                        " cells for " + std::to_string(keys.size()) + " keys");
            }
            SingleData row(table.get());
            row.reserve(keys.size());
            for (size_t k = 0; k < keys.size(); ++k) {
                if (cells[k].empty()) continue;
                // A repeated key takes the later cell.
                auto [it, added] = row.try_emplace(keys[k], cells[k]);
                if (!added) it->second.assign(cells[k]);
            }
            // Failures of AddData concern the id cell.
            at.column = 0;
            at.columnKey = keys.empty() ? std::string_view() : std::string_view(keys[0]);
            table->AddData(std::move(row));
        }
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
    auto it = find(key);
    return it != end() ? &it->second : nullptr;
}

const SingleData* DataTable::GetLineFromKey(const std::string& key) const {
    auto it = find(key);
    return it != end() ? &it->second : nullptr;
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

void DataTable::AddData(SingleData data) {
    const std::string* main = MainKey();
    auto id = main ? data.find(*main) : data.end();
    if (id == data.end()) throw std::runtime_error("Add SingleData fail! The dataTable dont have MainKey!");
    std::string key = id->second;
    // try_emplace leaves `data` untouched when the id is taken.
    auto [it, added] = try_emplace(key, std::move(data));
    if (!added) throw std::invalid_argument("an item with the same key has already been added: ->" + key + "<-");
    it->second.m_SingleDataKey = key;
    it->second.data = this;
    TableIDs.push_back(std::move(key));
}

void DataTable::SetData(SingleData data) {
    const std::string* main = MainKey();
    auto id = main ? data.find(*main) : data.end();
    if (id == data.end()) throw std::runtime_error("Add SingleData fail! The dataTable dont have MainKeyKey!");
    std::string key = id->second;
    data.m_SingleDataKey = key;
    data.data = this;
    auto [it, added] = insert_or_assign(key, std::move(data));
    if (added) TableIDs.push_back(std::move(key));
}

void DataTable::RemoveData(const std::string& key) {
    auto it = find(key);
    if (it == end()) throw std::runtime_error("Add SingleData fail!");
    erase(it);
    TableIDs.erase(std::remove(TableIDs.begin(), TableIDs.end(), key), TableIDs.end());
}
