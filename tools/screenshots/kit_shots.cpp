// The kit's own drawings: the symbol table and the empty state.

#include <QGridLayout>
#include <QLabel>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "projects/project_palette.h"
#include "shell/kit/app_icon_view.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/project_swatch.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"
#include "shot.h"
#include "theme_icons.h"

namespace kelto::shots {
namespace {

using kit::L;

// Each symbol in the table becomes a 20-pixel icon beside its name in caption style, four symbols
// to a row. The shot gives no size, so the runner sizes it from its size hint.
const Registrar symbolSheet("kit-symbols", [](Context&) {
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sheet.get());
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int index = 0;
    const int columns = 4;
    for (const auto& entry : kit::symbolTable()) {
        auto* icon = new QLabel;
        icon->setPixmap(kit::symbolIcon(entry.symbol).pixmap(20, 20));
        // The name is built from the entry's pointer and length, so it does not depend on a
        // terminating zero.
        auto* name = kit::plainLabel(QString::fromLatin1(entry.symbol.data(),
                                                         static_cast<qsizetype>(entry.symbol.size())));
        kit::setTextStyle(name, kit::TextStyle::caption);
        // Each symbol takes two grid columns, icon then name. For example, index 5 lands in row 5
        // / 4 = 1 and column (5 % 4) * 2 = 2, so its icon sits in column 2 and its name in column
        // 3.
        const int row = index / columns;
        const int column = (index % columns) * 2;
        grid->addWidget(icon, row, column);
        grid->addWidget(name, row, column + 1);
        ++index;
    }
    return Shot{std::move(sheet), {}, {}};
});

// The view gets a title, a symbol name and a message, and is shown at a fixed 480 by 320 rather
// than at its size hint.
const Registrar emptyState("kit-content-unavailable", [](Context&) {
    auto view = std::make_unique<kit::ContentUnavailable>(
        L("Search Your Activity"), "magnifyingglass",
        L("Find the day you worked on something by its app, website, file or window title."));
    // Filling the background paints the palette's window colour behind the view, so the light and
    // dark passes differ in the grab.
    view->setAutoFillBackground(true);
    return Shot{std::move(view), {480, 320}, {}};
});

// The busy indicator at both sizes, a few steps apart.
const Registrar busy("kit-busy-indicators", [](Context&) {
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(sheet.get());
    // Both sizes sit side by side in one row. The 120 by 60 sheet leaves them a little room on
    // either side.
    for (auto size : {kit::BusyIndicator::Size::regular, kit::BusyIndicator::Size::small}) {
        row->addWidget(new kit::BusyIndicator(size));
    }
    return Shot{std::move(sheet), {120, 60}, {}};
});

// The text styles, the secondary colour and digits of one width.
const Registrar textStyles("kit-text-styles", [](Context&) {
    // Pairs the name shown in a row with the style that row is drawn in.
    struct Style {
        const char* name;
        kit::TextStyle style;
    };
    const Style styles[] = {
        {"Large Title", kit::TextStyle::largeTitle}, {"Title", kit::TextStyle::title},
        {"Title 2", kit::TextStyle::title2},         {"Title 3", kit::TextStyle::title3},
        {"Headline", kit::TextStyle::headline},      {"Body", kit::TextStyle::body},
        {"Callout", kit::TextStyle::callout},        {"Subheadline", kit::TextStyle::subheadline},
        {"Footnote", kit::TextStyle::footnote},      {"Caption", kit::TextStyle::caption},
        {"Caption 2", kit::TextStyle::caption2},
    };
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sheet.get());
    int row = 0;
    // Each row shows three things: the style's own name in that style, a dimmed sample in the same
    // style, and a clock-like string in the style's font with monospaced digits. The narrow 1s and
    // wide 8s would show any uneven digit widths.
    for (const auto& s : styles) {
        auto* name = kit::plainLabel(QString::fromLatin1(s.name));
        kit::setTextStyle(name, s.style);
        auto* secondary = kit::plainLabel(L("Secondary 1h 05m"));
        kit::setTextStyle(secondary, s.style);
        kit::setSecondary(secondary);
        auto* digits = kit::plainLabel(QStringLiteral("11:11 · 88:88"));
        digits->setFont(kit::monospacedDigits(kit::font(s.style)));
        grid->addWidget(name, row, 0);
        grid->addWidget(secondary, row, 1);
        grid->addWidget(digits, row, 2);
        ++row;
    }
    return Shot{std::move(sheet), {}, {}};
});

// The sixteen project icons and a dot in palette colours, at the three sizes the screens use,
// then the gray of a bad colour and the empty square of an unknown icon.
const Registrar swatches("kit-project-swatches", [](Context&) {
    const char* icons[] = {"folder", "briefcase", "hammer", "chevron.left.forwardslash.chevron.right",
                           "paintbrush", "doc.text", "book", "graduationcap", "person.2",
                           "megaphone", "cart", "chart.bar", "wrench.and.screwdriver", "leaf",
                           "house", "star"};
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(sheet.get());
    // There is one row per size, and the number at its head is that size.
    for (double size : {8.0, 12.0, 26.0}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* label = kit::plainLabel(QString::number(size));
        kit::setSecondary(label);
        label->setFixedWidth(24);
        row->addWidget(label);
        // A project with a colour and no icon is drawn as the plain dot.
        Project dot;
        dot.colorHex = "#0090FF";
        row->addWidget(new kit::ProjectSwatch(dot, size));
        for (std::size_t i = 0; i < std::size(icons); ++i) {
            Project p;
            // Icon i takes palette colour i modulo the palette's length, so a palette shorter than
            // the icon list repeats from its first colour.
            p.colorHex = std::string(ProjectPalette::colors[i % ProjectPalette::colors.size()]);
            p.icon = icons[i];
            row->addWidget(new kit::ProjectSwatch(p, size));
        }
        Project gray;
        // This colour is not valid hex, and the same project is shown twice: first without an
        // icon, then with one.
        gray.colorHex = "#GG0000";
        row->addWidget(new kit::ProjectSwatch(gray, size));
        gray.icon = "folder";
        row->addWidget(new kit::ProjectSwatch(gray, size));
        // The colour is valid but the icon name is not a known one.
        Project unknown;
        unknown.colorHex = "#E5484D";
        unknown.icon = "no.such.symbol";
        row->addWidget(new kit::ProjectSwatch(unknown, size));
        // Text after the swatches shows how they line up with a label in the same row.
        auto* after = kit::plainLabel(L("Client A"));
        row->addWidget(after);
        // The stretch keeps the swatches packed at the start of the row instead of spread across
        // it.
        row->addStretch(1);
        rows->addLayout(row);
    }
    return Shot{std::move(sheet), {}, {}};
});

// App icons from a theme name and a file, and the placeholder of an unknown app.
const Registrar appIcons("kit-app-icons", [](Context&) {
    // This replaces the source for app icons everywhere in the process; the popover shots set
    // their own. One entry is a theme name, one a file path, and "unknown.app" has no entry at
    // all.
    kit::AppIcons::setSource(themeIcons({{"org.example.Browser", "web-browser-symbolic"},
                                         {"org.example.Terminal", "utilities-terminal-symbolic"},
                                         {"org.example.Missing", "/nonexistent/icon.png"}}));
    auto sheet = std::make_unique<QWidget>();
    sheet->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(sheet.get());
    for (const char* id : {"org.example.Browser", "org.example.Terminal", "org.example.Missing",
                           "unknown.app"}) {
        auto* row = new QHBoxLayout;
        // Every app is shown at three sizes, followed by its id.
        for (double size : {16.0, 18.0, 32.0}) row->addWidget(new kit::AppIconView(id, size));
        row->addWidget(kit::plainLabel(QString::fromLatin1(id)));
        row->addStretch(1);
        rows->addLayout(row);
    }
    return Shot{std::move(sheet), {}, {}};
});

}  // namespace
}  // namespace kelto::shots
