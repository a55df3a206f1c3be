// The day view: one day of the members of the current display list side by
// side (day memos, all-day entries, a half-hour time grid), and its compact
// form on the top page. The pieces the week and month views share with it
// (the tab row, the entry link, the view parameters) are declared here too.
#ifndef CORVANE_SCHEDULE_DAY_VIEW_H_
#define CORVANE_SCHEDULE_DAY_VIEW_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "schedule/entry.h"
#include "schedule/store.h"

namespace corvane {

// --- Request parameters that end up in links -----------------------------
// Every value taken from the request is checked for its shape before it is
// written into a link, so that no request can smuggle markup or script into
// a page.

// "date" of the query when it is an existing date, else today.
std::string ViewDate(const RequestContext& ctx);
// A display-list number: 1 to 4 decimal digits.
bool IsDispNumber(std::string_view disp);
// A page name a form may return to: letters, digits, '_' and '/' only, not
// starting with '/'. Anything else gives `fallback`.
std::string ReturnPage(const std::string* page, std::string_view fallback);

// --- The time grid -------------------------------------------------------

// The largest number of timed entries running at one slot s, begin <= s <
// end (an entry runs at s when its begin <= s < its end); at least 1.
int ColumnWidth(const ScheduleEntries& entries, int begin, int end);

// One cell a member's column writes into a row of the grid.
struct GridCell {
  int entry = -1;   // index into the column's entries; -1 for an empty cell
  int rowspan = 1;  // an entry's rows, cut to the grid
  int colspan = 1;  // an empty cell when nothing runs: the column's width
};

// The cells of one column for every row begin .. end-1 (index 0 is the row
// of `begin`). Each timed entry appears once, in the first row of the grid
// where it runs, spanning the rows it runs in; entries from before the grid
// start in its first row. Rows where entries run are filled up with empty
// cells to `width`; rows where none runs get one empty cell `width` wide.
std::vector<std::vector<GridCell>> LayoutColumn(const ScheduleEntries& entries, int begin, int end, int width);

// The hour shown at the left of the grid for an even slot; with `ampm` the
// afternoon hours count from 1 again (13:00 is "1").
std::string HourLabel(int slot, bool ampm);

// --- Pieces shared by the calendar views ---------------------------------

// The tab row of the day, week, month and options pages: `current` 0 (day),
// 1 (week), 2 (month) or 3 (options) in bold, the others linked with the
// date and display list; then the help link. One table row `colspan` wide.
void WriteScheduleTabs(RequestContext& ctx, int current, std::string_view date, std::string_view disp, int colspan);

// The link of an entry in a view. A private entry of a calendar the viewer
// may not write is only "?" and the category icon. `page` is the view to
// return to ("schedule/day", "schedule/week", "schedule/month",
// "today/index").
std::string EntryLink(const RequestContext& ctx, const ScheduleEntry& entry, std::string_view member,
                      std::string_view date, std::string_view disp, std::string_view page, bool viewerMayWrite);

// The link of one day memo: to its edit page when `owner` is the viewer, to
// its read-only page otherwise.
std::string MemoLink(const RequestContext& ctx, std::string_view owner, std::string_view viewer,
                     std::string_view memoDate, const ScheduleEntry& memo, std::string_view page,
                     std::string_view date);
// The links of every memo of `owner` that falls on the date (fixed date,
// weekday ordinal, last weekday of the month), in that order.
std::string DayMemoLinks(const RequestContext& ctx, const ScheduleStore& store, std::string_view owner,
                         std::string_view viewer, std::string_view date, std::string_view page);

// --- The page ------------------------------------------------------------

// The tag "schedule_day" for the logged-in `user`: the day view, or its
// compact form when the query has "scheduletop" = "on".
void WriteDayView(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_DAY_VIEW_H_
