/*
 * Serves files from a folder over loopback HTTP and records the GETs and POSTs it receives, so
 * that a test can read back what its client fetched or uploaded. One thread accepts connections
 * and gives each its own thread, which reads requests in turn and writes each reply from one
 * string. Faults, the POST reply and the records sit behind one mutex, so a test can change or
 * read them while requests run. A POST body that does not parse is noted in its record and leaves
 * the reply unchanged. Stopping wakes the blocked threads by shutting their sockets down, then
 * joins them, and is final.
 */
#include "support/peers/FileServer.h"

#include <sys/socket.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/peers/LoopbackListen.h"

namespace peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// 64 * 1,048,576 = 67,108,864 bytes. A larger body makes the read in Serve fail, so the request is
// neither recorded nor answered.
constexpr std::size_t kMaxRequestBody = 64u << 20;

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must pass
    // through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form encoding: '+' is a space and %XX a byte, so "a+%41" gives "a A" (4 * 16 + 1 = 65).
// On false, out holds what was decoded before the bad escape.
bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%') {
            // Both digits must exist: in "%4" i is 0 and the size 2, so 0 + 2 >= 2 refuses it
            // before in[i + 2] is read.
            if (i + 2 >= in.size()) return false;
            int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // Scripted statuses can be any number, so an unlisted one still gets a phrase and a
        // well-formed status line.
        default: return "Status";
    }
}

// The length is passed apart from the body so that a cut reply can announce more bytes than it
// sends. Without the close header an HTTP/1.1 connection stays open by default.
std::string Head(int status, std::size_t length, const std::string& contentType, bool close) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << ' ' << Reason(status) << "\r\nContent-Length: " << length
        << "\r\nContent-Type: " << contentType << "\r\n";
    if (close) out << "Connection: close\r\n";
    out << "\r\n";
    return out.str();
}

// A URL path that stays inside the served folder: "/a/b", no "..", no empty segment tricks.
bool SafeTarget(const std::string& target) {
    if (target.empty() || target[0] != '/' || target.find('\\') != std::string::npos ||
        target.find('\0') != std::string::npos)
        return false;
    std::size_t start = 1;
    while (start <= target.size()) {
        std::size_t end = target.find('/', start);
        if (end == std::string::npos) end = target.size();
        std::string seg = target.substr(start, end - start);
        if (seg == ".." || seg == ".") return false;
        start = end + 1;
    }
    return true;
}

// The value of a header parameter: name="value" or name=value.
std::optional<std::string> Param(const std::string& header, const std::string& name) {
    // The search runs on a lowered copy, so name must be given in lower case. The value is cut
    // from the original header because a boundary or file name must keep its case.
    std::string lower = Lower(header);
    std::size_t pos = 0;
    while ((pos = lower.find(name + "=", pos)) != std::string::npos) {
        // The name must start the header or follow ';' or a space. Otherwise looking for "name"
        // would also match the tail of "filename=".
        bool boundaryOk = pos == 0 || lower[pos - 1] == ';' || lower[pos - 1] == ' ';
        std::size_t v = pos + name.size() + 1;
        if (!boundaryOk) {
            pos = v;
            continue;
        }
        if (v < header.size() && header[v] == '"') {
            std::size_t close = header.find('"', v + 1);
            if (close == std::string::npos) return std::nullopt;
            return header.substr(v + 1, close - v - 1);
        }
        std::size_t end = header.find(';', v);
        return header.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return std::nullopt;
}

}  // namespace

// Splits on '&' and keeps order and duplicates. "a=1&b" gives (a, 1) and (b, empty). Pairs decoded
// before a bad escape stay in out when this returns false.
bool ParseFormBody(const std::string& body, std::vector<std::pair<std::string, std::string>>& out) {
    out.clear();
    if (body.empty()) return true;
    std::size_t start = 0;
    // The <= lets a trailing '&' yield one last empty piece, which is dropped below. At the final
    // piece end is the size, so start becomes size + 1 and the loop ends.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string piece = body.substr(start, end - start);
        std::size_t eq = piece.find('=');
        std::string key, value;
        if (!Unescape(piece.substr(0, eq), key)) return false;
        if (eq != std::string::npos && !Unescape(piece.substr(eq + 1), value)) return false;
        if (!piece.empty()) out.emplace_back(key, value);
        start = end + 1;
    }
    return true;
}

bool ParseMultipartBody(const std::string& body, const std::string& boundary, std::vector<UploadPart>& out,
                        std::string& error) {
    out.clear();
    // The comma form used throughout sets the error text and then returns false. Parts completed
    // before a failure stay in out.
    if (boundary.empty()) return error = "no boundary", false;
    const std::string dash = "--" + boundary;
    const std::string delimiter = "\r\n" + dash;
    // The first boundary may open the body without a CRLF before it; otherwise whatever precedes
    // the first delimiter is skipped.
    std::size_t pos = body.rfind(dash, 0) == 0 ? 0 : body.find(delimiter);
    if (pos == std::string::npos) return error = "no boundary line", false;
    // Steps past whichever form matched. With boundary "b", a body starting "--b" moves from 0 to
    // 3, while "x\r\n--b" matches at 1 and moves to 6. Position 0 alone does not decide it, since
    // a body can also start with the CRLF form.
    pos += pos == 0 && body.rfind(dash, 0) == 0 ? dash.size() : delimiter.size();
    // At the top of each round pos is just past a boundary and at most body.size(), so compare
    // cannot throw. Next must come "--" for the end or CRLF for another part.
    for (;;) {
        if (body.compare(pos, 2, "--") == 0) {
            pos += 2;
            std::string rest = body.substr(pos);
            if (!rest.empty() && rest != "\r\n") return error = "bytes after the closing boundary", false;
            return true;
        }
        if (body.compare(pos, 2, "\r\n") != 0) return error = "boundary line not ended by CRLF", false;
        pos += 2;
        std::size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos) return error = "part headers not ended", false;
        UploadPart part;
        bool disposition = false;
        std::string headers = body.substr(pos, headersEnd - pos);
        std::size_t line = 0;
        while (line <= headers.size()) {
            std::size_t end = headers.find("\r\n", line);
            if (end == std::string::npos) end = headers.size();
            std::string h = headers.substr(line, end - line);
            std::size_t colon = h.find(':');
            if (colon == std::string::npos) return error = "part header without a colon: " + h, false;
            std::string name = Lower(h.substr(0, colon));
            std::string value = h.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (name == "content-disposition") {
                if (Lower(value).rfind("form-data", 0) != 0) return error = "disposition is not form-data", false;
                auto n = Param(value, "name");
                if (!n) return error = "disposition without a name", false;
                part.name = *n;
                // Stays empty when the parameter is absent, which tells a plain field from a file
                // upload with an empty name.
                part.filename = Param(value, "filename");
                disposition = true;
            } else if (name == "content-type") {
                part.contentType = value;
            }
            line = end + 2;
        }
        if (!disposition) return error = "part without Content-Disposition", false;
        std::size_t dataStart = headersEnd + 4;
        // The CRLF before a boundary belongs to the delimiter, not to the data. Line breaks inside
        // the data are kept, and an empty part matches right at dataStart.
        std::size_t next = body.find(delimiter, dataStart);
        if (next == std::string::npos) return error = "no closing boundary", false;
        part.data = body.substr(dataStart, next - dataStart);
        out.push_back(std::move(part));
        pos = next + delimiter.size();
    }
}

// The io_context is never run here: the socket calls are synchronous and block their own thread,
// and the sockets only need a context to be built on.
struct FileServer::Impl {
    asio::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::uint16_t port = 0;
    std::thread acceptThread;
    // Goes from false to true once and is never reset, so a stopped server cannot be started
    // again.
    std::atomic<bool> down{false};
    std::ostream* log = nullptr;

    mutable std::mutex mutex;
    std::string root;
    // Both fault maps are keyed by the request path without its query, and an entry applies to
    // every matching GET until ClearFaults.
    std::map<std::string, int> fail;
    std::map<std::string, std::size_t> cut;
    std::string postBody = "ok";
    int postStatus = 200;
    std::vector<std::string> gets;
    std::vector<ReceivedPost> posts;
    // One per open connection; finished ones are joined at the next accept.
    struct Connection {
        // Shared between this table and the serving thread, so Stop can still reach the
        // descriptor, and the thread holds no pointer into a vector that may move its elements.
        std::shared_ptr<tcp::socket> socket;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };
    std::vector<Connection> connections;

    // Takes the mutex itself, and std::mutex is not recursive, so callers must have released it.
    // The lock also keeps lines from different connections whole.
    void Log(const std::string& line) {
        std::lock_guard lock(mutex);
        if (log) *log << "file server: " << line << std::endl;
    }

    void AcceptLoop() {
        while (!down) {
            auto socket = std::make_shared<tcp::socket>(ioc);
            boost::system::error_code ec;
            acceptor.accept(*socket, ec);
            // Checked again because accept may hand over a connection just as Stop sets the flag;
            // that socket is dropped unserved.
            if (ec || down) return;
            std::vector<std::thread> finished;
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                if (*it->done) {
                    // The thread is moved out before the erase, since destroying a std::thread
                    // that is still joinable ends the process.
                    finished.push_back(std::move(it->thread));
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto& t : finished) t.join();  // they have returned already
            // Set only after Serve has returned. Serve is what takes the mutex, so joining a
            // thread with this flag set cannot deadlock even though the mutex is held here.
            auto done = std::make_shared<std::atomic<bool>>(false);
            connections.push_back({socket, done, std::thread([this, socket, done] {
                                       Serve(*socket);
                                       *done = true;
                                   })});
        }
    }

    void Serve(tcp::socket& socket) {
        // Lives as long as the connection, because a read may take in bytes beyond the current
        // message that the next parser needs. The parser itself handles one message and is made
        // anew each round.
        beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code ec;
            http::request_parser<http::string_body> parser;
            parser.body_limit(kMaxRequestBody);
            http::read_header(socket, buffer, parser, ec);
            if (ec) return;
            bool expect = parser.get().find(http::field::expect) != parser.get().end();
            // Must go out before the body is read: a client that sent this header may hold its
            // body back until it sees the interim reply.
            if (beast::iequals(parser.get()[http::field::expect], "100-continue"))
                asio::write(socket, asio::buffer(std::string("HTTP/1.1 100 Continue\r\n\r\n")), ec);
            if (!parser.is_done()) http::read(socket, buffer, parser, ec);
            if (ec) return;
            auto& req = parser.get();
            // Only Get clears this, for a cut file, to end the connection after the reply.
            bool keep = true;
            std::string reply = req.method() == http::verb::get    ? Get(std::string(req.target()), keep)
                                : req.method() == http::verb::post ? Post(req, expect)
                                                                   : Head(405, 0, "text/plain", false);
            asio::write(socket, asio::buffer(reply), ec);
            if (ec || !keep || !req.keep_alive()) break;
        }
        // The connection table still holds the socket, so leaving this function does not close it.
        // The shutdown is what shows the client the end of the stream.
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    std::string Get(std::string target, bool& keep) {
        // Dropped before recording and matching, so a fault set for "/a" also hits "/a?v=2", and
        // both are recorded as "/a".
        if (auto q = target.find('?'); q != std::string::npos) target.resize(q);
        std::string file;
        std::optional<int> failStatus;
        std::optional<std::size_t> cutAt;
        {
            std::lock_guard lock(mutex);
            gets.push_back(target);
            if (auto it = fail.find(target); it != fail.end()) failStatus = it->second;
            if (auto it = cut.find(target); it != cut.end()) cutAt = it->second;
            file = root;
        }
        // Comes before the file is looked up, so a scripted status also works for a file that does
        // not exist, and it wins over a cut on the same path.
        if (failStatus) {
            Log("GET " + target + " -> " + std::to_string(*failStatus) + " (scripted)");
            std::string body = "error " + std::to_string(*failStatus);
            return Head(*failStatus, body.size(), "text/plain", false) + body;
        }
        if (!SafeTarget(target)) {
            Log("GET " + target + " -> 403");
            return Head(403, 0, "text/plain", false);
        }
        std::filesystem::path path = std::filesystem::path(file) / target.substr(1);
        std::ifstream in(path, std::ios::binary);
        if (root.empty() || !std::filesystem::is_regular_file(path) || !in) {
            Log("GET " + target + " -> 404");
            return Head(404, 0, "text/plain", false);
        }
        // One read of the whole file: a large bundle must not stall the reply.
        std::string body(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
        in.read(body.data(), static_cast<std::streamsize>(body.size()));
        // Keeps only the bytes really read, so Content-Length stays right if the file shrank after
        // its size was taken.
        body.resize(static_cast<std::size_t>(in.gcount()));
        if (cutAt) {
            Log("GET " + target + " -> 200, cut after " + std::to_string(*cutAt) + " bytes");
            keep = false;
            // The header names the full size but the body stops early: a 1000-byte file cut at 300
            // announces 1000, sends 300 and ends. A cut beyond the file's size sends it whole,
            // then closes.
            return Head(200, body.size(), "application/octet-stream", true) + body.substr(0, *cutAt);
        }
        Log("GET " + target + " -> 200 (" + std::to_string(body.size()) + " bytes)");
        return Head(200, body.size(), "application/octet-stream", false) + body;
    }

    std::string Post(const http::request<http::string_body>& req, bool expect) {
        ReceivedPost post;
        post.target = std::string(req.target());
        post.contentType = std::string(req[http::field::content_type]);
        post.bodySize = req.body().size();
        post.expectHeader = expect;
        // Lowered only for the prefix tests, which let parameters such as a charset follow the
        // type. The boundary is read from the original text, as it must match the body exactly.
        std::string type = Lower(post.contentType);
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            if (!ParseFormBody(req.body(), post.fields)) post.error = "bad escape in the form body";
        } else if (type.rfind("multipart/form-data", 0) == 0) {
            auto b = Param(post.contentType, "boundary");
            if (!b)
                post.error = "multipart without a boundary";
            else {
                post.boundary = *b;
                ParseMultipartBody(req.body(), post.boundary, post.parts, post.error);
            }
        } else {
            post.error = "unexpected content type " + post.contentType;
        }
        std::string body;
        int status;
        {
            std::lock_guard lock(mutex);
            // Recorded before the reply is sent, so a client that has its answer will find the
            // post listed. It is copied, not moved, because the log line below still uses it.
            posts.push_back(post);
            body = postBody;
            status = postStatus;
        }
        Log("POST " + post.target + " -> " + std::to_string(status) + (post.error.empty() ? "" : " (" + post.error + ")"));
        return Head(status, body.size(), "text/plain", false) + body;
    }

    void Stop() {
        // The exchange lets only the first call through, so Down followed by the destructor is
        // fine.
        if (down.exchange(true)) return;
        ::shutdown(acceptor.native_handle(), SHUT_RDWR);
        // Joined before the connections are collected: afterwards nothing can add to the table.
        if (acceptThread.joinable()) acceptThread.join();
        boost::system::error_code ignored;
        acceptor.close(ignored);
        std::vector<Connection> open;
        {
            std::lock_guard lock(mutex);
            // Wakes threads blocked in a read or write. The table keeps each socket object alive
            // until its thread is joined, so the descriptors are still valid here.
            for (auto& c : connections) ::shutdown(c.socket->native_handle(), SHUT_RDWR);
            open.swap(connections);
        }
        // Joined without the mutex, because a thread finishing its request may still need it to
        // record or log.
        for (auto& c : open) c.thread.join();
    }
};

FileServer::FileServer(FileServerOptions options) : m_impl(std::make_shared<Impl>()) {
    m_impl->root = std::move(options.root);
    // Only the pointer is kept, so the stream must outlive the server; null turns logging off.
    m_impl->log = options.log;
    m_impl->port = ListenOnLoopback(m_impl->acceptor, options.port, "file server");
    // Started last, once the root, log and listening socket are in place. The raw pointer is
    // enough because Stop joins this thread before the destructor lets go of the Impl.
    m_impl->acceptThread = std::thread([impl = m_impl.get()] { impl->AcceptLoop(); });
}

FileServer::~FileServer() { m_impl->Stop(); }

std::uint16_t FileServer::Port() const { return m_impl->port; }
std::string FileServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_impl->port); }

void FileServer::SetRoot(std::string root) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->root = std::move(root);
}
void FileServer::FailFile(const std::string& target, int status) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->fail[target] = status;
}
void FileServer::CutFile(const std::string& target, std::size_t bytes) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->cut[target] = bytes;
}
// Leaves the recorded requests and the POST reply as they are.
void FileServer::ClearFaults() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->fail.clear();
    m_impl->cut.clear();
}
void FileServer::Down() { m_impl->Stop(); }
// Applies to every later POST, whatever its target or body.
void FileServer::SetPostReply(std::string body, int status) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->postBody = std::move(body);
    m_impl->postStatus = status;
}
// Returns a copy in the order the requests were recorded, including those answered with an error.
// It still works after Down.
std::vector<std::string> FileServer::Gets() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->gets;
}
std::vector<ReceivedPost> FileServer::Posts() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->posts;
}

}  // namespace peers
