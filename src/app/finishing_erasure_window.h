#pragma once

#include <QWidget>

namespace kelto {

class AppDatabase;

// Shown in the main window's place while an erasure the user asked for runs (one the start
// finishes for an earlier run, or one confirmed in Settings): nothing of what it erases may
// show, and the user sees at once that the program runs, what it waits for (another program's
// lock, too) and how far it has come. Closes when the main window opens.
class FinishingErasureWindow : public QWidget {
    Q_OBJECT
public:
    enum class Erasure { leftByAnEarlierRun, askedNow };
    FinishingErasureWindow(AppDatabase& database, Erasure erasure, QWidget* parent = nullptr);
};

}  // namespace kelto
