// The small month calendar of the navigation frame: arrows page through the
// months inside the navigation frame, the days open the schedule in main.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "pages/top_page.h"
#include "storage/text.h"

namespace corvane {
namespace {

// Background of the month header row and of every day row; the day cells write white or pale text
// on it.
constexpr const char* kCalendarColor = "#0023A5";
// Cell background for today's date, used only while the shown month is the current one.
constexpr const char* kTodayColor = "#F99900";

// A whole decimal number; nullopt for anything else.
std::optional<int> Number(const std::string* text) {
  // Empty text, more than six characters or any non-digit gives nullopt, so the value is at most
  // 999999 and cannot overflow; leading zeros are accepted, so "04" gives 4.
  if (!text || text->empty() || text->size() > 6) return std::nullopt;
  int n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Formats up to three integers into a 64-byte buffer; arguments the format does not use are passed
// as zero and ignored.
std::string Printf(const char* format, int a, int b = 0, int c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// Takes the day number of MakeDate's day 0 of the following month as this month's length, e.g. 28
// for February 2001.
int DaysInMonth(int year, int month) { return MakeDate(year, month + 1, 0).day; }

// An arrow to another month, reloading the navigation frame.
std::string MonthArrow(const std::string& cgi, const std::string& images, int year, int month, const char* image) {
  // The link holds the unpadded year and month, e.g. "?html=nav&year=2001&month=4", and the ALT
  // text reads "2001/4".
  return "<A HREF=\"" + cgi + Printf("?html=nav&year=%d&month=%d", year, month) + "\" TARGET=\"nav\"><IMG SRC=\"" +
         images + "/" + image + "\" BORDER=\"0\" ALT=\"" + Printf("%d/%d", year, month) + "\"></A>";
}

}  // namespace

void WriteNavigationCalendar(RequestContext& ctx) {
  if (!ResolveLoginUser(ctx)) return;
  DateInfo today = Today();
  int year = today.year, month = today.month;
  const std::string* yearText = ctx.query.Get("year");
  const std::string* monthText = ctx.query.Get("month");
  if (yearText && monthText) {
    std::optional<int> y = Number(yearText), m = Number(monthText);
    // Both parameters must be present to override today; a malformed or out-of-range one writes no
    // calendar at all instead of falling back to today.
    if (!y || !m || *m < 1 || *m > 12) return;
    year = *y;
    month = *m;
  }
  // This also applies to today's own year: outside 1980..2037 nothing is written.
  if (year < 1980 || year > 2037) return;

  Response& out = ctx.out;
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  std::string images = EscapeAttribute(ctx.imageUrl);
  // January steps back to December of the year before, and December steps forward to January of
  // the next.
  int prevYear = month == 1 ? year - 1 : year, prevMonth = month == 1 ? 12 : month - 1;
  int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
  // The month link keeps today's day, within the shown month.
  int linkDay = std::min(today.day, DaysInMonth(year, month));

  out.Write(std::string("<TABLE WIDTH=\"104\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"1\" BGCOLOR=\"") +
            kCalendarColor + "\">\n<TR>\n");
  out.Write("<TD ALIGN=\"LEFT\">" + MonthArrow(cgi, images, prevYear, prevMonth, "back.gif") + "</TD>\n");
  // Opens the month view in the main frame at today's day clipped to the shown month's length,
  // e.g. the 31st becomes 20010228 for February 2001.
  out.Write("<TD ALIGN=\"CENTER\" NOWRAP><A HREF=\"" + cgi +
            Printf("?html=schedule/month&date=%.4d%.2d%.2d", year, month, linkDay) +
            "\" TARGET=\"main\"><FONT SIZE=\"2\" COLOR=\"#FFFFFF\"><B>" + Printf("%d/%d", year, month) +
            "</B></FONT></A></TD>\n");
  out.Write("<TD ALIGN=\"RIGHT\">" + MonthArrow(cgi, images, nextYear, nextMonth, "forward.gif") + "</TD>\n");
  out.Write("</TR>\n</TABLE>\n");

  out.Write("<TABLE WIDTH=\"104\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"0\">\n<TR BGCOLOR=\"#FFFFFF\">");
  for (const char* letter : {"S", "M", "T", "W", "T", "F", "S"}) {
    out.Write(std::string("<TD ALIGN=\"CENTER\"><FONT SIZE=\"1\" COLOR=\"#000000\">") + letter + "</FONT></TD>");
  }
  out.Write("</TR>\n");

  DateInfo first = MakeDate(year, month, 1);
  int day = 1 - first.weekday;  // the Sunday on or before the 1st
  int lastDay = DaysInMonth(year, month);
  bool shownIsCurrent = year == today.year && month == today.month;
  // Writes at least one row and stops after the row that holds the last day; e.g. a 31-day month
  // whose 1st is a Saturday starts at day -5 and needs six rows.
  do {
    out.Write(std::string("<TR BGCOLOR=\"") + kCalendarColor + "\">");
    for (int i = 0; i < 7; i++, day++) {
      if (day < 1 || day > lastDay) {
        // Days outside the month go to MakeDate as they are and are shown pale with its day
        // number, e.g. day 0 of May as 30; they are not links.
        DateInfo other = MakeDate(year, month, day);
        out.Write("<TD ALIGN=\"CENTER\"><FONT SIZE=\"1\" COLOR=\"#ACC1FF\">" + std::to_string(other.day) +
                  "</FONT></TD>");
        continue;
      }
      bool isToday = shownIsCurrent && day == today.day;
      out.Write(std::string("<TD ALIGN=\"CENTER\"") + (isToday ? std::string(" BGCOLOR=\"") + kTodayColor + "\"" : "") +
                "><A HREF=\"" + cgi + Printf("?html=schedule/day&date=%.4d%.2d%.2d", year, month, day) +
                "\" TARGET=\"main\"><FONT SIZE=\"1\" COLOR=\"#FFFFFF\">" + std::to_string(day) + "</FONT></A></TD>");
    }
    out.Write("</TR>\n");
  } while (day <= lastDay);  // `day` is the day after the row's last one
  out.Write("</TABLE>\n");
}

}  // namespace corvane
