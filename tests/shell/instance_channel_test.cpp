#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <future>

#include <csignal>
#include <cstring>

#include "shell/instance_channel.h"
#include "support/log_capture.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

struct Channel : ::testing::Test {
    QTemporaryDir runtime;
    testing::ScopedEnvironment runtimeDir{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    const std::filesystem::path folder = "/home/someone/.local/share/Kelto";

    // Asked from another thread: the running copy answers on this one.
    bool ask() {
        auto answer = std::async(std::launch::async,
                                 [&] { return InstanceChannel::askRunningCopyToShow(folder); });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    sockaddr_un address() const {
        const QByteArray path = InstanceChannel::socketPath(folder).value_or("").toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        return address;
    }

    // A socket of this process bound at the channel's path, not listening; -1 when it cannot be.
    int boundSocket() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un at = address();
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    }

    // A connection to the channel that sends part of a request and waits; -1 when this
    // process has no descriptor left. The channel may take it later.
    int stalledClient() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        const sockaddr_un at = address();
        if (connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
            (void)!write(fd, "sho", 3);
        }
        return fd;
    }
};

int openDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

// Whether the other end closed the connection.
bool closedByPeer(int fd) {
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(Channel, ASecondStartReachesTheRunningCopyThroughAnOwnerOnlySocket) {
    InstanceChannel running;
    ASSERT_TRUE(running.listen(folder));
    const QString path = InstanceChannel::socketPath(folder).value_or("");
    EXPECT_TRUE(path.startsWith(runtime.path() + "/kelto-"));
    struct stat info {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    EXPECT_TRUE(ask());
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(Channel, WithoutARunningCopyNobodyAnswers) {
    EXPECT_FALSE(ask());
}

TEST_F(Channel, ASocketLeftByAKilledCopyIsTakenOver) {
    // A socket bound and never cleaned up, as a copy killed with SIGKILL leaves it.
    const int fd = boundSocket();
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(InstanceChannel::socketPath(folder).value_or("")));
    EXPECT_FALSE(ask());
    InstanceChannel running;
    ASSERT_TRUE(running.listen(folder));
    EXPECT_TRUE(ask());
}

TEST_F(Channel, AnotherUsersProgramAtThePathIsNotTheRunningCopy) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
    const int fd = boundSocket();
    ASSERT_GE(fd, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The stranger listens as "nobody" and answers like the running copy would.
    const pid_t stranger = fork();
    if (stranger == 0) {
        if (setuid(65534) != 0 || listen(fd, 1) != 0) _exit(1);
        (void)!write(ready[1], "r", 1);
        const int peer = accept(fd, nullptr, nullptr);
        char request[5];
        if (peer >= 0 && read(peer, request, sizeof request) == sizeof request) {
            (void)!write(peer, "show\n", 5);
        }
        _exit(0);
    }
    close(fd);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_FALSE(ask());
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(Channel, LongFolderNamesStillMakeAShortSocketPath) {
    const std::filesystem::path deep = "/" + std::string(500, 'x') + "/Kelto";
    EXPECT_LT(InstanceChannel::socketPath(deep).value_or("").size(), 108);
    EXPECT_NE(InstanceChannel::socketPath(deep), InstanceChannel::socketPath(folder));
}

// Connections that never finish their request hold a few descriptors for a short while: the
// oldest are dropped, each is closed at its deadline, and a start still gets its answer.
TEST_F(Channel, StalledConnectionsAreBoundedAndClosed) {
    InstanceChannel running;
    ASSERT_TRUE(running.listen(folder));
    const int before = openDescriptors();
    constexpr int kClients = 60;
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(stalledClient());
        ASSERT_GE(clients.back(), 0);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_LE(openDescriptors() - before,
              kClients + static_cast<int>(InstanceChannel::kMaximumPending));
    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    EXPECT_TRUE(ask());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::all_of(clients.begin(), clients.end(), closedByPeer); },
                        10 * InstanceChannel::kRequestDeadlineMs));
    for (int fd : clients) close(fd);
}

// With no descriptor to spare, the channel cannot take a connection for a while; its socket
// stays, and it answers again once descriptors are free.
TEST_F(Channel, RunningOutOfDescriptorsDoesNotEndTheChannel) {
    InstanceChannel running;
    ASSERT_TRUE(running.listen(folder));
    kelto::testing::LogCapture log("app");
    // The sanitizer's check of an object's type opens a pipe the first time it meets the type;
    // with no descriptor left that fails and reads as a bad object. What runs while none is left
    // (a log line, the channel's notifier, the captured text) meets its types here first.
    kelto::log("app")->info("Flooding the channel from {} descriptors", openDescriptors());
    EXPECT_EQ(log.occurrences("Another start waits"), 0);
    int spare[2];
    ASSERT_EQ(pipe(spare), 0);
    QSocketNotifier(spare[0], QSocketNotifier::Read).setEnabled(false);
    close(spare[0]);
    close(spare[1]);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(openDescriptors() + 32);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> clients;
    for (int fd = stalledClient(); fd >= 0; fd = stalledClient()) {
        clients.push_back(fd);
        QCoreApplication::processEvents();
    }
    const bool starved =
        QTest::qWaitFor([&] { return log.occurrences("Another start waits") > 0; }, 10000);
    for (int fd : clients) close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_TRUE(starved);
    EXPECT_TRUE(QFile::exists(InstanceChannel::socketPath(folder).value_or("")));
    EXPECT_TRUE(ask());
}

// Without $XDG_RUNTIME_DIR the socket lives in a folder of this user's alone, created owner-
// only; a folder at that place that is not (too open, a link, another owner's) is not used.
TEST_F(Channel, WithoutARuntimeFolderTheSocketIsInAPrivateFolder) {
    QTemporaryDir temporary;
    testing::ScopedEnvironment environment(
        {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", temporary.path().toStdString()}});
    const std::filesystem::path own =
        temporary.path().toStdString() + "/kelto-" + std::to_string(getuid());
    {
        InstanceChannel running;
        ASSERT_TRUE(running.listen(folder));
        EXPECT_EQ(
            std::filesystem::path(InstanceChannel::socketPath(folder).value_or("").toStdString())
                .parent_path(),
            own);
        struct stat info {};
        ASSERT_EQ(lstat(own.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(ask());
    }
    struct Case {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"open to others",
         [&] {
             std::filesystem::create_directory(own);
             std::filesystem::permissions(own, std::filesystem::perms(0755));
         }},
        {"a link to a private folder",
         [&] {
             std::filesystem::create_directory(own.string() + "-real");
             std::filesystem::permissions(own.string() + "-real", std::filesystem::perms(0700));
             std::filesystem::create_directory_symlink(own.string() + "-real", own);
         }},
        {"another user's",
         [&] {
             std::filesystem::create_directory(own);
             std::filesystem::permissions(own, std::filesystem::perms(0700));
             if (getuid() == 0) (void)!chown(own.c_str(), 65534, 65534);
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(own);
        c.prepare();
        if (std::string(c.what) == "another user's" && getuid() != 0) continue;
        EXPECT_EQ(InstanceChannel::socketPath(folder), std::nullopt) << c.what;
        InstanceChannel running;
        EXPECT_FALSE(running.listen(folder)) << c.what;
        EXPECT_FALSE(ask()) << c.what;
    }
}

}  // namespace
}  // namespace kelto
