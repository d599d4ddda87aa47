/*
 * Tests LinuxSystemInfo with a bus connection to a socket path that does not exist, so no
 * host-name service can answer. The computer name then falls back to gethostname. The hardware
 * model comes from the product-name file path given to the constructor: it is trimmed of its line
 * break, and a blank or missing file gives no model.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>

#include "platform/linux/linux_system_info.h"
#include "qt_application.h"

namespace kelto::platform {
namespace {

QDBusConnection noBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nowhere"),
                                         QStringLiteral("no-bus"));
}

TEST(LinuxSystemInfo, WithoutTheHostNameServiceTheHostNameServes) {
    kelto::testing::qtApplication();
    char host[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name always ends in a terminating
    // zero.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(LinuxSystemInfo(noBus(), "/nowhere").computerName(), std::string(host));
}

TEST(LinuxSystemInfo, TheModelIsTheFirmwaresProductName) {
    kelto::testing::qtApplication();
    QTemporaryDir dir;
    auto file = dir.filePath("product_name").toStdString();
    struct Case {
        const char* content;
        std::optional<std::string> model;
    } cases[] = {{"ThinkPad X1 Carbon\n", "ThinkPad X1 Carbon"}, {"\n", std::nullopt}};
    for (const auto& c : cases) {
        // The same file is overwritten for each case, and the temporary stream flushes before the
        // next line reads it.
        std::ofstream(file) << c.content;
        EXPECT_EQ(LinuxSystemInfo(noBus(), file).hardwareModel(), c.model) << c.content;
    }
    EXPECT_EQ(LinuxSystemInfo(noBus(), dir.filePath("missing").toStdString()).hardwareModel(),
              std::nullopt);
}

}  // namespace
}  // namespace kelto::platform
