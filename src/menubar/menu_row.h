#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <string>

class QAction;

namespace kelto {

// A row of the popover that acts as a button: an optional symbol, then the title, the whole
// width of the column and the whole rectangle clickable, highlighted under the pointer like a
// menu item. The title is drawn literally ("&" is no mnemonic, markup no markup).
class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit MenuRow(const QString& title, std::string symbol = {}, QWidget* parent = nullptr);
    // A row that shows an action (its text, "symbol" property and enabled state, as they
    // change) and triggers it when clicked, after `before` (closing the popover).
    MenuRow(QAction* action, std::function<void()> before, QWidget* parent = nullptr);

    void setTitle(const QString& title, std::string symbol);
    const QString& title() const { return title_; }
    // A small symbol at the trailing edge, optionally turned a quarter to the right (the
    // disclosure chevron of an expanding header).
    void setTrailingSymbol(std::string symbol, bool turned);
    bool isTrailingSymbolTurned() const { return trailingTurned_; }
    // A text at the trailing edge in the secondary colour, such as the row's shortcut.
    void setTrailingText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString title_;
    std::string symbol_;
    std::string trailing_;
    bool trailingTurned_ = false;
    QString trailingText_;
};

}  // namespace kelto
