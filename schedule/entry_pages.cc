/*
 * Builds the HTML of the two entry pop-ups. ReadRequest checks the shared query (member id, real
 * date, existing member record) and gathers the member name, the user's am/pm option and whether
 * the user may write that calendar; if it fails, neither page writes anything. WriteEntryForm
 * emits an empty add form, while WriteEntryPage looks the entry up by serial and emits either a
 * read-only table or an edit form followed by a separate delete form. Every form targets the main
 * window through FormAction, which carries the originating view, date and display list.
 */
#include "schedule/entry_pages.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "accounts/custom_items.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/entry.h"
#include "schedule/view_common.h"
#include "schedule/store.h"
#include "storage/text.h"

namespace corvane {
namespace {


std::string Num(int n) { return std::to_string(n); }

// Zero-pads option labels to two digits: 3 gives "03".
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2d", n);
  return buf;
}

// Only the value is escaped; every name passed in this file is a fixed field name.
std::string Hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + EscapeAttribute(value) + "\">\n";
}

std::string Radio(std::string_view name, std::string_view value, bool checked, std::string_view label) {
  return "<INPUT TYPE=\"radio\" NAME=\"" + std::string(name) + "\" VALUE=\"" + std::string(value) + "\"" +
         (checked ? " CHECKED" : "") + ">" + std::string(label) + "\n";
}

// The parameters both pages share, checked for their shape.
struct EntryRequest {
  std::string member, date, page, disp;
  int year = 0, month = 0, day = 0;
  std::string memberName;
  bool ampm = true;
  bool mayWrite = false;
};

// Empty when member or date is missing, misshapen or not a real date, or when the member has no
// record. The date is already eight checked digits, so the three ParseNumber calls see only
// digits.
std::optional<EntryRequest> ReadRequest(const RequestContext& ctx, const ScheduleStore& store,
                                        const std::string& user) {
  const std::string* member = ctx.query.Get("member");
  const std::string* date = ctx.query.Get("date");
  if (!member || !date || !IsMemberId(*member) || !IsRealDateText(*date)) return std::nullopt;
  std::optional<Record> record = store.MemberRecord(*member);
  if (!record) return std::nullopt;
  EntryRequest r;
  r.member = *member;
  r.date = *date;
  r.year = ParseNumber(r.date.substr(0, 4));
  r.month = ParseNumber(r.date.substr(4, 2));
  r.day = ParseNumber(r.date.substr(6, 2));
  r.page = ReturnPage(ctx.query.Get("page"), "schedule/day");
  const std::string* disp = ctx.query.Get("disp");
  // A malformed display number is dropped and leaves disp empty rather than rejecting the request.
  if (disp && IsDispNumber(*disp)) r.disp = *disp;
  r.memberName = StoredText(record->GetOr("name"));
  std::optional<Record> options = store.ReadOptions(user);
  r.ampm = OptionAmpm(options ? *options : Record());
  r.mayWrite = store.CanWrite(r.member, user);
  return r;
}

// Where the form sends the main window: the view it came from, same date
// and display list.
std::string FormAction(const RequestContext& ctx, const EntryRequest& r, std::string_view action) {
  // scriptUrl is escaped, but `action` goes in as given, which lets the delete form append
  // "&delete=true" to its action name.
  return EscapeAttribute(ctx.scriptUrl) + "?html=" + BuildViewUrl(r.page, "", r.date, r.disp) +
         "&action=" + std::string(action);
}

// Options run from `from` to `to` inclusive, and the value is always unpadded; only the label uses
// two digits. NumberSelect("month", 1, 12, 3, true) yields values 1..12 with "03" selected.
std::string NumberSelect(std::string_view name, int from, int to, int selected, bool twoDigits) {
  std::string out = "<SELECT NAME=\"" + std::string(name) + "\">\n";
  for (int n = from; n <= to; ++n) {
    out += "<OPTION VALUE=\"" + Num(n) + "\"" + (n == selected ? " SELECTED" : "") + ">" +
           (twoDigits ? TwoDigits(n) : Num(n)) + "</OPTION>\n";
  }
  return out + "</SELECT>";
}

// Text for display: stored line feeds become line breaks.
std::string MultiLine(std::string_view text) {
  // Carriage returns are dropped and line feeds become breaks, so "a\r\nb" gives "a<BR>\nb".
  std::string safe = StoredText(text), out;
  for (char c : safe) {
    if (c == '\n') {
      out += "<BR>\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace

void WriteEntryForm(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  std::optional<EntryRequest> r = ReadRequest(ctx, store, user);
  if (!r) return;
  if (!r->mayWrite) {
    PageErrorBoxInPopup(ctx, "書き込みが許可されていません。", true);
    return;
  }
  int begin = 16;
  // The clamp to 0..47 leaves room for the end slot begin + 1 passed below: begin=60 becomes 47
  // with end 48. Without the parameter, slots 16 and 17 are preselected.
  if (const std::string* asked = ctx.query.Get("begin")) begin = std::clamp(ParseNumber(*asked), 0, kLastSlot - 1);
  bool allday = ctx.query.Has("allday");

  ctx.out.Write("<form action=\"" + FormAction(ctx, *r, "schedule_add") + "\" method=\"POST\" target=\"main\">\n");
  ctx.out.Write(Hidden("member", r->member));
  PopupTable table(ctx);
  table.Open("新しい予定を入力してください");
  table.Row("名前", r->memberName);
  table.Row("件名", "<INPUT TYPE=\"TEXT\" NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\">(必須)");

  std::string category = "<SELECT NAME=\"category\">\n";
  for (int i = 0; i < kCategoryCount; ++i) {
    category += "<OPTION VALUE=\"" + Num(i) + "\">" + CategoryOf(i).name + "</OPTION>\n";
  }
  category += "</SELECT>\n" + Radio("open", "true", true, "公開") + Radio("open", "false", false, "非公開");
  table.Row("用件分類", category);

  std::string when = "<SELECT NAME=\"year\">\n";
  // The options are the date's year and the next two. None is marked selected, so the browser
  // shows the first, the date's own year.
  for (int y = r->year; y <= r->year + 2; ++y) when += "<OPTION VALUE=\"" + Num(y) + "\">" + Num(y) + "</OPTION>\n";
  when += "</SELECT>年\n" + NumberSelect("month", 1, 12, r->month, true) + "月\n" +
          NumberSelect("day", 1, 31, r->day, false) + "日(必須)<BR>\n";
  when += Radio("addtype", "time", !allday, "一般") + Radio("addtype", "allday", allday, "終日") +
          Radio("addtype", "memo", false, "記念日");
  table.Row("予定日時", when);

  std::string times;
  FromToSelects(begin, begin + 1, r->ampm, true, times);
  table.Row("時間", times + "(必須)");
  table.Row("場所", "<INPUT TYPE=\"TEXT\" NAME=\"place\" SIZE=\"30\" MAXLENGTH=\"50\">");
  table.Row("コメント", "<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\"></TEXTAREA>");
  table.Close(
      "<INPUT TYPE=\"button\"  VALUE=\"  OK  \" onClick=\"submitButton()\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"クリア\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">\n");
  ctx.out.Write("</form>\n");
}

void WriteEntryPage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  std::optional<EntryRequest> r = ReadRequest(ctx, store, user);
  const std::string* serial = ctx.query.Get("serial");
  if (!r || !serial || serial->empty()) return;
  ScheduleEntry e = store.FindEntry(r->member, r->date, *serial);
  // FindEntry marks a missing entry with an empty serial, so this guard ends the page.
  if (e.serial.empty()) return;
  // A private entry is shown like a missing one to those who may not write.
  if (!e.open && !r->mayWrite) return;
  const ScheduleCategory& category = CategoryOf(e.category);
  // Uses the same fallback as CategoryOf, so the selected option matches the category name the
  // read-only view shows.
  int categoryNumber = e.category >= 0 && e.category < kCategoryCount ? e.category : 0;

  PopupTable table(ctx);
  // The read-only view has plain table cells, and its only button closes the window.
  if (!r->mayWrite) {
    ctx.out.Write("<form method=\"POST\">\n");
    table.Open("");
    table.Row("名前", r->memberName);
    table.Row("件名", StoredText(e.title));
    table.Row("用件分類", std::string(category.name) + " " + (e.open ? "公開" : "非公開"));
    table.Row("予定日時", DateText(r->year, r->month, r->day, MakeDate(r->year, r->month, r->day).weekdayName));
    table.Row("時間", e.allday ? std::string("終日") : SlotText(e.begin, r->ampm) + "～" + SlotText(e.end, r->ampm));
    table.Row("場所", e.place.empty() ? std::string("&nbsp;") : StoredText(e.place));
    table.Row("コメント", e.contents.empty() ? std::string("&nbsp;") : MultiLine(e.contents));
    table.Close("<INPUT TYPE=\"button\"  VALUE=\"  OK  \" onClick=\"javascript:window.close()\">\n");
    ctx.out.Write("<input type=\"hidden\" name=\"submittype\">\n</form>\n");
    return;
  }

  ctx.out.Write("<form action=\"" + FormAction(ctx, *r, "schedule_edit") + "\" method=\"POST\" target=\"main\">\n");
  // The entry's key (member, its current date as "deldate", and serial) goes into both the edit
  // form and the delete form below. It is kept apart from the editable year, month and day
  // selects.
  std::string keys = Hidden("member", r->member) + Hidden("deldate", r->date) + Hidden("serial", e.serial);
  // Only the edit form carries modify=true; the delete form has just the keys.
  ctx.out.Write(keys + Hidden("modify", "true"));
  table.Open("");
  table.Row("名前", r->memberName);
  table.Row("件名", "<INPUT TYPE=\"TEXT\" NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"" +
                        EscapeAttribute(StoredText(e.title)) + "\">(必須)");

  std::string select = "<SELECT NAME=\"category\">\n";
  for (int i = 0; i < kCategoryCount; ++i) {
    select += "<option value=\"" + Num(i) + "\"" + (i == categoryNumber ? " selected" : "") + ">" + CategoryOf(i).name +
              "</option>\n";
  }
  select += "</SELECT>\n" + Radio("open", "true", e.open, "公開") + Radio("open", "false", !e.open, "非公開");
  table.Row("用件分類", select);

  // Unlike the new-entry form, the year runs one either side of the date and the months are
  // unpadded.
  std::string when = NumberSelect("year", r->year - 1, r->year + 1, r->year, false) + "年\n" +
                     NumberSelect("month", 1, 12, r->month, false) + "月\n" +
                     NumberSelect("day", 1, 31, r->day, false) + "日(必須)<BR>\n";
  // memo wins over allday: an entry with both flags set checks only "記念日", and "一般" is checked
  // only when neither flag is set.
  bool timed = !e.allday && !e.memo;
  when += Radio("addtype", "time", timed, "一般") + Radio("addtype", "allday", e.allday && !e.memo, "終日") +
          Radio("addtype", "memo", e.memo, "記念日");
  table.Row("予定日時", when);

  std::string times;
  // All-day entries and memos hold 0 in both slots, so their selects open at the first slot.
  FromToSelects(e.begin, e.end, r->ampm, true, times);
  table.Row("時間", times + "(必須)");
  table.Row("場所", "<INPUT TYPE=\"TEXT\" NAME=\"place\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"" +
                        EscapeAttribute(StoredText(e.place)) + "\">");
  // Contents go into the textarea from StoredText, not through MultiLine, so their line feeds stay
  // editable.
  table.Row("コメント", "<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\">" + StoredText(e.contents) + "</TEXTAREA>");
  table.Close(
      "<INPUT TYPE=\"button\" VALUE=\"変更\" onClick=\"submitButton()\">\n"
      "<INPUT TYPE=\"button\" VALUE=\"追加\" onClick=\"submitButton3()\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"クリア\">\n"
      "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">\n"
      "<INPUT TYPE=\"button\" VALUE=\"削除\" onClick=\"submitButton2()\">\n");
  ctx.out.Write("<input type=\"hidden\" name=\"submittype\">\n</form>\n");

  // A second form begins after the first one closes. It has no button of its own and posts
  // schedule_delete with delete=true and the same three keys.
  ctx.out.Write("<form action=\"" + FormAction(ctx, *r, "schedule_delete&delete=true") +
                "\" method=\"POST\" target=\"main\">\n");
  ctx.out.Write(keys + "</form>\n");
}

}  // namespace corvane
