// MailTag: the mail window's tags, picked by the beginning of their names.
#include <string>

#include "accounts/login.h"
#include "mail/mail.h"
#include "mail/pages.h"
#include "storage/text.h"

namespace corvane {
namespace {

using TagFunction = void (*)(MailPage&);

struct MailTagRoute {
  std::string_view prefix;
  TagFunction render;  // null: a tag of the write window, not built here
};

// Tested in this order; the first prefix the tag name begins with wins.
constexpr MailTagRoute kMailTags[] = {
    {"mailtree", MailTreeTag},
    {"mail_newfolder_entry", NewFolderEntryTag},
    {"mail_newfolder_regist", NewFolderRegistTag},
    {"mail_deletefolder_entry", DeleteFolderEntryTag},
    {"mail_deletefolder_confirm", DeleteFolderConfirmTag},
    {"mail_renamefolder_entry", RenameFolderEntryTag},
    {"mail_renamefolder_execute", RenameFolderExecuteTag},
    {"mail_movefolder_entry", MoveFolderEntryTag},
    {"mail_movefolder_destination", MoveFolderDestinationTag},
    {"mail_movefolder_confirm", MoveFolderConfirmTag},
    {"mailfoldername", FolderNameTag},
    {"maillist", MailListTag},
    {"mail_move_entry", MoveEntryTag},
    {"mail_move_select", MoveSelectTag},
    {"mail_move_to", MoveToTag},
    {"mailcount", MailCountTag},
    {"mailread", MailReadTag},
    {"mailhtmlread", MailHtmlReadTag},
    {"mailwritingform", nullptr},
    {"maildeleteform", DeleteFormTag},
    {"mailaddresslist", nullptr},
    {"mailaddressregistform", nullptr},
    {"mailaddresseditlist", nullptr},
    {"mailaddresseditform", nullptr},
    {"mailaddressdeleteform", nullptr},
    {"mailaddressselectform", nullptr},
    {"mailinforegistform", SettingsFormTag},
};

void RenderMailTag(RequestContext& ctx, std::string_view tag) {
  const MailTagRoute* route = nullptr;
  for (const MailTagRoute& r : kMailTags) {
    if (tag.substr(0, r.prefix.size()) == r.prefix) {
      route = &r;
      break;
    }
  }
  std::optional<std::string> user = ResolveLoginUser(ctx);
  std::optional<MailBox> box = user ? UserMailBox(ctx, *user) : std::nullopt;
  if (!box) {
    ctx.out.Write("<p>※メールを使用するためにはログインが必要です。</p>");
    return;
  }
  if (!route || !route->render) return;
  MailPage page{ctx, *user, *box, LoadMailSettings(ctx, *user), StampText()};
  route->render(page);
}

}  // namespace

void MailTag(RequestContext& ctx, std::string_view tag) {
  RenderMailTag(ctx, tag);
  // A POP3 session opened by the action before the page, or by this tag,
  // ends here: the server carries out deletions only after QUIT.
  EndMailSession(ctx);
}

}  // namespace corvane
