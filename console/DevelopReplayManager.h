#pragma once
// The developer launch of the development modes, record and replay, and the
// developer menu with its file tools.
//
// Launch: either record mode at once (quick launch) or a paused game behind
// the developer menu, from which the developer starts normally (record mode)
// or replays a recording. Either way the application's launch steps
// (`s_onLunchCallBack`) then run once.
//
// Record mode: every event that passes the input bus and every number drawn
// through RandomService is written, a line each, to the two files of one
// recording in the persistent "DevelopReplay" folder ("<base>.inputEvent":
// {"e": class name, "s": the event's Serialize text}; "<base>.random": the
// number in decimal). Replay: the files are read back, the input proxies are
// switched off, each event is dispatched in the first frame whose engine
// time passes its time stamp, and the random service returns the recorded
// numbers.
//
// Menu (DevelopReplayManagerMenu.cpp): recordings, logs and persistent files
// are listed, viewed, exported to `phonePath`, uploaded to the "URLConfig"
// addresses and deleted behind a warning window.
//
// Main thread only (upload results come back to the main thread).

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CallBack.h"
#include "app/Deserializer.h"
#include "engine/Math.h"

class IInputEventBase;

class DevelopReplayManager {
public:
    enum class DevMenuEnum { MainMenu = 0, Replay = 1, Log = 2, PersistentFile = 3 };

    static constexpr const char* c_directoryName = "DevelopReplay";
    static constexpr const char* c_recordName = "DevelopReplay";
    static constexpr const char* c_eventExpandName = "inputEvent";
    static constexpr const char* c_randomExpandName = "random";
    static constexpr const char* c_qucikLunchKey = "qucikLunch";
    static constexpr const char* c_eventNameKey = "e";
    static constexpr const char* c_serializeInfoKey = "s";
    static constexpr float margin = 3;

    // True while a recorded run is replayed.
    static inline bool s_isReplay = false;
    static bool IsReplay() { return s_isReplay; }
    // Frame-rate display on.
    static inline bool s_isProfile = true;
    // The recording clock, seconds: advanced by the scaled frame time every
    // frame while record mode runs. Input events take their time stamp from it.
    static inline float s_currentTime = 0;
    static float CurrentTime() { return s_currentTime; }
    // The recorded events still to dispatch, and the recorded numbers (replay).
    static inline std::deque<std::shared_ptr<IInputEventBase>> s_eventStream;
    static inline std::vector<int> s_randomList;
    // The application's launch steps; run once when a mode is chosen. An
    // exception from them is logged as an error with its full text.
    static inline CallBack<> s_onLunchCallBack;
    static CallBack<>& OnLunchCallBack() { return s_onLunchCallBack; }
    // Draws the frame rate (the frame-rate counter adds itself).
    static inline CallBack<> s_ProfileGUICallBack;
    // The one shared reflection JSON reader (default settings).
    static inline ::Deserializer Deserializer{};

    // The two files of the recording being written (closed when not recording).
    static inline std::ofstream m_EventWriter;
    static inline std::ofstream m_RandomWriter;

    // The export folder: the platform's shared storage + product name + "/".
    static inline std::string phonePath;
    static inline engine::Rect consoleRect;

    // ---- menu state
    static inline DevMenuEnum MenuStatus = DevMenuEnum::MainMenu;
    static inline std::vector<std::string> FileNameList;
    static inline engine::Vector2 scrollPos{1, 1};
    static inline bool isUploadReplay = false;
    static inline bool isShowLog = false;
    static inline std::string showContent;
    static inline std::string LogPath;
    static inline std::string LogName;
    static inline bool isShowPersistentFile = false;
    // The menu window and the warning window, from the screen size.
    static inline engine::Rect windowRect;
    static inline engine::Rect s_warnPanelRect;
    static inline bool s_isOpenWarnPanel = false;
    static inline std::string s_warnContent;
    static inline CallBack<> s_warnCallBack;

    // ---- launch
    // Sets the export folder; then record mode at once when `isQuickLunch`
    // and the record "qucikLunch" allow it, else pauses the game (time scale
    // 0) and shows the developer menu in the application's GUI passes.
    static void Init(bool isQuickLunch);
    // The menu's choice: record mode (false) or the replay of recording
    // `replayFileName` (true). Removes the menu, sets time scale 1 and runs
    // the launch steps.
    static void ChoseReplayMode(bool isReplay, const std::string& replayFileName);

    // ---- recording files
    // "Replay{yyyy}-{MM}-{dd}#{HH}-{mm}-{ss}" of the local time now.
    static std::string GetReplayFileName();
    // Absolute paths of a recording's files; "" for a name that would leave the folder.
    static std::string GetReplayEventFilePath(const std::string& name);
    static std::string GetReplayRandomFilePath(const std::string& name);
    static void LoadReplayFile(const std::string& name);
    static void LoadEventStream(const std::vector<std::string>& lines);
    static void LoadRandomList(const std::vector<std::string>& lines);
    // Opens both files of `name` for writing (replacing them); errors are logged.
    static void OpenWriteFileStream(const std::string& name);
    static void WriteInputEvent(const std::string& text);
    static void WriteRandomRecord(int value);
    // Closes both writers.
    static void CloseWriteFileStream();

    // ---- hooks
    static void OnEveryEventCallBack(const std::string& eventName, IInputEventBase& e);
    static void OnGetRandomCallBack(int value);
    static void OnRecordUpdate();
    static void OnReplayUpdate();
    static void RecordModeGUI();
    static void ReplayModeGUI();
    static void ProfileGUI();

    // ---- screenshots and hot keys
    // "ScreenShot/ScreenShot_<w>x<h>_<seconds since 1970>.jpg" under the persistent folder.
    static std::string GetScreenshotFileName();
    // Creates the file's folder and captures the screen into it.
    static bool SaveScreenShot(const std::string& fileName);
    // F2 profile, F3 pause, F4 faster, F5 slower, F10 screenshot; only in the editor.
    static void DevelopHotKeyLogic();
    static std::string GetHotKey(int, bool) { return std::string(); }

    // ---- menu (DevelopReplayManagerMenu.cpp)
    // Names of the recordings under the persistent "DevelopReplay" folder
    // (created when missing), one per event file, sorted.
    static std::vector<std::string> GetRelpayFileNames();
    static void OpenWarnWindow(const std::string& content, const CallBack<>& callBack);
    static void UploadCallBack(const std::string& result);
    // Deletes the files of `folder` (under the persistent folder) that end in
    // "." + `extension`; nothing for an empty or climbing folder. Returns how
    // many were deleted.
    static int DeleteFilesOf(const std::string& folder, const std::string& extension);
    // Copies `source` to `destination` (folder created, file replaced);
    // throws std::runtime_error with the reason.
    static void ExportFile(const std::string& source, const std::string& destination);

    // Back to the state at program start, subscriptions taken back (tests).
    static void ResetForTests();

private:
    // The record "qucikLunch" of table "DevelopReplay".
    static bool QuickLunchRecord();
    static void SwitchProfileGUI(engine::Rect& row);
    static void ControlPanel(int id);
    static void ReplayPanel(int id);

    static void ReplayMenuGUI();
    static void MenuWindow(int id);
    static void WarnWindow(int id);
    static void ReplayListGUI(engine::Rect area);
    static void LogGUI(engine::Rect area);
    static void ShowLogList(engine::Rect area);
    static void ShowLog(engine::Rect area);
    static void PersistentFileGUI(engine::Rect area);
    static void ShowPersistentFileList(engine::Rect area);
    static void ShowPersistentFile(engine::Rect area);
    static void Upload(const std::string& url, const std::string& path);
};
