// The calendar's form submissions (ScheduleAction in schedule/schedule.h):
// entries, day memos, view options and display lists. Every change goes
// through ScheduleStore; member ids and dates from the request are checked
// before they name a file.
#ifndef CORVANE_SCHEDULE_ACTIONS_H_
#define CORVANE_SCHEDULE_ACTIONS_H_

#include <optional>
#include <string>

#include "cgi/request_context.h"

namespace corvane {

// Who acts in a schedule request: the handset's user (query "id") for i-mode
// requests, the login user otherwise.
std::optional<std::string> ScheduleActingUser(RequestContext& ctx);

// The display-list actions (schedule_change, schedule_addmember,
// schedule_viewsave, schedule_changedisp, schedule_deletedisp,
// schedule_modifydisp) for `user`; false with ctx.actionMessage set on
// failure. Any other name succeeds without effect.
bool DisplayListAction(RequestContext& ctx, std::string_view action, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_ACTIONS_H_
