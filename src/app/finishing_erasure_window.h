#pragma once

#include <QWidget>

namespace kelto {

class AppDatabase;

// Shown in the main window's place while the start finishes an erasure the user asked for in an
// earlier run: nothing of what it erases may show, and the user sees at once that the program
// runs, what it waits for and how far it has come. Closes when the main window opens.
class FinishingErasureWindow : public QWidget {
    Q_OBJECT
public:
    explicit FinishingErasureWindow(AppDatabase& database, QWidget* parent = nullptr);
};

}  // namespace kelto
