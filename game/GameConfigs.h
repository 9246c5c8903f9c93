#pragma once
// Row classes of the eight comma-separated game tables. Each row class bears
// its table's name and lists the columns it takes (Columns(), "id" first);
// ConfigHelper fills rows from those lists. Rows are shared and not changed
// after loading, except the derived caches of gem_info and language.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

class BaseConfig {
public:
    virtual ~BaseConfig() = default;
    int32_t id = 0;
};

// One table column that a row class takes: its name, the cell's kind and how
// the parsed cell is stored.
struct ConfigColumn {
    enum class Kind { Int, Float, Text };
    std::string name;
    Kind kind = Kind::Int;
    std::function<void(BaseConfig& row, int32_t value)> setInt;
    std::function<void(BaseConfig& row, float value)> setFloat;
    std::function<void(BaseConfig& row, const std::string& value)> setText;

    template <class Row>
    static ConfigColumn Of(std::string name, int32_t Row::*field) {
        ConfigColumn c{std::move(name), Kind::Int, {}, {}, {}};
        c.setInt = [field](BaseConfig& row, int32_t v) { static_cast<Row&>(row).*field = v; };
        return c;
    }
    template <class Row>
    static ConfigColumn Of(std::string name, float Row::*field) {
        ConfigColumn c{std::move(name), Kind::Float, {}, {}, {}};
        c.setFloat = [field](BaseConfig& row, float v) { static_cast<Row&>(row).*field = v; };
        return c;
    }
    template <class Row>
    static ConfigColumn Of(std::string name, std::string Row::*field) {
        ConfigColumn c{std::move(name), Kind::Text, {}, {}, {}};
        c.setText = [field](BaseConfig& row, const std::string& v) { static_cast<Row&>(row).*field = v; };
        return c;
    }
};

// "constant": one number per id (see enum Constant).
class constant : public BaseConfig {
public:
    float param = 0;
    static const std::vector<ConfigColumn>& Columns();
};

// "gem_info": one relic kind; the id encodes rarity (thousands) and type (hundreds).
class gem_info : public BaseConfig {
public:
    std::string name;
    std::string age;
    std::string mask;
    std::string size;
    std::string belonging;
    std::string source;
    std::string des;

    // id / 1000: 2 green, 3 blue, 4 purple, 5 golden. Cached.
    int32_t Rare() const;
    // The hundreds digit: 1 ceramic ... 6 handicraft. Cached.
    int32_t Type() const;
    // Per-rarity looks (CommonDefinde arrays at Rare() - 2); a rarity outside
    // 2..5 throws std::out_of_range.
    engine::Color RareColor() const;
    engine::Color RareDarkColor() const;
    std::string RareFramePath() const;
    std::string RareBgPath() const;
    const std::array<std::string, 3>& RareSliderPath() const;
    // The relic sprite name: the id in decimal.
    std::string ImgPath() const;

    static const std::vector<ConfigColumn>& Columns();

private:
    mutable int32_t m_Rare = 0;  // 0 or less: not computed yet
    mutable int32_t m_Type = 0;
};

// "gem_quality": keyed by rarity; the fame of a relic at one to five stars.
class gem_quality : public BaseConfig {
public:
    int32_t lv1 = 0;
    int32_t lv2 = 0;
    int32_t lv3 = 0;
    int32_t lv4 = 0;
    int32_t lv5 = 0;

    // Fame per surplus piece at five stars: the rarity's OverflowFame1
    // constant for ids 2 to 5, else 0.
    int32_t OverflowFame() const;

    static const std::vector<ConfigColumn>& Columns();
};

// "hall_appearance": hall pillars per pillar level and relics displayed.
class hall_appearance : public BaseConfig {
public:
    int32_t level_1 = 0;
    int32_t level_2 = 0;
    int32_t level_3 = 0;
    int32_t level_4 = 0;
    int32_t num = 0;
    static const std::vector<ConfigColumn>& Columns();
};

// "language": a localised text in which "%s" marks a parameter.
class language : public BaseConfig {
public:
    std::string text;

    // The text without spaces, each "%s" replaced by "{0}", "{1}", ... Cached.
    const std::string& ContentFormat() const;
    // The number of placeholders; valid after the first ContentFormat().
    int32_t ParamCount() const { return m_ParamCount; }

    static const std::vector<ConfigColumn>& Columns();

private:
    mutable int32_t m_ParamCount = 0;
    mutable std::string m_Content;
    mutable bool m_ContentReady = false;
};

// "level": keyed by hall level.
class level : public BaseConfig {
public:
    int32_t need_repu = 0;    // fame to start the extension to the next level
    int32_t need_sec = 0;     // seconds that extension takes
    int32_t idle_reward = 0;  // idle gold per day
    int32_t up_reward = 0;    // gold when a finished extension is looted
    int32_t title = 0;        // language id of the hall title
    int32_t appearance = 0;   // hall_appearance id
    static const std::vector<ConfigColumn>& Columns();
};

// "mail_info": title and content are language ids; mail_type is not read.
class mail_info : public BaseConfig {
public:
    int32_t mail_type = 0;
    int32_t mail_title = 0;
    int32_t mail_content = 0;
    static const std::vector<ConfigColumn>& Columns();
};

// "task": des and button_des are language ids, type a TaskType.
class task : public BaseConfig {
public:
    int32_t des = 0;
    int32_t type = 0;
    int32_t progress = 0;    // target count
    int32_t button_des = 0;
    int32_t gold = 0;        // gold reward
    int32_t minuscd = 0;     // seconds off a running extension (shown when gold <= 0)

    // Ids above 100 are major tasks, the others daily tasks.
    bool Ismajor() const { return id > 100; }

    static const std::vector<ConfigColumn>& Columns();
};
