#pragma once

#include <QDBusConnection>
#include <QString>

#include <atomic>
#include <string>

namespace kelto::testing {

// A connection to the bus at `address` under a name no other connection of the test program
// had: Qt hands out the connection already made under a name, to whichever bus it was made.
inline QDBusConnection ownConnection(const std::string& address, const QString& role) {
    static std::atomic<int> made{0};
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QStringLiteral("%1-%2").arg(role).arg(++made));
}

}  // namespace kelto::testing
