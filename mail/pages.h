// The mail window's tags: what they share (the login user's mail box, the
// folder rows of the tree and the pickers, escaping) and one entry point per
// tag. MailTag (tags.cc) picks the entry point by the tag's name.
#ifndef CORVANE_MAIL_PAGES_H_
#define CORVANE_MAIL_PAGES_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "mail/message.h"
#include "mail/settings.h"
#include "mail/store.h"
#include "storage/tree.h"

namespace corvane {

// What every mail tag works with, settled once per tag.
struct MailPage {
  RequestContext& ctx;
  std::string user;  // the login user
  MailBox box;
  MailSettings settings;
  std::string date;  // stamp that keeps browsers from reusing a cached page

  void Write(std::string_view text) { ctx.out.Write(text); }
  // "<script url>?<rest>"
  std::string Url(std::string_view rest) const { return ctx.scriptUrl + "?" + std::string(rest); }
  // "<image url>/<name>"
  std::string Image(std::string_view name) const { return ctx.imageUrl + "/" + std::string(name); }
};

// --- Writing values -----------------------------------------------------------

// Text from a message (sender-controlled): & < > " become entities.
std::string MailText(std::string_view text);
// Text a user stored through a form: the input layer already wrote < and >
// as entities, so & stays (its entities keep working) while < > " are
// escaped all the same.
std::string EnteredText(std::string_view text);
// Percent-encodes everything but letters, digits and "-._" (for values put
// into URLs, and the file name in an attachment's download path).
std::string UrlValue(std::string_view text);
// href="javascript:fn('url')" content: the URL quoted for the script string
// and for the attribute.
std::string JsLink(std::string_view function, std::string_view url);

// "<FONT SIZE="2" FACE="...">"
std::string FontOpen();
// An <IMG> element without border.
std::string ImageTag(const MailPage& page, std::string_view name, std::string_view alt = "");

// --- Folders -----------------------------------------------------------------

// A folder id from a request; nullopt unless it is a mail number.
std::optional<int> FolderNumber(const std::string* text);
// A node's name, or "?" without one (not escaped).
std::string FolderName(const TreeNode* node);
// "受信フォルダ/sub/" for a folder under the inbox; the root's name for the
// root (not escaped). Empty when the folder does not exist.
std::string FolderPath(const FolderTree& tree, int folder);
// Whether `folder` is `ancestor` or lies below it.
bool IsWithin(const FolderTree& tree, int folder, int ancestor);

// One folder row: d - 1 narrow indentation cells, then the opened name cell;
// FolderRowEnd closes it.
void FolderRowStart(MailPage& page, int depth);
void FolderRowEnd(MailPage& page);
// Folders 1 and 2 and everything below them, each named through `link`
// (which gives the opening <a> element for a folder id).
void FolderPicker(MailPage& page, const FolderTree& tree, const std::function<std::string(int)>& link);
// The message box of the mail pages ("エラー" and a reason).
void MailErrorBox(MailPage& page, std::string_view message);
// The new-mail indicator with its receive link (nothing when the server
// cannot be asked).
void MailCountFragment(MailPage& page);

// --- The tags --------------------------------------------------------------------

void MailTreeTag(MailPage& page);
void NewFolderEntryTag(MailPage& page);
void NewFolderRegistTag(MailPage& page);
void DeleteFolderEntryTag(MailPage& page);
void DeleteFolderConfirmTag(MailPage& page);
void RenameFolderEntryTag(MailPage& page);
void RenameFolderExecuteTag(MailPage& page);
void MoveFolderEntryTag(MailPage& page);
void MoveFolderDestinationTag(MailPage& page);
void MoveFolderConfirmTag(MailPage& page);
void FolderNameTag(MailPage& page);
void MailListTag(MailPage& page);
void MoveEntryTag(MailPage& page);
void MoveSelectTag(MailPage& page);
void MoveToTag(MailPage& page);
void MailCountTag(MailPage& page);
void MailReadTag(MailPage& page);
void MailHtmlReadTag(MailPage& page);
void DeleteFormTag(MailPage& page);
void SettingsFormTag(MailPage& page);

}  // namespace corvane

#endif  // CORVANE_MAIL_PAGES_H_
