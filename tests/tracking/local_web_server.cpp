/*
 * Serves a fixed map of request paths to HTML bodies over HTTP on the loopback interface. The
 * constructor binds to port 0, reads back the port the kernel chose, and starts one thread running
 * serve(). serve() polls the listener every 100 ms so it sees the destructor's stopping_ flag, and
 * hands each accepted connection to answer() one at a time. answer() reads up to the blank line
 * that ends the headers and takes the request line's second word as the path. It replies 200 with
 * the page or 404 with "not found", then the connection is closed.
 */
#include "local_web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelto::test_support {

LocalWebServer::LocalWebServer(std::map<std::string, std::string> pages)
    : pages_(std::move(pages)) {
    // On any failure here listener_ ends up -1 and port_ stays 0, so port() reports 0 and no
    // thread is started.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LocalWebServer::~LocalWebServer() {
    // serve() checks the flag at least every 100 ms, so the join waits about that long; the
    // listener is closed only after the join, so serve() never polls a closed descriptor.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
}

std::string LocalWebServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalWebServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        answer(client);
        close(client);
    }
}

void LocalWebServer::answer(int client) {
    std::string request;
    char buffer[4096];
    // Reading stops at the end of the headers or after 64 KiB; any request body is never read.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        // A client silent for 2 seconds gets no reply at all.
        if (poll(&p, 1, 2000) <= 0) return;
        const ssize_t n = read(client, buffer, sizeof(buffer));
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const auto first = request.find(' ');
    // For "GET /a HTTP/1.1", first is 3 and second is 6, giving the path "/a"; a request line
    // without two spaces gives an empty path, which is looked up like any other.
    const auto second = request.find(' ', first + 1);
    const std::string path = first == std::string::npos || second == std::string::npos
                                 ? std::string()
                                 : request.substr(first + 1, second - first - 1);
    auto page = pages_.find(path);
    const std::string body = page == pages_.end() ? "not found" : page->second;
    const std::string head =
        std::string(page == pages_.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    const std::string reply = head + body;
    std::size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL makes a peer that has gone away produce an error return rather than
        // SIGPIPE.
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace kelto::test_support
