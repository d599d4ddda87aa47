#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QToolButton;

namespace kelto::kit {

// A row of two or more joined, exclusive segments at their natural size, each a symbol or a
// short text with a tooltip; its label is not shown but names it for screen readers.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;  // shown when there is no icon; always the segment's accessible name
        QIcon icon;
        QString toolTip;
    };

    SegmentedControl(const QString& label, const std::vector<Segment>& segments,
                     QWidget* parent = nullptr);

    int selectedIndex() const;
    // Selects a segment without emitting `selected`.
    void setSelectedIndex(int index);
    QToolButton* segment(int index) const;

signals:
    // The user chose a segment.
    void selected(int index);

private:
    QButtonGroup* group_;
};

}  // namespace kelto::kit
