#include "shell/accessibility_relaunch_hint.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelto {
namespace {

QLabel* captionLabel(const QString& text, bool secondary, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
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
        tr("Already switched the accessibility bus on? Kelto, like some other applications, "
           "picks it up only after it restarts."),
        false, this));
    layout->addWidget(captionLabel(
        tr("If that doesn't help, restart the applications you want Kelto to read, or log out "
           "and back in."),
        true, this));
    auto* button = new QPushButton(tr("Relaunch Kelto"), this);
    button->setObjectName("relaunch");
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    button->setFont(font);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [relaunch = std::move(relaunch)] { relaunch(); });
    layout->addWidget(button, 0, Qt::AlignLeading);
}

}  // namespace kelto
