#pragma once

#include <QString>

#include <cstdint>

namespace kelto::platform {

// Far more than the preferences this program writes (a few kilobytes); Qt reads a file at
// about 7 MB a second, all of it before the program can start.
inline constexpr std::int64_t kLargestPreferences = 2 * 1024 * 1024;

// QSettings opens what it finds at the names of a preferences file as it finds it, and waits
// on it: the file itself, its lock beside it (read to tell whether it is stale) and the lock it
// takes to clear a stale one. A pipe or a folder there would hold whoever reads or saves for
// good. Whatever is no regular file at the file's name (also through a link the user made), a
// file far larger than any preferences, and anything but a plain file at the lock names, is
// moved aside, and said so. A link to a regular file stays: it is the user's choice.
void keepPreferenceNamesClear(const QString& file);

// The preferences say what the user tracks and ignores: readable by the owner only, as the
// database is. The file is made 0600 before the first write (whose replacement keeps the mode)
// and a file of ours left more open by an earlier version is closed up; a link or anything
// but a regular file is left as it is.
void keepPreferencesPrivate(const QString& file);

}  // namespace kelto::platform
