/*
 * Serves HTTP on a loopback port from one background thread and hands each complete request to the
 * protocol object, which decides the reply. Accept starts a Connection per client, and that
 * connection loops through ReadHeader, ReadBody, OnRead and Write until keep-alive ends or an
 * error closes it. Pending operations hold a shared_ptr to their connection, so it is destroyed
 * once it starts no further operation. Apart from the port, which the constructor fixes, the
 * public methods reach shared state through the protocol, which does its own locking.
 */
#include "support/peers/AccountServer.h"
#include "support/peers/LoopbackListen.h"

#include <ostream>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "support/peers/AccountServerProtocol.h"

namespace peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kBodyLimit = 64 * 1024;
// Set in ReadHeader and again in Write. The first deadline spans the header, any interim 100 reply
// and the body together, so a slowly trickled request is cut off 30 seconds after its read began.
constexpr auto kIdleTimeout = std::chrono::seconds(30);

// One client connection: reads requests in turn (keep-alive), answers each
// through the protocol. Lives on the I/O thread only.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, AccountServerProtocol& protocol)
        : m_stream(std::move(socket)), m_timer(m_stream.get_executor()), m_protocol(protocol) {}

    void Start() { ReadHeader(); }

private:
    void ReadHeader() {
        // A parser handles one message, so each request gets a fresh one. m_buffer is kept,
        // because it may already hold the first bytes of the next request.
        m_parser.emplace();
        m_parser->body_limit(kBodyLimit);
        m_stream.expires_after(kIdleTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return OnReadError(ec);
        // Such a client may hold its body back until it sees the interim reply, so reading the
        // body first could leave both sides waiting until the deadline.
        if (beast::iequals(m_parser->get()[http::field::expect], "100-continue")) {
            m_continue = {http::status::continue_, m_parser->get().version()};
            http::async_write(m_stream, m_continue, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec) return self->Close();
                self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnReadError(beast::error_code ec) {
        if (ec == http::error::body_limit) return Refuse(http::status::payload_too_large, "body too large");
        // The peer has gone, the deadline has passed or the operation was cancelled, so no reply
        // is attempted. end_of_stream is the normal end of a keep-alive connection between two
        // requests.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof)
            return Close();
        // Anything else is a request that is not HTTP.
        Refuse(http::status::bad_request, "malformed HTTP request");
    }

    void Refuse(http::status status, const std::string& why) {
        m_protocol.NoteTransportRefusal(static_cast<int>(status), why);
        m_keepAlive = false;
        // The version is fixed at HTTP/1.1 because a request that failed to parse may not have a
        // usable one. Keep-alive is off, since after a failed parse the start of the next request
        // is unknown.
        m_response = {status, 11};
        m_response.set(http::field::content_type, "text/plain");
        m_response.body() = why + "\n";
        m_response.keep_alive(false);
        m_response.prepare_payload();
        Write();
    }

    void OnRead(beast::error_code ec) {
        if (ec) return OnReadError(ec);
        const auto& req = m_parser->get();
        AccountHttpRequest request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.contentType = std::string(req[http::field::content_type]);
        request.body = req.body();
        m_keepAlive = req.keep_alive();

        AccountHttpReply reply;
        try {
            // Runs on the I/O thread, so other connections wait meanwhile. A scripted delay comes
            // back as a value and is waited for with a timer below, which leaves the thread free.
            reply = m_protocol.Handle(request);
        } catch (const std::exception& e) {
            // An exception that escapes Handle, for instance from the onLogin callback, becomes a
            // 500 instead of unwinding into the I/O loop.
            return Refuse(http::status::internal_server_error, std::string("server fault: ") + e.what());
        }
        if (reply.close) return Close();

        m_response = {static_cast<http::status>(reply.status), req.version()};
        m_response.set(http::field::content_type, reply.contentType);
        m_response.body() = std::move(reply.body);
        m_response.keep_alive(m_keepAlive);
        m_response.prepare_payload();
        if (reply.delay.count() > 0) {
            // The read deadline is still running and would count against the delay, so it is
            // lifted here; Write sets a new one.
            m_stream.expires_never();
            m_timer.expires_after(reply.delay);
            m_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (ec) return self->Close();
                self->Write();
            });
            return;
        }
        Write();
    }

    void Write() {
        m_stream.expires_after(kIdleTimeout);
        http::async_write(m_stream, m_response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec || !self->m_keepAlive) return self->Close();
            self->ReadHeader();
        });
    }

    void Close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

    // Must stay ahead of m_timer, whose initializer takes its executor from here; both then
    // complete on the connection's strand.
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    // async_write refers to the message until it completes, so both responses are members rather
    // than locals.
    http::response<http::empty_body> m_continue;
    http::response<http::string_body> m_response;
    asio::steady_timer m_timer;
    AccountServerProtocol& m_protocol;
    bool m_keepAlive = false;
};

}  // namespace

struct AccountServer::Impl {
    explicit Impl(AccountServerOptions options) : protocol(std::move(options)) {}

    void Accept() {
        acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
            // A cancelled accept or a closed acceptor ends the chain. Another error costs that one
            // connection, and the next accept is still posted.
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!ec) {
                protocol.NoteConnection();
                std::make_shared<Connection>(std::move(socket), protocol)->Start();
            }
            Accept();
        });
    }

    void Run() {
        // An exception from a handler leaves run() without stopping the context, so calling it
        // again carries on with the remaining work.
        for (;;) {
            try {
                ioc.run();
                return;
            } catch (const std::exception& e) {
                protocol.Log(std::string("I/O thread fault: ") + e.what());
            }
        }
    }

    // Declared first so that it outlives the connections the I/O context owns.
    AccountServerProtocol protocol;
    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    std::uint16_t port = 0;
};

AccountServer::AccountServer(AccountServerOptions options) {
    const std::uint16_t wanted = options.port;
    m_impl = std::make_unique<Impl>(std::move(options));
    m_impl->port = ListenOnLoopback(m_impl->acceptor, wanted, "account server");
    m_impl->protocol.Log("listening on 127.0.0.1:" + std::to_string(m_impl->port));
    // Posted before the thread starts, because run() returns at once when it has no work.
    m_impl->Accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
}

AccountServer::~AccountServer() {
    // stop() makes run() return without waiting for pending operations. The join must come before
    // m_impl is released, because the thread uses it through a raw pointer.
    m_impl->ioc.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

std::uint16_t AccountServer::Port() const { return m_impl->port; }
std::string AccountServer::Url() const { return "http://127.0.0.1:" + std::to_string(m_impl->port) + "/"; }
void AccountServer::Script(AccountScript script) { m_impl->protocol.Script(std::move(script)); }
void AccountServer::ClearScript() { m_impl->protocol.ClearScript(); }
void AccountServer::SetGameServerAddress(std::string address) {
    m_impl->protocol.SetGameServerAddress(std::move(address));
}
std::int64_t AccountServer::AddAccount(const AccountSeed& seed) { return m_impl->protocol.AddAccount(seed); }
std::vector<AccountInfo> AccountServer::Accounts() const { return m_impl->protocol.Accounts(); }
std::optional<AccountInfo> AccountServer::FindAccount(const std::string& account) const {
    return m_impl->protocol.FindAccount(account);
}
std::optional<AccountSecret> AccountServer::SecretOf(std::int64_t playerId) const {
    return m_impl->protocol.SecretOf(playerId);
}
AccountServerStats AccountServer::Stats() const { return m_impl->protocol.Stats(); }
std::vector<AccountRequest> AccountServer::Requests() const { return m_impl->protocol.Requests(); }
std::optional<AccountRequest> AccountServer::LastRequest() const {
    auto all = m_impl->protocol.Requests();
    if (all.empty()) return std::nullopt;
    return all.back();
}

AccountServerOptions LocalAccountServerOptions(std::uint16_t port, std::string gameAddress, std::ostream& log) {
    AccountServerOptions options;
    options.port = port;
    options.gameServerAddress = std::move(gameAddress);
    // Holds log by reference, so the stream must outlive the server. Lines arrive from the I/O
    // thread as well as from the constructing thread.
    options.log = [&log](const std::string& line) { log << line << std::endl; };
    return options;
}

}  // namespace peers
