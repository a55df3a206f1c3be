// The form actions of the mail module: fetching, deleting and moving
// messages, the account settings, the quick list, folders, expanded folders
// and the attachments staged for the write window.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "mail/mail.h"
#include "mail/pop3.h"
#include "mail/settings.h"
#include "mail/store.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Folder names are cut to this many bytes, never inside a character.
constexpr int kFolderNameLimit = 100;

constexpr const char* kReadError = "読み込み時にエラーが生じました。";
constexpr const char* kWriteError = "書き込みエラーが生じました。";

struct MailRequest {
  RequestContext& ctx;
  MailBox box;
};

bool Fail(RequestContext& ctx, std::string_view message) {
  ctx.actionMessage = message;
  return false;
}

// Values meant for one line (names, hosts, accounts, numbers) stay one line.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
  return out;
}

// The folder id of a parameter; nullopt when absent or not a mail number.
std::optional<int> FolderParam(const FormData& form, std::string_view name) {
  const std::string* value = form.Get(name);
  if (!value || !IsMailNumber(*value)) return std::nullopt;
  return std::stoi(*value);
}

// The rest of the names of the fields that begin with `prefix`, in field
// order, kept only when they are mail numbers.
std::vector<std::string> NumbersAfterPrefix(const FormData& form, std::string_view prefix) {
  std::vector<std::string> numbers;
  for (size_t i = 0; i < form.Count(); ++i) {
    std::string_view name = form.NameAt(i);
    if (!StartsWith(name, prefix)) continue;
    std::string_view rest = name.substr(prefix.size());
    if (IsMailNumber(rest)) numbers.emplace_back(rest);
  }
  return numbers;
}

std::string Join(const std::vector<std::string>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(',');
    out += list[i];
  }
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return ListIndex(list, item) >= 0;
}

// --- Messages --------------------------------------------------------------

bool SendReceive(MailRequest& r, std::string_view userId) {
  MailSettings settings = LoadMailSettings(r.ctx, userId);
  std::vector<std::string> ids;
  // ReceiveMail files every message in the inbox as it arrives, so what
  // came before a failure is kept even when the result is one.
  int result = ReceiveMail(RequestPop3Socket(), settings, &ids);
  if (result == kPopOk) return true;
  char message[512];
  if (result == kPopInUse) {
    std::snprintf(message, sizeof message, "Just one click please.%d<br>\n", result);
  } else {
    std::snprintf(message, sizeof message, "POP Failed... Err no.%d<br>\n%s\n", result,
                  "ユーザアカウント設定を確認してください");
  }
  return Fail(r.ctx, message);
}

bool Write(MailRequest& r) {
  const FormData& post = r.ctx.post;
  if (!post.Has("_write_send") && !post.Has("_write_save")) return true;
  return Fail(r.ctx, "メールの送信と保存は、まだ使用できません。");
}

bool Delete(MailRequest& r, std::string_view userId) {
  std::optional<int> folder = FolderParam(r.ctx.query, "folder");
  if (!folder) return true;
  Record index = ReadFolderIndex(r.box, *folder);
  std::vector<std::string> listed = SplitList(index.GetOr("mailno"));
  // Only messages of this folder: deleting one listed elsewhere would leave
  // its id in that folder, and a new message taking the id would show twice.
  std::vector<std::string> ids;
  for (const std::string& id : NumbersAfterPrefix(r.ctx.post, "deleteid"))
    if (Contains(listed, id) && !Contains(ids, id)) ids.push_back(id);
  if (ids.empty()) return true;
  DeleteOnServer(RequestPop3Socket(), LoadMailSettings(r.ctx, userId), ids);
  std::vector<std::string> kept;
  for (const std::string& id : listed)
    if (!Contains(ids, id)) kept.push_back(id);
  RemoveMessages(r.box, ids);
  WriteFolderIndex(r.box, *folder, index, kept);
  return true;
}

bool TempMove(MailRequest& r) {
  if (r.ctx.post.Count() < 2) return Fail(r.ctx, "移動するメールを選択してください");
  Record option = ReadMailOption(r.box).value_or(Record());
  option.Set("movetemp", Join(NumbersAfterPrefix(r.ctx.post, "moveid")));
  WriteMailOption(r.box, option);
  return true;
}

bool ReadMove(MailRequest& r) {
  const std::string* id = r.ctx.query.Get("mailid");
  if (id && IsMailNumber(*id)) {
    Record option = ReadMailOption(r.box).value_or(Record());
    option.Set("movetemp", *id);
    WriteMailOption(r.box, option);
  }
  return true;
}

// Folders 0 and 2 only group others: messages filed there could not be seen.
bool HoldsMessages(const FolderTree& tree, int folder) {
  return folder != kRootFolder && folder != kOutboxGroupFolder && tree.FindNode(folder);
}

bool Move(MailRequest& r) {
  std::optional<int> from = FolderParam(r.ctx.query, "fromfolder");
  std::optional<int> to = FolderParam(r.ctx.query, "folder");
  if (!from || !to) return true;
  Record source = ReadFolderIndex(r.box, *from);
  std::optional<Record> option = ReadMailOption(r.box);
  const std::string* chosen = option ? option->Get("movetemp") : nullptr;
  if (!source.Has("mailno") || !chosen || chosen->empty()) return true;
  FolderTree tree;
  if (!LoadMailTree(r.box, tree)) return Fail(r.ctx, kReadError);
  if (!HoldsMessages(tree, *to)) return Fail(r.ctx, "移動先のフォルダが見つかりません。");
  if (*from != *to) {
    Record destination = ReadFolderIndex(r.box, *to);
    std::vector<std::string> sourceIds = SplitList(source.GetOr("mailno"));
    std::vector<std::string> destinationIds = SplitList(destination.GetOr("mailno"));
    for (const std::string& id : SplitList(*chosen)) {
      // An id the source does not list is not there to move: adding it to
      // the destination would file one message in two folders.
      if (!Contains(sourceIds, id)) continue;
      std::erase(sourceIds, id);
      if (!Contains(destinationIds, id)) destinationIds.push_back(id);
    }
    // The destination first: a failure in between leaves a message listed
    // twice rather than in no folder at all.
    WriteFolderIndex(r.box, *to, destination, destinationIds);
    WriteFolderIndex(r.box, *from, source, sourceIds);
  }
  option->Remove("movetemp");
  WriteMailOption(r.box, *option);
  return true;
}

// --- Account settings ------------------------------------------------------

bool InfoRegist(MailRequest& r) {
  const FormData& post = r.ctx.post;
  Record option = ReadMailOption(r.box).value_or(Record());
  const std::string* name = post.Get("myname");
  if (!name || name->empty()) return Fail(r.ctx, "名前を入力してください");
  const std::string* address = post.Get("myaddress");
  if (!address || address->empty()) return Fail(r.ctx, "アドレスを入力してください");
  option.Set("myname", OneLine(*name));
  option.Set("myaddress", OneLine(*address));
  if (const std::string* signature = post.Get("signature")) {
    option.Set("signature", *signature);
  } else {
    option.Remove("signature");
  }
  for (const char* field : {"popaddress", "popname", "smtpaddress"}) {
    const std::string* value = post.Get(field);
    if (value) {
      option.Set(field, OneLine(*value));
    } else {
      option.Remove(field);
    }
  }
  // The form never shows the password: an empty field keeps the stored one.
  const std::string* password = post.Get("poppassword");
  if (!password) {
    option.Remove("poppassword");
  } else if (!password->empty()) {
    option.Set("poppassword", OneLine(*password));
  }
  for (auto [field, fallback] : {std::pair{"popport", "110"}, std::pair{"smtpport", "25"}}) {
    const std::string* port = post.Get(field);
    if (!port) {
      option.Remove(field);
    } else {
      option.Set(field, port->empty() ? std::string(fallback) : OneLine(*port));
    }
  }
  const std::string* keep = post.Get("popndel");
  option.Set("popndel", keep && StartsWith(*keep, "on") ? "1" : "0");
  const std::string* count = post.Get("messagenum");
  option.Set("messagenum", count ? OneLine(*count) : "10");
  WriteMailOption(r.box, option);
  return true;
}

// --- Quick list ------------------------------------------------------------

bool AddressRegist(MailRequest& r) {
  const std::string* name = r.ctx.post.Get("name");
  const std::string* address = r.ctx.post.Get("address");
  if (!name || name->empty() || !address || address->empty()) return true;
  Record list = ReadQuickList(r.box).value_or(Record());
  std::string key;
  for (size_t k = 0; k <= list.Count() + 1; ++k) {
    key = std::to_string(k);
    if (!list.Has(key)) break;
  }
  list.Set(key, OneLine(*name) + "\n" + OneLine(*address));
  WriteQuickList(r.box, list);
  return true;
}

bool AddressEdit(MailRequest& r) {
  const std::string* name = r.ctx.post.Get("name");
  const std::string* address = r.ctx.post.Get("address");
  const std::string* key = r.ctx.post.Get("mailaddressid");
  if (!name || name->empty() || !address || address->empty() || !key) return true;
  // Keys are small numbers; any other name could overwrite the record's id.
  if (!IsMailNumber(*key)) return true;
  Record list = ReadQuickList(r.box).value_or(Record());
  list.Set(*key, OneLine(*name) + "\n" + OneLine(*address));
  WriteQuickList(r.box, list);
  return true;
}

bool AddressDelete(MailRequest& r) {
  Record list = ReadQuickList(r.box).value_or(Record());
  for (size_t i = 0; i < r.ctx.post.Count(); ++i) {
    if (!StartsWith(r.ctx.post.NameAt(i), "deleteid")) continue;
    const std::string& key = r.ctx.post.ValueAt(i);
    if (IsMailNumber(key)) list.Remove(key);
  }
  WriteQuickList(r.box, list);
  return true;
}

// --- Folders ---------------------------------------------------------------

// A folder name from the form: one line, at most kFolderNameLimit bytes.
std::optional<std::string> FolderName(const FormData& post) {
  const std::string* posted = post.Get("name");
  if (!posted) return std::nullopt;
  std::string name = OneLine(*posted);
  CutText(name, kFolderNameLimit);
  if (name.empty()) return std::nullopt;
  return name;
}

bool FolderCreate(MailRequest& r) {
  const FormData& post = r.ctx.post;
  if (!post.Has("folder")) return Fail(r.ctx, "");
  std::optional<std::string> name = FolderName(post);
  if (!name) return Fail(r.ctx, "フォルダ名を入力してください。");
  FolderTree tree;
  if (!LoadMailTree(r.box, tree)) return Fail(r.ctx, kReadError);
  std::optional<int> parentId = FolderParam(post, "folder");
  // The root is never shown: a folder made there could not be reached.
  TreeNode* parent = parentId && *parentId != kRootFolder ? tree.FindNode(*parentId) : nullptr;
  if (!parent) return Fail(r.ctx, "作成先のノードが見つかりません。");
  auto node = std::make_unique<TreeNode>();
  node->id = FreeFolderId(tree);
  node->fields.Set("name", *name);
  AddChild(parent, std::move(node));
  if (!SaveMailTree(r.box, tree)) return Fail(r.ctx, kWriteError);
  return true;
}

bool FolderDelete(MailRequest& r, std::string_view userId) {
  const FormData& post = r.ctx.post;
  if (!post.Has("folder")) return Fail(r.ctx, "");
  std::optional<int> id = FolderParam(post, "folder");
  // The fixed folders hold the inbox and the sent mail: never deleted.
  if (id && *id < kFirstUserFolder) return Fail(r.ctx, "そのフォルダは削除できません。");
  FolderTree tree;
  if (!LoadMailTree(r.box, tree)) return Fail(r.ctx, kReadError);
  TreeNode* node = id ? tree.FindNode(*id) : nullptr;
  if (!node) return Fail(r.ctx, "削除するフォルダが見つかりませんでした。");
  std::unique_ptr<TreeNode> detached = Detach(node);
  if (!detached) return Fail(r.ctx, "削除するフォルダが見つかりませんでした。");
  // The folder, then its descendants depth first in child order.
  std::vector<const TreeNode*> order;
  std::vector<const TreeNode*> stack{detached.get()};
  while (!stack.empty()) {
    const TreeNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (size_t i = n->children.size(); i-- > 0;) stack.push_back(n->children[i].get());
  }
  std::vector<std::string> all;
  for (const TreeNode* n : order)
    for (const std::string& m : FolderMessageIds(r.box, n->id))
      if (IsMailNumber(m)) all.push_back(m);
  if (!all.empty()) DeleteOnServer(RequestPop3Socket(), LoadMailSettings(r.ctx, userId), all);
  for (const TreeNode* n : order) {
    RemoveMessages(r.box, FolderMessageIds(r.box, n->id));
    r.box.records().DeleteRecordFile(FolderIndexName(n->id));
  }
  if (!SaveMailTree(r.box, tree)) return Fail(r.ctx, kWriteError);
  return true;
}

bool FolderRename(MailRequest& r) {
  const FormData& post = r.ctx.post;
  if (!post.Has("folder")) return Fail(r.ctx, "");
  std::optional<std::string> name = FolderName(post);
  if (!name) return Fail(r.ctx, "フォルダ名を入力してください。");
  std::optional<int> id = FolderParam(post, "folder");
  if (id && *id < kFirstUserFolder) return Fail(r.ctx, "このフォルダ名は変更できません。");
  FolderTree tree;
  if (!LoadMailTree(r.box, tree)) return Fail(r.ctx, kReadError);
  TreeNode* node = id ? tree.FindNode(*id) : nullptr;
  if (!node) return Fail(r.ctx, "ノードが見つかりません。");
  node->fields.Set("name", *name);
  if (!SaveMailTree(r.box, tree)) return Fail(r.ctx, kWriteError);
  return true;
}

bool FolderMove(MailRequest& r) {
  const FormData& post = r.ctx.post;
  if (!post.Has("folder0") || !post.Has("folder1")) return Fail(r.ctx, "");
  std::optional<int> moving = FolderParam(post, "folder0");
  std::optional<int> target = FolderParam(post, "folder1");
  if (moving && *moving < kFirstUserFolder) return Fail(r.ctx, "そのフォルダは移動できません。");
  FolderTree tree;
  if (!LoadMailTree(r.box, tree)) return Fail(r.ctx, kReadError);
  TreeNode* node = moving ? tree.FindNode(*moving) : nullptr;
  TreeNode* parent = target ? tree.FindNode(*target) : nullptr;
  if (!node || !parent) return Fail(r.ctx, "フォルダが見つかりません。");
  // Under the root a folder would drop out of sight; under itself or its
  // own descendant it would leave the tree altogether.
  if (!node->parent || node->parent == parent || parent->id == kRootFolder) return Fail(r.ctx, "");
  for (const TreeNode* up = parent; up; up = up->parent)
    if (up == node || up->id == node->id) return Fail(r.ctx, "");
  AddChild(parent, Detach(node));
  if (!SaveMailTree(r.box, tree)) return Fail(r.ctx, kWriteError);
  return true;
}

// --- Expanded folders and address-picker sections --------------------------

bool FolderOpen(MailRequest& r) {
  std::optional<int> folder = FolderParam(r.ctx.query, "folder");
  if (!folder) return true;
  std::string id = std::to_string(*folder);
  Record option = ReadMailOption(r.box).value_or(Record());
  const std::string* open = option.Get("mailopennode");
  if (open && Contains(SplitList(*open), id)) return true;
  option.Set("mailopennode", open && !open->empty() ? *open + "," + id : id);
  WriteMailOption(r.box, option);
  return true;
}

bool FolderClose(MailRequest& r) {
  std::optional<int> folder = FolderParam(r.ctx.query, "folder");
  if (!folder) return true;
  std::optional<Record> option = ReadMailOption(r.box);
  if (!option || !option->Has("mailopennode")) return true;
  std::string kept = ListRemove(option->GetOr("mailopennode"), std::to_string(*folder));
  if (kept.empty()) {
    option->Remove("mailopennode");
  } else {
    option->Set("mailopennode", kept);
  }
  WriteMailOption(r.box, *option);
  return true;
}

bool AddressSection(MailRequest& r, char state) {
  const std::string* folder = r.ctx.query.Get("folder");
  if (!folder) return true;
  Record option = ReadMailOption(r.box).value_or(Record());
  std::string opened = option.GetOr("address_opened", "100");
  // A damaged value is completed from the default rather than indexed past.
  while (opened.size() < 3) opened.push_back("100"[opened.size()]);
  if (!folder->empty() && (*folder)[0] >= '0' && (*folder)[0] <= '2')
    opened[static_cast<size_t>((*folder)[0] - '0')] = state;
  option.Set("address_opened", opened);
  WriteMailOption(r.box, option);
  return true;
}

// --- Attachments -----------------------------------------------------------

bool AttachSet(MailRequest& r) {
  if (!r.ctx.upload) return Fail(r.ctx, "");
  std::string message;
  if (!StageAttachment(r.box, *r.ctx.upload, &message)) return Fail(r.ctx, message);
  return true;
}

bool AttachDelete(MailRequest& r) {
  std::vector<int> numbers;
  for (size_t i = 0; i < r.ctx.post.Count(); ++i) {
    std::string_view name = r.ctx.post.NameAt(i);
    if (!StartsWith(name, "attachid") || !StartsWith(r.ctx.post.ValueAt(i), "on")) continue;
    std::string_view rest = name.substr(8);
    if (IsMailNumber(rest)) numbers.push_back(std::stoi(std::string(rest)));
  }
  DropAttachments(r.box, numbers);
  return true;
}

}  // namespace

bool MailAction(RequestContext& ctx, std::string_view action) {
  ctx.actionMessage.clear();
  std::optional<std::string> user = ResolveLoginUser(ctx);
  std::optional<MailBox> box = user ? UserMailBox(ctx, *user) : std::nullopt;
  if (!box) return Fail(ctx, "ログイン情報が不明です。\n");
  MailRequest r{ctx, *box};
  const std::string& uid = *user;
  auto is = [action](std::string_view name) { return action == name; };
  auto begins = [action](std::string_view name) { return StartsWith(action, name); };

  // Tested in this order: most names are taken as prefixes, a few only whole.
  if (begins("mailsendreceive")) return SendReceive(r, uid);
  if (begins("mailwrite")) return Write(r);
  if (begins("maildelete")) return Delete(r, uid);
  if (begins("mailtempmove")) return TempMove(r);
  if (begins("mailreadmove")) return ReadMove(r);
  if (begins("mailmove")) return Move(r);
  if (begins("mailinforegist")) return InfoRegist(r);
  if (begins("mail_addressregist")) return AddressRegist(r);
  if (begins("mail_addressedit")) return AddressEdit(r);
  if (begins("mail_addressdelete")) return AddressDelete(r);
  if (begins("mail_foldercreate")) return FolderCreate(r);
  if (is("mail_deletefolder")) return FolderDelete(r, uid);
  if (is("mail_renamefolder")) return FolderRename(r);
  if (is("mail_movefolder")) return FolderMove(r);
  if (begins("mail_open")) return FolderOpen(r);
  if (is("mail_close")) return FolderClose(r);
  if (begins("mailaddressfolderopen")) return AddressSection(r, '1');
  if (begins("mailaddressfolderclose")) return AddressSection(r, '0');
  if (begins("mailattachfileset")) return AttachSet(r);
  if (begins("mailattachfiledelete")) return AttachDelete(r);
  return true;
}

void EndMailSession(RequestContext&) { EndPop3Session(RequestPop3Socket()); }

}  // namespace corvane
