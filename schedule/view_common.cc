/*
 * Builds the HTML pieces the calendar views share: link values, icons, the add-member form, the
 * display-list chooser, member header cells and the pop-up table. The free functions return
 * strings for the caller to place. PopupTable writes straight to the request output and is used as
 * Open, then Row calls, then Close, because Close ends the table that Open starts.
 */
#include "schedule/view_common.h"

#include <string>

#include "accounts/custom_items.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/store.h"
#include "storage/text.h"

namespace corvane {

// Each byte outside the kept set becomes '%' and two upper-case hex digits, so "a b" gives
// "a%20b"; multi-byte text is encoded byte by byte.
std::string ViewLinkValue(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string MultiDayLink(const RequestContext& ctx, std::string_view page, std::string_view date,
                         std::string_view disp) {
  // Only the script URL is attribute-escaped here; date and disp are percent-encoded before
  // BuildViewUrl drops the empty ones, while page passes as given.
  return EscapeAttribute(ctx.scriptUrl) + "?html=" + BuildViewUrl(page, "", ViewLinkValue(date), ViewLinkValue(disp));
}

std::string AddIcon(const RequestContext& ctx) {
  return "<IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
         "/add.gif\" WIDTH=\"9\" HEIGHT=\"9\" BORDER=\"0\" ALT=\"書込み\">";
}

std::string MemberIcon(const RequestContext& ctx, std::string_view member, std::string_view furigana) {
  std::string src = EscapeAttribute(ctx.imageUrl) + "/schedule/";
  // Only the first character picks the icon; an empty id or any other prefix gets the user icon,
  // whose ALT carries the escaped reading.
  if (!member.empty() && member[0] == 'g') {
    return "<IMG SRC=\"" + src + "i_group.gif\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"\">";
  }
  if (!member.empty() && member[0] == 'e') {
    return "<IMG SRC=\"" + src + "i_bldg.gif\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"\">";
  }
  return "<IMG SRC=\"" + src + "i_user.gif\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         EscapeAttribute(StoredText(furigana)) + "\">";
}

std::string AddMemberForm(const RequestContext& ctx, std::string_view page, std::string_view date,
                          std::string_view disp) {
  // The action reuses MultiDayLink so the post returns to the same page, date and list; the hidden
  // field repeats the list number inside the form.
  return "<FORM METHOD=\"POST\" ACTION=\"" + MultiDayLink(ctx, page, date, disp) +
         "&action=schedule_addmember\" STYLE=\"margin:0\">"
         "<INPUT TYPE=\"hidden\" NAME=\"disp\" VALUE=\"" +
         std::string(disp) +
         "\"><INPUT TYPE=\"text\" NAME=\"addmembername\" SIZE=\"10\" TITLE=\"追加する名前\"></FORM>";
}

std::string DisplayListSelect(const Record& options, std::string_view disp) {
  std::string out = std::string("<FONT SIZE=\"2\" COLOR=\"") + kLabelTextColor + "\">表示</FONT>\n";
  out += "<SELECT NAME=\"disp\" onChange=\"this.form.submit()\">\n<OPTION VALUE=\"0\">名称未設定</OPTION>\n";
  for (size_t i = 0; i < options.Count(); ++i) {
    std::string_view field = options.NameAt(i);
    // Only fields named displist<n> with a nonzero number and a matching dispname<n> become
    // options, in record order; list 0 is already written above as the unnamed entry.
    if (field.substr(0, 8) != "displist") continue;
    std::string number(field.substr(8));
    if (!IsDispNumber(number) || ParseNumber(number) == 0) continue;
    const std::string* name = options.Get("dispname" + number);
    if (!name) continue;
    out += "<OPTION VALUE=\"" + number + "\"" + (number == disp ? " SELECTED" : "") + ">" + StoredText(*name) +
           "</OPTION>\n";
  }
  out += "</SELECT>\n";
  return out;
}

std::string MemberHeadCells(const RequestContext& ctx, std::string_view page, std::string_view date,
                            std::string_view disp, int index, std::string_view member, std::string_view name,
                            std::string_view furigana) {
  std::string out = "<TD><FONT SIZE=\"2\">";
  // The col value tells the chooser which column was clicked.
  out += "<A HREF=\"javascript:winopen('" + EscapeAttribute(ctx.scriptUrl) + "?html=schedule/viewselect&page=" +
         std::string(page) + "&date=" + std::string(date) + "&disp=" + std::string(disp) +
         "&col=" + std::to_string(index) + "')\">" + MemberIcon(ctx, member, furigana) + StoredText(name) + "</A>";
  // The image map name view<index> must match a map the caller writes for this column. The string
  // ends by closing a row, a nested table and an outer cell that the caller opened before this
  // call.
  out += "</FONT></TD><TD ALIGN=\"RIGHT\"><IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
         "/schedule/i_view.gif\" WIDTH=\"9\" HEIGHT=\"20\" BORDER=\"0\" USEMAP=\"#view" + std::to_string(index) +
         "\" ALT=\"\"></TD></TR></TABLE></TD>\n";
  return out;
}

namespace {

constexpr const char* kFieldLabelColor = "#DBDCE3";
constexpr const char* kFieldValueColor = "#E7E8ED";

std::string PopupFont(std::string_view text) {
  return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">" + std::string(text) + "</FONT>";
}

}  // namespace

void PopupTable::Open(std::string_view heading) {
  ctx_.out.Write("<TABLE WIDTH=\"95%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  // An empty heading writes &nbsp; so the band's cell is not empty.
  std::string text = heading.empty() ? std::string("&nbsp;")
                                     : std::string("<FONT SIZE=\"2\" COLOR=\"") + kLabelTextColor + "\" FACE=\"" +
                                           kJapaneseFont + "\"><B>" + std::string(heading) + "</B></FONT>";
  ctx_.out.Write(std::string("<TR><TD COLSPAN=\"3\" BGCOLOR=\"") + kLabelColor + "\">" + text + "</TD></TR>\n");
}

void PopupTable::Row(std::string_view label, std::string_view value) {
  // rows_ counts over the table's life, so only the first Row sets the 5/15/80 percent widths that
  // fix the columns for later rows.
  bool first = rows_++ == 0;
  std::string out =
      std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\"" + (first ? " WIDTH=\"5%\"" : "") + ">&nbsp;</TD>\n";
  out += std::string("<TD BGCOLOR=\"") + kFieldLabelColor + "\"" + (first ? " WIDTH=\"15%\"" : "") + " NOWRAP>" +
         PopupFont(label) + "</TD>\n";
  out += std::string("<TD BGCOLOR=\"") + kFieldValueColor + "\"" + (first ? " WIDTH=\"80%\"" : "") + ">" +
         PopupFont(value) + "</TD></TR>\n";
  ctx_.out.Write(out);
}

void PopupTable::Close(std::string_view buttons) {
  // Buttons are written as given, without escaping, so the caller passes finished HTML.
  ctx_.out.Write(std::string("<TR><TD COLSPAN=\"3\" ALIGN=\"CENTER\" BGCOLOR=\"") + kLabelColor + "\">\n");
  ctx_.out.Write(buttons);
  ctx_.out.Write("</TD></TR>\n</TABLE>\n");
}

}  // namespace corvane
