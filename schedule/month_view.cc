/*
 * Writes the month tab of the calendar. WriteMonthView creates the store, gets the members'
 * columns and parameters from PrepareMultiDayView, and stops when there is no column. One column
 * gives a calendar of weeks through WriteCalendarLayout, WriteWeek, DayNumber and EntryCell;
 * several columns give one row per day of the month through WriteListLayout. Both layouts get each
 * cell's entries from CellEntries, which reads that day from the store as the cell is written.
 * Inside one table, the tabs, navigation, display-list and member rows come before the layout, and
 * the column maps follow the table.
 */
#include "schedule/month_view.h"

#include <string>
#include <vector>

#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/store.h"
#include "schedule/view_common.h"
#include "schedule/week_view.h"

namespace corvane {
namespace {

// Day numbers from the months before and after, which can fill the first and last weeks of the
// calendar, are written in this grey and without a link.
constexpr const char* kOtherMonthTextColor = "#A8A8A8";

std::string Num(int n) { return std::to_string(n); }

std::string Date8(const DateInfo& d) { return DateText8(d.year, d.month, d.day); }

// The month page reads each (member, day) once, when its cell is written.
struct MonthPage {
  MultiDayView v;
  // Points at the store that WriteMonthView creates on its stack, so a MonthPage is usable only
  // inside that call.
  ScheduleStore* store = nullptr;
};

// A column whose member is not known gets nothing. Otherwise each of the day's entries is written
// on its own line, sorted, with hidden ones skipped. An open entry is black and any other uses the
// private colour, and each line puts the time label before the link, which EntryLink builds with
// the column's write right.
std::string CellEntries(const RequestContext& ctx, const MonthPage& p, const ViewColumn& c, const DateInfo& day) {
  if (!c.known) return "";
  std::string date = Date8(day);
  ScheduleEntries entries = p.store->ReadDay(c.member, date);
  SortEntries(entries);
  std::string out;
  for (const ScheduleEntry& e : entries) {
    if (e.hide) continue;
    out += std::string("<FONT COLOR=\"") + (e.open ? "#000000" : kPrivateColor) + "\">" + MonthTimeLabel(e, p.v.ampm) +
           "- " + EntryLink(ctx, e, c.member, date, p.v.disp, p.v.page, c.mayWrite) + "</FONT><br>\n";
  }
  return out;
}

bool DayOff(const MonthPage& p, const DateInfo& day) { return IsDayOff(*p.store, p.v.offDays, day); }

void WriteNavigationRow(RequestContext& ctx, const MonthPage& p, int colspan) {
  const DateInfo& d = p.v.day;
  // The 29th to the 31st lead to the last day of a shorter month rather than
  // over it into the month after.
  DateInfo prev = ShiftMonthClamped(d.year, d.month, d.day, -1);
  DateInfo next = ShiftMonthClamped(d.year, d.month, d.day, 1);
  std::string img = EscapeAttribute(ctx.imageUrl);
  std::string out = "<TR><TD COLSPAN=\"" + Num(colspan) + "\" ALIGN=\"CENTER\" NOWRAP><FONT SIZE=\"2\">";
  out += "<A HREF=\"" + MultiDayLink(ctx, p.v.page, Date8(prev), p.v.disp) + "\"><IMG SRC=\"" + img +
         "/back.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         DateText(prev.year, prev.month, prev.day, prev.weekdayName) + "\"></A>\n";
  out += "<B>" + DateText(d.year, d.month, 0) + "</B>\n";
  out += "<A HREF=\"" + MultiDayLink(ctx, p.v.page, Date8(next), p.v.disp) + "\"><IMG SRC=\"" + img +
         "/forward.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         DateText(next.year, next.month, next.day, next.weekdayName) + "\"></A>\n";
  out += "</FONT></TD></TR>\n";
  ctx.out.Write(out);
}

// --- several members: one row per day --------------------------------------------

void WriteListLayout(RequestContext& ctx, const MonthPage& p) {
  const DateInfo& d = p.v.day;
  // The 90% left over by the date column is shared out by integer division, so three members get
  // 30% each and seven get 12%. WriteMonthView has already returned when there are no columns, so
  // size() is never zero here.
  std::string width = Num(90 / static_cast<int>(p.v.columns.size()));
  // The add popup's base address; each cell appends its date, its member and this page as the
  // return page.
  std::string add =
      EscapeAttribute(ctx.scriptUrl) + "?html=" + BuildViewUrl("schedule/add", "", "", ViewLinkValue(p.v.disp));
  for (int n = 1; n <= DaysInMonth(d.year, d.month); ++n) {
    DateInfo day = MakeDate(d.year, d.month, n);
    std::string date = Date8(day);
    // Every row lies in the month, so the colour depends only on whether the day is off, and all
    // member cells of the row share it.
    const char* colour = MonthDayColour(DayOff(p, day), true);
    std::string out = std::string("<TR><TD WIDTH=\"10%\" ALIGN=\"CENTER\" BGCOLOR=\"") +
                      (day.isToday ? kTodayColor : kDateColor) + "\" NOWRAP><FONT SIZE=\"2\">";
    out += "<B><a href=\"" + MultiDayLink(ctx, "schedule/day", date, p.v.disp) + "\">" + Num(n) + "</a></B></FONT>\n";
    out += "<FONT SIZE=\"1\">(" + day.weekdayName + ")</FONT></TD>\n";
    for (const ViewColumn& c : p.v.columns) {
      out += "<TD WIDTH=\"" + width + "%\" BGCOLOR=\"" + colour + "\">\n<FONT SIZE=\"2\">";
      // Only a known member gets the add icon, just as CellEntries leaves an unknown member's cell
      // empty.
      if (c.known) {
        out += "<a href=\"javascript:winopen2('" + add + "&date=" + date + "&member=" + ViewLinkValue(c.member) +
               "&page=schedule/month')\">" + AddIcon(ctx) + "</a><BR>\n";
      }
      out += CellEntries(ctx, p, c, day) + "</FONT></TD>\n";
    }
    out += "</TR>\n";
    ctx.out.Write(out);
  }
}

// --- one member: a calendar of weeks ------------------------------------------------

std::string DayNumber(const RequestContext& ctx, const MonthPage& p, const DateInfo& day, const char* suffix) {
  // Days outside the displayed month get only the grey number; the month's own days link to the
  // day view.
  if (day.month != p.v.day.month) {
    return std::string("<FONT SIZE=\"2\" COLOR=\"") + kOtherMonthTextColor + "\">" + Num(day.day) + suffix + "</FONT>";
  }
  return std::string("<FONT SIZE=\"2\" COLOR=\"") + kLabelTextColor + "\"><a href=\"" + EscapeAttribute(ctx.scriptUrl) +
         "?html=schedule/day&date=" + Date8(day) + "&disp=" + p.v.disp + "\">" + Num(day.day) + "</a>" + suffix +
         "</FONT>";
}

std::string EntryCell(const RequestContext& ctx, const MonthPage& p, const DateInfo& day, bool twoRows) {
  const ViewColumn& c = p.v.columns.front();
  bool inMonth = day.month == p.v.day.month;
  // Monday to Friday span two rows so that they sit beside the Saturday and Sunday cells, which
  // are stacked in the last column.
  std::string out = std::string("<TD") + (twoRows ? " ROWSPAN=\"2\"" : "") + " BGCOLOR=\"" +
                    MonthDayColour(DayOff(p, day), inMonth) + "\" VALIGN=\"TOP\"><FONT SIZE=\"2\">";
  if (c.known) {
    out += "<A HREF=\"javascript:winopen2('" + EscapeAttribute(ctx.scriptUrl) +
           "?html=schedule/add&date=" + Date8(day) + "&page=schedule/month&disp=" + p.v.disp +
           "&member=" + ViewLinkValue(c.member) + "')\">" + AddIcon(ctx) + "</A><BR>\n";
  }
  out += CellEntries(ctx, p, c, day) + "</FONT></TD>\n";
  return out;
}

// Writes three table rows: the day numbers, then the five weekday cells with Saturday, then Sunday
// alone, which the five two-row cells push into the last column under Saturday.
void WriteWeek(RequestContext& ctx, const MonthPage& p, const DateInfo& monday) {
  std::vector<DateInfo> days;
  for (int i = 0; i < 7; ++i) days.push_back(MakeDate(monday.year, monday.month, monday.day + i));

  std::string out = "<TR>\n";
  for (int i = 0; i < 5; ++i) {
    out += std::string("<TD ALIGN=\"CENTER\" BGCOLOR=\"") + (days[i].isToday ? kTodayColor : kDateColor) + "\">" +
           DayNumber(ctx, p, days[i], "日") + "</TD>\n";
  }
  const DateInfo& sat = days[5];
  const DateInfo& sun = days[6];
  // The shared heading is marked as today when either of its two days is today.
  out += std::string("<TD ALIGN=\"CENTER\" BGCOLOR=\"") + (sat.isToday || sun.isToday ? kTodayColor : kDateColor) +
         "\">" + DayNumber(ctx, p, sat, "日・") + "\n" + DayNumber(ctx, p, sun, "日") + "</TD>\n";
  out += "</TR>\n<TR>\n";
  for (int i = 0; i < 5; ++i) out += EntryCell(ctx, p, days[i], true);
  out += EntryCell(ctx, p, sat, false);
  out += "</TR>\n<TR>\n" + EntryCell(ctx, p, sun, false) + "</TR>\n";
  ctx.out.Write(out);
}

void WriteCalendarLayout(RequestContext& ctx, const MonthPage& p) {
  // The widths add up to 100: four columns of 17 and two of 16.
  static constexpr struct {
    const char* name;
    const char* width;
  } kHeads[] = {{"月", "17"}, {"火", "17"}, {"水", "17"}, {"木", "17"}, {"金", "16"}, {"土・日", "16"}};
  std::string out = "<TR>\n";
  for (const auto& h : kHeads) {
    out += std::string("<TD WIDTH=\"") + h.width + "%\" ALIGN=\"CENTER\" BGCOLOR=\"" + kBodyColor +
           "\"><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor + "\">" + h.name + "</FONT></TD>\n";
  }
  out += "</TR>\n";
  ctx.out.Write(out);
  // One WriteWeek for each Monday that MonthWeekMondays returns; days of the neighbouring months
  // in those weeks are greyed by DayNumber and coloured lighter by EntryCell.
  for (const DateInfo& monday : MonthWeekMondays(p.v.day.year, p.v.day.month)) WriteWeek(ctx, p, monday);
}

}  // namespace

std::string MonthTimeLabel(const ScheduleEntry& entry, bool ampm) {
  return entry.allday ? std::string("終日") : SlotText(entry.begin, ampm);
}

// A day off is grey whether or not it falls in the month.
const char* MonthDayColour(bool off, bool inMonth) {
  if (off) return kOffDayColor;
  return inMonth ? kWorkDayColor : kDateColor;
}

void WriteMonthView(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  MonthPage p;
  p.store = &store;
  p.v = PrepareMultiDayView(ctx, store, user, "schedule/month");
  // With no column at all, nothing is written, not even the table.
  if (p.v.columns.empty()) return;
  bool calendar = p.v.columns.size() == 1;
  // The calendar always has six columns; the list has one per member plus the date column, so
  // three members give 4.
  int colspan = calendar ? 6 : static_cast<int>(p.v.columns.size()) + 1;

  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteScheduleTabs(ctx, 2, p.v.date, p.v.disp, colspan);
  WriteNavigationRow(ctx, p, colspan);
  WriteMultiDayListRow(ctx, p.v, colspan);
  WriteMultiDayMemberRow(ctx, p.v, calendar ? 0 : 1);
  if (calendar) {
    WriteCalendarLayout(ctx, p);
  } else {
    WriteListLayout(ctx, p);
  }
  ctx.out.Write("</TABLE>\n");
  WriteMultiDayColumnMaps(ctx, p.v, p.v.date);
}

}  // namespace corvane
