/*
 * Runs an export as a chain of pool tasks: prepare resolves the interval, asking the database only
 * for all time, then names the file and bumps saverRequests so the sheet asks for a path while
 * write streams the exporter into a temporary file. saveTo copies that file to the chosen path, or
 * parks the path in pendingPath_ until write finishes. Every state change goes through update,
 * which recomputes the derived fields before publishing. Any failing task lands in fail, which
 * clears the in-flight flags and shows the reason.
 */
#include "mainwindow/export/export_sheet_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "mainwindow/export/device_stream_buffer.h"
#include "mainwindow/export/replacing_file.h"
#include "reporting/exporter.h"
#include "shell/kit/preferences.h"
#include "shell/kit/publish.h"
#include "shell/kit/run_in_background.h"
#include "shell/ui_preferences.h"
#include "storage/app_database.h"

namespace kelto {
namespace {

std::runtime_error writeError(const std::string& reason) {
    return std::runtime_error("Could not write the export file: " + reason);
}

}  // namespace

ExportSheetModel::ExportSheetModel(AppDatabase& database, PeriodSelection selection,
                                   kit::Preferences& preferences, kit::Environment environment,
                                   bool startsWithAllTime, QObject* parent)
    : QObject(parent),
      database_(database),
      selection_(selection),
      preferences_(preferences),
      environment_(std::move(environment)) {
    const Date now = environment_.now();
    State next;
    next.range = startsWithAllTime ? ExportRange::all : ExportRange::period;
    // The custom range starts as today: from the start of today through now.
    next.customStart = environment_.calendar().startOfDay(now);
    next.customEnd = now;
    readPreferences(next);
    update(std::move(next));
    // Content and format live in the preferences; any change to either, from this sheet or
    // elsewhere, is read back into the state here.
    auto reread = [this] {
        State next = state_;
        readPreferences(next);
        update(std::move(next));
    };
    preferences_.onChange(UIPreferences::exportContent, this, reread);
    preferences_.onChange(UIPreferences::exportFormat, this, reread);
}

ExportSheetModel::~ExportSheetModel() = default;

QString ExportSheetModel::preparedFile() const { return file_ ? file_->fileName() : QString(); }

void ExportSheetModel::readPreferences(State& next) const {
    next.content = preferences_.value(UIPreferences::exportContent);
    next.format = preferences_.value(UIPreferences::exportFormat);
}

void ExportSheetModel::setRange(ExportRange range) {
    State next = state_;
    next.range = range;
    update(std::move(next));
}

void ExportSheetModel::setCustomStart(Date date) {
    State next = state_;
    // A start past the end is pulled back to the end, keeping From never after To.
    next.customStart = std::min(date, state_.customEnd);
    update(std::move(next));
}

void ExportSheetModel::setCustomEnd(Date date) {
    State next = state_;
    // The max keeps the clamp's upper bound no lower than its lower one, which std::clamp
    // requires, should now fall before the start; otherwise an end past now becomes now and one
    // before the start becomes the start.
    next.customEnd = std::clamp(date, state_.customStart, std::max(state_.customStart, environment_.now()));
    update(std::move(next));
}

void ExportSheetModel::setContent(ExportContent content) {
    // Only the preference is written; the state follows through the onChange handler set up in the
    // constructor.
    preferences_.set(UIPreferences::exportContent, content);
}

void ExportSheetModel::setFormat(ExportFormat format) {
    preferences_.set(UIPreferences::exportFormat, format);
}

DateInterval ExportSheetModel::customInterval(Date start, Date end, const Calendar& calendar) {
    // For example, start 3 May 14:00 and end 5 May 09:00 give 3 May 00:00 up to 6 May 00:00, so
    // the To day counts whole.
    return {calendar.startOfDay(start), calendar.adding(CalendarUnit::day, 1, calendar.startOfDay(end))};
}

std::string ExportSheetModel::note(ExportContent content) {
    switch (content) {
        case ExportContent::segments:
            return "One row per stretch of activity, with its app, project, URL or file, and window "
                   "title. Window titles and URLs can contain private details, so check the file "
                   "before sharing it.";
        case ExportContent::dailyTotals:
            return "One row per day, project and app, with the seconds tracked.";
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

void ExportSheetModel::prepare() {
    if (state_.isWorking) return;
    // The choices are copied before update replaces the state, and the copies are what the
    // background tasks capture.
    const State& s = state_;
    const ExportContent content = s.content;
    const ExportFormat format = s.format;
    const ExportRange range = s.range;
    const Calendar calendar = environment_.calendar();
    const DateInterval custom = customInterval(s.customStart, s.customEnd, calendar);
    const DateInterval period = selection_.interval(calendar);

    State next = state_;
    next.isWorking = true;
    next.errorMessage.reset();
    update(std::move(next));
    // Stays true until write finishes or fail runs; saveTo parks a path while it holds.
    preparing_ = true;
    // A path parked by an earlier preparation must not receive this file.
    pendingPath_.reset();

    // The save panel asks for a place while the file is made: only the file's name, from the
    // interval, is waited for.
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, range, custom, period, now = environment_.now] {
            // Period and custom spans are already known; only all time needs the database.
            if (range != ExportRange::all) return range == ExportRange::period ? period : custom;
            return database->pool().read(
                [&](db::Connection& c) { return Exporter::allTime(c, now()); });
        },
        [this, content, format, calendar](DateInterval interval) {
            State next = state_;
            next.fileName = Exporter::defaultFileName(content, interval, calendar);
            next.fileFormat = format;
            // The rising count is what makes the sheet open its save panel.
            ++next.saverRequests;
            update(std::move(next));
            // Writing starts only after the name is published, so the panel and the writing run
            // side by side.
            write(content, format, interval, calendar);
        },
        {.message = "Could not prepare the export",
         .category = "ui",
         .handler = [this](const std::string& error) { fail(error); }});
}

void ExportSheetModel::write(ExportContent content, ExportFormat format, DateInterval interval,
                             const Calendar& calendar) {
    // QTemporaryFile fills in the XXXXXX; the extension after it is kept.
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + "/kelto-export-XXXXXX." +
                                                 QString::fromUtf8(fileExtension(format).data(),
                                                                   fileExtension(format).size()));
    // Made here, written on the pool through a file of its own, removed with the last copy.
    if (!file->open()) {
        fail("Could not create the export file: " + file->errorString().toStdString());
        return;
    }
    // Opening created the file and fixed its name; it is closed so the pool task writes through
    // its own QFile.
    file->close();
    kit::runInBackground(
        this, environment_.threadPool(),
        [database = &database_, file, content, format, interval, calendar,
         now = environment_.now] {
            // Unbuffered: a failed write reports its own reason.
            QFile target(file->fileName());
            if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                throw writeError(target.errorString().toStdString());
            }
            database->pool().read([&](db::Connection& c) {
                DeviceStreamBuffer buffer(target);
                std::ostream out(&buffer);
                try {
                    Exporter::exportTo(out, c, content, format, interval, now(), calendar);
                } catch (...) {
                    // When the exporter throws because the stream went bad, the device's reason
                    // replaces its exception.
                    if (buffer.failed()) throw writeError(buffer.reason());
                    throw;
                }
                if (buffer.failed()) throw writeError(buffer.reason());
            });
            // The shared pointer carries the file back to the main thread, which keeps it as
            // file_.
            return file;
        },
        [this](std::shared_ptr<QTemporaryFile> prepared) {
            file_ = std::move(prepared);
            preparing_ = false;
            // A place chosen while the file was made gets it now.
            if (auto path = std::exchange(pendingPath_, std::nullopt)) {
                copyTo(*path);
                return;
            }
            // No path yet: the sheet waits for the panel, and saveTo will start the copy.
            State next = state_;
            next.isWorking = false;
            update(std::move(next));
        },
        {.message = "Could not prepare the export",
         .category = "ui",
         .handler = [this](const std::string& error) { fail(error); }});
}

void ExportSheetModel::copyWhole(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Could not read the export file: " + in.errorString().toStdString());
    }
    // QFile::encodeName gives the path in the file system's own encoding for std::filesystem.
    ReplacingFile out(std::filesystem::path(QFile::encodeName(target).toStdString()));
    std::array<char, 1 << 16> chunk;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        // A negative count is a read error; zero is the end of the file.
        if (n < 0) throw std::runtime_error(in.errorString().toStdString());
        if (n == 0) break;
        out.write(chunk.data(), static_cast<std::size_t>(n));
    }
    // Committed only after every chunk is written.
    out.commit();
}

void ExportSheetModel::saveTo(const QString& path) {
    // The file is still being made, so the path waits; write's completion copies to it.
    if (preparing_) {
        pendingPath_ = path;
        return;
    }
    // With nothing prepared yet, or a copy already running, the path is ignored.
    if (!file_ || state_.isWorking) return;
    State next = state_;
    next.isWorking = true;
    update(std::move(next));
    copyTo(path);
}

void ExportSheetModel::copyTo(const QString& path) {
    kit::runInBackground(
        this, environment_.threadPool(),
        [source = file_->fileName(), file = file_, path] { copyWhole(source, path); },
        [this] {
            State next = state_;
            next.isWorking = false;
            // isDone closes the sheet and, through update, keeps Export disabled.
            next.isDone = true;
            update(std::move(next));
        },
        {.message = "Could not save the export",
         .category = "ui",
         .handler = [this](const std::string& error) { fail(error); }});
}

void ExportSheetModel::fail(const std::string& error) {
    // Both are cleared so a later saveTo is neither parked for a file that never comes nor handed
    // a stale path.
    preparing_ = false;
    pendingPath_.reset();
    State next = state_;
    next.isWorking = false;
    next.errorMessage = error;
    update(std::move(next));
}

void ExportSheetModel::update(State next) {
    next.periodTitle = selection_.title(environment_.calendar());
    next.note = note(next.content);
    // Export is off while anything runs and after the file is saved.
    next.canExport = !next.isWorking && !next.isDone;
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
