/*
 * Helpers shared by the mail tags: escaping for text of different origin, URL and javascript-link
 * building, folder-tree lookups, the row layout used by both the main folder tree and the dialog
 * pickers, and the new-mail indicator. FolderRowStart leaves a FONT and a TD open, so each row's
 * content must be written between it and FolderRowEnd. PickerRows walks a subtree recursively with
 * depth + 1 per level, and that depth drives both the indentation cell count and the colours.
 * MailCountFragment asks the POP3 server for the count each time it is written.
 */
#include <algorithm>
#include <string>

#include "mail/pages.h"
#include "mail/pop3.h"
#include "pages/fragments.h"
#include "pages/html.h"

namespace corvane {
namespace {

// Indentation cells: the first in the band colour, then alternating.
const char* IndentColor(int position) {
  // Position 1 always takes the band colour; after that odd positions are #E7E8ED and even ones
  // #D5E0FF. A depth-4 row therefore has indentation cells #ACC1FF, #D5E0FF, #E7E8ED.
  if (position == 1) return "#ACC1FF";
  return position % 2 ? "#E7E8ED" : "#D5E0FF";
}

// Depth 1 shares the band colour; deeper name cells use the opposite parity to IndentColor (even
// depths #E7E8ED, odd #D5E0FF).
const char* NameCellColor(int depth) {
  if (depth == 1) return "#ACC1FF";
  return depth % 2 ? "#D5E0FF" : "#E7E8ED";
}

// Unlike the main tree, every descendant is written whatever its open state. `link` must return
// only an opening <a> element, because the closing </a> is written here after the escaped name.
void PickerRows(MailPage& page, const TreeNode* node, int depth, const std::function<std::string(int)>& link) {
  FolderRowStart(page, depth);
  page.Write(ImageTag(page, "mail/i_folder.gif") + " " + link(node->id) + EnteredText(FolderName(node)) + "</a>");
  FolderRowEnd(page);
  for (const auto& child : node->children) PickerRows(page, child.get(), depth + 1, link);
}

}  // namespace

std::string MailText(std::string_view text) { return EscapeHtml(text); }

// & passes through untouched, so a stored "&lt;" or "&amp;" keeps showing as the character it
// stands for instead of being double-escaped; "a<b" still becomes "a&lt;b".
std::string EnteredText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Each byte is read as unsigned, so Shift_JIS bytes of 0x80 and above become two upper-case hex
// digits just like ASCII ones. A space becomes "%20".
std::string UrlValue(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Backslash and apostrophe are escaped first for the single-quoted script string, and the whole
// href value is attribute-escaped last. The browser undoes the entities before the script sees the
// backslashes. For example, url a'b yields javascript:fn('a\'b');
std::string JsLink(std::string_view function, std::string_view url) {
  std::string quoted;
  for (char c : url) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return EscapeAttribute("javascript:" + std::string(function) + "('" + quoted + "');");
}

std::string FontOpen() { return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">"; }

// Both SRC and ALT are attribute-escaped; an empty alt still writes ALT="".
std::string ImageTag(const MailPage& page, std::string_view name, std::string_view alt) {
  return "<IMG SRC=\"" + EscapeAttribute(page.Image(name)) + "\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" +
         EscapeAttribute(alt) + "\">";
}

// A null pointer (field absent) and text failing IsMailNumber both give nullopt; only checked text
// reaches std::stoi.
std::optional<int> FolderNumber(const std::string* text) {
  if (!text || !IsMailNumber(*text)) return std::nullopt;
  return std::stoi(*text);
}

// A null node also yields "?", so callers can pass a failed lookup straight in.
std::string FolderName(const TreeNode* node) {
  const std::string* name = node ? node->fields.Get("name") : nullptr;
  return name ? *name : std::string("?");
}

// The walk stops below the root, so the root's name never appears, and each name is followed by
// "/", which leaves a trailing slash. A folder "sub" under the inbox gives "受信フォルダ/sub/".
std::string FolderPath(const FolderTree& tree, int folder) {
  const TreeNode* node = tree.FindNode(folder);
  if (!node) return std::string();
  if (!node->parent) return FolderName(node);
  std::string path;
  for (; node && node->parent; node = node->parent) path = FolderName(node) + "/" + path;
  return path;
}

// The starting node is checked too, so a folder counts as within itself; an unknown folder gives
// false.
bool IsWithin(const FolderTree& tree, int folder, int ancestor) {
  for (const TreeNode* node = tree.FindNode(folder); node; node = node->parent) {
    if (node->id == ancestor) return true;
  }
  return false;
}

// There are depth - 1 indentation cells, and the name cell spans 20 - depth columns (at least 1).
// For depth 3 that is 2 + 17 = 19 columns, the same total as depth 1 (0 + 19), so rows line up
// down to depth 19.
void FolderRowStart(MailPage& page, int depth) {
  std::string row = "<TR>";
  for (int position = 1; position < depth; ++position) {
    row += std::string("<TD WIDTH=\"5%\" BGCOLOR=\"") + IndentColor(position) + "\">" +
           ImageTag(page, "spacer.gif") + "</TD>";
  }
  row += "<TD COLSPAN=\"" + std::to_string(std::max(1, 20 - depth)) + "\" BGCOLOR=\"" + NameCellColor(depth) +
         "\" NOWRAP>" + FontOpen();
  page.Write(row);
}

void FolderRowEnd(MailPage& page) { page.Write("</FONT></TD></TR>\n"); }

// Only the two top folders start a walk; a top folder missing from the tree is skipped silently.
void FolderPicker(MailPage& page, const FolderTree& tree, const std::function<std::string(int)>& link) {
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"2\">\n");
  for (int top : {kInboxFolder, kOutboxGroupFolder}) {
    const TreeNode* node = tree.FindNode(top);
    if (node) PickerRows(page, node, 1, link);
  }
  page.Write("</TABLE>\n");
}

void MailErrorBox(MailPage& page, std::string_view message) { MessageBox(page.ctx, "エラー", message, "95%", false); }

// On any result other than kPopOk nothing is written, and callers carry on with their layout. With
// new mail, the icon and the text are two links to the same receive URL, followed by the count;
// otherwise a single link holds both.
void MailCountFragment(MailPage& page) {
  int count = 0;
  if (CountNewMail(RequestPop3Socket(), page.settings, &count) != kPopOk) return;
  std::string url = EscapeAttribute(page.Url("html=mail/mail_list&folder=1&action=mailsendreceive&date=" + page.date));
  std::string out = FontOpen() + "<A HREF=\"" + url + "\">";
  if (count > 0) {
    out += ImageTag(page, "mail/i_mail_connect2.gif") + "</A><A HREF=\"" + url + "\">メール受信</A> (新着メール:<B>" +
           std::to_string(count) + "通</B>)</FONT>";
  } else {
    out += ImageTag(page, "mail/i_mail_connect.gif") + "メール受信</A></FONT>";
  }
  page.Write(out);
}

// As a tag, the indicator is written exactly as it is embedded in the list and tree headers.
void MailCountTag(MailPage& page) { MailCountFragment(page); }

}  // namespace corvane
