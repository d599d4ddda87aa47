#pragma once

#include <stdexcept>

namespace kelto::db {

// A misuse or a state of the database that SQLite itself does not report (its own errors are
// SQLite::Exception).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another connection's lock, reported with more words than SQLite's own error: it goes by itself.
class LockedElsewhere : public Error {
public:
    using Error::Error;
};

}  // namespace kelto::db
