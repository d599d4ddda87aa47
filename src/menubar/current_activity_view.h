#pragma once

#include <QWidget>

class QLabel;

namespace kelto {

namespace kit {
class AppIconView;
class ElidedLabel;
class SymbolSentence;
}  // namespace kit

class CurrentActivityModel;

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
    kit::ElidedLabel* appName_;
    kit::ElidedLabel* title_;
    QLabel* elapsed_;
    kit::SymbolSentence* message_;
};

}  // namespace kelto
