/*
 * Builds the pages of the settings panes. SettingsForm wraps a frameless scroll area that scrolls
 * only vertically, around one content widget that holds a single column layout. addSection,
 * addText and addWidget each append to the end of that column and parent what they add to the
 * content widget. finish adds a trailing stretch, so it belongs after the last item; anything
 * added later lands below the stretch. The free functions make the standard pieces a pane puts
 * into its sections: wrapped secondary notes, title-and-description rows with a trailing control,
 * buttons, a green "Allowed" label and wheel-guarded pickers.
 */
#include "settings/settings_form.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/kit/colors.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/text_style.h"

namespace kelto::settings {
namespace {

// Event filter that keeps an unfocused widget from acting on the mouse wheel. It marks the event
// ignored as well as filtering it, so Qt's wheel propagation can hand it on to the parent and the
// surrounding scroll area scrolls instead.
class WheelGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            // The cast holds because ignoreWheelUnlessFocused is what installs this filter, and it
            // installs it on a combo box.
            auto* widget = static_cast<QWidget*>(watched);
            if (!widget->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        // Every other event, and any wheel event on a focused widget, reaches the widget
        // unchanged.
        return false;
    }
};

}  // namespace

// The outer layout has zero margins, so the scroll area fills the form. A resizable content widget
// with the horizontal bar turned off follows the viewport's width, so wrapped labels reflow
// instead of scrolling sideways.
SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the tab bar straight to the first control.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    // column_'s parent widget is the content widget, and every add method below parents its items
    // to that widget.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 16, 20, 16);
    column_->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

QVBoxLayout* SettingsForm::addSection(const QString& title) {
    // Replaces lastSection_ on each call, so lastSection() only ever returns the most recently
    // added box.
    lastSection_ = new QGroupBox(kit::mnemonicSafe(title), column_->parentWidget());
    auto* layout = new QVBoxLayout(lastSection_);
    layout->setSpacing(8);
    column_->addWidget(lastSection_);
    return layout;
}

QLabel* SettingsForm::addText(const QString& text, bool secondary) {
    // Wrapped so that long text follows the column's width; `secondary` only changes its colour.
    auto* label = kit::plainLabel(text, column_->parentWidget());
    label->setWordWrap(true);
    if (secondary) kit::setSecondary(label);
    column_->addWidget(label);
    return label;
}

void SettingsForm::addWidget(QWidget* widget) {
    // Reparents the widget into the scrolling content before adding it to the column.
    widget->setParent(column_->parentWidget());
    column_->addWidget(widget);
}

void SettingsForm::finish() {
    // The stretch takes up the spare height below the last item, so the items stay packed at the
    // top. Call this once, after the last item.
    column_->addStretch(1);
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = kit::plainLabel(text, parent);
    label->setWordWrap(true);
    kit::setTextStyle(label, kit::TextStyle::callout);
    kit::setSecondary(label);
    return label;
}

// The text column gets stretch factor 1, so it takes all the spare width and the trailing control
// keeps its own size at the right edge. An empty description adds no note, and a null `trailing`
// gives a row of text only.
QWidget* labelledRow(const QString& title, const QString& description, QWidget* trailing,
                     QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = kit::plainLabel(title, row);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (!description.isEmpty()) texts->addWidget(note(description, row));
    layout->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

QPushButton* button(const QString& title, QWidget* parent) {
    // setAutoDefault(false) keeps the button from becoming a dialog's default, so Return does not
    // press it. The Maximum/Fixed policy keeps it from growing wider than its title needs.
    auto* b = new QPushButton(kit::mnemonicSafe(title), parent);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return b;
}

// `parent` must not be null, because its palette supplies the green. The same colour goes to the
// symbol and, through a style sheet, to the sentence's text.
QWidget* allowedLabel(QWidget* parent) {
    auto* label = new kit::SymbolSentence(kit::TextStyle::body, parent);
    label->setSymbol("checkmark.circle.fill",
                     kit::namedColor(kit::NamedColor::green, parent->palette()));
    label->setText(kit::L("Allowed"));
    label->sentence()->setStyleSheet(
        QStringLiteral("color: %1")
            .arg(kit::namedColor(kit::NamedColor::green, parent->palette()).name()));
    return label;
}

void ignoreWheelUnlessFocused(QComboBox* picker) {
    // StrongFocus means the picker takes focus from Tab and clicks but not from the wheel, so a
    // wheel scroll alone never focuses it and lifts the guard. The guard is a child of the picker
    // and is deleted with it.
    picker->setFocusPolicy(Qt::StrongFocus);
    picker->installEventFilter(new WheelGuard(picker));
}

}  // namespace kelto::settings
