#include "schedule/memo_pages.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "accounts/custom_items.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/entry.h"
#include "schedule/view_common.h"
#include "storage/text.h"

namespace corvane {
namespace {

constexpr const char* kAdministrator = "0";
constexpr const char* kMemoListPage = "administration/schedule/memolist";
constexpr const char* kNotReadable = "データが読み込めませんでした。";
// Weekday names in the order of kWeekdayLetters (Sunday first).
constexpr const char* kWeekdayNames[] = {"日", "月", "火", "水", "木", "金", "土"};
// The weekday select lists Monday first, as a working week reads.
constexpr int kWeekdayOrder[] = {1, 2, 3, 4, 5, 6, 0};

std::string Num(int n) { return std::to_string(n); }

// Text for display: stored line feeds become line breaks.
std::string MultiLine(std::string_view text) {
  std::string out;
  for (char c : StoredText(text)) {
    if (c == '\n') {
      out += "<BR>\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

void WriteMessage(RequestContext& ctx, std::string_view message) {
  PopupTable table(ctx);
  table.Open(message);
  table.Close("<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"window.close()\">\n");
}

std::string Hidden(std::string_view name, std::string_view value) {
  return "<INPUT TYPE=\"hidden\" NAME=\"" + std::string(name) + "\" VALUE=\"" + EscapeAttribute(value) + "\">\n";
}

std::string NumberSelect(std::string_view name, int from, int to, int selected) {
  std::string out = "<SELECT NAME=\"" + std::string(name) + "\">\n";
  for (int n = from; n <= to; ++n) {
    out += "<option value=\"" + Num(n) + "\"" + (n == selected ? " selected" : "") + ">" + Num(n) + "</option>\n";
  }
  return out + "</SELECT>";
}

// A day of a month of the current year; a day the year lacks (29 February
// of a common year) counts as the month's last.
int WeekdayInYear(int year, int month, int day) {
  return WeekdayOf(year, month, std::clamp(day, 1, DaysInMonth(year, month)));
}

// "memoMMDD" rather than "memoMMow": the ordinal letters include digits,
// the weekday letters never do.
bool IsFixedMemoDate(std::string_view memoDate) { return memoDate[7] >= '0' && memoDate[7] <= '9'; }

// What the memo form shows: a fixed date and a weekday of a month, one of
// them marked as the memo's kind.
struct MemoForm {
  bool ordinal = false;
  int month = 1, day = 1;
  int ordinalMonth = 1;
  char week = '1';     // of kOrdinalLetters
  char weekday = 'M';  // of kWeekdayLetters
  std::string title, contents;
  bool off = false;
};

// Both kinds of the form start at the same day: the weekday fields say
// which weekday of its month that day is in the current year.
MemoForm FormAt(int year, int month, int day) {
  MemoForm f;
  f.month = f.ordinalMonth = std::clamp(month, 1, 12);
  f.day = std::clamp(day, 1, 31);
  f.week = kOrdinalLetters[std::min((f.day - 1) / 7, 4)];
  f.weekday = kWeekdayLetters[WeekdayInYear(year, f.month, f.day)];
  return f;
}

// The form as a memo of pseudo-date `memoDate` fills it; nullopt for a
// pseudo-date of no known shape.
std::optional<MemoForm> FormOfMemo(int year, std::string_view memoDate, const ScheduleEntry& memo) {
  if (!IsMemoDate(memoDate)) return std::nullopt;
  int month = ParseNumber(memoDate.substr(4, 2));
  MemoForm f;
  if (IsFixedMemoDate(memoDate)) {
    f = FormAt(year, month, ParseNumber(memoDate.substr(6, 2)));
  } else {
    int day = OrdinalMemoDay(year, month, memoDate[6], memoDate[7]);
    if (day == 0) return std::nullopt;
    f = FormAt(year, month, day);
    f.ordinal = true;
    f.week = memoDate[6];
    f.weekday = memoDate[7];
  }
  f.title = memo.title;
  f.contents = memo.contents;
  f.off = memo.off;
  return f;
}

// The rows of the memo form (new or filled in), inside its table.
void WriteMemoRows(PopupTable& table, const MemoForm& f, bool administrator) {
  std::string fixed = std::string("<INPUT TYPE=\"radio\" NAME=\"type\" VALUE=\"normal\"") +
                      (f.ordinal ? "" : " CHECKED") + ">\n" + NumberSelect("month", 1, 12, f.month) + "月\n" +
                      NumberSelect("day", 1, 31, f.day) + "日(必須)";
  table.Row("日付1", fixed);

  std::string week = "<SELECT NAME=\"week\">\n";
  for (char letter : kOrdinalLetters) {
    std::string selected = letter == f.week ? " selected" : "";
    if (letter == 'l') {
      week += "<option value=\"l\"" + selected + ">最終</option>\n";
    } else {
      week += std::string("<option value=\"") + letter + "\"" + selected + ">第" + letter + "</option>\n";
    }
  }
  week += "</SELECT>\n";
  std::string weekday = "<SELECT NAME=\"weekday\">\n";
  for (int index : kWeekdayOrder) {
    char letter = kWeekdayLetters[index];
    weekday += std::string("<option value=\"") + letter + "\"" + (letter == f.weekday ? " selected" : "") + ">" +
               kWeekdayNames[index] + "</option>\n";
  }
  weekday += "</SELECT>";
  std::string ordinal = std::string("<INPUT TYPE=\"radio\" NAME=\"type\" VALUE=\"ordinal\"") +
                        (f.ordinal ? " CHECKED" : "") + ">\n" + NumberSelect("month-ordinal", 1, 12, f.ordinalMonth) +
                        "月\n" + week + weekday + "曜日(必須)";
  table.Row("日付2", ordinal);

  std::string title = "<INPUT TYPE=\"text\" NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"" +
                      EscapeAttribute(StoredText(f.title)) + "\">(必須)";
  // Only the administrator's memos are memorial days, and only they can
  // make a day a holiday for everybody.
  if (administrator) {
    title += std::string("\n<INPUT TYPE=\"checkbox\" NAME=\"off\" VALUE=\"on\"") + (f.off ? " CHECKED" : "") +
             ">祝日";
  }
  table.Row("件名", title);
  table.Row("コメント",
            "<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\">" + StoredText(f.contents) + "</TEXTAREA>");
}

// Where a memo form sends the main window: the administrator's memorial
// day list for him, the page the form came from for everybody else.
std::string MemoFormAction(const RequestContext& ctx, const std::string& user, std::string_view action,
                           std::string_view fallbackPage) {
  std::string html;
  if (user == kAdministrator) {
    html = kMemoListPage;
  } else {
    const std::string* date = ctx.query.Get("date");
    const std::string* disp = ctx.query.Get("disp");
    html = BuildViewUrl(ReturnPage(ctx.query.Get("page"), fallbackPage), "",
                        date && IsRealDateText(*date) ? *date : "", disp && IsDispNumber(*disp) ? *disp : "");
  }
  return EscapeAttribute(ctx.scriptUrl) + "?html=" + html + "&action=" + std::string(action);
}

// "5月5日", or for a weekday memo its day this year and " 第2月曜日 ".
std::string MemoDateText(int year, std::string_view memoDate) {
  int month = ParseNumber(memoDate.substr(4, 2));
  if (IsFixedMemoDate(memoDate)) return Num(month) + "月" + Num(ParseNumber(memoDate.substr(6, 2))) + "日";
  int day = OrdinalMemoDay(year, month, memoDate[6], memoDate[7]);
  std::string name = kWeekdayNames[kWeekdayLetters.find(memoDate[7])];
  // "The last" has no number: it is said in words.
  std::string ordinal = memoDate[6] == 'l' ? std::string("最終") : std::string("第") + memoDate[6];
  return Num(month) + "月" + Num(day) + "日 " + ordinal + name + "曜日 ";
}

}  // namespace

int OrdinalMemoDay(int year, int month, char ordinal, char weekday) {
  size_t n = kOrdinalLetters.find(ordinal);
  size_t w = kWeekdayLetters.find(weekday);
  if (n == std::string_view::npos || w == std::string_view::npos || month < 1 || month > 12 ||
      !IsRealDate(year, month, 1))
    return 0;
  int day = 1 + (static_cast<int>(w) - WeekdayOf(year, month, 1) + 7) % 7;
  if (ordinal != 'l') return day + 7 * static_cast<int>(n);
  while (day + 7 <= DaysInMonth(year, month)) day += 7;
  return day;
}

int MonthMemoLinks(const RequestContext& ctx, const ScheduleStore& store, std::string_view owner,
                   std::string_view viewer, int year, int month, std::string_view page, std::string* out) {
  if (!IsRealDate(year, month, 1)) return 0;
  // A "last weekday" file may answer for two days; each file is read once.
  std::map<std::string, ScheduleEntries> files;
  int count = 0;
  for (int day = 1; day <= DaysInMonth(year, month); ++day) {
    std::string date = DateText8(year, month, day);
    for (const std::string& memoDate : MemoDatesOfDate(year, month, day)) {
      auto found = files.find(memoDate);
      if (found == files.end()) found = files.emplace(memoDate, store.ReadDay(owner, memoDate)).first;
      for (const ScheduleEntry& memo : found->second) {
        *out += Num(day) + "日" + MemoLink(ctx, owner, viewer, memoDate, memo, page, date) + "<br>\n";
        ++count;
      }
    }
  }
  return count;
}

void WriteNewMemoForm(RequestContext& ctx, const std::string& user) {
  DateInfo today = Today();
  const std::string* month = ctx.query.Get("month");
  const std::string* day = ctx.query.Get("day");
  // The memorial day list opens the form with a month alone: its first day.
  MemoForm f = FormAt(today.year, month ? ParseNumber(*month) : today.month,
                      day ? ParseNumber(*day) : (month ? 1 : today.day));
  ctx.out.Write("<FORM ACTION=\"" + MemoFormAction(ctx, user, "schedule_newmemo", "schedule/option") +
                "\" METHOD=\"POST\" TARGET=\"main\">\n");
  PopupTable table(ctx);
  table.Open("必要項目を入力して下さい：");
  WriteMemoRows(table, f, user == kAdministrator);
  table.Close(
      "<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"submitButton()\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"クリア\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">\n");
  ctx.out.Write("</FORM>\n");
}

void WriteMemoEditForm(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  const std::string* memoDate = ctx.query.Get("memodate");
  const std::string* serial = ctx.query.Get("serial");
  std::optional<MemoForm> f;
  if (memoDate && serial && !serial->empty() && IsMemoDate(*memoDate)) {
    ScheduleEntry memo = store.FindEntry(user, *memoDate, *serial);
    if (!memo.serial.empty()) f = FormOfMemo(Today().year, *memoDate, memo);
  }
  if (!f) {
    WriteMessage(ctx, kNotReadable);
    return;
  }
  std::string action = MemoFormAction(ctx, user, "schedule_memoedit", "schedule/option");
  std::string keys = Hidden("deldate", *memoDate) + Hidden("serial", *serial);
  ctx.out.Write("<FORM ACTION=\"" + action + "\" METHOD=\"POST\" TARGET=\"main\">\n" + keys +
                Hidden("modify", "on"));
  PopupTable table(ctx);
  table.Open("必要項目を入力して下さい：");
  WriteMemoRows(table, *f, user == kAdministrator);
  table.Close(
      "<INPUT TYPE=\"button\" VALUE=\"変更\" onClick=\"submit1()\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"クリア\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">\n"
      "<INPUT TYPE=\"button\" VALUE=\"削除\" onClick=\"submit2()\">\n");
  ctx.out.Write("</FORM>\n");
  ctx.out.Write("<FORM ACTION=\"" + action + "\" METHOD=\"POST\" TARGET=\"main\">\n" + keys +
                Hidden("delete", "on") + "</FORM>\n");
}

void WriteMemoView(RequestContext& ctx, const std::string& /*user*/) {
  // Only memorial days are open to everybody; a user's memos are his own.
  if (ctx.query.GetOr("user") != kAdministrator) return;
  const std::string* memoDate = ctx.query.Get("memodate");
  const std::string* serial = ctx.query.Get("serial");
  ScheduleEntry memo;
  if (memoDate && serial && !serial->empty() && IsMemoDate(*memoDate)) {
    memo = ScheduleStore(ctx).FindEntry(kAdministrator, *memoDate, *serial);
  }
  int year = Today().year;
  if (memo.serial.empty() || !FormOfMemo(year, *memoDate, memo)) {
    WriteMessage(ctx, kNotReadable);
    return;
  }
  std::string date = MemoDateText(year, *memoDate);
  if (memo.off) date += "(祝日)";
  PopupTable table(ctx);
  table.Open("記念日(全体)");
  table.Row("日付", date);
  table.Row("件名", StoredText(memo.title));
  table.Row("コメント", memo.contents.empty() ? std::string("&nbsp;") : MultiLine(memo.contents));
  table.Close("<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"window.close()\">\n");
}

void WriteMemoList(RequestContext& ctx, const std::string& user) {
  if (user != kAdministrator) {
    ctx.out.Write("<P>管理者以外は登録できません。</P>\n");
    return;
  }
  ScheduleStore store(ctx);
  int year = Today().year;
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  std::string add = "<IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
                    "/add.gif\" WIDTH=\"9\" HEIGHT=\"9\" BORDER=\"0\" ALT=\"書込み\">";
  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  for (int month = 1; month <= 12; ++month) {
    std::string links;
    int count = MonthMemoLinks(ctx, store, kAdministrator, user, year, month, kMemoListPage, &links);
    std::string out = std::string("<TR><TD WIDTH=\"20%\" BGCOLOR=\"") + kLabelColor +
                      "\" VALIGN=\"TOP\" NOWRAP><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor + "\"><B>" + Num(month) +
                      "月:</B></FONT></TD>\n";
    out += std::string("<TD WIDTH=\"80%\" BGCOLOR=\"") + kBodyColor + "\"><FONT SIZE=\"2\">";
    out += "<A HREF=\"javascript:winopen('" + cgi + "?html=schedule/newmemo&month=" + Num(month) + "')\">" + add +
           "</A><BR>\n";
    out += count > 0 ? links : std::string("&nbsp;");
    out += "</FONT></TD></TR>\n";
    ctx.out.Write(out);
  }
  ctx.out.Write("</TABLE>\n");
}

}  // namespace corvane
