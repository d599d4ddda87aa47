#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QPainter;

namespace kelto::kit {

// Draws the rows of a stock list that name an app: its icon, the row's text on one line (cut
// where the width ends) with a caption line below in the secondary colour, an optional painted
// accessory and a trailing figure in digits of one width, right-aligned in a column of a fixed
// least width so that the figures of all rows line up. Rows marked as headings are drawn as a
// section title instead. Everything is drawn as plain text, mirrored in a right-to-left list.
class IconRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        // QString: the caption line; none draws one line only.
        secondaryRole = Qt::UserRole + 100,
        // QString: the trailing figure.
        trailingRole,
        // QString: the app id whose icon leads the row.
        appIDRole,
        // bool: a section title row.
        headingRole,
    };

    struct Look {
        int iconSize = 16;
        int spacing = 8;
        int lineSpacing = 1;
        int verticalPadding = 4;
        int trailingMinWidth = 0;
        Qt::TextElideMode primaryElide = Qt::ElideRight;
        // Drawn between the texts and the trailing figure, in a box of this size, unless that
        // would leave the texts less than `textMinWidth`.
        QSize accessorySize;
        int textMinWidth = 0;
        std::function<void(QPainter& painter, const QRect& box, const QModelIndex& index)> accessory;
    };

    explicit IconRowDelegate(Look look, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Look look_;
};

}  // namespace kelto::kit
