#pragma once

#include <QPointer>

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/apps/apps_screen_model.h"
#include "mainwindow/section_screen.h"

class QLineEdit;
class QListView;
class QMenu;
class QMessageBox;
class QStackedWidget;

namespace kelto {

class AppsListModel;
namespace kit {
class AfterPaint;
class ContentUnavailable;
}
namespace platform {
class Workspace;
}

// The Apps section: the filter and the list of apps at the leading side, the selected app's
// detail at the trailing side; a row's menu assigns or deletes the app's activity in the period.
class AppsScreen : public SectionScreen {
    Q_OBJECT
public:
    AppsScreen(AppDatabase& database, platform::Workspace& workspace, kit::Environment environment,
               const PeriodSelection& selection, QWidget* parent = nullptr);
    ~AppsScreen() override;

    static SectionScreenFactory factory();

    void setSelection(const PeriodSelection& selection) override;

    AppsScreenModel& model() { return model_; }
    QLineEdit* filter() const { return filter_; }
    QListView* list() const { return list_; }
    // What the list pane and the detail pane show.
    QWidget* shownList() const;
    QWidget* shownDetail() const;
    kit::ContentUnavailable* noApps() const { return noApps_; }
    kit::ContentUnavailable* noSelection() const { return noSelection_; }
    AppDetailView* detail() const { return detail_; }
    // The menu of a row; the caller owns it.
    std::unique_ptr<QMenu> rowMenu(const AppUsage& app);

signals:
    // A new detail shows, for another app (built a turn after the list's first paint).
    void detailReplaced();

private:
    void render();
    void renderDetail();
    void presentDialogs();

    AppsScreenModel model_;
    AppDatabase& database_;
    platform::Workspace& workspace_;
    kit::Environment environment_;
    QLineEdit* filter_;
    QStackedWidget* listStack_;
    QWidget* progress_;
    kit::ContentUnavailable* noApps_;
    QListView* list_;
    AppsListModel* rows_;
    QStackedWidget* detailStack_;
    kit::ContentUnavailable* noSelection_;
    QPointer<AppDetailView> detail_;
    kit::AfterPaint* detailAfterList_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMessageBox> alert_;
};

}  // namespace kelto
