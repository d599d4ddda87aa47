/*
 * Turns matched calendar meetings into per-day slices and then into time adjustments. slices drops
 * unusable events, orders the rest, lets earlier matched meetings keep overlaps, clips to the
 * optional window and cuts each free part at local midnights with an ICU calendar; adjustments
 * sweeps those slices once against the sorted activity, adding each slice's length and subtracting
 * the activity it overlaps.
 */
#include "core/meeting_attribution.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <cmath>

#include "core/day_key.h"

namespace kelto::MeetingAttribution {
namespace {

bool isFinite(Date d) {
    return std::isfinite(secondsSince1970(d));
}

struct Piece {
    std::string day;
    Date start;
    Date end;
};

// Cuts an interval at each local midnight of the calendar. A day end the calendar cannot
// compute leaves the rest of the interval whole.
class MidnightSplitter {
public:
    // split moves its own ICU calendar through setTime, clear and set, so one splitter must not be
    // used by two callers at once.
    explicit MidnightSplitter(const Calendar& calendar)
        : calendar_(calendar), cal_(calendar.makeIcuCalendar()) {}

    std::vector<Piece> split(Date start, Date end) {
        std::vector<Piece> out;
        for (Date cursor = start; cursor < end;) {
            UErrorCode status = U_ZERO_ERROR;
            cal_->setTime(secondsSince1970(cursor) * 1000.0, status);
            const int32_t year = cal_->get(UCAL_EXTENDED_YEAR, status);
            const int32_t month = cal_->get(UCAL_MONTH, status);
            const int32_t day = cal_->get(UCAL_DATE, status);
            if (U_FAILURE(status)) {
                out.push_back({DayKey::string(cursor, calendar_), cursor, end});
                break;
            }
            cal_->clear();
            cal_->set(UCAL_EXTENDED_YEAR, year);
            cal_->set(UCAL_MONTH, month);
            // Day + 1 past a month's end rolls into the next month when the calendar is lenient,
            // ICU's default: Jan 31 gives DATE 32, read as Feb 1 at 00:00 local, the day's end.
            cal_->set(UCAL_DATE, day + 1);
            const UDate next = cal_->getTime(status);
            const Date dayEnd = U_SUCCESS(status) ? dateFromSecondsSince1970(next / 1000.0) : end;
            const Date pieceEnd = std::min(dayEnd, end);
            // A day end not after the cursor, NaN included, would loop forever; the loop stops
            // instead.
            if (!(pieceEnd > cursor)) break;
            // ICU months count from 0, so month 11 is written as 12.
            out.push_back({DayKey::format(year, month + 1, day), cursor, pieceEnd});
            cursor = pieceEnd;
        }
        return out;
    }

private:
    const Calendar& calendar_;
    std::unique_ptr<icu::Calendar> cal_;
};

}  // namespace

std::vector<Slice> slices(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                          const Calendar& calendar, const std::optional<DateInterval>& within) {
    std::vector<const CalendarEvent*> meetings;
    for (const CalendarEvent& e : events) {
        if (!e.isAllDay && isFinite(e.start) && isFinite(e.end) && e.end > e.start) {
            meetings.push_back(&e);
        }
    }
    // Ties in start go by id, so the same meeting keeps an overlap on every run.
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const CalendarEvent* a, const CalendarEvent* b) {
                         if (a->start != b->start) return a->start < b->start;
                         return a->id < b->id;
                     });

    // Meetings come in start order, so what earlier matched meetings claimed of a later one is
    // always its beginning, up to the latest end claimed so far.
    std::vector<Slice> out;
    MidnightSplitter splitter(calendar);
    std::optional<Date> claimedUntil;
    for (const CalendarEvent* m : meetings) {
        auto match = rules.match(RuleSubject{.calendarEventTitle = m->title});
        // An unmatched meeting claims nothing, so it never shortens a later matched one.
        if (!match) continue;
        // Matched A 9:00-10:00 then B 9:30-11:00: B's free part is 10:00-11:00.
        Date freeStart = claimedUntil ? std::max(m->start, *claimedUntil) : m->start;
        Date freeEnd = m->end;
        if (within) {
            freeStart = std::max(freeStart, within->start);
            freeEnd = std::min(freeEnd, within->end);
        }
        // Clipping can leave start at or after end; split then returns no pieces.
        for (Piece& part : splitter.split(freeStart, freeEnd)) {
            out.push_back({std::move(part.day), match->projectID, part.start, part.end});
        }
        // The claim uses the meeting's full end, not the clipped one.
        claimedUntil = claimedUntil ? std::max(*claimedUntil, m->end) : m->end;
    }
    return out;
}

Adjustments adjustments(const std::vector<CalendarEvent>& events, const RuleSet& rules,
                        const std::vector<Activity>& activity, const Calendar& calendar,
                        const std::optional<DateInterval>& within) {
    Adjustments result;
    const std::vector<Slice> all = slices(events, rules, calendar, within);
    if (all.empty()) return result;

    // Only intervals of positive length can overlap anything.
    std::vector<const Activity*> pending;
    for (const Activity& a : activity) {
        if (a.end > a.start) pending.push_back(&a);
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Activity* a, const Activity* b) { return a->start < b->start; });

    // Slices are disjoint and ascending: sweep them once, keeping the activity that has begun
    // and not yet ended.
    std::vector<const Activity*> open;
    size_t next = 0;
    for (const Slice& slice : all) {
        auto& day = result[slice.day];
        // A 30-minute slice adds 1800 seconds to its project on its day.
        day[slice.projectID] += secondsBetween(slice.start, slice.end);
        // Activity is sorted by start, so each one joins open once, when a slice ends after it
        // begins.
        while (next < pending.size() && pending[next]->start < slice.end) {
            open.push_back(pending[next++]);
        }
        // An activity ending at or before this slice's start cannot reach later slices either,
        // since they lie further on.
        std::erase_if(open, [&](const Activity* a) { return !(a->end > slice.start); });
        for (const Activity* a : open) {
            const double overlap =
                secondsBetween(std::max(slice.start, a->start), std::min(slice.end, a->end));
            // Slice 10:00-11:00 for P and activity 10:30-12:00 on Q give P +3600 and Q -1800; Q
            // stays open for the next slice.
            if (overlap > 0) day[a->projectID] -= overlap;
        }
    }
    return result;
}

}  // namespace kelto::MeetingAttribution
