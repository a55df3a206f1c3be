// The options tab of the calendar: how the views show times and the working
// hours, the weekly days off, the day view's layout, and the day memos of
// the viewer and the memorial days month by month.
#ifndef CORVANE_SCHEDULE_OPTIONS_PAGE_H_
#define CORVANE_SCHEDULE_OPTIONS_PAGE_H_

#include <string>

#include "cgi/request_context.h"

namespace corvane {

// The tag "schedule_option" for the logged-in `user`.
void WriteOptionsPage(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_OPTIONS_PAGE_H_
