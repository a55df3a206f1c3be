// The calendar module's doors to the rest of the program: the dispatcher sends
// every action whose name begins with "schedule" here, the tag router every
// tag whose name begins with "schedule".
#ifndef CORVANE_SCHEDULE_SCHEDULE_H_
#define CORVANE_SCHEDULE_SCHEDULE_H_

#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Runs one schedule action (schedule_add, schedule_modify, schedule_delete,
// the day memo and option actions...). False with ctx.actionMessage set when
// the error page must follow; true when the page named by `html` is rendered
// (ctx.actionMessage may then hold a notice for the page).
bool ScheduleAction(RequestContext& ctx, std::string_view action);

// Writes the output of a page tag whose name begins with "schedule".
void ScheduleTag(RequestContext& ctx, std::string_view tag);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_SCHEDULE_H_
