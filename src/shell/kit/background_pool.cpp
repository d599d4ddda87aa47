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
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
        return p;
    }();
    return *pool;
}

}  // namespace kelto::kit
