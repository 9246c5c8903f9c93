/*
 * Tells ConfigHelper which table cells go into which row fields, and works out what a row derives
 * from them: a relic's rarity, type and looks, the fame for surplus pieces, and a text with
 * numbered placeholders. Each Columns() builds its list on the first call and returns that same
 * list afterwards. The looks go from Rare() through RareIndex() into the CommonDefinde arrays. The
 * id and text fields must be filled before the derived values are asked for, because cached
 * results do not follow later changes to those fields.
 */
#include "game/GameConfigs.h"

#include "game/CommonDefinde.h"

namespace {
// Maps rarity 2..5 to slots 0..3, so golden (5) gives 3. A rarity below 2 goes negative and
// becomes a huge size_t, which makes at() throw. Widening to int64_t first keeps the subtraction
// from overflowing int32_t.
size_t RareIndex(int32_t rare) { return static_cast<size_t>(static_cast<int64_t>(rare) - 2); }
}  // namespace

const std::vector<ConfigColumn>& constant::Columns() {
    // The member pointer's type picks the Of overload: id becomes an Int column and param a Float
    // one. Changing a field's type therefore changes how its cell is parsed.
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<constant>("id", &constant::id),
        ConfigColumn::Of<constant>("param", &constant::param),
    };
    return columns;
}

// ---- gem_info

int32_t gem_info::Rare() const {
    // Integer division: id 3205 gives 3. An id below 1000 gives 0, which also means "not computed
    // yet", so it is simply worked out again on each call.
    if (m_Rare <= 0) m_Rare = id / 1000;
    return m_Rare;
}

int32_t gem_info::Type() const {
    // For id 3205 this is 32 - 3 * 10 = 2. A hundreds digit of 0 is recomputed on each call, as in
    // Rare().
    if (m_Type <= 0) m_Type = id / 100 - (id / 1000) * 10;
    return m_Type;
}

engine::Color gem_info::RareColor() const { return CommonDefinde::RelicRareColor.at(RareIndex(Rare())); }
engine::Color gem_info::RareDarkColor() const { return CommonDefinde::RelicRareDarkColor.at(RareIndex(Rare())); }
std::string gem_info::RareFramePath() const { return CommonDefinde::RelicRareFrameImg.at(RareIndex(Rare())); }
std::string gem_info::RareBgPath() const { return CommonDefinde::RelicRareBgImg.at(RareIndex(Rare())); }
// Returns a reference to the CommonDefinde entry itself, while the other looks are returned by
// value.
const std::array<std::string, 3>& gem_info::RareSliderPath() const {
    return CommonDefinde::RelicRareAmountFrameImg.at(RareIndex(Rare()));
}
std::string gem_info::ImgPath() const { return std::to_string(id); }

const std::vector<ConfigColumn>& gem_info::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<gem_info>("id", &gem_info::id),
        ConfigColumn::Of<gem_info>("name", &gem_info::name),
        ConfigColumn::Of<gem_info>("age", &gem_info::age),
        ConfigColumn::Of<gem_info>("mask", &gem_info::mask),
        ConfigColumn::Of<gem_info>("size", &gem_info::size),
        ConfigColumn::Of<gem_info>("belonging", &gem_info::belonging),
        ConfigColumn::Of<gem_info>("source", &gem_info::source),
        ConfigColumn::Of<gem_info>("des", &gem_info::des),
    };
    return columns;
}

// ---- gem_quality

int32_t gem_quality::OverflowFame() const {
    // The row's id is the rarity. Unlike the looks of gem_info, a rarity outside 2..5 does not
    // throw here but yields 0.
    switch (id) {
        case 2: return CommonDefinde::GreenOverflowFame1();
        case 3: return CommonDefinde::BlueOverflowFame1();
        case 4: return CommonDefinde::PurpleOverflowFame1();
        case 5: return CommonDefinde::GoldenOverflowFame1();
        default: return 0;
    }
}

const std::vector<ConfigColumn>& gem_quality::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<gem_quality>("id", &gem_quality::id),   ConfigColumn::Of<gem_quality>("lv1", &gem_quality::lv1),
        ConfigColumn::Of<gem_quality>("lv2", &gem_quality::lv2), ConfigColumn::Of<gem_quality>("lv3", &gem_quality::lv3),
        ConfigColumn::Of<gem_quality>("lv4", &gem_quality::lv4), ConfigColumn::Of<gem_quality>("lv5", &gem_quality::lv5),
    };
    return columns;
}

const std::vector<ConfigColumn>& hall_appearance::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<hall_appearance>("id", &hall_appearance::id),
        ConfigColumn::Of<hall_appearance>("level_1", &hall_appearance::level_1),
        ConfigColumn::Of<hall_appearance>("level_2", &hall_appearance::level_2),
        ConfigColumn::Of<hall_appearance>("level_3", &hall_appearance::level_3),
        ConfigColumn::Of<hall_appearance>("level_4", &hall_appearance::level_4),
        ConfigColumn::Of<hall_appearance>("num", &hall_appearance::num),
    };
    return columns;
}

// ---- language

const std::string& language::ContentFormat() const {
    // A separate flag is needed because a text that is empty or all spaces has an empty result,
    // which could not be told from "not computed".
    if (m_ContentReady) return m_Content;
    std::string squeezed;
    squeezed.reserve(text.size());
    // Spaces go before the search for placeholders, so "% s" counts as one too. Tabs and line
    // breaks stay.
    for (char c : text)
        if (c != ' ') squeezed += c;
    // Each "%s" cuts the text; the cuts become "{0}", "{1}", ... in order.
    std::vector<std::string> pieces(1);
    // Example: "Lv %s / %s" is squeezed to "Lv%s/%s" and cut into "Lv", "/" and an empty last
    // piece, which gives "Lv{0}/{1}" with a count of 2.
    for (size_t i = 0; i < squeezed.size(); ++i) {
        // The bounds test comes before the look at the next character. A '%' at the very end, or
        // before anything but 's', is kept as text.
        if (squeezed[i] == '%' && i + 1 < squeezed.size() && squeezed[i + 1] == 's') {
            pieces.emplace_back();
            // Steps onto the 's'; the loop's own increment then moves past it.
            ++i;
        } else {
            pieces.back() += squeezed[i];
        }
    }
    // There is one piece more than there are cuts, so a text without "%s", even an empty one,
    // counts 0.
    m_ParamCount = static_cast<int32_t>(pieces.size()) - 1;
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        out += pieces[i];
        // The last piece has no cut after it and so gets no placeholder.
        if (static_cast<int32_t>(i) < m_ParamCount) out += "{" + std::to_string(i) + "}";
    }
    m_Content = std::move(out);
    m_ContentReady = true;
    return m_Content;
}

const std::vector<ConfigColumn>& language::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<language>("id", &language::id),
        ConfigColumn::Of<language>("text", &language::text),
    };
    return columns;
}

const std::vector<ConfigColumn>& level::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<level>("id", &level::id),
        ConfigColumn::Of<level>("need_repu", &level::need_repu),
        ConfigColumn::Of<level>("need_sec", &level::need_sec),
        ConfigColumn::Of<level>("idle_reward", &level::idle_reward),
        ConfigColumn::Of<level>("up_reward", &level::up_reward),
        ConfigColumn::Of<level>("title", &level::title),
        ConfigColumn::Of<level>("appearance", &level::appearance),
    };
    return columns;
}

const std::vector<ConfigColumn>& mail_info::Columns() {
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<mail_info>("id", &mail_info::id),
        ConfigColumn::Of<mail_info>("mail_type", &mail_info::mail_type),
        ConfigColumn::Of<mail_info>("mail_title", &mail_info::mail_title),
        ConfigColumn::Of<mail_info>("mail_content", &mail_info::mail_content),
    };
    return columns;
}

const std::vector<ConfigColumn>& task::Columns() {
    // The des and button_des columns are Int because their cells hold language ids, not the texts
    // themselves; the same goes for mail_title and mail_content above.
    static const std::vector<ConfigColumn> columns{
        ConfigColumn::Of<task>("id", &task::id),
        ConfigColumn::Of<task>("des", &task::des),
        ConfigColumn::Of<task>("type", &task::type),
        ConfigColumn::Of<task>("progress", &task::progress),
        ConfigColumn::Of<task>("button_des", &task::button_des),
        ConfigColumn::Of<task>("gold", &task::gold),
        ConfigColumn::Of<task>("minuscd", &task::minuscd),
    };
    return columns;
}
