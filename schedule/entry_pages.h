// The two pop-up pages of an entry: the form for a new entry (tag
// "schedule_add") and the entry page (tag "schedule_show"), an edit form for
// those who may write to the calendar and a read-only view for the others.
// Both post into the main window, where the action runs and the view the
// pop-up came from is shown again.
#ifndef CORVANE_SCHEDULE_ENTRY_PAGES_H_
#define CORVANE_SCHEDULE_ENTRY_PAGES_H_

#include <string>

#include "cgi/request_context.h"

namespace corvane {

// Query: "member", "date", "page" (default "schedule/day"), "disp", "begin"
// (slot, default 16) and "allday". Nothing without a member that exists or
// without an existing date; only a closing message box for a user who may
// not write to the member's calendar.
void WriteEntryForm(RequestContext& ctx, const std::string& user);

// Query: "member", "date", "serial", "page", "disp". Nothing for a missing
// entry, nor for a private one the user may not write.
void WriteEntryPage(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_ENTRY_PAGES_H_
