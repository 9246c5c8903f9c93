/*
 * Answers HTTP requests from one background thread that runs the io_context. Each accepted socket
 * goes to serve, which reads a request, records it, takes a copy of the current reply and then
 * writes it, stalls or closes. A connection kept alive goes through serve again for its next
 * request. The test's thread shares only the reply and the recorded requests with the handlers,
 * both under the mutex.
 */
#include "HttpTestPeer.h"

#include "support/peers/LoopbackListen.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <thread>

namespace testsupport {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpTestPeer::Impl {
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::uint16_t port = 0;  // fixed once listening
    std::thread thread;
    std::vector<std::shared_ptr<tcp::socket>> open;  // I/O thread: stalled connections stay open

    mutable std::mutex mutex;
    Reply reply;
    std::vector<Request> requests;

    // Re-arms itself after each connection, so a pending accept keeps ioc.run() from running out
    // of work. An error ends the loop.
    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            serve(std::make_shared<tcp::socket>(std::move(socket)));
            accept();
        });
    }

    // State of one request and its answer. The handlers hold it by shared_ptr, since the buffer
    // and both messages must outlive the asynchronous calls that use them.
    struct Exchange {
        std::shared_ptr<tcp::socket> socket;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };

    void serve(std::shared_ptr<tcp::socket> socket) {
        auto ex = std::make_shared<Exchange>();
        ex->socket = std::move(socket);
        http::async_read(*ex->socket, ex->buffer, ex->request, [this, ex](beast::error_code ec, std::size_t) {
            if (ec) return;
            Reply r;
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back({std::string(ex->request.method_string()), std::string(ex->request.target()),
                                    std::string(ex->request[http::field::content_type]), ex->request.body()});
                // Copied under the lock, so a SetReply during the write affects only requests read
                // later.
                r = reply;
            }
            if (r.stall) {
                // Without this reference the socket would close as soon as the exchange is
                // released, and the client would see a hang-up instead of a stall.
                open.push_back(ex->socket);
                return;
            }
            if (r.hangUp) {
                beast::error_code ignored;
                ex->socket->shutdown(tcp::socket::shutdown_both, ignored);
                ex->socket->close(ignored);
                return;
            }
            ex->response.result(static_cast<unsigned>(r.status));
            ex->response.version(11);
            ex->response.set(http::field::content_type, r.contentType);
            ex->response.body() = r.body;
            ex->response.keep_alive(ex->request.keep_alive());
            // Derives the length header from the body, so it must come after the body is set.
            ex->response.prepare_payload();
            http::async_write(*ex->socket, ex->response, [this, ex](beast::error_code ec, std::size_t) {
                if (ec) return;
                if (ex->response.keep_alive()) serve(ex->socket);
            });
        });
    }
};

// The port is fixed and the first accept queued before the thread starts; otherwise run() could
// find no work and return at once.
HttpTestPeer::HttpTestPeer() : m_impl(std::make_unique<Impl>()) {
    m_impl->port = peers::ListenOnLoopback(m_impl->acceptor, 0, "test peer");
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->ioc.run(); });
}

// Stopping makes run() return despite pending operations, and the join must finish before Impl is
// destroyed, because the handlers use it.
HttpTestPeer::~HttpTestPeer() {
    m_impl->ioc.stop();
    m_impl->thread.join();
}

std::uint16_t HttpTestPeer::port() const { return m_impl->port; }

std::string HttpTestPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void HttpTestPeer::SetReply(Reply reply) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->reply = std::move(reply);
}

std::vector<HttpTestPeer::Request> HttpTestPeer::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

}  // namespace testsupport
