#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "settings/schedule_editor_sheet.h"
#include "settings/website_sheet.h"
#include "settings/week_schedule_editor.h"

namespace kelto {
namespace {

TEST(WebsiteSheet, HandsBackOnlyAValidDomain) {
    WebsiteSheet sheet;
    QSignalSpy added(&sheet, &WebsiteSheet::websiteAdded);
    sheet.field()->setText(QStringLiteral("exa mple.com"));
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_EQ(added.count(), 0);

    sheet.field()->setText(QStringLiteral("HTTPS://u:p@WWW.Example.COM:8080/a?b#c"));
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].value<std::string>(), "example.com");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(ScheduleEditorSheet, SavesTheNameAsTypedOnlyWhenNotBlankAndCancelSaysNothing) {
    ScheduleDraft draft;
    draft.schedule.name = "Evenings";
    ScheduleEditorSheet sheet(draft, Calendar("UTC", "en_GB"));
    QSignalSpy saved(&sheet, &ScheduleEditorSheet::saved);
    sheet.nameField()->clear();
    QTest::keyClicks(sheet.nameField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0);

    QTest::keyClicks(sheet.nameField(), QStringLiteral("Late "));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].value<Schedule>().name, "   Late ");

    ScheduleEditorSheet cancelled(draft, Calendar("UTC", "en_GB"));
    QSignalSpy none(&cancelled, &ScheduleEditorSheet::saved);
    cancelled.reject();
    EXPECT_EQ(none.count(), 0);
}

TEST(WeekScheduleEditor, OneEditPerActionInTheLocalesDayOrder) {
    WeekScheduleEditor editor(Calendar("UTC", "en_GB"), QStringLiteral("Off"));
    editor.setWindows({{2, 540, 1020}});
    QSignalSpy edited(&editor, &WeekScheduleEditor::windowsEdited);
    auto switches = editor.findChildren<QCheckBox*>();
    ASSERT_EQ(switches.size(), 7);
    EXPECT_EQ(switches.front()->text(), QStringLiteral("Monday"));
    EXPECT_EQ(switches.back()->text(), QStringLiteral("Sunday"));
    switches.at(1)->click();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(editor.windows(),
              (std::vector<WeeklySchedule::Window>{{2, 540, 1020}, {3, 540, 1020}}));
}

}  // namespace
}  // namespace kelto
