#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "storage/data_maintenance_job.h"

namespace kelto {

class AppDatabase;

// How far the stored erasure under way has come (the user's, else retention's), for a screen
// that waits for it without the sheet that started it: the live segments it removed and what it
// takes in all. Read off the GUI thread, at once and every half second while running. GUI
// thread.
class ErasureProgressModel : public QObject {
    Q_OBJECT
public:
    struct Progress {
        std::int64_t removed = 0;
        // What it removed and what is left of its scope, counted once per erasure.
        std::int64_t total = 0;
        bool operator==(const Progress&) const = default;
    };

    explicit ErasureProgressModel(AppDatabase& database, QObject* parent = nullptr);
    // Waits for a read under way: the database may go right after the model.
    ~ErasureProgressModel() override;

    // None before the first read, and while no erasure is stored.
    const std::optional<Progress>& progress() const { return progress_; }
    // "Deleted 49,541 of 932,420 segments…", as the sheet says it; empty without progress.
    QString text() const;

    void start();
    void readProgress();

    // Read on the background pool.
    struct Reading {
        std::optional<ErasureJob> job;
        std::optional<std::int64_t> left;
    };

signals:
    void changed();

private:
    // Held by a read for its whole length; the model's end marks it gone.
    struct Guard {
        std::mutex mutex;
        bool modelGone = false;
    };

    AppDatabase& database_;
    std::shared_ptr<Guard> guard_ = std::make_shared<Guard>();
    QTimer timer_;
    bool reading_ = false;
    std::optional<Progress> progress_;
    // The erasure the total was counted for, and the total.
    struct Counted {
        ErasureJob job;
        std::int64_t total = 0;
    };
    std::optional<Counted> counted_;
};

}  // namespace kelto
