#pragma once

#include <QString>

#include <string>
#include <string_view>

// What the website sheet makes of the text typed into it.
namespace kelto::WebsiteEntry {

// The bare host the rule will hold, normalised as the store normalises it.
std::string domain(std::string_view text);
// Whether the host can be added: no space, and a dot with a label on each side (so "." and
// ".com" are refused), or "localhost", which is recorded as a domain too.
bool isValid(std::string_view domain);
// Why what is typed cannot be added; empty when it can, or while nothing is typed.
QString refusal(std::string_view text);
// "Ignores %@ and its subdomains." or "Enter a domain or paste an address.".
QString hint(std::string_view text);

}  // namespace kelto::WebsiteEntry
