#pragma once
// The developer launch of the development modes: either record mode at once
// (quick launch) or a paused game behind the developer menu, from which the
// developer starts normally (record mode) or replays a recording. Either way
// the application's launch steps (`s_onLunchCallBack`) then run once.
// Main thread only.
//
// For now: the launch, the menu's main page and recording list, and the
// recording clock. Writing and replaying input events and random numbers,
// the control panels, hot keys and the log and file browsers come with the
// developer tools' own work.

#include <string>
#include <vector>

#include "app/CallBack.h"
#include "engine/Math.h"

class DevelopReplayManager {
public:
    enum class DevMenuEnum { MainMenu = 0, Replay = 1, Log = 2, PersistentFile = 3 };

    static constexpr const char* c_directoryName = "DevelopReplay";
    static constexpr const char* c_recordName = "DevelopReplay";
    static constexpr const char* c_eventExpandName = "inputEvent";
    static constexpr const char* c_randomExpandName = "random";
    static constexpr const char* c_qucikLunchKey = "qucikLunch";
    static constexpr float margin = 3;

    // True while a recorded run is replayed.
    static inline bool s_isReplay = false;
    // Frame-rate display on.
    static inline bool s_isProfile = true;
    // The recording clock, seconds: advanced by the scaled frame time every
    // frame while record mode runs. Input events take their time stamp from it.
    static inline float s_currentTime = 0;
    // The application's launch steps; run once when a mode is chosen. An
    // exception from them is logged as an error with its full text.
    static inline CallBack<> s_onLunchCallBack;
    // Draws the frame rate (the frame-rate counter adds itself).
    static inline CallBack<> s_ProfileGUICallBack;

    // Export folder on the phone's shared storage.
    static inline std::string phonePath;

    static inline DevMenuEnum MenuStatus = DevMenuEnum::MainMenu;
    static inline std::vector<std::string> FileNameList;

    // Sets the export folder; then record mode at once when `isQuickLunch`
    // and the record "qucikLunch" allow it, else pauses the game (time scale
    // 0) and shows the developer menu in the application's GUI passes.
    static void Init(bool isQuickLunch);
    // The menu's choice: record mode (false) or the replay of recording
    // `replayFileName` (true). Removes the menu, sets time scale 1 and runs
    // the launch steps.
    static void ChoseReplayMode(bool isReplay, const std::string& replayFileName);
    // Names of the recordings under the persistent "DevelopReplay" folder
    // (created when missing), one per event file, sorted.
    static std::vector<std::string> GetRelpayFileNames();

    // Back to the state at program start, subscriptions taken back (tests).
    static void ResetForTests();

private:
    // The record "qucikLunch" of table "DevelopReplay".
    static bool QuickLunchRecord();
    static void OnRecordUpdate();
    static void ProfileGUI();
    static void ReplayMenuGUI();
    static void MenuWindow(int id);
    static void ReplayListGUI(engine::Rect area);
};
