// The account settings pop-up.
#include <string>

#include "accounts/users.h"
#include "mail/pages.h"
#include "pages/html.h"

namespace corvane {
namespace {

// Puts the label and content in as markup without escaping, so callers escape any stored value
// first, as TextInput does.
std::string Row(std::string_view label, std::string_view content) {
  return "<TR><TD BGCOLOR=\"#DBDCE3\" ALIGN=\"RIGHT\" NOWRAP>" + FontOpen() + std::string(label) +
         "</FONT></TD><TD BGCOLOR=\"#E7E8ED\">" + FontOpen() + std::string(content) + "</FONT></TD></TR>\n";
}

// Only the value is escaped; name and size go in as they stand, so they must be plain constants.
std::string TextInput(std::string_view name, std::string_view value, int size) {
  return "<INPUT TYPE=\"text\" NAME=\"" + std::string(name) + "\" SIZE=\"" + std::to_string(size) + "\" VALUE=\"" +
         EscapeAttribute(value) + "\">";
}

}  // namespace

void SettingsFormTag(MailPage& page) {
  // With no stored options the empty record makes every field fall back, e.g. page size 10 and the
  // copy left on the server.
  std::optional<Record> stored = ReadMailOption(page.box);
  Record option = stored ? *stored : Record();
  auto value = [&](std::string_view field) { return option.GetOr(field); };
  // An empty stored port shows the default instead, e.g. smtpport "" shows 25 and popport "" shows
  // 110.
  auto port = [&](std::string_view field, std::string_view fallback) {
    std::string text = option.GetOr(field);
    return text.empty() ? std::string(fallback) : text;
  };

  // A stored name wins even when empty; only a missing field falls back to the account's user
  // name, or to empty when there is none.
  std::string myName = option.Has("myname") ? value("myname") : UserName(page.ctx, page.user).value_or("");
  int pageSize = option.Has("messagenum") ? LeadingNumber(value("messagenum")) : 10;
  // The checkbox is checked when the option is absent or its leading number is 1, so a stored "0"
  // unchecks it.
  bool leaveCopy = !option.Has("popndel") || LeadingNumber(value("popndel")) == 1;

  // The form posts to the index page with action mailinforegist and shows the result in the main
  // window.
  page.Write("<FORM METHOD=\"POST\" ACTION=\"" +
             EscapeAttribute(page.Url("html=mail/index&action=mailinforegist&date=" + page.date)) +
             "\" target=\"main\">\n");
  page.Write("<TABLE WIDTH=\"95%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"3\">\n");
  page.Write("<TR><TD BGCOLOR=\"#ACC1FF\">" + FontOpen() + "<FONT COLOR=\"#0023A3\"><B>必要項目を入力して下さい：</B></FONT></FONT></TD>"
             "<TD BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\">" + FontOpen() +
             "<A HREF=\"javascript:closeWindow();\">閉じる</A></FONT></TD></TR>\n");
  page.Write(Row("名前", TextInput("myname", myName, 30)));
  page.Write(Row("アドレス", TextInput("myaddress", value("myaddress"), 30)));
  page.Write(Row("署名", "<TEXTAREA NAME=\"signature\" COLS=\"50\" ROWS=\"5\" WRAP=\"VIRTUAL\">" +
                            EnteredText(value("signature")) + "</TEXTAREA>"));
  std::string select = "<SELECT NAME=\"messagenum\">";
  // Offers 10 to 60 in steps of ten; a stored size off that grid, e.g. 25, marks no option, so the
  // browser shows 10.
  for (int n = 10; n <= 60; n += 10) {
    select += "<OPTION VALUE=\"" + std::to_string(n) + "\"" + (n == pageSize ? " SELECTED" : "") + ">" +
              std::to_string(n) + "\n";
  }
  page.Write(Row("表示メール数", select + "</SELECT>"));
  // A browser sends popndel only when the box is checked.
  page.Write(Row("POP サーバにメールのコピーを残す",
                 std::string("<INPUT TYPE=\"checkbox\" NAME=\"popndel\"") + (leaveCopy ? " CHECKED" : "") + ">"));
  page.Write(Row("SMTP&nbsp;サーバ", TextInput("smtpaddress", value("smtpaddress"), 30) + "&nbsp;Port&nbsp;" +
                                         TextInput("smtpport", port("smtpport", "25"), 4)));
  page.Write(Row("POP&nbsp;サーバ", TextInput("popaddress", value("popaddress"), 30) + "&nbsp;Port&nbsp;" +
                                        TextInput("popport", port("popport", "110"), 4)));
  page.Write(Row("POP&nbsp;アカウント名", TextInput("popname", value("popname"), 30)));
  // The stored password never goes out; left empty it stays as it is. The
  // browser must not fill in a saved login password here either.
  page.Write(Row("POP&nbsp;パスワード:",
                 "<INPUT TYPE=\"password\" NAME=\"poppassword\" SIZE=\"30\" VALUE=\"\" autocomplete=\"new-password\">"));
  // OK is a plain button, so the form is sent only through submitButton(), while Cancel resets the
  // fields and closes the window.
  page.Write(
      "<TR><TD COLSPAN=\"2\" ALIGN=\"CENTER\" BGCOLOR=\"#D5E0FF\">"
      "<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"submitButton()\" STYLE=\"font-family:Arial,Helvetica\"> "
      "<INPUT TYPE=\"reset\" VALUE=\"クリア\" STYLE=\"font-family:Arial,Helvetica\"> "
      "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"closeWindow()\" STYLE=\"font-family:Arial,Helvetica\">"
      "</TD></TR>\n</TABLE>\n</FORM>\n");
}

}  // namespace corvane
