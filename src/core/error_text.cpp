/*
 * Gets a stored exception's text by rethrowing it and catching by type; a null pointer, which
 * cannot be rethrown, returns early.
 */
#include "core/error_text.h"

namespace kelto {

std::string errorText(const std::exception_ptr& error) {
    if (!error) return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace kelto
