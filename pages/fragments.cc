/*
 * Writes shared HTML pieces straight to the response: label/value table rows, message and
 * confirmation boxes with a coloured title band, a previous/next pager, a help link, and select
 * lists of times of day. Times are handled as half-hour slots from 0 to 48, which TimeOptions
 * lists and TimeLabel turns into text in 24-hour or am/pm form.
 */
#include "pages/fragments.h"

#include <cstdio>
#include <string>

#include "pages/html.h"

namespace corvane {
namespace {

// Both numbers are always passed to snprintf, and a format using fewer ignores the extra. Output
// longer than 63 characters is cut short.
std::string Format(const char* format, int a, int b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// The top band and body of a box: "■ title" in white on the band colour.
void BoxBand(RequestContext& ctx, std::string_view title) {
  // The band is a single full-width row, and the title is written as given, without escaping.
  ctx.out.Write(std::string("<TR><TD BGCOLOR=\"") + kBandColor + "\"><FONT SIZE=\"2\" COLOR=\"" + kBandTextColor +
                "\"><B>■ ");
  ctx.out.Write(title);
  ctx.out.Write("</B></FONT></TD></TR>\n");
}

std::string TimeLabel(int slot, bool ampm, bool halfHours) {
  // For example, slot 19 is hour 9, minute 30.
  int hour = slot / 2, minute = slot % 2 ? 30 : 0;
  if (!halfHours) {
    if (!ampm) return Format("%d:00", hour);
    // Noon reads 12:00am and midnight 12:00pm in the hourly list: the hours
    // 0-12 count as morning.
    return hour <= 12 ? Format("%d:00am", hour) : Format("%d:00pm", hour - 12);
  }
  // Slot 19 gives "9:30" and slot 0 gives "0:00".
  if (!ampm) return Format("%d:%.2d", hour, minute);
  // With half hours, slots 0-23 are morning (slot 1 is "0:30am"), 24 and 25 are the noon hour, and
  // slot 30 gives "3:00pm". The last slot, 48, reads "00:00am".
  if (slot < 24) return Format("%d:%.2dam", hour, minute);
  if (slot == 24) return "12:00pm";
  if (slot == 25) return "12:30pm";
  if (slot < 48) return Format("%d:%.2dpm", hour - 12, minute);
  return "00:00am";
}

void TimeOptions(int selected, bool ampm, bool halfHours, std::string& out) {
  // Hourly lists step by 2, so slots 0, 2, ..., 48 give 25 options.
  for (int slot = 0; slot <= 48; slot += halfHours ? 1 : 2) {
    // A negative selection marks nothing. In hourly lists a selected half-hour slot marks its
    // hour, so 19 selects option 18.
    bool isSelected = selected >= 0 && (halfHours ? slot == selected : slot / 2 == selected / 2);
    out += Format("<OPTION VALUE=\"%d\"", slot);
    if (isSelected) out += " SELECTED";
    out += ">";
    out += TimeLabel(slot, ampm, halfHours);
    out += "\n";
  }
}

}  // namespace

void LabelValueRow(RequestContext& ctx, std::string_view label, std::string_view value) {
  LabelValueRowSized(ctx, label, value, 20, 80);
}

void LabelValueRowSized(RequestContext& ctx, std::string_view label, std::string_view value, int labelWidth,
                        int valueWidth) {
  Response& out = ctx.out;
  out.Write("<TR>\n");
  out.Write(Format("<TD WIDTH=\"%d%%\" BGCOLOR=\"", labelWidth) + kLabelColor +
            "\" ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"2\" COLOR=\"" + kLabelTextColor + "\">");
  // An empty cell still gets a line break so that the row keeps its height.
  if (label.empty()) {
    out.Write("<br></font></td>\n");
  } else {
    out.Write(label);
    out.Write("</font></td>\n");
  }
  // Widths are percentages of the table, 20 and 80 by default.
  out.Write(Format("<TD WIDTH=\"%d%%\" BGCOLOR=\"", valueWidth) + kBodyColor + "\" NOWRAP><FONT SIZE=\"2\">");
  if (value.empty()) {
    out.Write("<br></font></td></tr>\n");
  } else {
    out.Write(value);
    out.Write("</font></td></tr>\n");
  }
}

void MessageBox(RequestContext& ctx, std::string_view title, std::string_view message, std::string_view width,
                bool close) {
  Response& out = ctx.out;
  // Only the width is escaped; the title and message are written as HTML.
  out.Write("<CENTER>\n<TABLE WIDTH=\"" + EscapeAttribute(width) +
            "\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">\n");
  BoxBand(ctx, title);
  out.Write(std::string("<TR><TD BGCOLOR=\"") + kBodyColor + "\"><FONT SIZE=\"2\" COLOR=\"" + kMessageTextColor +
            "\">");
  out.Write(message);
  out.Write("<BR></FONT>\n");
  // The back button closes a popup window when close is set, and otherwise goes back one page in
  // history.
  out.Write(std::string("<CENTER><FORM><INPUT TYPE=\"button\" NAME=\"no\" VALUE=\"戻る\" onClick=\"") +
            (close ? "window.close()" : "history.back()") + "\" STYLE=\"font-family:" + kButtonFont +
            "\"></FORM></CENTER>\n");
  out.Write("</TD></TR>\n</TABLE>\n</CENTER>\n");
}

void PageErrorBox(RequestContext& ctx, std::string_view message) {
  MessageBox(ctx, "ページが開けません。", message, "350", false);
}

void PageErrorBoxInPopup(RequestContext& ctx, std::string_view message, bool close) {
  MessageBox(ctx, "ページが開けません。", message, "350", close);
}

void ConfirmBox(RequestContext& ctx, std::string_view message, std::string_view formTag, std::string_view hidden) {
  Response& out = ctx.out;
  out.Write("<TABLE WIDTH=\"350\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">\n");
  BoxBand(ctx, "ファイル削除の確認");
  out.Write(std::string("<TR><TD BGCOLOR=\"") + kBodyColor + "\"><FONT SIZE=\"2\" COLOR=\"" + kMessageTextColor +
            "\">");
  // An empty message is replaced by a line break so the cell keeps its height.
  out.Write(message.empty() ? std::string_view("<BR>") : message);
  out.Write("</FONT></TD></TR>\n");
  out.Write(std::string("<TR BGCOLOR=\"") + kBodyColor + "\">");
  out.Write(formTag);
  out.Write("\n<TD ALIGN=\"CENTER\">");
  out.Write(hidden);
  // formTag is expected to open the form that the closing </FORM> below ends. Without one, a bare
  // <FORM> is opened and only the cancel button is shown.
  if (formTag.empty()) {
    out.Write("<FORM>\n");
  } else {
    out.Write("<INPUT TYPE=\"submit\" name=\"yes\" VALUE=\"はい\">");
  }
  out.Write("<INPUT TYPE=\"reset\"   NAME=\"no\"     VALUE=\"キャンセル\" onClick=\"history.back()\">");
  out.Write("</TD></FORM></TR>\n</TABLE>\n");
}

std::string DateText(int year, int month, int day, std::string_view weekday) {
  std::string text;
  // Parts that are zero or negative are left out: (0, 5, 3, "") gives "5月3日".
  if (year > 0) text += std::to_string(year) + "年";
  if (month > 0) text += std::to_string(month) + "月";
  if (day > 0) text += std::to_string(day) + "日";
  if (!weekday.empty()) {
    text += " (";
    text += weekday;
    text += ")";
  }
  return text;
}

void TimeRangeSelects(int from, int to, bool ampm, bool halfHours, std::string_view nameFrom, std::string_view nameTo,
                      std::string& out) {
  out += "<SELECT NAME=\"" + EscapeAttribute(nameFrom) + "\">\n";
  TimeOptions(from, ampm, halfHours, out);
  out += "</SELECT>\n～\n<SELECT NAME=\"" + EscapeAttribute(nameTo) + "\">\n";
  TimeOptions(to, ampm, halfHours, out);
  out += "</SELECT>\n";
}

void FromToSelects(int from, int to, bool ampm, bool halfHours, std::string& out) {
  TimeRangeSelects(from, to, ampm, halfHours, "from", "to", out);
}

std::string HelpUrl(const RequestContext& ctx, std::string_view page) {
  // With no configured site URL there is no help, and HelpLink then writes nothing.
  if (ctx.config.siteUrl.empty()) return "";
  struct Manual {
    const char* page;
    const char* path;
  };
  static constexpr Manual kManuals[] = {
      {"index", "/index.html"},          {"setup", "/setup/index.html"},       {"today", "/today/index.html"},
      {"email", "/email/index.html"},    {"schedule", "/calendar/index.html"}, {"todo", "/todos/index.html"},
      {"board", "/messages/index.html"}, {"address", "/addresses/index.html"}, {"bookmark", "/bookmarks/index.html"},
      {"memo", "/memos/index.html"},
  };
  const char* path = "/index.html";
  for (const Manual& m : kManuals) {
    if (page == m.page) path = m.path;
  }
  // siteUrl is joined directly, so it needs its own trailing slash.
  return ctx.config.siteUrl + "manual/Riruvo12" + path;
}

void HelpLink(RequestContext& ctx, std::string_view page) {
  if (page.empty()) return;
  std::string url = HelpUrl(ctx, page);
  if (url.empty()) return;
  ctx.out.Write("<a href=\"" + EscapeAttribute(url) + "\" target=\"NEW\">ヘルプ</a>\n");
}

void Pager(RequestContext& ctx, std::string_view label, int page, int pages, std::string_view prevUrl,
           std::string_view nextUrl, std::string_view imageFolder) {
  Response& out = ctx.out;
  std::string folder(imageFolder);
  auto arrow = [&](const char* image) {
    return "<IMG SRC=\"" + folder + "/" + image +
           "\" WIDTH=\"12\" HEIGHT=\"13\" ALIGN=\"ABSMIDDLE\" BORDER=\"0\" ALT=\"\">";
  };
  // The back arrow links only from page 2 on, and the forward arrow only before the last page.
  // Otherwise greyed images without links are drawn, so page 1 of 1 shows both grey.
  if (page >= 2) {
    out.Write("<A HREF=" + std::string(prevUrl) + " TARGET=\"main\">" + arrow("back.gif") + "</A>");
  } else {
    out.Write(arrow("back_gry.gif"));
  }
  out.Write(std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\"><B> ");
  out.Write(label);
  out.Write(" " + std::to_string(page) + "/" + std::to_string(pages) + " </B></FONT>");
  if (page < pages) {
    out.Write("<A HREF=" + std::string(nextUrl) + " TARGET=\"main\">" + arrow("forward.gif") + "</A>");
  } else {
    out.Write(arrow("forward_gry.gif"));
  }
  out.Write("\n");
}

}  // namespace corvane
