#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "shell/kit/environment.h"

namespace kelto {

class AppDatabase;
class ScheduleStore;

namespace platform {
class QueuedDelivery;
}

// A settings pane's writes through the schedule store: run on the pool one after another in
// the order asked, so a quick second click never overtakes the first. Each success is handed
// to its `done` and then asks the tracking engine for a sample; a failure goes to the
// failure handler with the error's text. Without a database every write is skipped and counts
// as a success that asks for no sample.
class StoreWrites : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(ScheduleStore&)>;

    StoreWrites(AppDatabase* database, std::function<void()> refresh, kit::Environment environment,
                std::function<void(const std::string& error)> failed, QObject* parent = nullptr);
    // Writes still waiting run in their order all the same (a pane that closes keeps its last
    // edit); what they would report is dropped.
    ~StoreWrites() override;

    void perform(Action action, std::function<void()> done = {});
    bool hasDatabase() const { return database_ != nullptr; }

private:
    class Lane;

    AppDatabase* database_;
    std::function<void()> refresh_;
    kit::Environment environment_;
    std::function<void(const std::string&)> failed_;
    std::shared_ptr<platform::QueuedDelivery> delivery_;
    std::shared_ptr<Lane> lane_;
};

}  // namespace kelto
