/*
 * Resolves the thread pool, falling back to the shared background pool when none is set.
 */
#include "shell/kit/environment.h"

#include "shell/kit/background_pool.h"

namespace kelto::kit {

QThreadPool& Environment::threadPool() const { return pool ? *pool : backgroundPool(); }

}  // namespace kelto::kit
