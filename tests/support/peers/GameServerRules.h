#pragma once
// Builds the game server's rules from a folder of the game's comma-separated
// tables ("constant.csv", "gem_info.csv", "gem_quality.csv", "level.csv",
// "task.csv", optionally "mail_info.csv"), so that the server decides with
// the numbers the client previews with. Read with a parser of its own: line 3
// names the columns, rows start at line 4, every comma separates cells, an
// empty cell is 0.
//
// Thread: any; no shared state.

#include <string>

#include "support/peers/GameServerTypes.h"

namespace peers {

// Starts from `base` and replaces what the tables give: the constants (ids 1
// to 7, 9 to 16), the relic pools, the fame per star, the levels, the daily
// (id up to 100) and major tasks, the welcome mail's mail_info id and relic.
// Throws std::runtime_error naming the table and line when a table is
// missing or malformed.
GameRules LoadGameRules(const std::string& folder, GameRules base = {});

}  // namespace peers
