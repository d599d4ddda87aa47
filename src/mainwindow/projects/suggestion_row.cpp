/*
 * A list row offering to create a suggested project. Its three elided labels and two buttons are
 * built once, and each button's click calls the callback it was given. setTexts fills the labels
 * later. The root label sits in its own box, which carries the root as a tooltip.
 */
#include "mainwindow/projects/suggestion_row.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/kit/elided_label.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

// Title and detail are cut at the end, the root in the middle, so both ends of the root stay
// visible.
SuggestionRow::SuggestionRow(std::function<void()> onCreate, std::function<void()> onDismiss,
                             QWidget* parent)
    : QWidget(parent),
      title_(new kit::ElidedLabel(Qt::ElideRight)),
      detail_(new kit::ElidedLabel(Qt::ElideRight)),
      root_(new kit::ElidedLabel(Qt::ElideMiddle)),
      create_(new QPushButton(kit::L("Create Project"))),
      dismiss_(new QPushButton(kit::L("Not Now"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    title_->setFont(kit::font(kit::TextStyle::body, kit::Weight::medium));
    for (auto* caption : {detail_, root_}) {
        kit::setTextStyle(caption, kit::TextStyle::caption);
        kit::setSecondary(caption);
    }
    // The root's hover help is the root, also where it fits.
    auto* rootBox = new QWidget;
    // Adding root_ to this layout makes rootBox its parent, which setTexts relies on to find where
    // the tooltip goes.
    auto* rootLine = new QHBoxLayout(rootBox);
    rootLine->setContentsMargins(0, 0, 0, 0);
    rootLine->addWidget(root_);
    column->addWidget(title_);
    column->addWidget(detail_);
    column->addWidget(rootBox);
    auto* buttons = new QHBoxLayout;
    for (auto* button : {create_, dismiss_}) {
        kit::setTextStyle(button, kit::TextStyle::callout);
        // Keeps either button from becoming a dialog's default button and taking the Return key.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    dismiss_->setFlat(true);
    // The stretch after the buttons packs them at the leading edge.
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Each callback is moved into its lambda. Using `this` as the context ends the connection when
    // the row is destroyed.
    connect(create_, &QPushButton::clicked, this, [onCreate = std::move(onCreate)] { onCreate(); });
    connect(dismiss_, &QPushButton::clicked, this,
            [onDismiss = std::move(onDismiss)] { onDismiss(); });
}

void SuggestionRow::setTexts(const QString& title, const QString& detail, const QString& root) {
    title_->setFullText(title);
    detail_->setFullText(detail);
    root_->setFullText(root);
    kit::setPlainToolTip(root_->parentWidget(), root);
}

}  // namespace kelto
