// The week view: Monday to Sunday of the members of the current display list
// side by side, each day in a morning and an afternoon row. The month view
// is built on the same frame (the parameters, the display-list row, the
// member row, the column maps and the day colours), declared here too.
#ifndef CORVANE_SCHEDULE_WEEK_VIEW_H_
#define CORVANE_SCHEDULE_WEEK_VIEW_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "schedule/entry.h"
#include "schedule/store.h"
#include "schedule/view_common.h"
#include "storage/name_value_list.h"
#include "storage/text.h"

namespace corvane {

// --- Date arithmetic users see ----------------------------------------------

// The Monday on or before a date (a Sunday belongs to the week that began six
// days earlier), normalised across month and year ends.
DateInfo WeekMonday(int year, int month, int day);
// The seven days of that week, Monday first.
std::vector<DateInfo> WeekOf(int year, int month, int day);
// The same day number `months` months away. A day the target month does not
// have becomes its last day, so that the 31st never skips a month (31 March
// back one month is 28 or 29 February, not 3 March).
DateInfo ShiftMonthClamped(int year, int month, int day, int months);
// The Mondays of the weeks a month's calendar draws: the Monday on or before
// the 1st, then every following Monday that lies in the month (four, five or
// six weeks).
std::vector<DateInfo> MonthWeekMondays(int year, int month);

// A day off for the viewer: one of his weekly days off, or a holiday the
// administrator's memos mark off.
bool IsDayOff(const ScheduleStore& store, const std::array<bool, 7>& offDays, const DateInfo& day);

// --- Entry labels --------------------------------------------------------------

// The time in front of an entry of the week view: "終日" for all-day entries;
// otherwise the begin slot as "%d:%.2d", with the 12-hour option "%d:%.2dam"
// in the morning row (12:00 is "12:00am") and "%d:%.2dpm" with the hour less
// 12 in the afternoon row (12:30 is "0:30pm").
std::string WeekTimeLabel(const ScheduleEntry& entry, bool ampm);
// The morning row holds the entries that begin at 12:00 or earlier (all-day
// entries too), the afternoon row those from 12:30 to 24:00.
bool InMorningRow(const ScheduleEntry& entry);
bool InAfternoonRow(const ScheduleEntry& entry);

// --- The frame of the week and month views ----------------------------------------

struct ViewColumn {
  std::string member;  // as listed
  bool known = false;  // a member id of a sound shape: its calendar is read
  std::string name, furigana;
  bool mayWrite = false;
};

// What the week and month views read before they write anything.
struct MultiDayView {
  std::string user;
  std::string page;  // "schedule/week" or "schedule/month"
  std::string date;  // the 8-digit date asked for (today without one)
  DateInfo day;      // the same date
  std::string disp;  // the display list number in use
  std::string memberList;
  std::vector<ViewColumn> columns;
  Record options;
  bool ampm = true;
  std::array<bool, 7> offDays{};
};

// The date and display list of the query (display list: the query's "disp",
// else the options' "Disp", else "0"; nothing is written), the columns of
// that list (the user alone when the list is missing or empty) and the
// viewer's options.
MultiDayView PrepareMultiDayView(const RequestContext& ctx, const ScheduleStore& store, const std::string& user,
                                 std::string_view page);

// The row to switch, save, delete and rename display lists, `colspan` wide.
void WriteMultiDayListRow(RequestContext& ctx, const MultiDayView& v, int colspan);
// The row of the member headers. `leftColumns` cells of the grid lie left of
// the member columns and hold the field to add a member; with none (the
// month calendar of one member) the field goes into the header cell, which
// then spans the six day columns.
void WriteMultiDayMemberRow(RequestContext& ctx, const MultiDayView& v, int leftColumns);
// The image maps of the column headers: the lower half of the icon doubles a
// column, the rest drops it. The links return to `date`.
void WriteMultiDayColumnMaps(RequestContext& ctx, const MultiDayView& v, std::string_view date);

// --- The page ---------------------------------------------------------------------

// The tag "schedule_week" for the logged-in `user`.
void WriteWeekView(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_WEEK_VIEW_H_
