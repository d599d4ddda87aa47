#include "storage/undecidable_titles.h"

#include <bit>
#include <optional>
#include <string>

#include "core/log.h"
#include "db/records.h"

namespace kelto::UndecidableTitles {
namespace {

constexpr const char* kTable = "rule_walk_undecidable";

// In the caller's write: makes the table again where its name is free. Anything else holding
// the name stays (writes here never drop what they did not make, see ConnectionHooks), and then
// nothing more is kept. Whether the table can take rows now.
bool makeAnew(db::Connection& db, const SQLite::Exception& why) {
    const bool held = db::fetchOne<std::int64_t>(
        db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?", std::string(kTable)) > 0;
    if (held) {
        log("rules")->warn("The titles a walk over the rules could not decide are not kept: {}",
                           why.what());
        return false;
    }
    log("rules")->warn("The list of titles a walk over the rules could not decide is made anew: {}",
                       why.what());
    create(db);
    return true;
}

void insert(std::span<const RuleSet::UndecidableText> texts, db::Connection& db) {
    SQLite::Statement statement(db, "INSERT OR IGNORE INTO rule_walk_undecidable VALUES (?, ?)");
    for (const auto& text : texts) {
        statement.reset();
        db::bindValue(statement, 1, db::argument(text.pattern));
        db::bindValue(statement, 2, db::argument(std::bit_cast<std::int64_t>(text.key)));
        statement.exec();
    }
}

}  // namespace

void create(db::Connection& db) {
    db.exec(
        "CREATE TABLE \"rule_walk_undecidable\" (\n"
        "  \"pattern\" TEXT NOT NULL,\n"
        "  \"text_key\" INTEGER NOT NULL,\n"
        "  PRIMARY KEY (\"pattern\", \"text_key\")\n"
        ") WITHOUT ROWID");
}

std::vector<RuleSet::UndecidableText> read(db::Connection& db) {
    std::vector<RuleSet::UndecidableText> out;
    try {
        auto st = db::prepare(db, "SELECT pattern, text_key FROM rule_walk_undecidable");
        while (st.executeStep()) {
            const SQLite::Column key = st.getColumn(1);
            if (!key.isInteger()) continue;
            out.push_back({db::columnText(st, "pattern"), std::bit_cast<std::uint64_t>(key.getInt64())});
        }
    } catch (const SQLite::Exception& error) {
        // Then the walk searches them again.
        log("rules")->warn("Could not read the titles a walk over the rules could not decide: {}",
                           error.what());
        return {};
    }
    return out;
}

void add(std::span<const RuleSet::UndecidableText> texts, db::Connection& db) {
    if (texts.empty()) return;
    try {
        insert(texts, db);
    } catch (const SQLite::Exception& error) {
        if (makeAnew(db, error)) insert(texts, db);
    }
}

void clear(db::Connection& db) {
    try {
        db.exec("DELETE FROM rule_walk_undecidable");
    } catch (const SQLite::Exception& error) {
        // Then there is nothing of ours to forget.
        makeAnew(db, error);
    }
}

}  // namespace kelto::UndecidableTitles
