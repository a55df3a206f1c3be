/*
 * Writes the options tab: a settings form that posts to the schedule_option action, and a table of
 * the day memos for each of the twelve months. WriteOptionsPage reads the user's option record and
 * falls back to an empty record, so each Option getter then returns its default. It also passes
 * the page to return to as the form's html value. WriteMemoTable lists the user's own memos and
 * the memorial days through MonthMemoLinks, placed in the current year.
 */
#include "schedule/options_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/entry.h"
#include "schedule/memo_pages.h"
#include "schedule/week_view.h"
#include "storage/text.h"

namespace corvane {
namespace {

std::string Num(int n) { return std::to_string(n); }

std::string Checked(bool on) { return on ? " CHECKED" : ""; }

std::string LabelCell(std::string_view label, std::string_view width = "") {
  std::string out = std::string("<TD BGCOLOR=\"") + kLabelColor + "\"";
  if (!width.empty()) out += " WIDTH=\"" + std::string(width) + "%\"";
  return out + " NOWRAP><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor + "\">" + std::string(label) + "</FONT></TD>\n";
}

std::string SettingRow(std::string_view label, std::string_view value) {
  return "<TR>" + LabelCell(label, "20") + "<TD BGCOLOR=\"" + std::string(kBodyColor) + "\"><FONT SIZE=\"2\">" +
         std::string(value) + "</FONT></TD></TR>\n";
}

std::string Radio(std::string_view name, std::string_view value, bool checked, std::string_view label) {
  return "<INPUT TYPE=\"radio\" NAME=\"" + std::string(name) + "\" VALUE=\"" + std::string(value) + "\"" +
         Checked(checked) + ">" + std::string(label) + "\n";
}

void WriteSettingsForm(RequestContext& ctx, const Record& options, const std::string& html) {
  bool ampm = OptionAmpm(options);
  bool table = OptionTable(options);
  std::array<bool, 7> off = OptionOffDays(options);
  // Stored times are clamped into 0..kLastSlot so the hour selects always have a choice to mark,
  // even for a stored time out of range.
  int begin = std::clamp(OptionBeginSlot(options), 0, kLastSlot);
  int end = std::clamp(OptionEndSlot(options), 0, kLastSlot);

  std::string out = "<form method=\"POST\" action=\"" + EscapeAttribute(ctx.scriptUrl) +
                    "?action=schedule_option&html=" + html + "\">\n";
  out += "<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n";
  out += SettingRow("時間表示", Radio("ampm", "false", !ampm, "24時間表示(0-12 13-24)") +
                                    Radio("ampm", "true", ampm, "12時間表示(0am-12pm 1pm-12am)"));
  std::string hours;
  TimeRangeSelects(begin, end, ampm, true, "begin", "end", hours);
  out += SettingRow("稼働時間設定:", hours);
  // Monday first, as the week view shows the week; Sunday last.
  static constexpr struct {
    int weekday;
    const char* name;
  } kDays[] = {{1, "月"}, {2, "火"}, {3, "水"}, {4, "木"}, {5, "金"}, {6, "土"}, {0, "日"}};
  std::string days;
  // The weekday numbers index off[] and name the fields week0 to week6, the same digits 0 to 6
  // that OptionOffDays reads back, where 0 is Sunday.
  for (const auto& d : kDays) {
    days += "<INPUT TYPE=\"checkbox\" NAME=\"week" + Num(d.weekday) + "\" VALUE=\"true\"" + Checked(off[d.weekday]) +
            ">" + d.name + "\n";
  }
  out += SettingRow("休日設定（週休）", days);
  out += SettingRow("1日画面の表示方法:",
                    Radio("table", "true", table, "テーブル表示") + Radio("table", "false", !table, "リスト表示"));
  // Besides resetting the fields, the cancel button also goes back in the browser history.
  out += std::string("<TR><TD COLSPAN=\"2\" ALIGN=\"CENTER\" BGCOLOR=\"") + kLabelColor + "\">" +
         "<INPUT TYPE=\"submit\"  VALUE=\"OK\">\n"
         "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"history.back()\">\n</TD></TR>\n";
  out += "</TABLE>\n</form>\n";
  ctx.out.Write(out);
}

void WriteMemoTable(RequestContext& ctx, const ScheduleStore& store, const std::string& user) {
  // Weekday memos are placed on the days they fall on in the current year.
  int year = Today().year;
  std::string cell = std::string("<TD WIDTH=\"40%\" BGCOLOR=\"") + kBodyColor + "\" VALIGN=\"TOP\"><FONT SIZE=\"2\">";
  std::string out = "<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n";
  out += std::string("<TR><TD COLSPAN=\"3\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\" COLOR=\"" +
         kLabelTextColor + "\"><B>記念日設定</B></FONT></TD></TR>\n";
  for (int month = 1; month <= 12; ++month) {
    out += "<TR>" + LabelCell(Num(month) + "月:", "20");
    out += cell + "<A HREF=\"javascript:winopen('" + EscapeAttribute(ctx.scriptUrl) +
           "?html=schedule/newmemo&month=" + Num(month) + "')\">" + AddIcon(ctx) + "</A><BR>\n";
    // The viewer is the owner here, so each of the user's memos links to its edit page.
    MonthMemoLinks(ctx, store, user, user, year, month, "schedule/option", &out);
    out += "</FONT></TD>\n";
    // The administrator's own memos are the memorial days: listed once, to edit.
    std::string memorial;
    // For the administrator, the memorial days are already the left column's own memos, so the
    // right cell stays blank. For anyone else they are read with the user as viewer, who is not
    // the owner, so they do not link to the edit page.
    if (user != "0") MonthMemoLinks(ctx, store, "0", user, year, month, "schedule/option", &memorial);
    out += cell + (memorial.empty() ? std::string("&nbsp;") : memorial) + "</FONT></TD></TR>\n";
  }
  out += "</TABLE>\n";
  ctx.out.Write(out);
}

}  // namespace

void WriteOptionsPage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  std::string date = ViewDate(ctx);
  const std::string* asked = ctx.query.Get("disp");
  // A disp value that fails IsDispNumber is dropped, and the links then carry no disp.
  std::string disp = asked && IsDispNumber(*asked) ? *asked : "";
  std::string page = ReturnPage(ctx.query.Get("page"), "schedule/day");
  // A user without an option record gets every default.
  Record options = store.ReadOptions(user).value_or(Record());

  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteScheduleTabs(ctx, 3, date, disp, 1);
  ctx.out.Write("</TABLE>\n");
  WriteSettingsForm(ctx, options, BuildViewUrl(page, "", date, disp));
  WriteMemoTable(ctx, store, user);
}

}  // namespace corvane
