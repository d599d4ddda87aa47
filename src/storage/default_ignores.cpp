/*
 * Seeds app ignore rules for the listed password managers once per database. pending() builds an
 * enabled rule for each listed identifier that no app rule already names, and add() saves them
 * through the writer and sets a flag in local settings, after which both do nothing.
 */
#include "storage/default_ignores.h"

#include <string>
#include <unordered_set>

#include "core/uuid_v7.h"
#include "storage/local_settings.h"

namespace kelto::DefaultIgnores {
namespace {

const std::string kAdded = "ignore.defaultsAdded";

}  // namespace

bool added(db::Connection& db) { return LocalSettings::value<bool>(kAdded, db).value_or(false); }

std::vector<IgnoreRule> pending(db::Connection& db) {
    if (added(db)) return {};
    const auto existing = db::fetchAll<std::string>(
        db, "SELECT value FROM ignore_rule WHERE kind = ?", IgnoreKind::app);
    const std::unordered_set<std::string> taken(existing.begin(), existing.end());
    std::vector<IgnoreRule> rules;
    for (std::string_view app : apps) {
        // The query ignores `enabled`, so a disabled rule for the same identifier also keeps the
        // default out.
        if (taken.contains(std::string(app))) continue;
        IgnoreRule rule;
        // Read per rule, so each rule gets its own time and id.
        const Date now = currentDate();
        rule.id = KeltoID::make(now);
        rule.kind = IgnoreKind::app;
        rule.value = std::string(app);
        rule.enabled = true;
        rule.createdAt = now;
        rules.push_back(std::move(rule));
    }
    return rules;
}

void add(const SyncWriter& writer) {
    if (added(writer.db)) return;
    for (auto& rule : pending(writer.db)) writer.save(std::move(rule));
    LocalSettings::set(true, kAdded, writer.db);
}

}  // namespace kelto::DefaultIgnores
