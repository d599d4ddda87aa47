#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/login_item.h"

namespace kelto::platform {

// The login item as an XDG autostart entry: "kelto.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), started by the desktop at login. It
// is enabled while the file exists and is neither hidden nor switched off by the desktop.
class AutostartLoginItem : public LoginItem {
public:
    static constexpr const char* kFileName = "kelto.desktop";

    // `command` is the program and its arguments as the desktop should start them.
    AutostartLoginItem(std::filesystem::path folder, std::vector<std::string> command);
    // The user's autostart folder and this program's executable.
    static std::filesystem::path standardFolder();

    Status status() const override;
    // Writes the entry (creating the folder) through a temporary file, so a failure leaves
    // the old entry whole.
    void registerItem() override;
    void unregisterItem() override;

    std::filesystem::path file() const { return folder_ / kFileName; }

    // The entry's text; a program path with a "%" is started through /bin/sh.
    static std::string entry(const std::vector<std::string>& command);
    // The value of an "Exec" key that starts `command`: each argument quoted where it must be,
    // "%" doubled so it is no field code, then escaped as a key file's string value.
    static std::string execValue(const std::vector<std::string>& command);

private:
    std::filesystem::path folder_;
    std::vector<std::string> command_;
};

}  // namespace kelto::platform
