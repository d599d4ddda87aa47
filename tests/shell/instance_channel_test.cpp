#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "shell/instance_channel.h"
#include "support/scoped_environment.h"

namespace kelto {
namespace {

struct Channel : ::testing::Test {
    QTemporaryDir runtime;
    testing::ScopedEnvironment runtimeDir{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    const std::filesystem::path folder = "/home/someone/.local/share/Kelto";

    // Asked from another thread: the running copy answers on this one.
    bool ask() {
        auto answer = std::async(std::launch::async, [&] {
            return InstanceChannel::askRunningCopyToShow(folder);
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    // A socket of this process bound at the channel's path, not listening; -1 when it cannot be.
    int boundSocket() const {
        const QByteArray path = InstanceChannel::socketPath(folder).toLocal8Bit();
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    }
};

TEST_F(Channel, ASecondStartReachesTheRunningCopyThroughAnOwnerOnlySocket) {
    InstanceChannel running;
    ASSERT_TRUE(running.listen(folder));
    const QString path = InstanceChannel::socketPath(folder);
    EXPECT_TRUE(path.startsWith(runtime.path() + "/kelto-"));
    struct stat info {};
    ASSERT_EQ(stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    QSignalSpy shown(&running, &InstanceChannel::showRequested);
    EXPECT_TRUE(ask());
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(Channel, WithoutARunningCopyNobodyAnswers) { EXPECT_FALSE(ask()); }

TEST_F(Channel, ASocketLeftByAKilledCopyIsTakenOver) {
    // A socket bound and never cleaned up, as a copy killed with SIGKILL leaves it.
    const int fd = boundSocket();
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(InstanceChannel::socketPath(folder)));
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
    EXPECT_LT(InstanceChannel::socketPath(deep).size(), 108);
    EXPECT_NE(InstanceChannel::socketPath(deep), InstanceChannel::socketPath(folder));
}

}  // namespace
}  // namespace kelto
