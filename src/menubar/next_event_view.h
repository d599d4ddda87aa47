#pragma once

#include <QWidget>

class QLabel;

namespace kelto {

namespace kit {
class ElidedLabel;
}

class NextEventModel;

// A coloured dot, the event's title and its timing; nothing, taking no room, when no event
// lies within a day.
class NextEventView : public QWidget {
    Q_OBJECT
public:
    explicit NextEventView(NextEventModel& model, QWidget* parent = nullptr);

private:
    void render();

    NextEventModel& model_;
    QLabel* dot_;
    kit::ElidedLabel* title_;
    QLabel* timing_;
};

}  // namespace kelto
