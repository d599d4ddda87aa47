/*
 * Creates low-priority thread pools owned by the application object: one shared pool built on the
 * first call, and a new one-thread lane for each newLane call.
 */
#include "shell/kit/background_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace kelto::kit {

QThreadPool& backgroundPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setThreadPriority(QThread::LowPriority);
        // Eight cores give four threads; a single core still gets two.
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
        return p;
    }();
    return *pool;
}

QThreadPool* newLane() {
    auto* lane = new QThreadPool(QCoreApplication::instance());
    lane->setThreadPriority(QThread::LowPriority);
    lane->setMaxThreadCount(1);
    return lane;
}

}  // namespace kelto::kit
