// The message window and the page that shows a message's HTML part.
#include <string>

#include "mail/pages.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/japanese.h"

namespace corvane {
namespace {

std::string Num(int n) { return std::to_string(n); }

std::string AddressText(const MailAddress& a) {
  if (a.name) return MailText(*a.name) + " &lt;" + MailText(a.address) + "&gt;";
  return MailText(a.address);
}

std::string AddressList(const std::vector<MailAddress>& list) {
  std::string text;
  for (const MailAddress& a : list) {
    if (!text.empty()) text += ", ";
    text += AddressText(a);
  }
  return text;
}

std::string HeaderRow(std::string_view label, std::string_view value) {
  return "<TR><TD BGCOLOR=\"#DBDCE3\" WIDTH=\"15%\" NOWRAP>" + FontOpen() + "<B>" + std::string(label) +
         "</B></FONT></TD><TD BGCOLOR=\"#E7E8ED\">" + FontOpen() + std::string(value) + "</FONT></TD></TR>\n";
}

// The name an attachment is downloaded under: it stands in the path of the
// download link, where the browser takes it from and the program reads the
// content type from its extension. A name without one gets ".dat" so that
// the link still reaches the download and not a page.
std::string DownloadName(std::string_view name) {
  std::string path(name.empty() ? std::string_view("attachment") : name);
  for (char& c : path) {
    if (c == '/' || c == '\\') c = '_';
  }
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot + 1 == path.size()) path += ".dat";
  return UrlValue(path);
}

// The page goes out declared as Shift_JIS: a part in one of the other
// Japanese encodings is converted to it; any other part stays as it came.
bool IsJapaneseCharset(std::string_view charset) {
  return EqualsNoCase(charset, "ISO-2022-JP") || EqualsNoCase(charset, "EUC-JP") ||
         EqualsNoCase(charset, "Shift_JIS");
}

// The message and part the query names; nullopt when either is not a
// number of the right form (`part` may be absent when `partOptional`).
bool ReadQueryIds(MailPage& page, bool partOptional, std::string* id, int* part) {
  const std::string* idText = page.ctx.query.Get("mailid");
  if (!idText || !IsMailNumber(*idText)) return false;
  *id = *idText;
  const std::string* partText = page.ctx.query.Get("part");
  if (!partText) {
    *part = -1;
    return partOptional;
  }
  std::optional<int> number = PartNumber(*partText);
  if (!number) return false;
  *part = *number;
  return true;
}

}  // namespace

void MailReadTag(MailPage& page) {
  std::string id;
  int part = -1;
  if (!ReadQueryIds(page, true, &id, &part)) return;
  std::optional<MessageSummary> s = ReadMessage(page.ctx, page.user, id, part);
  if (!s) return;
  bool sent = page.ctx.query.Has("sentfolder");
  std::string font = FontOpen();

  page.Write("<TITLE>Subject: " + MailText(s->subject) + "</TITLE>\n");
  // Pop-ups opened from the message window get a fresh address each time,
  // so the browser never shows a cached write form.
  page.Write(
      "<SCRIPT TYPE=\"text/javascript\">\n"
      "function subWin1(url) {\n"
      "  var w = window.open(url + '&time=' + new Date().getTime(), 'window2',"
      " 'width=550,height=550,resizable=yes,scrollbars=yes');\n"
      "  if (w) w.focus();\n"
      "}\n"
      "function subWin10(url) {\n"
      "  var w = window.open(url + '&time=' + new Date().getTime(), 'window10', 'width=400,height=150');\n"
      "  if (w) w.focus();\n"
      "}\n"
      "</SCRIPT>\n"
      "</HEAD>\n"
      "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0023A5\" VLINK=\"#0023A5\" ALINK=\"#00187B\">\n");

  page.Write("<FORM ACTION=\"" + EscapeAttribute(page.Url("html=mail/index&date=" + page.date)) +
             "\" METHOD=\"POST\" TARGET=\"mail\">\n");
  std::string source = "&part=" + Num(part);
  std::string folder;
  std::optional<int> listed = FolderNumber(page.ctx.query.Get("folder"));
  if (listed) {
    folder = "&folder=" + Num(*listed);
  } else if (sent) {
    folder = "&folder=" + Num(kSentFolder);
  }
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\">\n<TR><TD BGCOLOR=\"#ACC1FF\" NOWRAP>" +
             font);
  page.Write("<A HREF=\"" + JsLink("subWin1", page.Url("html=mail/mail_write&res=" + id + source)) +
             "\">差出人に返信する</A>&nbsp;\n");
  page.Write("<A HREF=\"" + JsLink("subWin1", page.Url("html=mail/mail_write&resall=" + id + source)) +
             "\">全員に返信する</A>&nbsp;\n");
  page.Write("<A HREF=\"" + JsLink("subWin1", page.Url("html=mail/mail_write&forward=" + id + source)) +
             "\">転送する</A>&nbsp;\n");
  page.Write("<A HREF=\"" +
             EscapeAttribute(page.Url("action=mailreadmove&mailid=" + id + "&html=mail/mail_move_to" + folder)) +
             "\">メール移動</A>&nbsp;\n");
  page.Write("<A HREF=\"javascript:window.close();\">閉じる</A></FONT></TD><TD BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\">" +
             font);
  HelpLink(page.ctx, "email");
  page.Write("</FONT></TD></TR>\n</TABLE>\n");

  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"3\">\n");
  std::string from;
  if (!sent) {
    from = "<A HREF=\"" + JsLink("subWin10", page.Url("html=mail/mail_address_regist2&mailid=" + id)) + "\">" +
           "<IMG SRC=\"" + EscapeAttribute(page.Image("mail/i_quick.gif")) +
           "\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"クイックリストに追加する\" TITLE=\"クイックリストに追加する\"></A> ";
  }
  MailAddress sender{s->fromAddress, s->fromName};
  page.Write(HeaderRow("差出人", from + AddressText(sender)));
  page.Write(HeaderRow("宛名", AddressList(s->to)));
  page.Write(HeaderRow("CC", AddressList(s->cc)));
  page.Write(HeaderRow("件名", MailText(s->subject)));

  if (s->htmlPart >= 0 || !s->attachments.empty()) {
    std::string links;
    if (s->htmlPart >= 0) {
      links += "[ <A HREF=\"" +
               JsLink("subWin1", page.Url("html=mail/mail_htmlread&mailid=" + id + "&part=" + Num(s->htmlPart))) +
               "\">本文の HTML</A> ] ";
    }
    for (const MimePart& a : s->attachments) {
      std::string name = a.name && !a.name->empty() ? MailText(*a.name) : std::string("(無題)");
      std::string href;
      if (a.kind == kMimeMessage) {
        href = page.Url("html=mail/mail_read&mailid=" + id + "&part=" + Num(a.index));
      } else {
        href = page.ctx.scriptUrl + "/" + DownloadName(a.name.value_or("")) + "?task=0&mailid=" + id +
               "&part=" + Num(a.index);
      }
      links += "[ <A HREF=\"" + EscapeAttribute(href) + "\" TARGET=\"NEW\">" + name + "</A> ] ";
    }
    page.Write("<TR><TD BGCOLOR=\"#DBDCE3\" NOWRAP>" + font +
               "<IMG SRC=\"" + EscapeAttribute(page.Image("mail/i_attachement.gif")) +
               "\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"\"><B>添付ファイル</B></FONT></TD><TD BGCOLOR=\"#E7E8ED\">" +
               font + links + "</FONT></TD></TR>\n");
  }
  page.Write("</TABLE>\n");
  page.Write("<TEXTAREA NAME=\"contents\" COLS=\"70\" ROWS=\"25\" WRAP=\"VIRTUAL\" READONLY>" +
             MailText(s->body.value_or("")) + "</TEXTAREA>\n</FORM>\n");
}

void MailHtmlReadTag(MailPage& page) {
  std::string id;
  int part = -1;
  if (!ReadQueryIds(page, false, &id, &part) || part < 0) return;
  std::optional<MessageSummary> s = ReadMessage(page.ctx, page.user, id, part);
  if (!s || !s->body) return;
  // The sender's HTML is shown as it came, so the browser must treat it as
  // a page of no origin: no scripts, no forms, no access to our cookies or
  // pages.
  Response& out = page.ctx.out;
  out.AddHeader("Content-Security-Policy: sandbox");
  out.AddHeader("X-Content-Type-Options: nosniff");
  page.Write(IsJapaneseCharset(s->bodyCharset) ? ToShiftJis(*s->body) : *s->body);
}

}  // namespace corvane
