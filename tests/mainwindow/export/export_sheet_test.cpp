/*
 * Tests the export sheet by driving it through a fake save panel over a test database, checking
 * the suggested name, when the panel opens, what gets written and how the sheet ends up. Each test
 * opens a sheet through the fixture's open(), which records every panel request and answers it at
 * once with a fixed path or a cancel. Tests poll the sheet model's state (isWorking, isDone,
 * format, preparedFile) to learn when the background export has finished. pool.hold() and
 * pool.release() keep an export in progress so the test can act on the sheet meanwhile. Sheets
 * delete themselves when they close, so tests hold them through QPointer.
 */
#include "mainwindow/export/export_sheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "mainwindow/screen_database.h"
#include "platform/fake/fake_user_defaults.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/preferences.h"
#include "shell/kit/segmented_control.h"

namespace kelto {
namespace {

// Opens sheets over the fixture's database, selecting the day of `now`, with a scripted save panel
// whose requests are recorded in the vectors below.
class ExportSheetTest : public testing::ScreenDatabase {
protected:
    // A save panel that answers with `answer` and counts its openings.
    ExportSheet* open(std::optional<QString> answer, bool allTime = false) {
        // No parent widget; the sheet's lifetime is governed by WA_DeleteOnClose or by the test
        // deleting it.
        auto* sheet = new ExportSheet(
            ExportSheetInputs{*database, {Period::day, now}, allTime, environment()}, preferences,
            nullptr,
            [this, answer](QWidget* parent, const QString& name, ExportFormat format, auto done) {
                asked.push_back(name);
                askedFormats.push_back(format);
                // The panel is handed the sheet as its parent, so the cast reaches the model and
                // records whether any prepared file existed when the panel opened.
                askedBeforeTheFile.push_back(
                    static_cast<ExportSheet*>(parent)->model().preparedFile().isEmpty());
                // The panel answers synchronously: nullopt is a cancel, and a path is the place to
                // save.
                done(answer);
            });
        // A sheet that closes after a successful save then deletes itself, which turns the tests'
        // QPointer null.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // Opening the sheet here means every test starts with the sheet visible.
        sheet->open();
        return sheet;
    }

    // A sheet that closes after saving deletes itself: that counts as idle too.
    void waitIdle(const QPointer<ExportSheet>& sheet) {
        // Polls for up to 10 seconds; a null pointer means the sheet closed and deleted itself.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !sheet || !sheet->model().state().isWorking; }, 10000));
    }

    platform::FakeUserDefaults defaults;
    kit::Preferences preferences{defaults};
    std::vector<QString> asked;
    std::vector<ExportFormat> askedFormats;
    // Whether each panel opened before the file was made.
    std::vector<bool> askedBeforeTheFile;
};

TEST_F(ExportSheetTest, CancelledFailedAndSavedSaves) {
    addSegment("a", "editor", calendar.date(2024, 5, 14, 9), 600);
    const QString saved = QString::fromStdString((folder.path() / "out.csv").string());
    // Each case gives one panel answer and whether the sheet should still be open, and whether it
    // should show its inline error.
    const struct {
        const char* name;
        std::optional<QString> answer;
        bool staysOpen;
        bool showsError;
    } cases[] = {
        {"cancelled", std::nullopt, true, false},
        {"failed", QString::fromStdString((folder.path() / "missing" / "out.csv").string()), true, true},
        {"saved", saved, false, false},
    };
    // The cases run in order, so the "saved" case is the only one able to leave out.csv behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case expects exactly one panel request of its own.
        asked.clear();
        QPointer<ExportSheet> sheet = open(c.answer);
        QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
        waitIdle(sheet);
        // The suggested name is for the single selected day and has no extension; the format
        // travels separately.
        EXPECT_EQ(asked, std::vector<QString>{"kelto-activity-2024-05-14"});
        // After a save the sheet has closed and deleted itself; after a cancel or a failure it
        // stays open.
        EXPECT_EQ(!sheet.isNull() && sheet->isVisible(), c.staysOpen);
        if (sheet) {
            EXPECT_EQ(sheet->error()->isVisible(), c.showsError);
            EXPECT_TRUE(sheet->exportButton()->isEnabled());
            // WA_DeleteOnClose acts only on close, so a sheet left open must be deleted here.
            delete sheet;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out.csv"));
    // The failed case aimed into a folder that does not exist; the export must not create it.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// The save panel opens as soon as the file's name is known, while the file is made; the place
// chosen there gets the whole file once it is.
TEST_F(ExportSheetTest, TheSavePanelOpensWhileTheFileIsMade) {
    // i % 14 spreads the 50 segments over 1 to 14 May: for example, i = 13 gives the 14th and i =
    // 14 gives the 1st again.
    for (int i = 0; i < 50; ++i) {
        addSegment("s" + std::to_string(i), "editor", calendar.date(2024, 5, 1 + i % 14, 9), 600);
    }
    const auto target = folder.path() / "all.csv";
    // allTime makes the sheet cover every recorded day, so the name spans the first and last of
    // them.
    QPointer<ExportSheet> sheet = open(QString::fromStdString(target.string()), true);
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    // Waits for isDone rather than for !isWorking, because the file must be fully written, not
    // merely prepared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || sheet->model().state().isDone; }, 10000));
    EXPECT_EQ(asked, std::vector<QString>{"kelto-activity-2024-05-01-to-2024-05-14"});
    // The single panel request came while preparedFile was still empty.
    EXPECT_EQ(askedBeforeTheFile, std::vector<bool>{true});
    std::ifstream saved(target);
    const std::string whole((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // 51 line ends for 50 segments shows the whole file reached the chosen place, not only what
    // existed when the panel answered.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 51);
    delete sheet;
}

TEST_F(ExportSheetTest, ReturnTwiceExportsOnceAndEscapeCloses) {
    QPointer<ExportSheet> sheet = open(std::nullopt);
    // Holding the pool keeps the export in progress, so the sheet's working state can be observed.
    pool.hold();
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(sheet->progress()->isVisible());
    // A second Return while the export is working must not start another export or open a second
    // panel.
    QTest::keyClick(sheet, Qt::Key_Return);
    pool.release();
    waitIdle(sheet);
    EXPECT_EQ(asked.size(), 1u);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Escape closes the sheet, and closing may already have deleted it through WA_DeleteOnClose.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    // Deleting a null QPointer is a no-op, so this covers both outcomes above.
    delete sheet;
}

TEST_F(ExportSheetTest, TheFileIsSavedInTheFormatItWasMadeInWhateverIsChosenMeanwhile) {
    addSegment("a", "editor", calendar.date(2024, 5, 14, 9), 600);
    const auto target = folder.path() / "out.csv";
    QPointer<ExportSheet> sheet = open(QString::fromStdString(target.string()));
    // Fresh fake defaults hold no stored format, so the sheet starts with CSV.
    ASSERT_EQ(sheet->model().state().format, ExportFormat::csv);
    pool.hold();
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    auto* json = sheet->formatPicker()->segment(static_cast<int>(ExportFormat::json));
    // The choices wait while the file is made; a choice made elsewhere is kept for the next.
    EXPECT_FALSE(json->isEnabled());
    EXPECT_FALSE(sheet->contentPicker()->isEnabled());
    // The JSON segment is disabled while working, so this click must not change the format.
    QTest::mouseClick(json, Qt::LeftButton);
    EXPECT_EQ(sheet->model().state().format, ExportFormat::csv);
    // The model itself still accepts a change; it is kept for the next export and does not touch
    // the one running.
    sheet->model().setFormat(ExportFormat::json);
    EXPECT_EQ(sheet->model().state().format, ExportFormat::json);
    pool.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || sheet->model().state().isDone; }, 10000));
    // The panel was asked for CSV, the format in force when the export began.
    EXPECT_EQ(askedFormats, std::vector<ExportFormat>{ExportFormat::csv});
    std::ifstream saved(target);
    std::string firstLine;
    std::getline(saved, firstLine);
    ASSERT_FALSE(firstLine.empty());
    // A JSON file would begin with a bracket or a brace; the saved file is the CSV that was made.
    EXPECT_NE(firstLine.front(), '[');
    EXPECT_NE(firstLine.front(), '{');
    delete sheet;
}

TEST_F(ExportSheetTest, PickersFollowTheChoices) {
    // This sheet is never closed, so it does not delete itself and unique_ptr is its only owner.
    auto sheet = std::unique_ptr<ExportSheet>(open(std::nullopt, true));
    EXPECT_EQ(sheet->rangePicker()->currentText(), "All time");
    // The first range entry names the day of `now`.
    EXPECT_EQ(sheet->rangePicker()->itemText(0), "Tue, May 14, 2024");
    EXPECT_FALSE(sheet->fromPicker()->isVisible());
    // setCurrentIndex does not emit activated, which the sheet reacts to, so the test emits it by
    // hand as a user's choice would.
    sheet->rangePicker()->setCurrentIndex(2);
    emit sheet->rangePicker()->activated(2);
    EXPECT_TRUE(sheet->fromPicker()->isVisible());
    // Later dates than the day of `now` cannot be picked.
    EXPECT_EQ(sheet->toPicker()->maximumDate(), QDate(2024, 5, 14));

    emit sheet->contentPicker()->activated(1);
    EXPECT_EQ(sheet->note()->text(), "One row per day, project and app, with the seconds tracked.");
    sheet->formatPicker()->segment(1)->click();
    // Choosing a format stores it in the user defaults under "export.format".
    EXPECT_EQ(defaults.stringValue("export.format"), "json");
}

}  // namespace
}  // namespace kelto
