#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace kelto {

namespace kit {
class AppIconView;
}

class CurrentActivityModel;
class ElidedLabel;

// The activity being recorded (app icon, name, window title, running clock) or the status
// sentence; empty outside work hours.
class CurrentActivityView : public QWidget {
    Q_OBJECT
public:
    explicit CurrentActivityView(CurrentActivityModel& model, QWidget* parent = nullptr);

private:
    void render();

    CurrentActivityModel& model_;
    QWidget* activity_;
    kit::AppIconView* icon_;
    ElidedLabel* appName_;
    ElidedLabel* title_;
    QLabel* elapsed_;
    QWidget* message_;
    QLabel* symbol_;
    QLabel* messageText_;
};

}  // namespace kelto
