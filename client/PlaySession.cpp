/*
 * Turns text lines into pointer input and runs the engine frame by frame around them. Run reads a
 * line, Execute picks the command, Tap and Drag resolve a path through ScreenText and send the
 * event, and Settle then runs frames until Busy has had no reason to wait for a while. Frame is
 * the one place that advances the engine; after each frame it calls WatchConnection, which notes
 * when the connection's message counts moved, and Busy compares those times. Failures go through
 * Fail, which keeps the text and writes it to the error stream.
 */
#include "client/PlaySession.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "assets/CameraFade.h"
#include "client/ScreenText.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Object.h"
#include "engine/WebSocketClient.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITextTree.h"
#include "game/Network.h"
#include "game/PlayerAccountStorage.h"
#include "ui/UIAnimManager.h"
#include "ui/UIManager.h"
#include "ui/UIWindowBase.h"

namespace {

// The result is a view into the caller's text and must not outlive it. A carriage return counts as
// blank, so lines from a file with CRLF endings parse like others.
std::string_view trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseNumber(std::string_view text, double& out) {
    // strtod needs a terminated string, which a view does not promise, hence the copy. The whole
    // text must be used up: "1.5" passes, while "1.5x" stops at the x and fails, as does an empty
    // text.
    const std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "(none)" : out;
}

// What stands where a missing path was looked for: the children of its
// longest prefix that exists, or the open windows.
std::string whatWasThere(std::string_view path) {
    // Cuts the path at its last slash, then at the one before: for a missing "A/B/C" it tries
    // "A/B", then "A". The full path is not tried again, and a path without a slash goes straight
    // to the list of open windows. Inactive and destroyed children are left out, since a tap could
    // not reach them.
    for (size_t cut = path.rfind('/'); cut != std::string_view::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
        const std::string_view prefix = path.substr(0, cut);
        if (engine::Transform* t = ScreenText::Resolve(prefix)) {
            std::vector<std::string> names;
            for (engine::Transform* child : t->children())
                if (!child->IsDestroyed() && child->gameObject()->activeInHierarchy())
                    names.push_back(engine::UITextTree::NameOf(child));
            return std::string(prefix) + " holds " + joined(names);
        }
        if (cut == 0) break;
    }
    return "open windows: " + joined(ScreenText::OpenWindowNames());
}

// Why the game waits on a server ("" when it does not).
std::string ioUnderWay() {
    // The first reason found is returned. Wait uses this narrower test to choose the pause in
    // Frame, while Busy includes it among its wider reasons.
    if (engine::HttpClient::InFlight() > 0) return "an HTTP request is under way";
    if (auto* net = engine::GameObject::FindObjectOfType<Network>()) {
        if (net->ReceivedCount() + net->PendingCount() > 0) return "game-server frames wait to be handled";
        if (auto* ws = net->Connection(); ws && ws->State() == engine::WebSocketState::Connecting)
            return "the game-server connection is opening";
    }
    return "";
}

}  // namespace

PlaySession::PlaySession(std::ostream& out, std::ostream& err, bool realTime)
    : m_out(out), m_err(err), m_realTime(realTime) {
    // Both clocks start here, so the first real-time frame measures its delta from the
    // construction of the session.
    m_last = std::chrono::steady_clock::now();
    m_next = m_last;
}

void PlaySession::WatchConnection() {
    auto* net = engine::GameObject::FindObjectOfType<Network>();
    engine::WebSocketClient* ws = net ? net->Connection() : nullptr;
    // Without a connection the old counts and times stay as they are; Busy stops honouring the
    // times once their bounds have run out.
    if (!ws) return;
    const auto now = std::chrono::steady_clock::now();
    // Counts belong to one connection. Starting again from 0 makes messages that a new connection
    // has already carried show up as a change below.
    if (ws != m_connection) {
        m_connection = ws;
        m_sent = m_awaiting = m_received = 0;
    }
    // All stamps of one call share the same time. Busy asks for a send later than the last
    // receipt, so a send and a receipt first seen in the same frame compare equal and cause no
    // wait.
    if (const auto awaiting = ws->MessagesSentAwaitingReply(); awaiting != m_awaiting) {
        m_awaiting = awaiting;
        m_lastAwaitingSend = now;
    }
    if (const auto sent = ws->MessagesSent(); sent != m_sent) {
        m_sent = sent;
        m_lastSend = now;
    }
    if (const auto received = ws->MessagesReceived(); received != m_received) {
        m_received = received;
        m_lastReceive = now;
    }
}

std::string PlaySession::Busy() const {
    // Checks run in a fixed order and the first hit is the reason shown, so the text may hide
    // further ones. An empty text means quiet, which Settle relies on.
    if (!engine::EventSystem::IsEnabled()) return "pointer input is switched off";
    if (CameraFade::IsFading()) return "the camera is fading";
    if (UIAnimManager* anim = UIManager::s_UIAnimManager.get())
        for (UIWindowBase* w : ScreenText::OpenWindows())
            if (anim->IsAnimating(w)) return w->gameObject()->name() + " is animating";
    if (UIWindowBase* loading = UIManager::GetUI("LoadingWindow");
        loading && loading->gameObject()->activeInHierarchy())
        return "the loading window is open";
    if (std::string io = ioUnderWay(); !io.empty()) return io;
    const auto now = std::chrono::steady_clock::now();
    // Two waits with different limits, both in wall time even on the virtual clock: a request that
    // expects a reply is waited for up to c_replyBound, any other send only for c_replyGrace. A
    // receipt later than the send ends either wait. In a new session the times are equal, so
    // neither applies.
    if (m_lastAwaitingSend > m_lastReceive && now - m_lastAwaitingSend < c_replyBound)
        return "a game-server reply is awaited";
    if (m_lastSend > m_lastReceive && now - m_lastSend < c_replyGrace) return "a game-server request was just sent";
    if (auto* account = engine::GameObject::FindObjectOfType<PlayerAccountStorage>();
        account && !account->AwaitedStep().empty())
        return "the login awaits the " + account->AwaitedStep();
    return "";
}

void PlaySession::Frame(bool waitingOnIo) {
    using clock = std::chrono::steady_clock;
    // On the virtual clock the delta is the same for each frame whatever the machine's speed; real
    // time replaces it with the measured one.
    float delta = c_frameDelta;
    if (m_realTime) {
        const auto frame = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(c_frameDelta));
        // m_next is the planned time of the next frame. While Run blocks on input it falls behind,
        // and without this reset the frames would run without sleeping until it had caught up. A
        // lag of up to a second is still made good.
        if (m_next < clock::now() - std::chrono::seconds(1)) m_next = clock::now();  // no race after a long read
        m_next += frame;
        std::this_thread::sleep_until(m_next);
        const auto now = clock::now();
        delta = std::chrono::duration<float>(now - m_last).count();
        m_last = now;
    } else if (waitingOnIo) {
        // The pause caps the virtual clock at about 5000 frames, or 83 s of game time, per wall
        // second while a reply is awaited. Without it game timers would run even further ahead of
        // the network.
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // let the I/O threads deliver
    }
    engine::Engine::RunFrame(delta);
    ++m_frames;
    // Must follow RunFrame, so that messages sent or received in this frame are stamped before
    // Busy is asked.
    WatchConnection();
}

bool PlaySession::Settle() {
    // The bound is wall time, because the virtual clock may run far ahead of it while a server is
    // slow. It is tested between frames, so one long frame can overrun it.
    const auto end = std::chrono::steady_clock::now() + c_settleBound;
    int quiet = 0;
    std::string busy = Busy();
    // One busy frame sets the count back to 0: after 15 quiet frames and a busy one, 20 more quiet
    // ones are needed. At least 20 frames run even if nothing was busy at the start, which gives a
    // tap time to take effect. A quit request also ends the loop and returns true.
    while (quiet < c_quietFrames && !engine::Application::QuitRequested()) {
        if (std::chrono::steady_clock::now() > end) {
            m_err << "museum: still busy after " << c_settleBound.count() << " s: " << busy << '\n';
            return false;
        }
        Frame(!busy.empty());
        busy = Busy();
        quiet = busy.empty() ? quiet + 1 : 0;
    }
    return true;
}

void PlaySession::Wait(double seconds) {
    double left = seconds;
    // The small tolerance keeps a rounding remainder from costing an extra frame. On the virtual
    // clock 0.05 s takes three frames of 1/60 s.
    while (left > 1e-6 && !engine::Application::QuitRequested()) {
        const auto start = std::chrono::steady_clock::now();
        Frame(!ioUnderWay().empty());
        left -= m_realTime ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                           : double(c_frameDelta);
    }
    // The settle comes on top of the requested time, so a wait of 0 still runs frames until the
    // game is quiet.
    Settle();
}

PlaySession::Outcome PlaySession::Fail(std::string text) {
    // m_line is 0 until Run reads its first line, so a command passed straight to Execute before
    // that gets no line prefix.
    m_lastError = m_line > 0 ? "line " + std::to_string(m_line) + ": " + text : text;
    m_err << "museum: " << m_lastError << '\n';
    return Outcome::Failed;
}

PlaySession::Outcome PlaySession::Tap(std::string_view path) {
    if (path.empty()) return Fail("tap needs a path");
    engine::Transform* target = ScreenText::Resolve(path);
    if (!target) return Fail("tap " + std::string(path) + ": no such object; " + whatWasThere(path));
    // The probe comes before the click, so a covered or otherwise unreachable widget is reported
    // without anything being pressed. Its point is the one clicked below.
    const engine::UITapProbe probe = engine::UITextTree::ProbeTap(target);
    if (probe.result != engine::UITapProbe::Result::Tappable) {
        std::string text = "tap " + std::string(path) + ": " + engine::UITapProbeResultName(probe.result);
        if (!probe.what.empty()) text += ": " + probe.what;
        return Fail(text);
    }
    engine::EventSystem::Click(probe.point);
    // A settle that hits its bound only writes a warning; the tap still counts as done.
    Settle();
    return Outcome::Ok;
}

PlaySession::Outcome PlaySession::Drag(std::string_view args, bool scroll) {
    const char* name = scroll ? "scroll" : "drag";
    // The numbers come last; the path is what is before them (names may hold blanks).
    std::vector<double> numbers;
    std::string_view rest = trim(args);
    // Takes numbers off the end, at most two, and puts each in front of the one before: "List 10
    // -20" yields -20, then 10, leaving {10, -20} and the path "List". The first word from the end
    // that is no number stops the loop, and so does a text with no blank left, so the first word
    // always stays as path.
    while (numbers.size() < 2) {
        const size_t blank = rest.find_last_of(" \t");
        double v = 0;
        if (blank == std::string_view::npos || !parseNumber(rest.substr(blank + 1), v)) break;
        // A pixel offset is a float: nothing beyond its range, no infinity or NaN.
        if (!(std::abs(v) <= double(std::numeric_limits<float>::max()))) break;
        numbers.insert(numbers.begin(), v);
        rest = trim(rest.substr(0, blank));
    }
    if (numbers.empty() || (!scroll && numbers.size() < 2))
        return Fail(std::string(name) + (scroll ? " needs a path and DY (or DX DY)" : " needs a path, DX and DY"));
    // A single number, which only a scroll may have, is the vertical offset.
    const engine::Vector2 delta = numbers.size() == 2
                                      ? engine::Vector2{float(numbers[0]), float(numbers[1])}
                                      : engine::Vector2{0, float(numbers[0])};
    engine::Transform* target = ScreenText::Resolve(rest);
    if (!target) return Fail(std::string(name) + " " + std::string(rest) + ": no such object; " + whatWasThere(rest));
    // Position and size come from a RectTransform, so an object without one has no centre to aim
    // at. The null test must come first, as the message below also uses it to choose its reason.
    auto* rt = dynamic_cast<engine::RectTransform*>(target);
    if (!rt || !target->gameObject()->activeInHierarchy())
        return Fail(std::string(name) + " " + std::string(rest) + ": " +
                    (rt ? "not active" : "not a UI object"));
    const engine::Rect r = rt->worldRect();
    // A rectangle at (100, 50) of 40 by 20 has its centre at (120, 60); a drag by 30, 0 then ends
    // at (150, 60). Unlike Tap there is no probe, so whatever lies on top at the centre gets the
    // event.
    const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    if (scroll)
        engine::EventSystem::Scroll(centre, delta);
    else
        engine::EventSystem::Drag(centre, centre + delta, 10);
    Settle();
    return Outcome::Ok;
}

PlaySession::Outcome PlaySession::Execute(std::string_view line) {
    line = trim(line);
    // Blank lines and comments succeed without running a frame.
    if (line.empty() || line.front() == '#') return Outcome::Ok;
    const size_t blank = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, blank);
    const std::string_view args = blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank));
    if (command == "show") {
        if (!args.empty()) return Fail("show takes no argument");
        // Prints the state the last settle left, without running frames. The flush lets a program
        // reading through a pipe see the screen before it sends the next command.
        m_out << ScreenText::Print() << std::flush;
        return Outcome::Ok;
    }
    if (command == "tap") return Tap(args);
    if (command == "drag") return Drag(args, false);
    if (command == "scroll") return Drag(args, true);
    if (command == "wait") {
        double seconds = 0;
        // Infinity, which strtod accepts as a number, is refused by the upper limit.
        if (!parseNumber(args, seconds) || seconds < 0 || seconds > 86400)
            return Fail("wait needs a number of seconds");
        Wait(seconds);
        return Outcome::Ok;
    }
    if (command == "quit") return args.empty() ? Outcome::Quit : Fail("quit takes no argument");
    return Fail("unknown command " + std::string(command) + " (show, tap, drag, scroll, wait, quit)");
}

int PlaySession::Run(std::istream& in, bool script) {
    m_line = 0;
    Settle();  // the first screen
    std::string line;
    // The quit request is tested before the read, so a game that has quit does not block on the
    // console for another line.
    while (!engine::Application::QuitRequested() && std::getline(in, line)) {
        ++m_line;
        const std::string_view command = trim(line);
        if (script && !command.empty() && command.front() != '#') m_out << "> " << command << '\n';
        const Outcome outcome = Execute(line);
        if (outcome == Outcome::Quit) break;
        // A script stops here and leaves its remaining lines unread; interactive play goes on, as
        // Fail has already written the message.
        if (outcome == Outcome::Failed && script) return 1;
    }
    return 0;
}
