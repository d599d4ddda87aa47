#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace kelto::test_support {

// Serves fixed HTML pages on 127.0.0.1 at a free port until destroyed.
class LocalWebServer {
public:
    explicit LocalWebServer(std::map<std::string, std::string> pages);
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // 0 when it could not listen.
    int port() const { return port_; }
    std::string url(const std::string& path) const;

private:
    void serve();
    void answer(int client);

    std::map<std::string, std::string> pages_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kelto::test_support
