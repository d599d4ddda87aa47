/*
 * Shows the model's state either as a row with app icon, names and running clock, or as a symbol
 * sentence, and hides itself when the state is hidden. The constructor builds both parts once.
 * render runs at the start and on every changed signal; it only toggles visibility and fills in
 * texts, so nothing is rebuilt while the clock ticks.
 */
#include "menubar/current_activity_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "menubar/current_activity_model.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/text_style.h"

namespace kelto {

CurrentActivityView::CurrentActivityView(CurrentActivityModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    activity_ = new QWidget(this);
    auto* row = new QHBoxLayout(activity_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The icon starts with no app; render sets one.
    icon_ = new kit::AppIconView({}, 32, activity_);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    appName_ = new kit::ElidedLabel(Qt::ElideRight, activity_);
    kit::setTextStyle(appName_, kit::TextStyle::headline);
    // The app name loses its end when too long, the window title its middle, so both ends of a
    // title stay readable.
    title_ = new kit::ElidedLabel(Qt::ElideMiddle, activity_);
    kit::setTextStyle(title_, kit::TextStyle::caption);
    kit::setSecondary(title_);
    names->addWidget(appName_);
    names->addWidget(title_);
    // Stretch 1 gives the names the free width, so they elide before the clock is squeezed.
    row->addLayout(names, 1);
    row->addSpacing(8);
    elapsed_ = new QLabel(activity_);
    // Monospaced digits keep the clock's width steady as its figures change every second.
    elapsed_->setFont(kit::monospacedDigits(elapsed_->font()));
    kit::setSecondary(elapsed_);
    row->addWidget(elapsed_, 0, Qt::AlignVCenter);
    stack->addWidget(activity_);

    message_ = new kit::SymbolSentence(kit::TextStyle::body, this);
    message_->setSecondary();
    stack->addWidget(message_);

    connect(&model_, &CurrentActivityModel::changed, this, &CurrentActivityView::render);
    render();
}

void CurrentActivityView::render() {
    using Kind = CurrentActivityModel::State::Kind;
    const auto& state = model_.state();
    // Outside work hours the whole widget is hidden, not just its parts.
    setVisible(state.kind != Kind::hidden);
    activity_->setVisible(state.kind == Kind::activity);
    message_->setVisible(state.kind == Kind::message);
    if (state.kind == Kind::activity) {
        icon_->setAppID(state.appID);
        appName_->setFullText(state.appName);
        // A missing title hides its line rather than leaving an empty one.
        title_->setVisible(state.title.has_value());
        title_->setFullText(state.title.value_or(QString()));
        elapsed_->setText(state.elapsed);
        // Screen readers get one name for the row, joining app, title and elapsed time; a missing
        // title leaves two spaces in between.
        activity_->setAccessibleName(state.appName + QLatin1Char(' ') +
                                     state.title.value_or(QString()) + QLatin1Char(' ') +
                                     state.elapsed);
    } else if (state.kind == Kind::message) {
        // The symbol is tinted with the palette's placeholder colour as it stands at this render.
        message_->setSymbol(state.symbol, palette().color(QPalette::PlaceholderText));
        message_->setText(state.message);
    }
}

}  // namespace kelto
