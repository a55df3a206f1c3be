// The message list of a folder (paged and sorted), the delete confirmation,
// and the pages of the two-step move of messages.
#include <algorithm>
#include <cstdio>
#include <string>

#include "mail/folder_list.h"
#include "mail/pages.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/text.h"

namespace corvane {
namespace {

std::string Num(int n) { return std::to_string(n); }

// The unsent and sent folders show recipients instead of senders, both in the column and in
// sorting.
bool IsOutgoing(int folder) { return folder == kUnsentFolder || folder == kSentFolder; }

// With no parsed date the cell is empty. %.2d pads each field to two digits, so the four-digit
// year gives e.g. "2001/12/14 10:20:30".
std::string DateCell(const MessageSummary& s) {
  if (!s.date) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%.2d/%.2d/%.2d %.2d:%.2d:%.2d", s.date->year, s.date->month, s.date->day,
                s.date->hour, s.date->minute, s.date->second);
  return text;
}

// The sender column: the sender's name or address; for the unsent and sent
// folders the first recipient.
std::string SenderText(const MessageSummary& s, int folder) {
  // Only the first recipient's address is shown, with "..." appended when there are more, e.g.
  // "a@b..." for two. With no recipients the cell is empty. For other folders the display name
  // wins over the address.
  if (IsOutgoing(folder)) {
    if (s.to.empty()) return std::string();
    return s.to.front().address + (s.to.size() > 1 ? "..." : "");
  }
  return s.fromName ? *s.fromName : s.fromAddress;
}

// Works on a copy, so the caller's text is left unchanged.
std::string Cut(std::string text, int bytes) {
  CutText(text, bytes);
  return text;
}

// The list settings a request asks for.
struct ListQuery {
  std::string requested;  // the sort key as asked for
  std::string key;        // the key sorted by
  int direction = 1;
};

// The sort key defaults to "date". Any rev field, whatever its value, reverses the order. In
// outgoing folders "from" is sorted as "to", while `requested` keeps "from" so headings and links
// stay the same.
ListQuery ReadListQuery(const MailPage& page, int folder) {
  ListQuery q;
  q.requested = page.ctx.query.GetOr("sort", "date");
  q.direction = page.ctx.query.Has("rev") ? -1 : 1;
  // The unsent and sent folders show recipients in the sender column.
  q.key = q.requested == "from" && IsOutgoing(folder) ? "to" : q.requested;
  return q;
}

// Clicking the column sorted by (while ascending) reverses it.
std::string RevFor(const ListQuery& q, std::string_view column) {
  // Only the column already sorted, and only while ascending, gets rev=on. A second click reverses
  // it, a third returns to ascending, and any other column starts ascending.
  return q.requested == column && q.direction == 1 ? "&rev=on" : "";
}

// `extra` is inserted raw into the TD tag, so it must begin with a space.
std::string Cell(std::string_view content, std::string_view extra = "") {
  return "<TD BGCOLOR=\"#E7E8ED\"" + std::string(extra) + ">" + FontOpen() + std::string(content) + "</FONT></TD>";
}

std::string HeadingCell(std::string_view content, std::string_view extra = "") {
  return "<TD BGCOLOR=\"#DBDCE3\" NOWRAP" + std::string(extra) + ">" + FontOpen() + "<B>" + std::string(content) +
         "</B></FONT></TD>";
}

// Nothing is escaped here; callers pass an href already run through EscapeAttribute or JsLink.
std::string Link(std::string_view href, std::string_view content) {
  return "<A HREF=\"" + std::string(href) + "\">" + std::string(content) + "</A>";
}

std::string ReadIcon(const MailPage& page, const MessageSummary& s) {
  return ImageTag(page, s.opened ? "mail/i_mail_o.gif" : "mail/i_mail_c.gif");
}

// Loads the tree and the folder of the query; false (with the read error
// written) when either is missing.
bool ListFolder(MailPage& page, FolderTree& tree, const TreeNode** node, int* folder) {
  // *node is assigned inside the condition and may be left null on failure; *folder is set only on
  // success.
  std::optional<int> number = FolderNumber(page.ctx.query.Get("folder"));
  if (!LoadMailTree(page.box, tree) || !number || !(*node = tree.FindNode(*number))) {
    page.Write("読み込み時にエラーが生じました。\n");
    return false;
  }
  *folder = *number;
  return true;
}

void ListHead(MailPage& page, const TreeNode* node) {
  std::string font = FontOpen();
  std::string index = page.Url("html=mail/index&date=" + page.date);
  const TreeNode* parent = node->parent;
  // The up link leads to the parent's list, except when the parent is the root or missing; then it
  // leads to the category index.
  std::string up = !parent || parent->id == kRootFolder
                       ? index
                       : page.Url("html=mail/mail_list&folder=" + Num(parent->id) + "&date=" + page.date);
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\">\n<TR><TD BGCOLOR=\"#ACC1FF\" NOWRAP>");
  page.Write(font + Link(EscapeAttribute(index), ImageTag(page, "mail/i_folder_p.gif") + "カテゴリ一覧") + "&nbsp;\n" +
             Link(EscapeAttribute(up), ImageTag(page, "i_1up.gif") + "一つ上のフォルダへ") + "&nbsp;</FONT>\n");
  MailCountFragment(page);
  page.Write("&nbsp;" + font + Link(JsLink("subWin1", page.Url("html=mail/mail_write")), "新規メール作成") +
             "</FONT></TD></TR>\n</TABLE>\n");
}

}  // namespace

// Without a folder parameter nothing is written. pageSize is forced to at least 1, so the page
// count never divides by zero, and a negative start becomes 0. For 45 messages with 20 per page
// there are 3 pages, and start 40 is page 3; an empty folder still shows as page 1.
void MailListTag(MailPage& page) {
  if (!page.ctx.query.Has("folder")) return;
  FolderTree tree;
  const TreeNode* node = nullptr;
  int folder = 0;
  if (!ListFolder(page, tree, &node, &folder)) return;
  int pageSize = std::max(1, page.settings.pageSize);
  int first = std::max(0, LeadingNumber(page.ctx.query.GetOr("mailidstart")));
  ListQuery q = ReadListQuery(page, folder);
  std::vector<std::string> ids = FolderMessageIds(page.box, folder);
  std::vector<MessageSummary> list = ListMessages(page.box, ids, first, pageSize, q.key, q.direction);
  int total = static_cast<int>(ids.size());
  int pages = std::max(1, (total + pageSize - 1) / pageSize);
  int current = first / pageSize + 1;

  ListHead(page, node);

  std::string folderText = Num(folder);
  // The requested key comes from the request, so it is percent-encoded before going into paging
  // URLs.
  std::string sort = UrlValue(q.requested);
  page.Write("<FORM ACTION=\"" + EscapeAttribute(page.Url("html=mail/mail_delete")) + "\" METHOD=\"POST\">\n");
  page.Write("<INPUT TYPE=\"hidden\" NAME=\"folder\" VALUE=\"" + folderText + "\">\n");
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"2\">\n");
  page.Write("<TR><TD COLSPAN=\"2\" BGCOLOR=\"#ACC1FF\" NOWRAP>" + FontOpen() + ImageTag(page, "i_folder.gif") +
             " <B>" + EnteredText(FolderPath(tree, folder)) + "</B></FONT></TD>" +
             "<TD COLSPAN=\"2\" BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\" NOWRAP>");
  std::string pageUrl = "html=mail/mail_list&folder=" + folderText + "&mailidstart=";
  // The previous link clamps at 0 (start 10, size 20 gives 0). The next link is simply start +
  // size.
  std::string prev = page.Url(pageUrl + Num(std::max(0, first - pageSize)) + "&sort=" + sort + "&date=" + page.date);
  std::string next = page.Url(pageUrl + Num(first + pageSize) + "&sort=" + sort + "&date=" + page.date);
  Pager(page.ctx, "Page", current, pages, "\"" + EscapeAttribute(prev) + "\"", "\"" + EscapeAttribute(next) + "\"",
        page.ctx.imageUrl + "/mail");
  page.Write("</TD></TR>\n");

  // Heading links omit mailidstart, so resorting always returns to the first page.
  auto heading = [&](std::string_view column, std::string_view label) {
    std::string url = page.Url("html=mail/mail_list&folder=" + folderText + "&sort=" + std::string(column) +
                               "&date=" + page.date + RevFor(q, column));
    return HeadingCell(Link(EscapeAttribute(url), label));
  };
  page.Write("<TR>" + heading("from", IsOutgoing(folder) ? "宛先" : "差出人") + heading("subject", "件名") +
             heading("date", "受信日時") +
             "<TD BGCOLOR=\"#DBDCE3\" ALIGN=\"CENTER\"><INPUT TYPE=\"submit\" VALUE=\"削除\" "
             "STYLE=\"font-family:Arial,Helvetica\"></TD></TR>\n");

  for (const MessageSummary& s : list) {
    std::string iconLink, subjectLink;
    // Unsent messages open in the write window. Sent ones open for reading with sentfolder=on. For
    // other folders only the subject link passes the folder along; the icon link does not.
    if (folder == kUnsentFolder) {
      // An unsent message opens in the write window to be finished.
      iconLink = subjectLink = JsLink("subWin1", page.Url("html=mail/mail_write&mailid=" + s.id));
    } else if (folder == kSentFolder) {
      iconLink = subjectLink = JsLink("subWin4", page.Url("html=mail/mail_read&mailid=" + s.id + "&sentfolder=on"));
    } else {
      iconLink = JsLink("subWin4", page.Url("html=mail/mail_read&mailid=" + s.id));
      subjectLink = JsLink("subWin4", page.Url("html=mail/mail_read&mailid=" + s.id + "&folder=" + folderText));
    }
    // The subject is cut to 30 bytes before escaping, so an entity is never split. An empty
    // subject shows as (無題).
    std::string subject = s.subject.empty() ? std::string("(無題)") : MailText(Cut(s.subject, 30));
    page.Write("<TR>" + Cell(Link(iconLink, ReadIcon(page, s)) + " " + MailText(SenderText(s, folder))) +
               Cell(Link(subjectLink, subject)) + Cell(DateCell(s), " NOWRAP") +
               Cell("<INPUT TYPE=\"checkbox\" NAME=\"deleteid" + s.id + "\">", " ALIGN=\"CENTER\"") + "</TR>\n");
  }
  page.Write("</TABLE>\n</FORM>\n");

  // Subfolders are listed under the message table, each linking to its own list.
  if (node->children.empty()) return;
  page.Write("<TABLE BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"2\">\n");
  for (const auto& child : node->children) {
    std::string url = page.Url("html=mail/mail_list&folder=" + Num(child->id) + "&date=" + page.date);
    page.Write("<TR><TD>" + FontOpen() + ImageTag(page, "i_folder.gif") + " " +
               Link(EscapeAttribute(url), EnteredText(FolderName(child.get()))) + "</FONT></TD></TR>\n");
  }
  page.Write("</TABLE>\n");
}

// Posted names starting with "deleteid" whose remainder passes IsMailNumber are repeated as hidden
// fields in a confirmation form that posts to the folder's list with action maildelete.
// "deleteid17" becomes a hidden field named deleteid17 with value 17. Other names are dropped, and
// with no boxes checked the form carries no ids.
void DeleteFormTag(MailPage& page) {
  std::optional<int> folder = FolderNumber(page.ctx.post.Get("folder"));
  if (!folder) {
    MailErrorBox(page, "Error");
    return;
  }
  std::string hidden;
  const FormData& post = page.ctx.post;
  for (size_t i = 0; i < post.Count(); ++i) {
    std::string_view name = post.NameAt(i);
    // substr(0, 8) on a name shorter than eight characters returns the whole name, which then
    // fails the comparison.
    if (name.substr(0, 8) != "deleteid") continue;
    std::string id(name.substr(8));
    if (!IsMailNumber(id)) continue;
    hidden += "<INPUT TYPE=\"hidden\" NAME=\"deleteid" + id + "\" VALUE=\"" + id + "\">\n";
  }
  std::string form = "<FORM ACTION=\"" +
                     EscapeAttribute(page.Url("html=mail/mail_list&folder=" + Num(*folder) +
                                              "&action=maildelete&date=" + page.date)) +
                     "\" METHOD=\"POST\">";
  ConfirmBox(page.ctx, "これらのメールを削除してよろしいですか？", form, hidden);
}

// Every message of the folder is listed on one page, in the same sort as the list. The checkboxes
// are moveid<id>, and the form posts to mail_move_to with action mailtempmove.
void MoveSelectTag(MailPage& page) {
  if (!page.ctx.query.Has("folder")) return;
  FolderTree tree;
  const TreeNode* node = nullptr;
  int folder = 0;
  if (!ListFolder(page, tree, &node, &folder)) return;
  ListQuery q = ReadListQuery(page, folder);
  std::vector<std::string> ids = FolderMessageIds(page.box, folder);
  std::vector<MessageSummary> list =
      ListMessages(page.box, ids, 0, static_cast<int>(ids.size()), q.key, q.direction);
  std::string folderText = Num(folder);

  page.Write("<FORM ACTION=\"" + EscapeAttribute(page.Url("html=mail/mail_move_to&action=mailtempmove")) +
             "\" METHOD=\"POST\">\n<INPUT TYPE=\"hidden\" NAME=\"folder\" VALUE=\"" + folderText + "\">\n");
  page.Write(FontOpen() + ImageTag(page, "i_folder.gif") + " <B>" + EnteredText(FolderPath(tree, folder)) +
             "</B></FONT>\n");
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"2\">\n");
  auto heading = [&](std::string_view column, std::string_view label) {
    // Unlike the list headings, these links carry no date stamp.
    std::string url =
        page.Url("html=mail/mail_move_select&folder=" + folderText + "&sort=" + std::string(column) + RevFor(q, column));
    return HeadingCell(Link(EscapeAttribute(url), label));
  };
  page.Write("<TR>" + heading("from", "差出人") + heading("subject", "件名") + heading("date", "受信日時") +
             HeadingCell("&nbsp;") + "</TR>\n");
  for (const MessageSummary& s : list) {
    // This window is narrower, so the subject is cut to 20 bytes and the sender to 12.
    std::string subject = s.subject.empty() ? std::string("(無題)") : MailText(Cut(s.subject, 20));
    page.Write("<TR>" + Cell(ReadIcon(page, s) + " " + MailText(Cut(SenderText(s, folder), 12))) + Cell(subject) +
               Cell(DateCell(s), " NOWRAP") +
               Cell("<INPUT TYPE=\"checkbox\" NAME=\"moveid" + s.id + "\">", " ALIGN=\"CENTER\"") + "</TR>\n");
  }
  page.Write("</TABLE>\n<CENTER><INPUT TYPE=\"submit\" VALUE=\"移動する\" STYLE=\"font-family:Arial,Helvetica\"> "
             "<INPUT TYPE=\"button\" VALUE=\"キャンセル\" onClick=\"history.back()\" "
             "STYLE=\"font-family:Arial,Helvetica\"></CENTER>\n</FORM>\n");
}

// The source folder is taken from the POST body first, then from the query string.
void MoveToTag(MailPage& page) {
  const std::string* source = page.ctx.post.Get("folder");
  if (!source) source = page.ctx.query.Get("folder");
  std::optional<int> from = FolderNumber(source);
  if (!from) {
    MailErrorBox(page, "移動元フォルダが不明です");
    return;
  }
  FolderTree tree;
  if (!LoadMailTree(page.box, tree)) {
    page.Write("読み込み時にエラーが生じました。\n");
    return;
  }
  // The chosen link sends this (otherwise empty) form to the main window,
  // which runs the move and shows the destination.
  page.Write("<FORM METHOD=\"POST\" TARGET=\"main\" ACTION=\"" + EscapeAttribute(page.Url("html=mail/mail_list")) +
             "\"><INPUT TYPE=\"hidden\" NAME=\"move\" VALUE=\"on\"></FORM>\n");
  page.Write(FontOpen() + "移動先のフォルダを選んで下さい</FONT>\n");
  // The prefix carries the source as fromfolder and ends with "&folder=". Each picker link appends
  // its destination and hands the URL to submitButton, which goes through the hidden form above.
  std::string prefix = page.Url("html=mail/mail_list&action=mailmove&fromfolder=" + Num(*from) + "&date=" +
                                page.date + "&id=" + page.user + "&folder=");
  FolderPicker(page, tree, [&](int folder) {
    return "<a href=\"" + JsLink("submitButton", prefix + Num(folder)) + "\">";
  });
  page.Write("<CENTER><FORM><INPUT TYPE=\"button\" VALUE=\"キャンセル\" onClick=\"window.close()\" "
             "STYLE=\"font-family:Arial,Helvetica\"></FORM></CENTER>\n");
}

}  // namespace corvane
