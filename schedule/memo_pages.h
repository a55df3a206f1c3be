// The pages of the day memos: the form for a new memo, the edit form of a
// user's own memo, the read-only page of a memorial day (a memo of the
// administrator) and the administrator's list of memorial days by month.
// The actions they post to are "schedule_newmemo" and "schedule_memoedit".
#ifndef CORVANE_SCHEDULE_MEMO_PAGES_H_
#define CORVANE_SCHEDULE_MEMO_PAGES_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "schedule/store.h"

namespace corvane {

// The day on which a weekday memo falls in `year`: ordinal "1".."4" the n-th
// such weekday of the month, "l" the last; `weekday` one of "SMTWHFA".
// 0 for letters or a month that name no day.
int OrdinalMemoDay(int year, int month, char ordinal, char weekday);

// The memos of `owner` on every day of a month (its days in `year`, so 29
// February only in leap years), each as "<day>日" and its link (to the edit
// page when `owner` is `viewer`) followed by "<br>\n"; appended to *out.
// A weekday memo appears on the day it falls on. Returns how many.
int MonthMemoLinks(const RequestContext& ctx, const ScheduleStore& store, std::string_view owner,
                   std::string_view viewer, int year, int month, std::string_view page, std::string* out);

// Tag "schedule_newmemo". Query "month", "day", "page" (default
// "schedule/option"), "date", "disp".
void WriteNewMemoForm(RequestContext& ctx, const std::string& user);

// Tag "schedule_memoedit". Query "memodate" (the memo's pseudo-date),
// "serial", "page", "date", "disp": the user's own memo only.
void WriteMemoEditForm(RequestContext& ctx, const std::string& user);

// Tag "schedule_memoview". Query "memodate", "serial", "user": memorial days
// (memos of the administrator "0") only; other owners give an empty page.
void WriteMemoView(RequestContext& ctx, const std::string& user);

// Tag "schedule_memolist": the administrator's memorial days month by month.
void WriteMemoList(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_MEMO_PAGES_H_
