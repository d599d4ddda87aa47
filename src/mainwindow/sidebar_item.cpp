/*
 * Maps each sidebar section to its label key and its symbol name through switches that cover every
 * enumerator.
 */
#include "mainwindow/sidebar_item.h"

namespace kelto {

std::string_view title(SidebarItem item) {
    switch (item) {
        case SidebarItem::today:
            return "Today";
        case SidebarItem::timeline:
            return "Timeline";
        case SidebarItem::apps:
            return "Apps";
        case SidebarItem::projects:
            return "Projects";
        case SidebarItem::reports:
            return "Reports";
        case SidebarItem::search:
            return "Search";
    }
    // Reached only for a value matching no enumerator; it falls back to Timeline's label.
    return "Timeline";
}

std::string_view systemImage(SidebarItem item) {
    switch (item) {
        case SidebarItem::today:
            return "sun.max";
        case SidebarItem::timeline:
            return "calendar.day.timeline.left";
        case SidebarItem::apps:
            return "square.grid.2x2";
        case SidebarItem::projects:
            return "folder";
        case SidebarItem::reports:
            return "chart.bar.xaxis";
        case SidebarItem::search:
            return "magnifyingglass";
    }
    // Same fallback for the symbol: a value matching no enumerator gets Timeline's.
    return "calendar.day.timeline.left";
}

}  // namespace kelto
