/*
 * Builds the day view page. Prepare gathers everything before any output: the date, the display
 * list, the user's options, one Column per listed member with that member's entries split into
 * all-day and timed, and each column's width. The Write* functions then emit the rows in a fixed
 * order into one table, and the image maps of the column heads follow it. ColumnWidth and
 * LayoutColumn turn overlapping timed entries into rowspans and filler cells, so every grid row of
 * a column adds up to the same width. The parameter checks, the tab row and the entry and memo
 * links are shared with the week and month views.
 */
#include "schedule/day_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "accounts/custom_items.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/view_common.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

// Background of the hour and minute cells at the left of every grid row.
constexpr const char* kTimeColumnColor = "#ECECEC";

std::string Num(int n) { return std::to_string(n); }

struct Ymd {
  int year, month, day;
};

// Expects eight-digit date text as ViewDate and DateText8 give it: characters 0–3 are the year,
// 4–5 the month and 6–7 the day.
Ymd SplitDate(std::string_view date) {
  return {ParseNumber(date.substr(0, 4)), ParseNumber(date.substr(4, 2)), ParseNumber(date.substr(6, 2))};
}

std::string WeekdayName(const Ymd& d) { return MakeDate(d.year, d.month, d.day).weekdayName; }

std::string DayText(const Ymd& d) { return DateText(d.year, d.month, d.day, WeekdayName(d)); }

// The day plus `days` goes to MakeDate, and the link's date text is built from the year, month and
// day it returns; WriteDateRow uses -1 and +1 for its previous and next links.
std::string ShiftDate(const Ymd& d, int days) {
  DateInfo t = MakeDate(d.year, d.month, d.day + days);
  return DateText8(t.year, t.month, t.day);
}

// One column of the page: a member of the display list and its day.
struct Column {
  std::string member;  // as listed
  // When false, the column gets no name, no entries and no add links, only blank cells.
  bool known = false;  // a member id of a sound shape
  std::string name, furigana;
  // Both come from one ReadDay, sorted first, so each keeps the sorted order.
  ScheduleEntries allday, timed;
  // Whether the viewer may write this member's calendar; EntryLink shows the title of a private
  // entry only when this is set.
  bool mayWrite = false;
  // The grid columns this member takes: the most timed entries running in one slot in the table
  // layout, and always 1 in the list layout.
  int width = 1;
};

// Everything the page needs, gathered before anything is written.
struct DayPage {
  std::string user;
  // Set for the compact form on the today page, which has one column (the user) and only a heading
  // row and the grid.
  bool top = false;
  std::string date, disp;
  Ymd ymd{};
  std::string memberList;  // the display list as stored
  std::vector<Column> columns;
  Record options;
  // From the options; with `table` false each member gets one cell per row that lists entries
  // instead of the spanning grid.
  bool ampm = true, table = true;
  // Half-hour slots (slot / 2 is the hour, as HourLabel shows), so the defaults 16..40 cover 8:00
  // to 20:00; the grid rows are begin .. end-1.
  int begin = 16, end = 40;
  // The background of empty grid cells: the off-day colour on a weekday marked off in the options
  // or on a holiday.
  const char* emptyColor = kWorkDayColor;
  std::string page;  // where the pop-ups send the main window back to
  // The sum of the column widths; the full table is two cells wider for the hour and minute cells.
  int gridColumns = 0;
};

// The display-list number of the page. Without one in the query or the
// options the working list 0 is started afresh with the user alone.
std::string ChooseDisp(RequestContext& ctx, const ScheduleStore& store, const std::string& user,
                       const Record& options) {
  // A list number is only taken when it is 1 to 4 digits, so it can be put into a key and into
  // links as it stands.
  const std::string* asked = ctx.query.Get("disp");
  if (asked && IsDispNumber(*asked)) return *asked;
  const std::string* last = options.Get("Disp");
  if (last && IsDispNumber(*last)) return *last;
  // The record written holds displist0 with only the user; a failed write is reported into the
  // page, and "0" is still returned.
  Record lists;
  lists.Set("displist0", user);
  if (!store.WriteDisplayLists(user, lists)) ctx.out.Write("cannot write displist");
  return "0";
}

DayPage Prepare(RequestContext& ctx, const ScheduleStore& store, const std::string& user) {
  DayPage p;
  p.user = user;
  const std::string* top = ctx.query.Get("scheduletop");
  // Only the exact value "on" selects the compact form.
  p.top = top && *top == "on";
  p.date = ViewDate(ctx);
  p.ymd = SplitDate(p.date);
  // Pop-ups return the main window to the today page when the view is embedded there.
  p.page = p.top ? "today/index" : "schedule/day";
  if (std::optional<Record> options = store.ReadOptions(user)) p.options = *options;
  p.ampm = OptionAmpm(p.options);
  p.table = OptionTable(p.options);
  // Both ends are clamped on their own, so a begin after end can remain; the grid then has no
  // rows, and LayoutColumn returns no rows.
  p.begin = std::clamp(OptionBeginSlot(p.options), 0, kLastSlot);
  p.end = std::clamp(OptionEndSlot(p.options), 0, kLastSlot);

  // The compact form ignores the display lists and never writes them: it always shows list 0 with
  // the user alone.
  if (p.top) {
    p.disp = "0";
    p.memberList = user;
  } else {
    p.disp = ChooseDisp(ctx, store, user, p.options);
    std::optional<Record> lists = store.ReadDisplayLists(user);
    const std::string* list = lists ? lists->Get("displist" + p.disp) : nullptr;
    // An empty list would leave a page without a single column, and so
    // without the field to add one: it counts as absent.
    p.memberList = list && !list->empty() ? *list : user;
  }

  // Columns follow the list's order, which WriteColumnMaps relies on when it removes or doubles
  // the column at an index of memberList.
  for (const std::string& member : SplitList(p.memberList)) {
    Column c;
    c.member = member;
    c.known = IsMemberId(member);
    if (c.known) {
      if (std::optional<Record> r = store.MemberRecord(member)) {
        c.name = r->GetOr("name");
        c.furigana = r->GetOr("furigana");
      }
      // Only members of a sound id shape are read from the store; any other listed text still gets
      // a column, with nothing in it.
      ScheduleEntries entries = store.ReadDay(member, p.date);
      SortEntries(entries);
      for (ScheduleEntry& e : entries) (e.allday ? c.allday : c.timed).push_back(std::move(e));
      c.mayWrite = store.CanWrite(member, user);
    }
    // Widths are computed only over the visible slots, so entries wholly outside the grid never
    // widen a column.
    c.width = p.table ? ColumnWidth(c.timed, p.begin, p.end) : 1;
    p.gridColumns += c.width;
    p.columns.push_back(std::move(c));
  }

  // The weekday indexes the off-day flags of the options; a holiday from the store also counts as
  // off.
  int weekday = WeekdayOf(p.ymd.year, p.ymd.month, p.ymd.day);
  bool off = OptionOffDays(p.options)[weekday] || store.IsHoliday(p.ymd.year, p.ymd.month, p.ymd.day, weekday);
  p.emptyColor = off ? kOffDayColor : kWorkDayColor;
  return p;
}

// The add icon of a grid cell: the entry form for this member and slot.
std::string AddEntryLink(const RequestContext& ctx, const DayPage& p, const Column& c, int slot) {
  // The form opens with this member and the clicked slot preset as the start, and with `page` set
  // so it returns to the right view.
  return "<A HREF=\"javascript:winopen2('" + MultiDayLink(ctx, "schedule/add", p.date, p.disp) +
         "&member=" + ViewLinkValue(c.member) + "&begin=" + Num(slot) + "&page=" + p.page + "')\">" + AddIcon(ctx) +
         "</A>";
}

std::string TimeRange(const DayPage& p, const ScheduleEntry& e) {
  std::string range = SlotText(e.begin, p.ampm) + "-" + SlotText(e.end, p.ampm) + " ";
  // A private entry's time range is tinted with the private colour; its title is handled by
  // EntryLink.
  if (!e.open) return std::string("<FONT COLOR=\"") + kPrivateColor + "\">" + range + "</FONT>";
  return range;
}

// --- rows of the page ------------------------------------------------------

void WriteDateRow(RequestContext& ctx, const DayPage& p, int colspan) {
  // The arrow images carry the neighbouring day's full text as their ALT, and the links keep the
  // current display list.
  std::string prev = ShiftDate(p.ymd, -1), next = ShiftDate(p.ymd, 1);
  std::string img = EscapeAttribute(ctx.imageUrl);
  std::string out = "<TR><TD COLSPAN=\"" + Num(colspan) + "\" NOWRAP><FONT SIZE=\"2\">";
  out += "<A HREF=\"" + MultiDayLink(ctx, "schedule/day", prev, p.disp) + "\"><IMG SRC=\"" + img +
         "/back.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" + DayText(SplitDate(prev)) +
         "\"></A>\n";
  out += "<B>" + DayText(p.ymd) + "</B>\n";
  out += "<A HREF=\"" + MultiDayLink(ctx, "schedule/day", next, p.disp) + "\"><IMG SRC=\"" + img +
         "/forward.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         DayText(SplitDate(next)) + "\"></A>\n";
  out += "</FONT></TD></TR>\n";
  ctx.out.Write(out);
}

void WriteMemoRow(RequestContext& ctx, const ScheduleStore& store, const DayPage& p) {
  std::string out = std::string("<TR><TD BGCOLOR=\"") + kLabelColor +
                    "\" COLSPAN=\"2\" NOWRAP><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor +
                    "\"><B>記念日</B></FONT></TD>\n";
  // The label takes the two time columns and this cell the rest, so the row is exactly as wide as
  // the table.
  out += "<TD BGCOLOR=\"" + std::string(kBodyColor) + "\" COLSPAN=\"" + Num(p.gridColumns) + "\"><FONT SIZE=\"2\">";
  out += "<A HREF=\"javascript:winopen('" + EscapeAttribute(ctx.scriptUrl) +
         "?html=schedule/newmemo&month=" + Num(p.ymd.month) + "&day=" + Num(p.ymd.day) +
         "&page=schedule/day&date=" + p.date + "')\">" + AddIcon(ctx) + "</A>\n";
  out += DayMemoLinks(ctx, store, p.user, p.user, p.date, "schedule/day");
  // The administrator's own memos are the memorial days: shown once.
  if (p.user != "0") out += DayMemoLinks(ctx, store, "0", p.user, p.date, "schedule/day");
  out += "</FONT></TD></TR>\n";
  ctx.out.Write(out);
}

void WriteDisplayListRow(RequestContext& ctx, const DayPage& p, int colspan) {
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  std::string out = "<TR><TD BGCOLOR=\"" + std::string(kBodyColor) + "\" COLSPAN=\"" + Num(colspan) + "\" NOWRAP>";
  // The list chooser posts schedule_changedisp back to this day; the three buttons open pop-ups
  // carrying the date and current list number.
  out += "<FORM METHOD=\"POST\" ACTION=\"" + cgi + "?html=schedule/day&date=" + p.date +
         "&action=schedule_changedisp\" STYLE=\"margin:0\">\n";
  out += DisplayListSelect(p.options, p.disp);
  static constexpr struct {
    const char* label;
    const char* page;
  } kButtons[] = {{"保存", "schedule/view_save"}, {"削除", "schedule/view_delete"}, {"変更", "schedule/view_modify"}};
  for (const auto& b : kButtons) {
    out += std::string("<INPUT TYPE=\"button\" VALUE=\"") + b.label + "\" onClick=\"winopen('" +
           MultiDayLink(ctx, b.page, p.date, p.disp) + "')\">\n";
  }
  out += "</FORM></TD></TR>\n";
  ctx.out.Write(out);
}

// The opening of a column's cell in the member and all-day rows.
std::string ColumnCell(const DayPage& p, size_t index) {
  const Column& c = p.columns[index];
  // Each column gets an equal share of 90 percent; with 4 columns that is 90 / 4 = 22 percent
  // each.
  std::string out = "<TD WIDTH=\"" + Num(90 / static_cast<int>(p.columns.size())) + "%\"";
  // In the table layout a column head spans as many grid cells as the column's width below it.
  if (p.table) out += " COLSPAN=\"" + Num(c.width) + "\"";
  out += std::string(" BGCOLOR=\"") + (index % 2 ? kOddColumnColor : kEvenColumnColor) + "\" VALIGN=\"TOP\">";
  return out;
}

void WriteMemberRow(RequestContext& ctx, const DayPage& p) {
  std::string out = "<TR><TD BGCOLOR=\"" + std::string(kBodyColor) + "\" COLSPAN=\"2\" NOWRAP>";
  // The first two cells hold the form that adds a member to the list, above the time columns.
  out += AddMemberForm(ctx, "schedule/day", p.date, p.disp) + "</TD>\n";
  for (size_t i = 0; i < p.columns.size(); ++i) {
    const Column& c = p.columns[i];
    out += ColumnCell(p, i);
    out += "<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\"><TR>";
    out += MemberHeadCells(ctx, "schedule/day", p.date, p.disp, static_cast<int>(i), c.member, c.name, c.furigana);
  }
  out += "</TR>\n";
  ctx.out.Write(out);
}

void WriteAllDayRow(RequestContext& ctx, const DayPage& p) {
  std::string out = std::string("<TR><TD BGCOLOR=\"") + kLabelColor +
                    "\" COLSPAN=\"2\" NOWRAP><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor +
                    "\"><B>終日</B></FONT></TD>\n";
  for (size_t i = 0; i < p.columns.size(); ++i) {
    const Column& c = p.columns[i];
    out += ColumnCell(p, i) + "<FONT SIZE=\"2\">";
    // Unknown members get no add link, only whatever all-day entries they have, and those are
    // always none.
    if (c.known) {
      out += "<A HREF=\"javascript:winopen2('" + MultiDayLink(ctx, "schedule/add", p.date, p.disp) +
             "&allday=true&member=" + ViewLinkValue(c.member) + "&page=schedule/day')\">" + AddIcon(ctx) +
             "</A><BR>\n";
    }
    for (const ScheduleEntry& e : c.allday) {
      out += std::string("<FONT COLOR=\"") + (e.open ? "#000000" : kPrivateColor) + "\">" +
             EntryLink(ctx, e, c.member, p.date, p.disp, p.page, c.mayWrite) + "</FONT><BR>\n";
    }
    out += "</FONT></TD>\n";
  }
  out += "</TR>\n";
  ctx.out.Write(out);
}

// The two cells at the left of a grid row: the hour (over two rows) and the
// minutes. A grid that starts or ends on a half hour gets a one-row hour
// cell there, so the rows never shift.
std::string TimeCells(const DayPage& p, int slot) {
  std::string out;
  // An hour cell starts on every even slot, and also on an odd first slot so the first row still
  // has one.
  if (slot % 2 == 0 || slot == p.begin) {
    // Example: with end 39, slot 38 is even but 39 < 39 fails, so its hour cell spans one row;
    // with begin 17 the first cell shows hour 8 over one row.
    int rows = slot % 2 == 0 && slot + 1 < p.end ? 2 : 1;
    out += std::string("<TD BGCOLOR=\"") + kTimeColumnColor + "\"" + (rows == 2 ? " ROWSPAN=\"2\"" : "") +
           " ALIGN=\"RIGHT\" VALIGN=\"TOP\" WIDTH=\"1%\" NOWRAP><FONT SIZE=\"3\" COLOR=\"" + kLabelTextColor +
           "\" FACE=\"" + kButtonFont + "\"><B>" + HourLabel(slot, p.ampm) + "</B></FONT></TD>\n";
  }
  // Odd slots are the half hour ("30"), even slots the full hour ("00").
  out += std::string("<TD BGCOLOR=\"") + kTimeColumnColor + "\" WIDTH=\"1%\"><FONT SIZE=\"1\" COLOR=\"#A8A8A8\">" +
         (slot % 2 ? "30" : "00") + "</FONT></TD>\n";
  return out;
}

std::string EmptyCell(const RequestContext& ctx, const DayPage& p, const Column& c, int slot, int colspan) {
  std::string out = std::string("<TD BGCOLOR=\"") + p.emptyColor + "\"";
  // An empty cell wider than one column appears only when nothing runs in that slot (LayoutColumn
  // gives it the column's width).
  if (colspan > 1) out += " COLSPAN=\"" + Num(colspan) + "\"";
  out += ">";
  out += c.known ? AddEntryLink(ctx, p, c, slot) : std::string("&nbsp;");
  out += "</TD>\n";
  return out;
}

void WriteGrid(RequestContext& ctx, const DayPage& p) {
  std::vector<std::vector<std::vector<GridCell>>> layouts;
  if (p.table) {
    // Layouts are built once for all rows; layouts[i] lines up with columns[i], and row 0 of each
    // is slot `begin`.
    for (const Column& c : p.columns) layouts.push_back(LayoutColumn(c.timed, p.begin, p.end, c.width));
  }
  for (int slot = p.begin; slot < p.end; ++slot) {
    std::string out = "<TR>\n" + TimeCells(p, slot);
    for (size_t i = 0; i < p.columns.size(); ++i) {
      const Column& c = p.columns[i];
      if (p.table) {
        // Cells under an entry's rowspan from an earlier row produce nothing here, because
        // LayoutColumn only puts filler cells into those rows.
        for (const GridCell& cell : layouts[i][slot - p.begin]) {
          if (cell.entry < 0) {
            out += EmptyCell(ctx, p, c, slot, cell.colspan);
            continue;
          }
          const ScheduleEntry& e = c.timed[cell.entry];
          // The entry's cell is coloured by its category and also carries an add link for the slot
          // where it starts.
          out += std::string("<TD BGCOLOR=\"") + CategoryOf(e.category).colour + "\" ROWSPAN=\"" + Num(cell.rowspan) +
                 "\" VALIGN=\"TOP\"><FONT SIZE=\"2\">" + AddEntryLink(ctx, p, c, slot) + "\n" + TimeRange(p, e) +
                 EntryLink(ctx, e, c.member, p.date, p.disp, p.page, c.mayWrite) + "</FONT></TD>\n";
        }
        continue;
      }
      // List layout: the entries that begin in this row (those that began
      // before the grid are listed in its first row, as the grid shows them).
      out += std::string("<TD BGCOLOR=\"") + p.emptyColor + "\" VALIGN=\"TOP\"><FONT SIZE=\"2\">";
      out += c.known ? AddEntryLink(ctx, p, c, slot) + "\n" : std::string("&nbsp;");
      for (const ScheduleEntry& e : c.timed) {
        bool startsHere = e.begin == slot || (slot == p.begin && e.begin < p.begin && e.end > p.begin);
        if (!startsHere) continue;
        out += TimeRange(p, e) + EntryLink(ctx, e, c.member, p.date, p.disp, p.page, c.mayWrite) + "<BR>\n";
      }
      out += "</FONT></TD>\n";
    }
    out += "</TR>\n";
    ctx.out.Write(out);
  }
}

// The icon at the right of each column head: its upper half drops the
// column, its lower half doubles it (to be changed with the chooser).
void WriteColumnMaps(RequestContext& ctx, const DayPage& p) {
  std::string out;
  for (size_t i = 0; i < p.columns.size(); ++i) {
    int index = static_cast<int>(i);
    // Every area reloads this day with action schedule_change and a whole new list built from
    // memberList, the same list the columns were made from.
    std::string base = MultiDayLink(ctx, "schedule/day", p.date, p.disp) + "&action=schedule_change&list=";
    out += "<MAP NAME=\"view" + Num(index) + "\">\n";
    // ListRemoveAt and ListDuplicateAt take the column index, which matches the list position
    // because columns were built in list order.
    out += "<AREA SHAPE=\"RECT\" COORDS=\"0,0,9,9\" HREF=\"" + base + ViewLinkValue(ListRemoveAt(p.memberList, index)) +
           "\" ALT=\"列を外す\">\n";
    out += "<AREA SHAPE=\"RECT\" COORDS=\"0,11,9,20\" HREF=\"" + base +
           ViewLinkValue(ListDuplicateAt(p.memberList, index)) + "\" ALT=\"列を増やす\">\n";
    out += "</MAP>\n";
  }
  ctx.out.Write(out);
}

}  // namespace

// --- parameters --------------------------------------------------------------

std::string ViewDate(const RequestContext& ctx) {
  const std::string* date = ctx.query.Get("date");
  // Any missing or malformed date gives today as eight-digit text, so later code can always split
  // it into YYYYMMDD.
  if (date && IsRealDateText(*date)) return *date;
  DateInfo today = Today();
  return DateText8(today.year, today.month, today.day);
}

bool IsDispNumber(std::string_view disp) {
  // Only ASCII digits are accepted, so "0007" passes; ReadListRequest normalises it.
  if (disp.empty() || disp.size() > 4) return false;
  return std::all_of(disp.begin(), disp.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReturnPage(const std::string* page, std::string_view fallback) {
  // Refusing a leading '/' and every character outside letters, digits, '_' and '/' keeps the
  // value usable as an html= page name inside links.
  if (!page || page->empty() || (*page)[0] == '/') return std::string(fallback);
  for (char c : *page) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '/';
    if (!ok) return std::string(fallback);
  }
  return *page;
}

// --- grid arithmetic -----------------------------------------------------------

int ColumnWidth(const ScheduleEntries& entries, int begin, int end) {
  // Example: entries running over slots 18–22, 20–24 and 21–23 overlap three deep at slot 21, so
  // the width is 3; with nothing timed it is still 1.
  int width = 1;
  for (int s = begin; s < end; ++s) {
    int running = 0;
    for (const ScheduleEntry& e : entries) {
      if (!e.allday && e.begin <= s && s < e.end) ++running;
    }
    width = std::max(width, running);
  }
  return width;
}

std::vector<std::vector<GridCell>> LayoutColumn(const ScheduleEntries& entries, int begin, int end, int width) {
  // One row list per slot; std::max keeps an inverted range from giving a negative size.
  std::vector<std::vector<GridCell>> rows(std::max(0, end - begin));
  std::vector<bool> placed(entries.size(), false);
  for (int s = begin; s < end; ++s) {
    std::vector<GridCell>& row = rows[s - begin];
    int running = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const ScheduleEntry& e = entries[i];
      if (e.allday || !(e.begin <= s && s < e.end)) continue;
      ++running;
      // An entry still counts as running in later rows, so those rows get fewer filler cells while
      // its rowspan covers them.
      if (placed[i]) continue;
      placed[i] = true;
      GridCell cell;
      cell.entry = static_cast<int>(i);
      // The span is cut at the grid's end: an entry running 36–44 in a grid ending at 40 spans 4
      // rows from slot 36.
      cell.rowspan = std::min(e.end, end) - s;
      row.push_back(cell);
    }
    // Example, width 2 with entries A 18–22 and B 20–24: slots 16–17 get one empty cell 2 wide;
    // slot 18 gets A (rowspan 4) and one filler; slot 19 gets one filler; slot 20 gets B only;
    // slots 22–23 get one filler; slot 24 on gets one empty cell 2 wide.
    if (running == 0) {
      GridCell empty;
      empty.colspan = width;
      row.push_back(empty);
    } else {
      for (int k = running; k < width; ++k) row.push_back(GridCell());
    }
  }
  return rows;
}

std::string HourLabel(int slot, bool ampm) {
  int hour = slot / 2;
  // Only hours after 12 are shifted, so noon stays "12" and slot 26 (hour 13) shows "1".
  if (ampm && hour > 12) hour -= 12;
  return Num(hour);
}

// --- shared pieces ---------------------------------------------------------------

void WriteScheduleTabs(RequestContext& ctx, int current, std::string_view date, std::string_view disp, int colspan) {
  static constexpr struct {
    const char* label;
    const char* page;
  } kTabs[] = {{"1日", "schedule/day"},
               {"1週間", "schedule/week"},
               {"1ヶ月", "schedule/month"},
               {"オプション", "schedule/option"}};
  std::string spacer =
      "<IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) + "/spacer.gif\" WIDTH=\"5\" HEIGHT=\"1\" BORDER=\"0\" ALT=\"\">";
  std::string out = "<TR><TD BGCOLOR=\"" + std::string(kLabelColor) + "\" COLSPAN=\"" + Num(colspan) +
                    "\" NOWRAP><FONT SIZE=\"2\">\n";
  // The four tabs are separated by spacers; a `current` outside 0–3 leaves every tab as a link.
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += spacer;
    if (i == current) {
      out += std::string("<B>") + kTabs[i].label + "</B>";
    } else {
      out += "<A HREF=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=" + kTabs[i].page + "&date=" + ViewLinkValue(date);
      // The list number is added only when one is given.
      if (!disp.empty()) out += "&disp=" + ViewLinkValue(disp);
      out += std::string("\">") + kTabs[i].label + "</A>";
    }
  }
  out += "\n" + spacer + spacer;
  // The row is written before HelpLink writes its own output, and it is closed only after that.
  ctx.out.Write(out);
  HelpLink(ctx, "schedule");
  ctx.out.Write("</FONT></TD></TR>\n");
}

std::string EntryLink(const RequestContext& ctx, const ScheduleEntry& entry, std::string_view member,
                      std::string_view date, std::string_view disp, std::string_view page, bool viewerMayWrite) {
  std::string icon = CategoryIconHtml(EscapeAttribute(ctx.imageUrl), entry.category);
  // Such an entry shows neither its title nor a link to it.
  if (!entry.open && !viewerMayWrite) return "?" + icon;
  std::string_view title = entry.title;
  while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
  std::string out = "<a href=\"javascript:winopen2('" + EscapeAttribute(ctx.scriptUrl) +
                    "?html=" + BuildViewUrl("schedule/show", "", ViewLinkValue(date), ViewLinkValue(disp)) +
                    "&member=" + ViewLinkValue(member) + "&serial=" + ViewLinkValue(entry.serial) +
                    "&page=" + std::string(page) + "')\">";
  out += title.empty() ? std::string("(無題)") : StoredText(title);
  out += "</a>\n";
  out += icon;
  return out;
}

std::string MemoLink(const RequestContext& ctx, std::string_view owner, std::string_view viewer,
                     std::string_view memoDate, const ScheduleEntry& memo, std::string_view page,
                     std::string_view date) {
  // The owner sees the edit page, anyone else the read-only page.
  std::string html = owner == viewer ? "schedule/memoedit" : "schedule/memoview";
  std::string title = memo.title.empty() ? std::string("(無題)") : StoredText(memo.title);
  return "<a href=\"javascript:winopen('" + EscapeAttribute(ctx.scriptUrl) + "?html=" + html +
         "&date=" + ViewLinkValue(date) + "&user=" + ViewLinkValue(owner) + "&memodate=" + ViewLinkValue(memoDate) +
         "&serial=" + ViewLinkValue(memo.serial) + "&page=" + std::string(page) + "')\">" + title + "</a>\n";
}

std::string DayMemoLinks(const RequestContext& ctx, const ScheduleStore& store, std::string_view owner,
                         std::string_view viewer, std::string_view date, std::string_view page) {
  Ymd d = SplitDate(date);
  std::string out;
  // MemoDatesOfDate gives the memo keys that fall on this date, and each key's memos are read
  // through ReadDay as if it were a day.
  for (const std::string& memoDate : MemoDatesOfDate(d.year, d.month, d.day)) {
    for (const ScheduleEntry& memo : store.ReadDay(owner, memoDate)) {
      out += MemoLink(ctx, owner, viewer, memoDate, memo, page, date);
    }
  }
  return out;
}

// --- the page ----------------------------------------------------------------------

void WriteDayView(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  DayPage p = Prepare(ctx, store, user);
  // A page without a single column writes nothing at all.
  if (p.columns.empty()) return;
  // The grid columns plus the hour and minute cells.
  int colspan = p.gridColumns + 2;

  // The compact form has only the user's column, so the heading spans that column's width plus the
  // two time cells.
  if (p.top) {
    // The today page holds the table; this block is its rows.
    ctx.out.Write("<TR><TD BGCOLOR=\"" + std::string(kLabelColor) + "\" COLSPAN=\"" + Num(p.columns[0].width + 2) +
                  "\"><FONT SIZE=\"2\" COLOR=\"#0023A5\">■<A HREF=\"" + EscapeAttribute(ctx.scriptUrl) +
                  "?html=schedule/day\">今日のスケジュール</A></FONT></TD></TR>\n");
    WriteGrid(ctx, p);
    return;
  }

  // The row order is fixed: tabs, date, memos, display list, member heads, all-day entries and
  // then the grid; the image maps follow the table.
  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteScheduleTabs(ctx, 0, p.date, p.disp, colspan);
  WriteDateRow(ctx, p, colspan);
  WriteMemoRow(ctx, store, p);
  WriteDisplayListRow(ctx, p, colspan);
  WriteMemberRow(ctx, p);
  WriteAllDayRow(ctx, p);
  WriteGrid(ctx, p);
  ctx.out.Write("</TABLE>\n");
  WriteColumnMaps(ctx, p);
}

}  // namespace corvane
