/*
 * Reads and writes one table row whose cells sit either in the table's shared buffer or in a map
 * of the row's own. A typed read gets its text from Find, falls back to the column default in
 * ValueOrDefault, and is parsed inside Parse, which adds table, key and row to a failure. A write
 * goes through Own, which first turns the shared view into a map. m_cells decides which form is
 * read, so it must be null once m_own holds the cells. The iterator follows the same split, with a
 * slot number for one form and a map iterator for the other.
 */
#include "app/SingleData.h"

#include <stdexcept>

#include "app/DataTable.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Takes the label as an int because KeyLabel is private to SingleData. Arrow is 0 and lands in the
// default, Colon is 1 and ColonTight is 2, so reordering the enumerators would change the
// messages.
const char* LabelText(int label) {
    switch (label) {
        case 1: return "<- key : ->";
        case 2: return "<- key :->";
        default: return "<- key->";
    }
}

}  // namespace

// The result is a reference, so a row without a table needs a text that outlives the call; the
// static in EmptyText provides it.
const std::string& SingleData::TableName() const { return data ? data->m_tableName : EmptyText(); }

// ---- storage

SingleData::SingleData(const SingleData& other) : data(other.data), m_SingleDataKey(other.m_SingleDataKey) {
    // m_removed is not taken over, so the copy starts as a row that is not removed.
    CopyCellsFrom(other);
}

// The source ends up differently in the two cases: a row with its own map gives it up and is left
// without cells, while a viewing row keeps its view and can still be read. In neither case can its
// id be relied on afterwards.
SingleData::SingleData(SingleData&& other) noexcept
    : data(other.data), m_SingleDataKey(std::move(other.m_SingleDataKey)) {
    // Viewed cells stay with their table: the new row takes copies.
    if (other.m_cells)
        CopyCellsFrom(other);
    else
        m_own = std::move(other.m_own);
}

SingleData& SingleData::operator=(const SingleData& other) {
    if (this != &other) {
        // The copy is complete before this row changes, so a failed allocation leaves the row as
        // it was. The copy never views a table, so the move only takes over its map.
        SingleData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SingleData& SingleData::operator=(SingleData&& other) noexcept {
    // Without this return a self-move would reset m_own below and lose the cells.
    if (this == &other) return *this;
    data = other.data;
    m_SingleDataKey = std::move(other.m_SingleDataKey);
    // Reads look at m_cells first, so an old view left here would hide the cells taken from the
    // other row.
    m_cells = nullptr;
    m_own.reset();
    if (other.m_cells)
        CopyCellsFrom(other);
    else
        m_own = std::move(other.m_own);
    return *this;
}

std::unique_ptr<SingleData::Cells> SingleData::CellsCopy() const {
    if (!m_cells) return m_own ? std::make_unique<Cells>(*m_own) : nullptr;
    // A viewing row yields a map even when all its cells are empty, and Own relies on that when it
    // dereferences the result. The loop uses the const iterator, so absent cells never enter the
    // map.
    auto own = std::make_unique<Cells>();
    own->reserve(size());
    for (const auto& [key, cell] : *this) own->emplace(std::string(key), std::string(cell));
    return own;
}

void SingleData::CopyCellsFrom(const SingleData& other) { m_own = other.CellsCopy(); }

SingleData::Cells& SingleData::Own() {
    if (m_cells) {
        // CellsCopy reads through m_cells, so the view may be dropped only afterwards. The other
        // way round it would find no cells and return null.
        m_own = CellsCopy();
        m_cells = nullptr;
    } else if (!m_own) {
        m_own = std::make_unique<Cells>();
    }
    return *m_own;
}

size_t SingleData::size() const {
    if (!m_cells) return m_own ? m_own->size() : 0;
    size_t n = 0;
    // Counts by walking the columns on each call. With text "5,,7," and ends 1, 2, 4 the first
    // row's cells are "5", "" and "7", so the size is 2.
    for (size_t s = 0; s < m_cells->keys.size(); ++s) n += !m_cells->Cell(m_first, s).empty();
    return n;
}

// The two forms treat an empty text differently: a viewed empty cell is absent, but an empty text
// stored in the row's own map is found. After row["hp"] = "" the key is present and the column
// default no longer applies.
std::optional<std::string_view> SingleData::Find(std::string_view key) const {
    if (m_cells) {
        size_t slot = m_cells->Slot(key);
        if (slot == SingleDataCells::npos) return std::nullopt;
        std::string_view cell = m_cells->Cell(m_first, slot);
        if (cell.empty()) return std::nullopt;
        return cell;
    }
    if (!m_own) return std::nullopt;
    // Heterogeneous lookup needs a transparent hash; one key copy is cheap here.
    auto it = m_own->find(std::string(key));
    if (it == m_own->end()) return std::nullopt;
    return std::string_view(it->second);
}

std::string SingleData::at(std::string_view key) const {
    std::optional<std::string_view> cell = Find(key);
    if (!cell) throw std::out_of_range("_Map_base::at");
    // Returns a copy, so the result stays valid after the row is written, unlike the view from
    // Find.
    return std::string(*cell);
}

// Sets only the position for the form in use. The other position keeps its initial value in begin
// and end alike, so it never decides a comparison, and a row with neither form has begin equal to
// end.
SingleData::const_iterator SingleData::begin() const {
    const_iterator it;
    it.m_row = this;
    if (m_own) it.m_it = std::as_const(*m_own).begin();
    it.Settle();
    return it;
}

SingleData::const_iterator SingleData::end() const {
    const_iterator it;
    it.m_row = this;
    if (m_cells) it.m_slot = m_cells->keys.size();
    if (m_own) it.m_it = std::as_const(*m_own).end();
    return it;
}

SingleData::const_iterator SingleData::find(std::string_view key) const {
    if (m_cells) {
        size_t slot = m_cells->Slot(key);
        // An absent cell must be answered here, because Settle would walk on and return the next
        // filled column instead of the requested one.
        if (slot == SingleDataCells::npos || m_cells->Cell(m_first, slot).empty()) return end();
        const_iterator it;
        it.m_row = this;
        it.m_slot = slot;
        it.Settle();
        return it;
    }
    if (!m_own) return end();
    const_iterator it;
    it.m_row = this;
    // A missing key gives the map's end, which Settle leaves alone and which compares equal to
    // end().
    it.m_it = std::as_const(*m_own).find(std::string(key));
    it.Settle();
    return it;
}

void SingleData::const_iterator::Settle() {
    if (const SingleDataCells* cells = m_row->m_cells) {
        // With cells "5", "" and "7", a step from slot 0 tries slot 1, skips it and stops at slot
        // 2. When no filled cell is left, m_slot stops at keys.size(), the position end() uses.
        while (m_slot < cells->keys.size()) {
            std::string_view cell = cells->Cell(m_row->m_first, m_slot);
            if (!cell.empty()) {
                // The pair is kept in the iterator because neither form stores a pair of views
                // that operator-> could point to.
                m_value = {Text(cells->keys[m_slot]), Text(cell)};
                return;
            }
            ++m_slot;
        }
    } else if (m_row->m_own && m_it != m_row->m_own->cend()) {
        m_value = {Text(m_it->first), Text(m_it->second)};
    }
}

SingleData::const_iterator& SingleData::const_iterator::operator++() {
    if (m_row->m_cells)
        ++m_slot;
    else
        ++m_it;
    // The position moves first, since Settle stays where it is when the cell there is present.
    Settle();
    return *this;
}

// ---- getters

std::string_view SingleData::ValueOrDefault(const std::string& key, const GetterInfo& info) const {
    if (std::optional<std::string_view> cell = Find(key)) return *cell;
    if (data) {
        // The returned view then points at the table's default rather than at the row, so it
        // depends on that entry staying unchanged.
        if (auto d = data->m_defaultValue.find(key); d != data->m_defaultValue.end()) return d->second;
    }
    if (info.intWording)
        throw std::runtime_error("Don't Exist Value or DefaultValue TableName is :->" + TableName() + "<- key : ->" +
                                 key + "<-  singleDataName : ->" + m_SingleDataKey + "<-");
    throw std::runtime_error("Don't Exist Value or DefaultValue by ->" + key + "<- TableName is : ->" + TableName() +
                             "<- singleDataName : ->" + m_SingleDataKey + "<-");
}

template <class R, class F>
R SingleData::Parse(const std::string& key, const GetterInfo& info, F&& parse) const {
    // Fetched outside the try, so the missing-value error reaches the caller as it is and is not
    // wrapped again.
    std::string_view text = ValueOrDefault(key, info);
    try {
        return parse(text);
    } catch (const std::exception& e) {
        // For GetInt on key hp with cell "abc", row 7 of table monster, this builds "SingleData
        // GetInt Error TableName is :->monster<- key : ->hp<-  singleDataName : ->7<- content:
        // ->abc<- " and then the parse error on a new line.
        std::string message = std::string("SingleData ") + info.name + " Error TableName is :->" + TableName() +
                              LabelText(static_cast<int>(info.label)) + key + "<-  singleDataName : ->" +
                              m_SingleDataKey;
        if (info.showContent) {
            message += "<- content: ->";
            message += text;
        }
        message += "<- \n" + engine::ExceptionFullText(e);
        throw std::runtime_error(message);
    }
}

std::optional<std::string> SingleData::GetString(const std::string& key) const {
    // The braces fill GetterInfo by position: name, label, showContent, intWording. They affect
    // only the messages, not the lookup or the parsing.
    return Parse<std::optional<std::string>>(key, {"GetString", KeyLabel::Arrow, false, false},
                                             [](std::string_view s) { return ParseTool::GetString(s); });
}

int32_t SingleData::GetInt(const std::string& key) const {
    return Parse<int32_t>(key, {"GetInt", KeyLabel::Colon, true, true},
                          [](std::string_view s) { return ParseTool::GetInt(s); });
}

float SingleData::GetFloat(const std::string& key) const {
    return Parse<float>(key, {"GetFloat", KeyLabel::ColonTight, false, false},
                        [](std::string_view s) { return ParseTool::GetFloat(s); });
}

bool SingleData::GetBool(const std::string& key) const {
    return Parse<bool>(key, {"GetBool", KeyLabel::Arrow, true, false},
                       [](std::string_view s) { return ParseTool::GetBool(s); });
}

std::vector<std::string> SingleData::GetStringArray(const std::string& key) const {
    return Parse<std::vector<std::string>>(key, {"GetStringArray", KeyLabel::Arrow, false, false},
                                           [](std::string_view s) { return ParseTool::String2StringArray(s); });
}

std::vector<int32_t> SingleData::GetIntArray(const std::string& key) const {
    return Parse<std::vector<int32_t>>(key, {"GetIntArray", KeyLabel::Colon, true, true},
                                       [](std::string_view s) { return ParseTool::String2IntArray(s); });
}

std::vector<float> SingleData::GetFloatArray(const std::string& key) const {
    return Parse<std::vector<float>>(key, {"GetFloatArray", KeyLabel::ColonTight, false, false},
                                     [](std::string_view s) { return ParseTool::String2FloatArray(s); });
}

std::vector<bool> SingleData::GetBoolArray(const std::string& key) const {
    return Parse<std::vector<bool>>(key, {"GetBoolArray", KeyLabel::ColonTight, false, false},
                                    [](std::string_view s) { return ParseTool::String2BoolArray(s); });
}

engine::Vector2 SingleData::GetVector2(const std::string& key) const {
    return Parse<engine::Vector2>(key, {"GetVector2", KeyLabel::Arrow, false, false},
                                  [](std::string_view s) { return ParseTool::String2Vector2(s); });
}

std::vector<engine::Vector2> SingleData::GetVector2Array(const std::string& key) const {
    return Parse<std::vector<engine::Vector2>>(key, {"GetVector2Array", KeyLabel::Arrow, false, false},
                                               [](std::string_view s) { return ParseTool::String2Vector2Array(s); });
}

engine::Vector3 SingleData::GetVector3(const std::string& key) const {
    return Parse<engine::Vector3>(key, {"GetVector3", KeyLabel::Arrow, false, false},
                                  [](std::string_view s) { return ParseTool::String2Vector3(s); });
}

std::vector<engine::Vector3> SingleData::GetVector3Array(const std::string& key) const {
    return Parse<std::vector<engine::Vector3>>(key, {"GetVector3Array", KeyLabel::Arrow, false, false},
                                               [](std::string_view s) { return ParseTool::String2Vector3Array(s); });
}

engine::Color SingleData::GetColor(const std::string& key) const {
    return Parse<engine::Color>(key, {"GetColor", KeyLabel::Arrow, false, false},
                                [](std::string_view s) { return ParseTool::String2Color(s); });
}

int64_t SingleData::GetEnumValue(std::type_index enumType, const std::string& key) const {
    return Parse<int64_t>(key, {"GetEnum", KeyLabel::Arrow, false, false}, [enumType](std::string_view s) {
        const engine::EnumInfo* info = engine::TypeRegistry::FindEnum(enumType);
        // Raised inside the parse step, so callers receive a runtime_error beginning "SingleData
        // GetEnum Error". The check also guards the use of info->name below.
        if (!info) throw std::invalid_argument("the enumeration type is not registered");
        auto v = EnumValueByName(enumType, s);
        if (!v) throw std::invalid_argument("->" + std::string(s) + "<- is not a value of " + info->name);
        return *v;
    });
}

ArrayObject SingleData::GetArray(const std::string& key) const {
    // Messages name this getter GetStringArray2. The typed GetArray<T> converts after Parse has
    // returned, so an error from that conversion is not wrapped.
    return Parse<ArrayObject>(key, {"GetStringArray2", KeyLabel::Arrow, false, false}, [this, &key](std::string_view s) {
        // Without a table the column counts as String and the separator list is empty.
        FieldType type = data ? data->GetFieldType(key) : FieldType::String;
        std::vector<char> separators = data ? data->GetArraySplitFormat(key) : std::vector<char>();
        return ParseTool::String2Array(type, s, separators);
    });
}

std::optional<std::string> SingleData::StringFilter(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view s = *value;
    // The match is exact and nothing is trimmed, so "None", "NIL" or " null" come back as text.
    if (s.empty() || s == "Null" || s == "null" || s == "NULL" || s == "nu11" || s == "none" || s == "nil")
        return std::nullopt;
    return std::string(s);
}
