#pragma once
// The game played from text commands, as a finger would play it:
//
//   show                  the status and the open windows (client/ScreenText.h)
//   tap PATH              a tap at the centre of the widget at PATH
//   drag PATH DX DY       a drag from its centre by DX, DY pixels (y up)
//   scroll PATH DY        a scroll wheel over it (or: scroll PATH DX DY)
//   wait SECONDS          runs the game that long
//   quit                  ends the session
//
// Blank lines and lines starting with "#" are skipped. Taps, drags and
// scrolls go through the UI toolkit's raycast at a screen position, so what
// covers a widget takes the pointer; a tap whose widget a finger would not
// reach fails with the path and what was there, and taps nothing. After
// each command the game runs until it is quiet (see Busy), at most
// c_settleBound of wall time.
//
// Frames run on the virtual clock (1/60 s each, back to back; while only
// network replies are awaited the clock still moves, with a short pause so
// the I/O threads run) or in real time at 60 frames a second. Main thread.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class PlaySession {
public:
    enum class Outcome { Ok, Failed, Quit };

    static constexpr float c_frameDelta = 1.0f / 60;
    // Quiet frames in a row that end a settle.
    static constexpr int c_quietFrames = 20;
    static constexpr std::chrono::seconds c_settleBound{30};
    // After a game-server request with nothing received since, the game
    // counts as busy this long (requests without a reply end the wait).
    static constexpr std::chrono::milliseconds c_replyGrace{150};

    // `out` takes the screens and the echo of script lines; `err` the failures.
    PlaySession(std::ostream& out, std::ostream& err, bool realTime = false);

    // Runs one command line; a failure is written to `err`.
    Outcome Execute(std::string_view line);
    // Runs the lines of `in` until quit or its end. A script (`script`)
    // echoes each command and stops at the first failure; returns 1 then,
    // else 0. Interactive play reports a failure and reads on.
    int Run(std::istream& in, bool script);

    // Runs frames until the game has been quiet for c_quietFrames frames;
    // false when the bound was reached first (a warning says why).
    bool Settle();
    // Runs frames for `seconds` of game time.
    void Wait(double seconds);
    // Why the game is not quiet ("" when it is): pointer input switched off
    // (a fade or a notice), a camera fade, a window animating, the loading
    // window open, HTTP requests or a game-server connection under way, a
    // game-server request just sent with nothing received since, received
    // frames not yet handled, or a login step awaited.
    std::string Busy() const;

    long Frames() const { return m_frames; }
    // The last failure's text.
    const std::string& LastError() const { return m_lastError; }

private:
    Outcome Tap(std::string_view path);
    Outcome Drag(std::string_view args, bool scroll);
    Outcome Fail(std::string text);
    void Frame(bool waitingOnIo);
    void WatchConnection();

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_realTime;
    long m_frames = 0;
    int m_line = 0;
    std::string m_lastError;
    std::chrono::steady_clock::time_point m_last, m_next;
    // The game-server connection's message counts at the last frame, and
    // when each last moved.
    const void* m_connection = nullptr;
    std::uint64_t m_sent = 0, m_received = 0;
    std::chrono::steady_clock::time_point m_lastSend, m_lastReceive;
};
