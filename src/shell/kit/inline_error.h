#pragma once

#include <QLabel>

namespace kelto::kit {

// The red line under a form that says what went wrong ("Couldn't write the file: …"): plain
// text, wrapped, hidden while there is no error. Its red follows light and dark palettes.
class InlineError : public QLabel {
    Q_OBJECT
public:
    explicit InlineError(QWidget* parent = nullptr);

    // An empty text hides the line.
    void setError(const QString& text);
    void clear() { setError({}); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
};

}  // namespace kelto::kit
