#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/date.h"
#include "reporting/export_format.h"
#include "reporting/period.h"
#include "shell/kit/environment.h"

class QTemporaryFile;

namespace kelto {

class AppDatabase;
namespace kit {
class Preferences;
}

// Which span an export covers: the period passed in, everything recorded, or whole days.
enum class ExportRange { period, all, custom };

// The export sheet: the range, the contents and format (kept in the preferences), and the file
// on its way. "Export…" asks for the save panel as soon as the file's name is known and writes
// the exporter's output into a temporary file on the pool meanwhile, so an export of any size
// never sits in memory; the save panel's path gets a copy, once the file is made, through a save
// file that appears only whole. Preparing and saving each keep "Export…" disabled, so one runs at
// a time.
class ExportSheetModel : public QObject {
    Q_OBJECT
public:
    struct State {
        ExportRange range = ExportRange::period;
        // Days of the custom range; From never after To, To never after now.
        Date customStart;
        Date customEnd;
        ExportContent content = ExportContent::segments;
        ExportFormat format = ExportFormat::csv;
        bool isWorking = false;
        std::optional<std::string> errorMessage;
        // The suggested name of the prepared file, without extension, and its format (the one
        // chosen when it was asked for, whatever the choice is now).
        std::string fileName;
        ExportFormat fileFormat = ExportFormat::csv;
        // Counts the files asked for; each new one asks for the save panel.
        std::int64_t saverRequests = 0;
        // Saved: the sheet closes.
        bool isDone = false;
        // Derived.
        std::string periodTitle;
        std::string note;
        bool canExport = true;
        bool operator==(const State&) const = default;
    };

    ExportSheetModel(AppDatabase& database, PeriodSelection selection,
                     kit::Preferences& preferences, kit::Environment environment = {},
                     bool startsWithAllTime = false, QObject* parent = nullptr);
    ~ExportSheetModel() override;

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }
    // The prepared file on disk, empty before the first.
    QString preparedFile() const;

    void setRange(ExportRange range);
    void setCustomStart(Date date);
    void setCustomEnd(Date date);
    void setContent(ExportContent content);
    void setFormat(ExportFormat format);

    // Prepares the file of the current choices; nothing while one is under way.
    void prepare();
    // The save panel's path: the prepared file is copied there, once made (a cancelled panel
    // changes nothing).
    void saveTo(const QString& path);

    // Pure rules.
    // From the start of the From day to the start of the day after the To day.
    static DateInterval customInterval(Date start, Date end, const Calendar& calendar);
    static std::string note(ExportContent content);
    // Copies `source` to `target` whole or not at all, replacing what stands there (a link
    // included, never followed); throws with the reason.
    static void copyWhole(const QString& source, const QString& target);

signals:
    void changed();

private:
    void readPreferences(State& next) const;
    void update(State next);
    void fail(const std::string& error);
    void write(ExportContent content, ExportFormat format, DateInterval interval,
               const Calendar& calendar);
    void copyTo(const QString& path);

    AppDatabase& database_;
    PeriodSelection selection_;
    kit::Preferences& preferences_;
    kit::Environment environment_;
    std::shared_ptr<QTemporaryFile> file_;
    // The file is being made; a path chosen meanwhile waits in pendingPath_.
    bool preparing_ = false;
    std::optional<QString> pendingPath_;
    State state_;
};

}  // namespace kelto
