/*
 * Lays out the accessibility hint as one column: a caption on how the bus takes effect, a
 * secondary caption with further steps, and a button that calls the relaunch function it was
 * given.
 */
#include "shell/accessibility_relaunch_hint.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/kit/localization.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so the translated words are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    kit::setTextStyle(label, kit::TextStyle::caption);
    return label;
}

}  // namespace

AccessibilityRelaunchHint::AccessibilityRelaunchHint(std::function<void()> relaunch,
                                                     QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(captionLabel(
        kit::L("Already switched the accessibility bus on? Kelto picks it up at its next sample, "
               "without a restart. Applications that were running before join the bus only once "
               "they restart."),
        this));
    auto* secondary = captionLabel(
        kit::L("If that doesn't help, restart the applications you want Kelto to read, or log "
               "out and back in."),
        this);
    kit::setSecondary(secondary);
    layout->addWidget(secondary);
    auto* button = new QPushButton(kit::L("Relaunch Kelto"), this);
    button->setObjectName("relaunch");
    kit::setTextStyle(button, kit::TextStyle::caption);
    // Maximum width keeps the button at its own size rather than the column's.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [relaunch = std::move(relaunch)] { relaunch(); });
    // AlignLeading follows the layout direction, left in a left-to-right language.
    layout->addWidget(button, 0, Qt::AlignLeading);
}

}  // namespace kelto
