// The schedule tags of the page templates: each goes to the writer of its
// page. Every calendar page needs a login user.
#include <cstdio>
#include <optional>
#include <string>

#include "accounts/login.h"
#include "schedule/day_view.h"
#include "schedule/display_lists.h"
#include "schedule/entry_pages.h"
#include "schedule/memo_pages.h"
#include "schedule/month_view.h"
#include "schedule/options_page.h"
#include "schedule/schedule.h"
#include "schedule/week_view.h"

namespace corvane {

void ScheduleTag(RequestContext& ctx, std::string_view tag) {
  if (tag.empty()) return;
  std::optional<std::string> user = ResolveLoginUser(ctx);
  if (!user) {
    // The web server's log shows how often pages are met after a logout.
    std::fputs("CorvanE:LOGOUTED ????\n", stderr);
    ctx.out.Write("<p>※カレンダーを見るにはログインが必要です。</p>");
    return;
  }
  if (tag == "schedule_day") {
    WriteDayView(ctx, *user);
  } else if (tag == "schedule_add") {
    WriteEntryForm(ctx, *user);
  } else if (tag == "schedule_show") {
    WriteEntryPage(ctx, *user);
  } else if (tag == "schedule_week") {
    WriteWeekView(ctx, *user);
  } else if (tag == "schedule_month") {
    WriteMonthView(ctx, *user);
  } else if (tag == "schedule_option") {
    WriteOptionsPage(ctx, *user);
  } else if (tag == "schedule_viewselect") {
    WriteViewSelectPage(ctx, *user);
  } else if (tag == "schedule_viewsave") {
    WriteViewSavePage(ctx, *user);
  } else if (tag == "schedule_viewdelete") {
    WriteViewDeletePage(ctx, *user);
  } else if (tag == "schedule_viewmodify") {
    WriteViewModifyPage(ctx, *user);
  } else if (tag == "schedule_newmemo") {
    WriteNewMemoForm(ctx, *user);
  } else if (tag == "schedule_memoedit") {
    WriteMemoEditForm(ctx, *user);
  } else if (tag == "schedule_memoview") {
    WriteMemoView(ctx, *user);
  } else if (tag == "schedule_memolist") {
    WriteMemoList(ctx, *user);
  }
  // The week, month, options, memo and display-list pages ("schedule_week",
  // "schedule_month", "schedule_option", "schedule_newmemo",
  // "schedule_memoview", "schedule_memolist", "schedule_memoedit",
  // "schedule_viewselect", "schedule_viewsave", "schedule_viewdelete",
  // "schedule_viewmodify") join here as they are built; other names write
  // nothing.
}

}  // namespace corvane
