/*
 * Reads the game's CSV tables and turns them into the GameRules the local server plays by. Read
 * loads one file into a Table, and the Table's Int and Number convert single cells on demand, so a
 * bad cell is found when a rule asks for it. LoadGameRules takes the tables one after another and
 * overwrites the matching parts of the rules it was given. The relic pools must be filled before
 * the welcome mail, which picks its relic from them. Problems end in a std::runtime_error, and the
 * caller's own rules stay as they were because the function works on a copy.
 */
#include "support/peers/GameServerRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace peers {

namespace {

// One table: rows of cells by column name.
struct Table {
    std::string name;
    std::map<std::string, std::size_t> columns;
    std::vector<std::vector<std::string>> rows;
    // Kept beside rows, index for index, because skipped lines make the row index alone useless
    // for finding a line in the file.
    std::vector<int> lines;  // line number of each row, for errors

    [[noreturn]] void Fail(std::size_t row, const std::string& what) const {
        throw std::runtime_error(name + ".csv line " + std::to_string(lines[row]) + ": " + what);
    }

    // A missing column is an error, but a short row or an empty cell reads as "0". That text is
    // static because the function returns a reference, which must outlive the call.
    const std::string& Cell(std::size_t row, const std::string& column) const {
        static const std::string zero = "0";
        auto c = columns.find(column);
        if (c == columns.end()) throw std::runtime_error(name + ".csv has no column \"" + column + "\"");
        const auto& cells = rows[row];
        if (c->second >= cells.size() || cells[c->second].empty()) return zero;
        return cells[c->second];
    }

    int Int(std::size_t row, const std::string& column) const {
        const std::string& text = Cell(row, column);
        int v = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole cell must be used up, so "12" passes while "12 " and "1.5" fail at the first
        // character left over.
        if (ec != std::errc() || ptr != text.data() + text.size()) Fail(row, column + " is not an integer");
        return v;
    }

    double Number(std::size_t row, const std::string& column) const {
        const std::string& text = Cell(row, column);
        std::istringstream in(text);
        // The classic locale fixes the decimal sign as a point, whatever locale the test process
        // has set.
        in.imbue(std::locale::classic());
        double v = 0;
        in >> v;
        // Testing the stream comes first: a number that ends the cell leaves the stream at its
        // end, and peek then sets the fail state itself.
        if (!in || in.peek() != std::char_traits<char>::eof()) Fail(row, column + " is not a number");
        return v;
    }
};

// Quotes have no meaning here. "a,,b" gives three cells with an empty middle one, and an empty
// line gives one empty cell.
std::vector<std::string> SplitCommas(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        auto comma = line.find(',', start);
        cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

Table Read(const std::filesystem::path& folder, const std::string& name) {
    std::ifstream file(folder / (name + ".csv"), std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + (folder / (name + ".csv")).string());
    std::stringstream all;
    all << file.rdbuf();
    std::string text = all.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    Table table;
    table.name = name;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so CRLF endings arrive whole. A '\r' left in place
        // would become part of the last column name and the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() < 3) throw std::runtime_error(name + ".csv has fewer than three lines");
    auto names = SplitCommas(lines[2]);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && !table.columns.emplace(names[i], i).second)
            throw std::runtime_error(name + ".csv names column \"" + names[i] + "\" twice");
    for (std::size_t i = 3; i < lines.size(); ++i) {
        auto cells = SplitCommas(lines[i]);
        // A line without any comma, such as a blank one, is no row.
        if (cells.size() < 2) continue;
        table.rows.push_back(std::move(cells));
        table.lines.push_back(static_cast<int>(i + 1));
    }
    return table;
}

}  // namespace

// The rules come in by value and go out changed; what the tables do not cover, such as the seed or
// the shortest settlement interval, keeps the value passed in.
GameRules LoadGameRules(const std::string& folderText, GameRules rules) {
    const std::filesystem::path folder(folderText);

    const Table constant = Read(folder, "constant");
    std::map<int, double> c;
    // When an id occurs twice, the later row wins.
    for (std::size_t r = 0; r < constant.rows.size(); ++r) c[constant.Int(r, "id")] = constant.Number(r, "param");
    auto need = [&](int id) {
        auto it = c.find(id);
        if (it == c.end()) throw std::runtime_error("constant.csv has no row " + std::to_string(id));
        return it->second;
    };
    rules.initGold = static_cast<std::int64_t>(need(1));
    rules.firstDungeonGold = static_cast<std::int64_t>(need(2));
    rules.singleExcavateCost = static_cast<std::int64_t>(need(3));
    rules.multipleExcavateCost = static_cast<std::int64_t>(need(4));
    rules.goldenRate = static_cast<int>(need(5));
    // Rates 6 and 7 are fractions; single precision as the client computes them.
    rules.purpleRate = static_cast<int>(static_cast<float>(need(6)) * 100.0f);
    // The cast cuts off what is left after the point, so 0.25 becomes 25 percent.
    rules.blueRate = static_cast<int>(static_cast<float>(need(7)) * 100.0f);
    // Stars 1 to 4 read ids 9 to 12 into indexes 0 to 3.
    for (int star = 1; star <= 4; ++star) rules.promoteCost[star - 1] = static_cast<int>(need(8 + star));
    // Rarities 2 to 5 read ids 13 to 16.
    for (int rarity = 2; rarity <= 5; ++rarity) rules.overflowFame[rarity] = static_cast<int>(need(11 + rarity));

    const Table gems = Read(folder, "gem_info");
    rules.relicPool.clear();
    for (std::size_t r = 0; r < gems.rows.size(); ++r) {
        const int id = gems.Int(r, "id");
        // The thousands digit picks the pool: 2101 goes to rarity 2, while 1501 and 6001 are left
        // out. A pool exists once it has a relic, so none of them is empty.
        if (id / 1000 >= 2 && id / 1000 <= 5) rules.relicPool[id / 1000].push_back(id);
    }
    if (rules.relicPool.empty()) throw std::runtime_error("gem_info.csv has no relic of rarity 2 to 5");

    const Table quality = Read(folder, "gem_quality");
    rules.qualityFame.clear();
    for (std::size_t r = 0; r < quality.rows.size(); ++r)
        rules.qualityFame[quality.Int(r, "id")] = {quality.Int(r, "lv1"), quality.Int(r, "lv2"), quality.Int(r, "lv3"),
                                                   quality.Int(r, "lv4"), quality.Int(r, "lv5")};

    const Table levels = Read(folder, "level");
    rules.levels.clear();
    // Negative seconds are raised to 0 before the cast, since -1 would otherwise turn into a
    // duration of more than four billion seconds.
    for (std::size_t r = 0; r < levels.rows.size(); ++r)
        rules.levels[levels.Int(r, "id")] = {levels.Int(r, "need_repu"),
                                             static_cast<std::uint32_t>(std::max(levels.Int(r, "need_sec"), 0)),
                                             levels.Int(r, "idle_reward"), levels.Int(r, "up_reward")};
    if (rules.levels.empty()) throw std::runtime_error("level.csv has no level");

    const Table tasks = Read(folder, "task");
    rules.dailyTasks.clear();
    rules.majorTasks.clear();
    // Table order is kept, which matters for the major tasks: they are offered in that order. Id
    // 100 is still a daily task, 101 the first major one.
    for (std::size_t r = 0; r < tasks.rows.size(); ++r) {
        GameTaskRule task{tasks.Int(r, "id"), tasks.Int(r, "type"), tasks.Int(r, "progress"), tasks.Int(r, "gold"),
                          static_cast<std::uint32_t>(std::max(tasks.Int(r, "minuscd"), 0))};
        (task.id > 100 ? rules.majorTasks : rules.dailyTasks).push_back(task);
    }

    // The welcome mail: the first mail_info row, the first relic of the lowest rarity.
    int conten = rules.welcomeMails.empty() ? 1 : rules.welcomeMails[0].conten;
    if (std::filesystem::exists(folder / "mail_info.csv")) {
        const Table mails = Read(folder, "mail_info");
        if (!mails.rows.empty()) conten = mails.Int(0, "id");
    }
    // The map is sorted by rarity, so begin() is the lowest one present. The check for an empty
    // pool map above makes this access valid.
    const int relic = rules.relicPool.begin()->second.front();
    for (auto& mail : rules.welcomeMails) {
        mail.conten = conten;
        for (auto& a : mail.attachments)
            if (a.cfgId != kGoldAttachment) a.cfgId = relic;
    }
    return rules;
}

}  // namespace peers
