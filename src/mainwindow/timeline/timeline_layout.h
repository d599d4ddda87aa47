#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_event.h"
#include "core/date.h"
#include "mainwindow/timeline/event_slot.h"
#include "mainwindow/timeline/timeline_block.h"
#include "mainwindow/timeline/timeline_column.h"
#include "mainwindow/timeline/timeline_gap.h"
#include "mainwindow/timeline/timeline_grouping.h"
#include "storage/timeline_segment.h"

// How a day of segments and calendar events is laid out on the timeline. Pure functions: sorts
// are stable, ties broken by start and then id.
namespace kelto::TimelineLayout {

// The whole clock hours of the day the hour axis shows: from the hour of the earliest segment,
// event or (on the current day) now to the hour that holds the latest, at least one hour, never
// outside the day. A day with nothing shows 08:00 to 18:00, counted as elapsed hours from its
// start. All-day events never count.
DateInterval visibleRange(const std::vector<TimelineSegment>& segments,
                          const std::vector<CalendarEvent>& events, DateInterval day, Date now,
                          const Calendar& calendar);

// Segments (any order) merged into blocks in start order: a segment joins the block before it
// when app and project agree, it starts at most `minimumDuration` after the block's end, and
// the block or the segment is still shorter than `minimumDuration`.
std::vector<TimelineBlock> blocks(const std::vector<TimelineSegment>& segments,
                                  double minimumDuration);

// One lane per app, largest first; beyond `limit` lanes the smallest apps share the last lane,
// "Other apps". A limit under 1 counts as 1.
std::vector<TimelineColumn> columns(const std::vector<TimelineSegment>& segments, int limit);

// One slot per timed event in (start, id) order; overlapping events share a cluster and take
// the first column free at their start.
std::vector<EventSlot> eventSlots(const std::vector<CalendarEvent>& events);

// The block keyboard navigation moves to from the selection: `step` blocks on from the last
// selected block (back from the first for step <= 0), clamped to the ends; with nothing selected
// the first block (step > 0) or the last. None only without blocks.
std::optional<TimelineBlock> neighbour(const std::set<std::string>& selectedIDs,
                                       const std::vector<TimelineBlock>& blocks, int step);

// The stretches of at least `minimum` seconds between blocks (any order), in time order; none
// before the first block or after the last.
std::vector<TimelineGap> gaps(const std::vector<TimelineBlock>& blocks, double minimum);

// A selection carried into an arrangement of the day (one lane, or `columnLimit` app columns,
// blocks merged at `minimumDuration`): the segments of every block there that holds a selected
// one, so that what is selected is what shows selected.
std::set<std::string> wholeBlocks(const std::set<std::string>& selectedIDs,
                                  const std::vector<TimelineSegment>& segments,
                                  TimelineGrouping grouping, double minimumDuration,
                                  int columnLimit);

// The text of the lane that gathers the smallest apps.
std::string otherAppsTitle();

}  // namespace kelto::TimelineLayout
