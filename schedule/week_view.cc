/*
 * Builds the HTML of the week page and the shared frame that the month view also draws on.
 * PrepareMultiDayView reads the viewer's options, picks the display list and turns its members
 * into columns. WriteWeekView then reads each known member's entries for the seven days into a
 * WeekPage before writing anything, so every row helper only formats gathered state. The table
 * goes out top to bottom: tabs, navigation, list row, member row, then two rows per day, with the
 * column image maps written after the closing table tag. The date helpers pass out-of-range day
 * and month numbers to MakeDate and count on it to roll them into neighbouring months.
 */
#include "schedule/week_view.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "accounts/custom_items.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "storage/record.h"

namespace corvane {
namespace {

std::string Num(int n) { return std::to_string(n); }

std::string Date8(const DateInfo& d) { return DateText8(d.year, d.month, d.day); }

std::string LongDate(const DateInfo& d) { return DateText(d.year, d.month, d.day, d.weekdayName); }

// Hands a day number past the month's end, or below 1, straight to MakeDate; the week and month
// arithmetic here relies on it rolling into the neighbouring month.
DateInfo AddDays(const DateInfo& d, int days) { return MakeDate(d.year, d.month, d.day + days); }

// --- the week page ------------------------------------------------------------

struct WeekPage {
  MultiDayView v;
  // Seven dates, Monday first; entries and off are indexed in this same order.
  std::vector<DateInfo> days;
  // entries[day][column], in display order
  std::vector<std::vector<ScheduleEntries>> entries;
  // True where IsDayOff holds for the day at the same index; it picks the background colour of
  // that day's cells.
  std::vector<bool> off;
};

// Back jumps to the Monday seven days before the first day, and forward to the day after the last,
// which is the next Monday; each alt text names the day just outside that end of the week.
void WriteNavigationRow(RequestContext& ctx, const WeekPage& p, int colspan) {
  const DateInfo& first = p.days.front();
  const DateInfo& last = p.days.back();
  std::string img = EscapeAttribute(ctx.imageUrl);
  std::string back = MultiDayLink(ctx, p.v.page, "", p.v.disp) + "&date=" + Date8(AddDays(first, -7));
  std::string next = MultiDayLink(ctx, p.v.page, "", p.v.disp) + "&date=" + Date8(AddDays(last, 1));
  std::string out = "<TR><TD COLSPAN=\"" + Num(colspan) + "\" ALIGN=\"CENTER\" NOWRAP><FONT SIZE=\"2\">";
  out += "<A HREF=\"" + back + "\"><IMG SRC=\"" + img +
         "/back.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"～ " +
         LongDate(AddDays(first, -1)) + "\"></A>\n";
  out += "<B>" + LongDate(first) + " - " + LongDate(last) + "</B>\n";
  out += "<A HREF=\"" + next + "\"><IMG SRC=\"" + img +
         "/forward.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         LongDate(AddDays(last, 1)) + " ～\"></A>\n";
  out += "</FONT></TD></TR>\n";
  ctx.out.Write(out);
}

// Keeps only the entries of the requested half day, in the order given, and writes each as its
// time label followed by a link; entries that are not open are drawn in kPrivateColor.
std::string WeekEntries(const RequestContext& ctx, const WeekPage& p, const ViewColumn& c, const DateInfo& day,
                        const ScheduleEntries& entries, bool morning) {
  std::string out;
  for (const ScheduleEntry& e : entries) {
    if (morning ? !InMorningRow(e) : !InAfternoonRow(e)) continue;
    out += std::string("<FONT COLOR=\"") + (e.open ? "#000000" : kPrivateColor) + "\">" + WeekTimeLabel(e, p.v.ampm) +
           "- " + EntryLink(ctx, e, c.member, Date8(day), p.v.disp, p.v.page, c.mayWrite) + "<br></FONT>\n";
  }
  return out;
}

// Writes the two table rows of one day; the date cell spans both with ROWSPAN 2, so the afternoon
// row begins with its pm label only.
void WriteDayRows(RequestContext& ctx, const WeekPage& p, size_t index) {
  const DateInfo& day = p.days[index];
  std::string date = Date8(day);
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  std::string colour = p.off[index] ? kOffDayColor : kWorkDayColor;
  // Each member column gets an equal share of 90 percent by integer division: three columns give
  // 30, seven give 12.
  std::string width = Num(90 / static_cast<int>(p.v.columns.size()));
  std::string add = cgi + "?html=" + BuildViewUrl("schedule/add", "", "", ViewLinkValue(p.v.disp));

  std::string out = std::string("<TR>\n<TD ROWSPAN=\"2\" BGCOLOR=\"") + (day.isToday ? kTodayColor : kDateColor) +
                    "\" ALIGN=\"CENTER\" VALIGN=\"TOP\" WIDTH=\"5%\" NOWRAP><FONT SIZE=\"2\"><B><A HREF=\"" +
                    MultiDayLink(ctx, "schedule/day", date, p.v.disp) + "\">" + Num(day.day) +
                    "</A></B></FONT><BR><FONT SIZE=\"1\">(" + day.weekdayName + ")</FONT></TD>\n";
  out += std::string("<TD BGCOLOR=\"") + kDateColor +
         "\" ALIGN=\"CENTER\" WIDTH=\"1%\"><FONT SIZE=\"2\" COLOR=\"#A8A8A8\"><B>am</B></FONT></TD>\n";
  for (size_t i = 0; i < p.v.columns.size(); ++i) {
    const ViewColumn& c = p.v.columns[i];
    out += "<TD BGCOLOR=\"" + colour + "\" WIDTH=\"" + width + "%\" VALIGN=\"TOP\"><FONT SIZE=\"2\">";
    // Add icons appear only in columns that name a member id; other columns also get no entries,
    // since WriteWeekView reads none for them.
    if (c.known) {
      out += "<a href=\"javascript:winopen2('" + add + "&date=" + date + "&member=" + ViewLinkValue(c.member) +
             "&page=schedule/week')\">" + AddIcon(ctx) + "</a><BR>\n";
    }
    out += WeekEntries(ctx, p, c, day, p.entries[index][i], true);
    out += "</FONT></TD>\n";
  }
  out += "</TR>\n<TR>\n";
  out += std::string("<TD BGCOLOR=\"") + kDateColor +
         "\" ALIGN=\"CENTER\" WIDTH=\"1%\"><FONT SIZE=\"2\" COLOR=\"#A8A8A8\"><B>pm</B></FONT></TD>\n";
  // Unlike the morning link, the afternoon link carries the date inside the view URL and asks for
  // begin slot 25, which WeekTimeLabel reads as 12:30 (25 / 2 = 12, remainder 1 gives 30 minutes).
  std::string addAfternoon = cgi + "?html=" + BuildViewUrl("schedule/add", "", date, ViewLinkValue(p.v.disp));
  for (size_t i = 0; i < p.v.columns.size(); ++i) {
    const ViewColumn& c = p.v.columns[i];
    out += "<TD BGCOLOR=\"" + colour + "\" WIDTH=\"" + width + "%\" VALIGN=\"TOP\"><FONT SIZE=\"2\">";
    if (c.known) {
      out += "<a href=\"javascript:winopen2('" + addAfternoon + "&member=" + ViewLinkValue(c.member) +
             "&begin=25&page=schedule/week')\">" + AddIcon(ctx) + "</a><BR>\n";
    }
    out += WeekEntries(ctx, p, c, day, p.entries[index][i], false);
    out += "</FONT></TD>\n";
  }
  out += "</TR>\n";
  ctx.out.Write(out);
}

}  // namespace

// --- date arithmetic ------------------------------------------------------------

DateInfo WeekMonday(int year, int month, int day) {
  DateInfo d = MakeDate(year, month, day);
  // (weekday + 6) % 7 counts the days back to Monday; with 0 as Sunday, a Sunday steps back 6 and
  // a Monday 0, and AddDays lets the step cross month or year ends.
  return AddDays(d, -((d.weekday + 6) % 7));
}

std::vector<DateInfo> WeekOf(int year, int month, int day) {
  DateInfo monday = WeekMonday(year, month, day);
  std::vector<DateInfo> days;
  for (int i = 0; i < 7; ++i) days.push_back(AddDays(monday, i));
  return days;
}

DateInfo ShiftMonthClamped(int year, int month, int day, int months) {
  // Month arithmetic first (the 1st always exists), the day after it.
  DateInfo first = MakeDate(year, month + months, 1);
  return MakeDate(first.year, first.month, std::clamp(day, 1, DaysInMonth(first.year, first.month)));
}

std::vector<DateInfo> MonthWeekMondays(int year, int month) {
  // The first Monday lies in the previous month whenever the 1st is not a Monday; the loop then
  // adds Mondays only while they stay in the requested month.
  std::vector<DateInfo> mondays = {WeekMonday(year, month, 1)};
  for (DateInfo next = AddDays(mondays.back(), 7); next.year == year && next.month == month; next = AddDays(next, 7)) {
    mondays.push_back(next);
  }
  return mondays;
}

bool IsDayOff(const ScheduleStore& store, const std::array<bool, 7>& offDays, const DateInfo& day) {
  // offDays is indexed by weekday modulo 7, and a weekly day off returns true without consulting
  // the holiday store.
  if (offDays[day.weekday % 7]) return true;
  return store.IsHoliday(day.year, day.month, day.day, day.weekday);
}

// --- labels ------------------------------------------------------------------------

bool InMorningRow(const ScheduleEntry& entry) { return entry.allday || entry.begin <= 24; }

// Slots count half hours, so 25 to 48 are 12:30 to 24:00; all-day entries go to the morning row
// only.
bool InAfternoonRow(const ScheduleEntry& entry) { return !entry.allday && entry.begin >= 25 && entry.begin <= 48; }

std::string WeekTimeLabel(const ScheduleEntry& entry, bool ampm) {
  if (entry.allday) return "終日";
  // Slot 19, for example, gives hour 9 and minute 30.
  int hour = entry.begin / 2, minute = (entry.begin % 2) * 30;
  char buf[32];
  if (!ampm) {
    std::snprintf(buf, sizeof buf, "%d:%.2d", hour, minute);
  } else if (InMorningRow(entry)) {
    std::snprintf(buf, sizeof buf, "%d:%.2dam", hour, minute);
  } else {
    // Afternoon slots take 12 off the hour, so slot 25 prints 0:30pm and slot 48 prints 12:00pm.
    std::snprintf(buf, sizeof buf, "%d:%.2dpm", hour - 12, minute);
  }
  return buf;
}

// --- the frame -------------------------------------------------------------------------

MultiDayView PrepareMultiDayView(const RequestContext& ctx, const ScheduleStore& store, const std::string& user,
                                 std::string_view page) {
  MultiDayView v;
  v.user = user;
  v.page = std::string(page);
  v.date = ViewDate(ctx);
  // The date is read as yyyymmdd: characters 0 to 3 are the year, 4 and 5 the month, 6 and 7 the
  // day.
  v.day =
      MakeDate(ParseNumber(v.date.substr(0, 4)), ParseNumber(v.date.substr(4, 2)), ParseNumber(v.date.substr(6, 2)));
  // When no options are stored, ampm and offDays are taken from an empty Record.
  if (std::optional<Record> options = store.ReadOptions(user)) v.options = *options;
  v.ampm = OptionAmpm(v.options);
  v.offDays = OptionOffDays(v.options);

  // Unlike the day view these views never start a display list of their own.
  const std::string* asked = ctx.query.Get("disp");
  const std::string* last = v.options.Get("Disp");
  // A query disp that fails IsDispNumber falls back to the stored Disp, then to "0", so a
  // malformed value never names a list key.
  if (asked && IsDispNumber(*asked)) {
    v.disp = *asked;
  } else if (last && IsDispNumber(*last)) {
    v.disp = *last;
  } else {
    v.disp = "0";
  }
  std::optional<Record> lists = store.ReadDisplayLists(user);
  // The key is "displist" followed by the number, e.g. displist0; a missing record or key leaves
  // list null.
  const std::string* list = lists ? lists->Get("displist" + v.disp) : nullptr;
  // An empty list would leave a page without a column to add one from.
  v.memberList = list && !list->empty() ? *list : user;

  // Each listed member becomes one column in list order; a column failing IsMemberId keeps an
  // empty name and no write right.
  for (const std::string& member : SplitList(v.memberList)) {
    ViewColumn c;
    c.member = member;
    c.known = IsMemberId(member);
    if (c.known) {
      // A missing member record leaves name and furigana empty, while mayWrite is still checked.
      if (std::optional<Record> r = store.MemberRecord(member)) {
        c.name = r->GetOr("name");
        c.furigana = r->GetOr("furigana");
      }
      c.mayWrite = store.CanWrite(member, user);
    }
    v.columns.push_back(std::move(c));
  }
  return v;
}

void WriteMultiDayListRow(RequestContext& ctx, const MultiDayView& v, int colspan) {
  // The form posts back to the same page and date with no disp in the link.
  std::string out = "<TR><TD BGCOLOR=\"" + std::string(kBodyColor) + "\" COLSPAN=\"" + Num(colspan) + "\" NOWRAP>";
  out += "<FORM METHOD=\"POST\" ACTION=\"" + MultiDayLink(ctx, v.page, v.date, "") +
         "&action=schedule_changedisp\" STYLE=\"margin:0\">\n";
  out += DisplayListSelect(v.options, v.disp);
  // The save and delete pages return to this view; renaming stays in its window.
  static constexpr struct {
    const char* label;
    const char* page;
    bool returns;
  } kButtons[] = {{"保存", "schedule/view_save", true},
                  {"削除", "schedule/view_delete", true},
                  {"変更", "schedule/view_modify", false}};
  // Each button opens its page through winopen with the current date and list number.
  for (const auto& b : kButtons) {
    out += std::string("<INPUT TYPE=\"button\" VALUE=\"") + b.label + "\" onClick=\"winopen('" +
           MultiDayLink(ctx, b.page, v.date, v.disp) + (b.returns ? "&page=" + v.page : std::string()) + "')\">\n";
  }
  out += "</FORM></TD></TR>\n";
  ctx.out.Write(out);
}

void WriteMultiDayMemberRow(RequestContext& ctx, const MultiDayView& v, int leftColumns) {
  std::string out = "<TR>";
  if (leftColumns > 0) {
    out += "<TD BGCOLOR=\"" + std::string(kBodyColor) + "\" COLSPAN=\"" + Num(leftColumns) + "\" NOWRAP>" +
           AddMemberForm(ctx, v.page, v.date, v.disp) + "</TD>\n";
  }
  bool single = leftColumns == 0;
  for (size_t i = 0; i < v.columns.size(); ++i) {
    const ViewColumn& c = v.columns[i];
    int index = static_cast<int>(i);
    // In the single layout the header spans the day columns; otherwise it gets the same 90-percent
    // share as the day cells below it.
    out += single ? std::string("<TD COLSPAN=\"6\"")
                  : "<TD WIDTH=\"" + Num(90 / static_cast<int>(v.columns.size())) + "%\"";
    // Colours alternate by index: column 0 takes the even colour, column 1 the odd one.
    out += std::string(" BGCOLOR=\"") + (i % 2 ? kOddColumnColor : kEvenColumnColor) + "\" VALIGN=\"TOP\">";
    out += "<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\"><TR>";
    if (single) out += "<TD WIDTH=\"1%\" NOWRAP>" + AddMemberForm(ctx, v.page, v.date, v.disp) + "</TD>";
    out += MemberHeadCells(ctx, v.page, v.date, v.disp, index, c.member, c.name, c.furigana);
  }
  out += "</TR>\n";
  ctx.out.Write(out);
}

void WriteMultiDayColumnMaps(RequestContext& ctx, const MultiDayView& v, std::string_view date) {
  // Every area link carries the full member list as it would read after the change, built from
  // memberList by column position.
  std::string base = MultiDayLink(ctx, v.page, date, v.disp) + "&action=schedule_change&list=";
  std::string out;
  for (size_t i = 0; i < v.columns.size(); ++i) {
    int index = static_cast<int>(i);
    // The removing area covers the whole icon; declared second, it gives way
    // to the doubling area in the lower half.
    out += "<MAP NAME=\"view" + Num(index) + "\">\n";
    out += "<AREA SHAPE=\"RECT\" COORDS=\"0,11,9,20\" HREF=\"" + base +
           ViewLinkValue(ListDuplicateAt(v.memberList, index)) + "\" ALT=\"列を増やす\">\n";
    out += "<AREA SHAPE=\"RECT\" COORDS=\"0,0,9,90\" HREF=\"" + base +
           ViewLinkValue(ListRemoveAt(v.memberList, index)) + "\" ALT=\"列を外す\">\n";
    out += "</MAP>\n";
  }
  ctx.out.Write(out);
}

// --- the page ------------------------------------------------------------------------------

void WriteWeekView(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  WeekPage p;
  p.v = PrepareMultiDayView(ctx, store, user, "schedule/week");
  // With no columns nothing is written at all, not even the table.
  if (p.v.columns.empty()) return;
  p.days = WeekOf(p.v.day.year, p.v.day.month, p.v.day.day);
  // Entries and day-off flags are all gathered first; unknown columns get an empty list, so row
  // and column indices stay aligned with days and columns.
  for (const DateInfo& day : p.days) {
    std::string date = Date8(day);
    std::vector<ScheduleEntries> row;
    for (const ViewColumn& c : p.v.columns) {
      ScheduleEntries entries;
      if (c.known) {
        entries = store.ReadDay(c.member, date);
        SortEntries(entries);
      }
      row.push_back(std::move(entries));
    }
    p.entries.push_back(std::move(row));
    p.off.push_back(IsDayOff(store, p.v.offDays, day));
  }

  // The two extra columns are the date cell and the am/pm label cell, which is also why the member
  // row is given 2 left columns.
  int colspan = static_cast<int>(p.v.columns.size()) + 2;
  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteScheduleTabs(ctx, 1, p.v.date, p.v.disp, colspan);
  WriteNavigationRow(ctx, p, colspan);
  WriteMultiDayListRow(ctx, p.v, colspan);
  WriteMultiDayMemberRow(ctx, p.v, 2);
  for (size_t i = 0; i < p.days.size(); ++i) WriteDayRows(ctx, p, i);
  ctx.out.Write("</TABLE>\n");
  // The maps link back to the Sunday shown last; WeekOf of that Sunday yields the same Monday, so
  // the same week is drawn again.
  WriteMultiDayColumnMaps(ctx, p.v, Date8(p.days.back()));
}

}  // namespace corvane
