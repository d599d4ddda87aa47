/*
 * Shows the tracking notice model's card as a sentence with its symbol and a left-aligned button,
 * and hides itself while the model has no card. The button's clicks go to the model's press, and
 * every change signal redraws the view from the model's state.
 */
#include "menubar/tracking_notice_view.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "menubar/tracking_notice_model.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/text_style.h"

namespace kelto {

TrackingNoticeView::TrackingNoticeView(TrackingNoticeModel& model, QWidget* parent)
    : CardFrame(parent), model_(model) {
    sentence_ = new kit::SymbolSentence(kit::TextStyle::callout, this);
    column()->addWidget(sentence_);
    button_ = new QPushButton(this);
    kit::setTextStyle(button_, kit::TextStyle::callout);
    column()->addWidget(button_, 0, Qt::AlignLeft);
    connect(button_, &QPushButton::clicked, &model_, &TrackingNoticeModel::press);
    connect(&model_, &TrackingNoticeModel::changed, this, &TrackingNoticeView::render);
    // Drawn once here so the view matches the model before the model's first change signal.
    render();
}

void TrackingNoticeView::render() {
    const auto& state = model_.state();
    setVisible(state.card != TrackingNoticeModel::State::Card::none);
    sentence_->setText(state.sentence);
    sentence_->setSymbol(state.symbol);
    button_->setText(kit::mnemonicSafe(state.button));
}

}  // namespace kelto
