#pragma once

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace kelto {

class PastActivityUpdates;

// How the main window shows the rules being applied to past activity: a busy indicator and
// "Updating past activity…" at the foot of the sidebar while a walk runs, whatever the screen,
// and what ended walks tell in an alert over the window, one at a time, oldest first. A notice
// goes from the updates only once the user dismisses it: one that arrives while no main window
// is open, or whose alert goes with the window, shows the next time the window does.
class PastActivityStatus : public QWidget {
public:
    // `updates` outlives the status; `window` is the main window it sits in.
    PastActivityStatus(PastActivityUpdates& updates, QWidget* window, QWidget* parent = nullptr);
    ~PastActivityStatus() override;

    // The alert of the oldest notice while it is up.
    QMessageBox* noticeAlert() const;
    // The title of that alert.
    static QString noticeTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    PastActivityUpdates& updates_;
    QWidget* window_;
    QPointer<QMessageBox> alert_;
};

}  // namespace kelto
