// The month view: for one member a calendar of weeks (Monday to Friday, with
// Saturday and Sunday sharing the last column), for several members a list
// of the month's days with one column per member. The frame (parameters,
// display-list row, member row, column maps) is the week view's.
#ifndef CORVANE_SCHEDULE_MONTH_VIEW_H_
#define CORVANE_SCHEDULE_MONTH_VIEW_H_

#include <string>

#include "cgi/request_context.h"
#include "schedule/entry.h"

namespace corvane {

// The time in front of an entry: "終日" for all-day entries, else the begin
// slot as the day view writes times ("%d:%.2d", or with the 12-hour option
// "am" up to hour 12 and "pm" with the hour less 12 after it).
std::string MonthTimeLabel(const ScheduleEntry& entry, bool ampm);

// The background of a day's entry cell: grey for a day off, light for a day
// of the month, lighter still for the days of the months around it.
const char* MonthDayColour(bool off, bool inMonth);

// The tag "schedule_month" for the logged-in `user`.
void WriteMonthView(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_MONTH_VIEW_H_
