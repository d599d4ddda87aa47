/*
 * Builds an exclusive row of checkable, self-painted tool buttons in a layout without margins or
 * spacing, registered in a QButtonGroup by position. The group's ids are the segment indices:
 * idClicked becomes selected, checkedId is the selected index, and setSelectedIndex checks a
 * button while the group's signals are blocked. Each button sizes and paints itself from the
 * palette.
 */
#include "shell/kit/segmented_control.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include "shell/kit/plain_text.h"

namespace kelto::kit {
namespace {

constexpr int kBorder = 1;
constexpr int kIconPaddingX = 8;
constexpr int kTextPaddingX = 14;
constexpr int kPaddingY = 3;

// One segment, painted in the palette's colours: the chosen one stands out in the accent colour
// on light and dark palettes alike. Painted rather than styled by a style sheet, which costs a
// style of its own per control, again at every reparenting.
class SegmentButton : public QToolButton {
public:
    QSize sizeHint() const override {
        ensurePolished();
        const QSize content = icon().isNull()
                                  ? fontMetrics().size(Qt::TextShowMnemonic, text())
                                  : iconSize();
        // Content plus padding and border on both sides: text 40 × 16 gives 40 + 2 × (14 + 1) = 70
        // by 16 + 2 × (3 + 1) = 24.
        return content + QSize(2 * (paddingX() + kBorder), 2 * (kPaddingY + kBorder));
    }
    // The minimum equals the natural size, so a layout does not squeeze a segment.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        const bool chosen = isChecked();
        painter.fillRect(rect(), colours.color(chosen ? QPalette::Highlight : QPalette::Button));
        painter.setPen(colours.color(QPalette::Mid));
        // Shrunk by one pixel on the right and bottom because a 1-pixel-pen drawRect covers one
        // pixel past the width and height.
        painter.drawRect(rect().adjusted(0, 0, -kBorder, -kBorder));
        const QRect inner = rect().adjusted(kBorder + paddingX(), kBorder + kPaddingY,
                                            -(kBorder + paddingX()), -(kBorder + kPaddingY));
        if (!icon().isNull()) {
            // An icon segment draws only its icon, in disabled mode when disabled; its chosen
            // state shows only through the fill.
            icon().paint(&painter, inner, Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
            return;
        }
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setPen(colours.color(group, chosen ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(inner, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

private:
    int paddingX() const { return icon().isNull() ? kTextPaddingX : kIconPaddingX; }
};

}  // namespace

SegmentedControl::SegmentedControl(const QString& label, const std::vector<Segment>& segments,
                                   QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setAccessibleName(label);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* button = new SegmentButton;
        button->setCheckable(true);
        button->setAutoRaise(false);
        if (segments[i].icon.isNull()) {
            // Only the shown text goes through mnemonicSafe; the accessible name below uses the
            // segment text unaltered.
            button->setText(mnemonicSafe(segments[i].text));
        } else {
            button->setIcon(segments[i].icon);
        }
        button->setAccessibleName(segments[i].text);
        if (!segments[i].toolTip.isEmpty()) setPlainToolTip(button, segments[i].toolTip);
        // Ids are positions, so selectedIndex and selected(int) use the vector's indices;
        // checkedId gives -1 only when there are no segments.
        group_->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    if (!segments.empty()) group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::selectedIndex() const { return group_->checkedId(); }

void SegmentedControl::setSelectedIndex(int index) {
    const QSignalBlocker block(group_);
    // An index with no button leaves the selection unchanged.
    if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
}

QToolButton* SegmentedControl::segment(int index) const {
    return static_cast<QToolButton*>(group_->button(index));
}

}  // namespace kelto::kit
