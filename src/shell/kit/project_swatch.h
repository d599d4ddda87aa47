#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

#include "core/project.h"

class QPainter;

namespace kelto::kit {

// A project's mark wherever it is named: its icon symbol in its colour, or a dot of that
// colour when it has no icon, in a square of size + 2 points. A colour text that is not six
// hexadecimal digits draws gray; an icon name outside the symbol table leaves the square empty
// (the square keeps its size so neighbouring texts stay aligned). Not announced to
// accessibility: rows are described by their texts.
class ProjectSwatch : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultSize = 12;  // list rows, report totals; 26 detail header, 8 inspector

    explicit ProjectSwatch(const Project& project, double size = defaultSize,
                           QWidget* parent = nullptr);

    void setProject(const Project& project);
    double swatchSize() const { return size_; }

    QSize sizeHint() const override;

    // The colour of a stored colour text, or the standard gray.
    static QColor color(std::string_view colorHex);
    // The side of the square: size + 2.
    static double frameSide(double size) { return size + 2; }
    // Draws the mark of `size` centred in `frame` (for item delegates and painted rows).
    static void paint(QPainter& painter, const QRectF& frame, std::string_view colorHex,
                      const std::optional<std::string>& icon, double size = defaultSize);
    // The mark as an icon, for labels and menu items.
    static QIcon icon(const Project& project, double size = defaultSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string colorHex_;
    std::optional<std::string> icon_;
    double size_;
};

}  // namespace kelto::kit
