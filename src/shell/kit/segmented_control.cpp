#include "shell/kit/segmented_control.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include "shell/kit/plain_text.h"

namespace kelto::kit {

SegmentedControl::SegmentedControl(const QString& label, const std::vector<Segment>& segments,
                                   QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setAccessibleName(label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QToolButton;
        button->setCheckable(true);
        button->setAutoRaise(false);
        if (segments[i].icon.isNull()) {
            button->setText(mnemonicSafe(segments[i].text));
        } else {
            button->setIcon(segments[i].icon);
        }
        button->setAccessibleName(segments[i].text);
        if (!segments[i].toolTip.isEmpty()) setPlainToolTip(button, segments[i].toolTip);
        group_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    if (!segments.empty()) group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chosen segment stands out in the accent colour on light and dark palettes alike.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); padding: 2px 8px; background: palette(button); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
}

int SegmentedControl::selectedIndex() const { return group_->checkedId(); }

void SegmentedControl::setSelectedIndex(int index) {
    const QSignalBlocker block(group_);
    if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
}

QToolButton* SegmentedControl::segment(int index) const {
    return static_cast<QToolButton*>(group_->button(index));
}

}  // namespace kelto::kit
