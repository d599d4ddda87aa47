#pragma once

#include <span>
#include <vector>

#include "core/rule_set.h"
#include "db/query.h"

// The keys of the titles an unfinished walk over the rules could not decide, kept with its
// position so that the walk that takes it over does not search them again. Only a cache: a table
// missing or not as this version makes it (a damaged or hand-edited file) reads as empty and is
// made anew where it is written, so it never stops a walk or an erasure.
namespace kelto::UndecidableTitles {

// Makes the table, in the caller's write.
void create(db::Connection& db);
// Those stored; none where the table cannot be read.
std::vector<RuleSet::UndecidableText> read(db::Connection& db);
// In the caller's write.
void add(std::span<const RuleSet::UndecidableText> texts, db::Connection& db);
// Forgets them all, in the caller's write.
void clear(db::Connection& db);

}  // namespace kelto::UndecidableTitles
