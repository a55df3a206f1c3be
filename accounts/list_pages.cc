/*
 * Builds the HTML pieces that the group and facility pages share, either as strings or written
 * straight to ctx.out. The writers put the string builders together into whole table rows, so they
 * belong inside an open TABLE. WriteBackToListForm is the exception and writes a form of its own.
 * No state is kept between calls, and the script URL goes into every link exactly as the caller
 * passes it.
 */
#include "accounts/list_pages.h"

#include <string>
#include <utility>

#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/record.h"

namespace corvane {

std::string SmallFont(std::string_view text) {
  return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">" + std::string(text) + "</FONT>";
}

std::string OkCancelButtons() {
  return std::string("<INPUT TYPE=\"submit\" NAME=\"yes\" VALUE=\"OK\" STYLE=\"font-family:") + kButtonFont +
         "\"> <INPUT TYPE=\"reset\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\""
         " STYLE=\"font-family:" +
         kButtonFont + "\">";
}

// None of scriptUrl, page or label is escaped here, so callers pass them already in the form they
// must take in the markup.
std::string AccountPageLink(std::string_view scriptUrl, std::string_view page, std::string_view label) {
  return "<A HREF=\"" + std::string(scriptUrl) + "?html=" + std::string(page) + "\">" + std::string(label) + "</A>";
}

void WriteItemFormBand(RequestContext& ctx, std::string_view scriptUrl, std::string_view title,
                       std::string_view formPage) {
  Response& out = ctx.out;
  // The title is written unescaped, and the link that HelpLink writes lands inside this same FONT
  // element, which the next write closes.
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\" COLOR=\"" +
            kLabelTextColor + "\" FACE=\"" + kJapaneseFont + "\"><B>■ " + std::string(title) + "</B> &nbsp; " +
            AccountPageLink(scriptUrl, formPage, "フォーム編集") + " ");
  HelpLink(ctx, "setup");
  out.Write("</FONT></TD></TR>\n");
}

void WriteNameInputRows(RequestContext& ctx, std::string_view nameLabel, const Record* record) {
  // Stored values are attribute-escaped before they go into VALUE; with no record both inputs
  // start empty, as on a register form.
  std::string name = record ? EscapeAttribute(record->GetOr("name")) : "";
  std::string furigana = record ? EscapeAttribute(record->GetOr("furigana")) : "";
  LabelValueRow(ctx, nameLabel,
                "<INPUT TYPE=\"text\" NAME=\"name\" SIZE=\"20\" MAXLENGTH=\"30\" VALUE=\"" + name +
                    "\"> (30字以内・記入必須)");
  LabelValueRow(ctx, "ふりがな:",
                "<INPUT TYPE=\"text\" NAME=\"furigana\" SIZE=\"20\" MAXLENGTH=\"30\" VALUE=\"" + furigana +
                    "\"> (30字以内・記入必須)");
}

void WriteNavigationBands(RequestContext& ctx, std::string_view scriptUrl) {
  Response& out = ctx.out;
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\">");
  out.Write(SmallFont(AccountPageLink(scriptUrl, "option/group_list", "グループリスト") + " | " +
                      AccountPageLink(scriptUrl, "option/user_list", "ユーザリスト") + " | " +
                      AccountPageLink(scriptUrl, "option/user_edit", "自分の情報編集") + " "));
  HelpLink(ctx, "setup");
  out.Write("</TD></TR>\n");
  std::string links = AccountPageLink(scriptUrl, "option/index", "今日の動き");
  // The option pages of modules that are not installed would only lead to
  // an error page.
  for (auto [page, label] : {std::pair{"schedule/option", "スケジュール"}, std::pair{"address/option", "アドレス"}}) {
    // With only <templateDir>/schedule/option.html present, for example, the second band reads
    // 今日の動き | スケジュール.
    if (FileExists(ctx.templateDir + "/" + page + ".html")) links += " | " + AccountPageLink(scriptUrl, page, label);
  }
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\">" + SmallFont(links) +
            "</TD></TR>\n");
}

void WriteBackToListForm(RequestContext& ctx, std::string_view scriptUrl, std::string_view listPage,
                         std::string_view idField, std::string_view id, std::string_view buttonLabel) {
  // The id is the only value escaped here; the list page gets it back through the hidden field,
  // while buttonLabel goes in raw.
  ctx.out.Write("<FORM METHOD=\"POST\" ACTION=\"" + std::string(scriptUrl) + "?html=" + std::string(listPage) +
                "\"><P ALIGN=\"CENTER\"><INPUT TYPE=\"hidden\" NAME=\"" + std::string(idField) + "\" VALUE=\"" +
                EscapeAttribute(id) + "\"><INPUT TYPE=\"submit\" NAME=\"submit6\" VALUE=\"" +
                std::string(buttonLabel) + "\" STYLE=\"font-family:" + kButtonFont + "\"></P></FORM>\n");
}

}  // namespace corvane
