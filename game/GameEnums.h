/*
 * Gives names to the numeric ids and status values found in the game tables and server records, so
 * that code need not use bare numbers. The values are written out because they must equal those in
 * the data: renumbering a member makes it point to another row or state. Several groups run
 * parallel to the rarity or type taken from a relic's id, so their order matters as well.
 */
#pragma once
// Enumerations of the game tables and server records.

#include <cstdint>

// Ids of the table "constant".
enum class Constant : int32_t {
    en_None = 0,
    en_Init_Gold = 1,
    en_Fisrt_Dungeon_Gold = 2,
    en_Single_Excavate = 3,
    en_Multiple_Excavate = 4,
    en_Basic_Golden_Count = 5,
    // These three rates run from purple down to green, the reverse of the overflow constants
    // below.
    en_Common_Purple_Rate = 6,
    en_Common_Blue_Rate = 7,
    en_Common_Green_Rate = 8,
    en_Star_Cost12 = 9,
    en_Star_Cost23 = 10,
    en_Star_Cost34 = 11,
    en_Star_Cost45 = 12,
    // The four overflow constants follow rarity 2 to 5, each being rarity + 11: purple (4) is 15.
    // gem_quality::OverflowFame() makes the same pairing with a switch.
    en_Green_Overflow_Fame1 = 13,
    en_Blue_Overflow_Fame1 = 14,
    en_Purple_Overflow_Fame1 = 15,
    en_Golden_Overflow_Fame1 = 16,
    // Relic ids are read from constant::param, a float. It holds whole numbers exactly up to
    // 16,777,216, so a four-digit relic id keeps its value.
    en_First_Excavate_Relic_Id = 17,
    en_Excavate_Relic_Id2 = 18,
    en_Excavate_Relic_Id3 = 19,
    en_Excavate_Relic_Id4 = 20,
    en_Excavate_Relic_Id5 = 21,
    en_Excavate_Relic_Id6 = 22,
};

// The `type` column of the table "task".
enum class TaskType : int32_t {
    // Also the default of task::type, so a row whose type was not filled in reads as this.
    en_None = 0,
    en_Login = 1,
    en_Online = 2,
    en_Excavate = 3,
    en_Advertisment = 4,
    en_Level = 5,
};

// Values of the hall-extension loot status (RoleData.ExtendLootStatus).
enum class ExtendRefreshStatus : uint8_t {
    // With a fixed underlying type, a cast from any byte is well defined even when no member has
    // that value, so a switch over the status has to allow for unnamed values.
    en_None = 0,
    en_Extended = 1,  // extension finished, reward waiting
    en_Repaired = 2,
    en_Looted = 3,
};

// Ids of the table "language" that the client uses.
enum class LanguageText : int32_t {
    // Equals the default of fields that hold language ids, such as level::title and task::des.
    en_None = 0,
    // tasks
    en_Task_Login = 1,
    en_Task_Online = 2,
    en_Task_Excavate1 = 3,
    en_Task_Excavate2 = 4,
    en_Task_Excavate3 = 5,
    en_Task_Adv1 = 6,
    en_Task_Adv2 = 7,
    en_Task_Adv3 = 8,
    en_Task_Adv4 = 9,
    en_Task_Adv5 = 10,
    en_Task_Btn_Do1 = 11,
    en_Task_Btn_Do2 = 12,
    en_Task_Btn_Loot = 13,
    en_Task_Daily = 14,
    en_Task_Major = 15,
    en_Task_LvUp = 16,
    en_Task_CD_Reduce = 17,
    // hall
    en_Major_Lv_Format = 101,
    en_Major_Hall = 102,
    en_Major_Gold = 103,
    en_Major_Fame = 104,
    en_Major_Income = 105,
    en_Major_Per_Hour_Format = 106,
    en_Major_Extend = 107,
    en_Major_Extending = 108,
    en_Major_Extended = 109,
    en_Major_StorageRoom = 110,
    en_Major_Excavate = 111,
    en_Major_Task = 112,
    en_Major_Exhibition_Time = 113,
    en_Major_Exhibition_Income = 114,
    // storage room
    en_StorageRoom_Ceramic = 201,
    en_StorageRoom_Jadeware = 202,
    en_StorageRoom_Bronze_Ware = 203,
    en_StorageRoom_Painting = 204,
    en_StorageRoom_Gold_Silver_Ware = 205,
    // The six kinds are 200 + gem_info::Type(): a relic with id 5612 has type 6 and so belongs to
    // 206.
    en_StorageRoom_Handicraft = 206,
    en_StorageRoom_Collecting_Progress = 207,
    en_StorageRoom_Lv_Up = 208,
    // excavation
    en_Excavate_Single = 301,
    en_Excavate_Multiple = 302,
    en_Excavate_Ruins = 303,
    // The rarity texts are 302 + rarity, from green (2) at 304 to golden (5) at 307.
    en_Excavate_Green = 304,
    en_Excavate_Blue = 305,
    en_Excavate_Purple = 306,
    en_Excavate_Golden = 307,
    // hall titles
    en_Fame_1 = 401,
    en_Fame_2 = 402,
    en_Fame_3 = 403,
    en_Fame_4 = 404,
    en_Fame_5 = 405,
    en_Fame_6 = 406,
    en_Fame_7 = 407,
    en_Fame_8 = 408,
    en_Fame_9 = 409,
    en_Fame_10 = 410,
    en_Fame_11 = 411,
    en_Fame_12 = 412,
    en_Fame_13 = 413,
    en_Fame_14 = 414,
    en_Fame_15 = 415,
    en_Fame_16 = 416,
    en_Fame_17 = 417,
    en_Fame_18 = 418,
    en_Fame_19 = 419,
    // Title n is 400 + n. The level table stores the full language id in its title column, so 420
    // there means this member.
    en_Fame_20 = 420,
    // guide
    en_Guide_1 = 501,
    en_Guide_2 = 502,
    en_Guide_3 = 503,
    // tips
    en_Tips_Need_More_Gold = 901,
    en_Tips_Extended = 902,
    en_Tips_Extended_Immediately = 903,
    en_Tips_Confirm = 904,
    en_Tips_Cancel = 905,
    en_Tips_Need_More_Fame = 906,
    en_Tips_CD_Reduce = 907,
    en_Tips_CD_Reduce_Alert = 908,
    en_Tips_No_Mails = 909,
    en_Tips_Copy_Completed = 910,
    // descriptions
    en_Description_1 = 20011,
    en_Description_2 = 20012,
    en_Description_3 = 20013,
    // mail
    en_Appreciation_Mail_Title = 30001,
    en_Appreciation_Mail_Content = 40001,
};
