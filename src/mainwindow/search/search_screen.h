#pragma once

#include <functional>

#include "mainwindow/section_screen.h"
#include "mainwindow/search/search_screen_model.h"

class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kelto {

class SearchResultsModel;
namespace kit {
class ContentUnavailable;
}

// The Search section: the field, then a prompt, the hits grouped by day or "no results". A hit
// opens its day on the Timeline. Renders the model's State and hands the typing back.
class SearchScreen : public SectionScreen {
    Q_OBJECT
public:
    SearchScreen(AppDatabase& database, kit::Environment environment,
                 std::function<void(Date day)> onOpenDay, QWidget* parent = nullptr);
    ~SearchScreen() override;

    static SectionScreenFactory factory();

    // Each new token puts the focus into the field.
    void setSearchFocusToken(std::int64_t token) override;

    SearchScreenModel& model() { return model_; }
    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QListView* results() const { return list_; }
    QWidget* shownContent() const;
    kit::ContentUnavailable* noResults() const { return noResults_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void open(const QModelIndex& index);

    SearchScreenModel model_;
    std::function<void(Date)> onOpenDay_;
    QLineEdit* field_;
    QToolButton* clear_;
    QStackedWidget* content_;
    kit::ContentUnavailable* prompt_;
    QListView* list_;
    SearchResultsModel* rows_;
    kit::ContentUnavailable* noResults_;
    bool focused_ = false;
};

}  // namespace kelto
