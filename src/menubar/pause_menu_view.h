#pragma once

#include <QWidget>

#include <vector>

namespace kelto {

class MenuRow;
class PauseMenuModel;

// "Resume Tracking" while paused; otherwise the expanding "Pause Tracking" header with its
// four choices.
class PauseMenuView : public QWidget {
    Q_OBJECT
public:
    explicit PauseMenuView(PauseMenuModel& model, QWidget* parent = nullptr);

    MenuRow* header() const { return header_; }
    MenuRow* resumeRow() const { return resume_; }
    const std::vector<MenuRow*>& choiceRows() const { return choices_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    // The choices stand in from the side the rows begin on, which layouts do not mirror.
    void indentChoices();

    PauseMenuModel& model_;
    MenuRow* resume_;
    MenuRow* header_;
    QWidget* list_;
    std::vector<MenuRow*> choices_;
};

}  // namespace kelto
