#pragma once
// The game's constants, texts and per-rarity looks.
//
// Fixed members are plain statics. The members taken from the tables
// ("constant" rows 2-7 and 9-16, every "language" row) are filled once, on
// first use, which must come after ConfigHelper loaded the tables; a missing
// row or a first use before loading is a configuration error
// (CommonDefindeError), repeated by every later use until the tables are
// loaded again (ConfigHelper::TablesVersion changes).
//
// Per-rarity arrays are indexed by rarity - 2 (green first, golden last),
// RelicStarMaskImg by star - 1, RelicPillarImg by pillar level - 1; use at(),
// an index outside is an error. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/Math.h"

class CommonDefindeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommonDefinde {
public:
    static constexpr const char* RelicDescriptionSign = "※";
    static constexpr const char* RelicDescriptionHead = "※ 现藏";
    static constexpr int32_t OneDaySeconds = 86400;
    static constexpr int32_t TwelveHours = 43200;

    // ---- from the table "constant" (truncated toward zero)
    static int32_t FisrtDungeonGold();      // 2: idle gold offered before the first settlement
    static int32_t SingleExcavateCost();    // 3
    static int32_t MultipleExcavateCost();  // 4
    static int32_t BasicGoldenCount();      // 5: golden chance in percent
    static int32_t CommonPurpleRate();      // 6 x 100
    static int32_t CommonBlueRate();        // 7 x 100
    static int32_t CommonGreenRate();       // 100 - the three above
    // Star 1 to 4 -> pieces needed to promote from that star (9 to 12).
    static const std::map<int32_t, int32_t>& RelicPromoteCost();
    static int32_t GreenOverflowFame1();   // 13
    static int32_t BlueOverflowFame1();    // 14
    static int32_t PurpleOverflowFame1();  // 15
    static int32_t GoldenOverflowFame1();  // 16

    // ---- from the table "language": id -> its ContentFormat
    static const std::map<int32_t, std::string>& Language();
    // Language().at(id), with the id named in the error.
    static const std::string& LanguageText(int32_t id);

    // ---- fixed
    static inline const engine::Color TextGreen{112 / 255.f, 139 / 255.f, 84 / 255.f, 1};
    static inline const engine::Color TextRed{167 / 255.f, 61 / 255.f, 69 / 255.f, 1};

    static inline const std::array<std::string, 4> RelicRareName{"良品", "精品", "珍品", "极品"};
    static inline const std::array<std::string, 4> RelicRareFrameImg{"frame_green", "frame_blue", "frame_purple",
                                                                     "frame_golden"};
    static inline const std::array<std::string, 4> RelicRareBgImg{"check_green_box", "check_blue_box",
                                                                  "check_purple_box", "check_box"};
    static inline const std::array<std::string, 5> RelicStarMaskImg{"maskstar1", "maskstar2", "maskstar3",
                                                                    "maskstar4", "maskstar5"};
    static inline const std::array<std::string, 4> RelicPillarImg{"zt_1", "zt_2", "zt_3", "zt_4"};
    static inline const std::array<std::string, 4> RelicStandImg{"zz_1", "zz_2", "zz_3", "zz_4"};
    static inline const std::array<std::array<std::string, 3>, 4> RelicRareAmountFrameImg{{
        {"slider_knot_green_left", "slider_knot_green_middle", "slider_knot_green_right"},
        {"slider_knot_blue_left", "slider_knot_blue_middle", "slider_knot_blue_right"},
        {"slider_knot_purple_left", "slider_knot_purple_middle", "slider_knot_purple_right"},
        {"slider_knot_left", "slider_knot_middle", "slider_knot_right"},
    }};
    static inline const std::array<engine::Color, 4> RelicRareColor{{
        {219 / 255.f, 236 / 255.f, 173 / 255.f, 1},
        {184 / 255.f, 220 / 255.f, 241 / 255.f, 1},
        {226 / 255.f, 185 / 255.f, 239 / 255.f, 1},
        {255 / 255.f, 235 / 255.f, 165 / 255.f, 1},
    }};
    static inline const std::array<engine::Color, 4> RelicRareDarkColor{{
        {86 / 255.f, 138 / 255.f, 78 / 255.f, 1},
        {78 / 255.f, 118 / 255.f, 138 / 255.f, 1},
        {99 / 255.f, 78 / 255.f, 138 / 255.f, 1},
        {138 / 255.f, 132 / 255.f, 78 / 255.f, 1},
    }};
    static inline const std::array<engine::Color, 4> RelicRareGlowColor{{
        {106 / 255.f, 139 / 255.f, 91 / 255.f, 1},
        {105 / 255.f, 144 / 255.f, 145 / 255.f, 1},
        {197 / 255.f, 25 / 255.f, 229 / 255.f, 1},
        {214 / 255.f, 172 / 255.f, 100 / 255.f, 1},
    }};
    // Particle lifetime minimum and maximum, speed minimum and maximum.
    static inline const std::array<std::array<float, 4>, 4> RelicRareParticleScale{{
        {0.3f, 1.f, 0.6f, 1.2f},
        {0.3f, 1.f, 0.6f, 1.2f},
        {0.6f, 1.2f, 0.45f, 0.9f},
        {1.5f, 2.4f, 0.3f, 0.6f},
    }};

    // Forgets the table-derived members; the next use fills them again.
    static void Reset();
};
