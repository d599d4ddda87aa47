#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "core/ignore_rule.h"
#include "db/query.h"
#include "storage/sync_writer.h"

namespace kelto::DefaultIgnores {

// Password managers, ignored from the first start on, by the desktop-file ids of their
// packages and Flatpaks: 1Password, Bitwarden, KeePassXC, and the desktops' keyrings (GNOME's
// Passwords and Keys, KDE's Wallet Manager).
inline constexpr std::array<std::string_view, 7> apps{
    "1password",
    "bitwarden",
    "com.bitwarden.desktop",
    "org.keepassxc.KeePassXC",
    "org.gnome.seahorse.Application",
    "org.kde.kwalletmanager5",
    "org.kde.kwalletmanager"};

// Whether they were added to this database.
bool added(db::Connection& db);

// The rules adding them would store, in order: none once added, and none for an identifier
// that ever had an app rule. They are in force from the first sample, before (or whatever
// becomes of) the write that stores them.
std::vector<IgnoreRule> pending(db::Connection& db);

// Stores the pending rules and marks them added, in the caller's write; nothing when added.
void add(const SyncWriter& writer);

}  // namespace kelto::DefaultIgnores
