// Writes a realistic activity database through the program's own storage code: one or more
// years in Europe/Berlin ending on 31 December 2025 (see tools/dataset for what it holds).
// The same seed gives the same activity (the device id and clock stamps are new each time).
//
//     make_dataset [--years N] [--seed N] OUTPUT.sqlite

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "activity_dataset.h"
#include "core/calendar.h"
#include "platform/fake/fake_system_info.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

int run(const std::filesystem::path& output, int years, std::uint64_t seed) {
    if (std::filesystem::exists(output)) {
        std::cerr << output << " exists; remove it first\n";
        return 1;
    }
    const Calendar calendar("Europe/Berlin", "de_DE");
    const Date end = calendar.date(2026, 1, 1);
    const Date begin = calendar.adding(CalendarUnit::year, -years, end);
    AppDatabase database(db::Pool::open(output, AppDatabase::configuration()), output, "Bench Mac",
                         platform::FakeSystemInfo("Bench Mac", "Bench1,1"));
    const std::size_t total =
        dataset::write(database, calendar, {.begin = begin, .end = end, .seed = seed});
    database.truncateWAL();
    std::cout << "Wrote " << total << " segments to " << output << "\n";
    return 0;
}

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    int years = 1;
    std::uint64_t seed = 1;
    std::filesystem::path output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--years" && i + 1 < argc) {
            years = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (!arg.starts_with("--") && output.empty()) {
            output = arg;
        } else {
            output.clear();
            break;
        }
    }
    if (output.empty() || years < 1 || years > 50) {
        std::cerr << "usage: make_dataset [--years N] [--seed N] OUTPUT.sqlite\n";
        return 2;
    }
    try {
        return kelto::run(output, years, seed);
    } catch (const std::exception& e) {
        std::cerr << "make_dataset: " << e.what() << "\n";
        return 1;
    }
}
