// User records: lookups, validation of the account forms, the per-module data
// of a user, the user-list repair and the user actions.
#include "accounts/users.h"

#include <sys/stat.h>

#include <cerrno>

#include "accounts/custom_items.h"
#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/user_pages.h"
#include "mail/mail.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

// Target id passed for a new registration; BuildUserRecord compares against it to pick the
// new-user path.
constexpr std::string_view kNewUser = "NEWUSER";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

enum class FormKind { kNew, kAdminEdit, kSelfEdit };

// The posted value, or nullptr. Actions read only the posted form: a link
// from another site may carry a query string along with the login cookie,
// but never a body.
const std::string* Posted(const RequestContext& ctx, std::string_view name) {
  return ctx.post.Get(name);
}

bool PostedNonEmpty(const RequestContext& ctx, std::string_view name) {
  const std::string* v = Posted(ctx, name);
  return v && !v->empty();
}

// The posted value, or "" when it is missing, cut by CutText to `limit`.
std::string PostedCut(const RequestContext& ctx, std::string_view name, int limit) {
  std::string v = ctx.post.GetOr(name);
  CutText(v, limit);
  return v;
}

// Rules 2 to 4 of an account name; empty when it is acceptable.
std::string AccountProblem(const RequestContext& ctx, const std::string& account,
                           std::string_view exceptId) {
  // An empty account fails here too, with the first-character message. For example, ".abc" fails
  // here, while "a.b-c_1" passes both character checks.
  if (account.empty() || !IsAsciiAlnum(account[0]))
    return "アカウント名の先頭文字は、[a-z],[A-Z],[0-9] のいずれかでなくてはいけません。";
  for (char c : account) {
    if (!IsAsciiAlnum(c) && c != '-' && c != '.' && c != '_')
      return "アカウント名に使用できる文字は、[a-z],[A-Z],[0-9],\"-\",\".\",\"_\" のいずれかです。";
  }
  // Uniqueness is checked only against listed ids and is case-sensitive. `exceptId` skips the user
  // being edited, so keeping one's own account name is not a clash.
  for (const std::string& id : ListedUserIds(ctx)) {
    if (id == exceptId) continue;
    std::optional<Record> other = ReadUser(ctx, id);
    if (other && other->GetOr("account") == account) return "そのアカウント名のユーザはすでに存在します";
  }
  return "";
}

// A failed hash must not leave an account without a password.
bool SetPasswordHash(Record& record, std::string_view password) {
  std::string hash = HashPassword(password);
  if (hash.empty()) return false;
  record.Set("password", hash);
  return true;
}

std::optional<Record> BuildRecord(RequestContext& ctx, FormKind kind, std::string_view targetId,
                                  std::string* message) {
  message->clear();
  // No login user gives nullopt with `message` left empty.
  if (!ResolveLoginUser(ctx)) return std::nullopt;
  auto fail = [&](std::string_view text) -> std::optional<Record> {
    *message = std::string(text);
    return std::nullopt;
  };

  std::string account = PostedCut(ctx, "account", kAccountLimit);
  std::string name = PostedCut(ctx, "name", kNameLimit);
  std::string furigana = PostedCut(ctx, "furigana", kNameLimit);
  const std::string* pass1 = Posted(ctx, "pass1");
  const std::string* pass2 = Posted(ctx, "pass2");

  std::optional<Record> stored;
  // Edits need the stored record for the password, login key and, on a self edit, the account
  // name.
  if (kind != FormKind::kNew) {
    stored = ReadUser(ctx, targetId);
    if (!stored) return fail("ユーザ情報が読み取れません。");
  }

  // The record starts empty. Any stored field not set below, apart from the login key and
  // password, is dropped from what gets written.
  Record record;
  if (kind == FormKind::kNew) {
    // A new user must send both password fields non-empty, unlike an edit.
    if (account.empty() || name.empty() || furigana.empty() || !PostedNonEmpty(ctx, "pass1") ||
        !PostedNonEmpty(ctx, "pass2"))
      return fail("アカウント名・パスワード・名前・ふりがなの項目は必須です。");
    std::string problem = AccountProblem(ctx, account, "");
    if (!problem.empty()) return fail(problem);
    if (*pass1 != *pass2) return fail("二つのパスワードが一致していません");
    record.Set("account", account);
    if (!SetPasswordHash(record, *pass1)) return fail("ユーザ情報が書き込めません。");
  } else {
    if (kind == FormKind::kAdminEdit) {
      if (account.empty() || name.empty() || furigana.empty())
        return fail("アカウント名・名前・ふりがなの項目は必須です。");
      // An edit form always sends both password fields, even empty; a post lacking either is
      // rejected.
      if (!pass1 || !pass2) return fail("エラー");
      std::string problem = AccountProblem(ctx, account, targetId);
      if (!problem.empty()) return fail(problem);
    } else {
      if (name.empty() || furigana.empty()) return fail("名前・ふりがなの項目は必須です。");
      if (!pass1 || !pass2) return fail("エラー");
      // On a self edit a posted account is ignored; the stored one is kept.
      account = stored->GetOr("account");
    }
    record.Set("account", account);
    // The login key stays with the user: editing his data keeps him logged in.
    if (const std::string* key = stored->Get("loginkey")) record.Set("loginkey", *key);
    // Both fields empty keeps the stored hash; any other pair must match and is hashed again.
    if (pass1->empty() && pass2->empty()) {
      record.Set("password", stored->GetOr("password"));
    } else if (*pass1 != *pass2) {
      return fail("二つのパスワードが一致していません");
    } else if (!SetPasswordHash(record, *pass1)) {
      return fail("ユーザ情報が書き込めません。");
    }
  }
  record.Set("name", name);
  record.Set("furigana", furigana);
  for (const char* field : {"email", "tel1", "tel2"}) {
    // Contact fields are set only when posted, each cut to kContactLimit.
    if (Posted(ctx, field)) record.Set(field, PostedCut(ctx, field, kContactLimit));
  }
  // ApplyCustomItems writes its own failure text into `message`.
  if (!ApplyCustomItems(ReadCustomItems(ctx.userDir), ctx.post, record, message)) return std::nullopt;
  return record;
}

// The groups checked in a user form ("groupcheck<id>" = "on..."), existing
// groups only, in form order.
std::vector<std::string> CheckedGroups(const RequestContext& ctx) {
  std::vector<std::string> ids;
  constexpr std::string_view kPrefix = "groupcheck";
  // For example, "groupcheck3"="on" yields "3". The id is kept only if ReadGroup finds that group
  // and it has not been collected yet.
  for (size_t i = 0; i < ctx.post.Count(); i++) {
    const std::string& field = ctx.post.NameAt(i);
    if (!StartsWith(field, kPrefix) || !StartsWith(ctx.post.ValueAt(i), "on")) continue;
    std::string gid = field.substr(kPrefix.size());
    if (ReadGroup(ctx, gid) && ListIndex(ids, gid) < 0) ids.push_back(gid);
  }
  return ids;
}

bool MakeDirectory(const std::string& path) {
  // An existing entry at the path counts as success, so repeated calls do not fail.
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool RegisterUser(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) {
    ctx.actionMessage = "<p>※登録には、管理者権限が必要です。</p>";
    return false;
  }
  // The form closes at this count; a post that bypasses the form must not
  // get past it either.
  if (ListedUserIds(ctx).size() > static_cast<size_t>(kMaxUsers)) {
    ctx.actionMessage = "これ以上ユーザを追加できません。";
    return false;
  }
  std::optional<Record> record = BuildRecord(ctx, FormKind::kNew, kNewUser, &ctx.actionMessage);
  if (!record) return false;
  // CreateItem assigns the new id; group memberships and per-user data need that id, so they come
  // after.
  std::optional<std::string> id = CreateItem(RecordDir(ctx.userDir), *record);
  if (!id) {
    ctx.actionMessage = "ユーザ情報が書き込めません。";
    return false;
  }
  // Memberships are written before ApplyFormOptions, so a posted representative group is accepted
  // as one the user belongs to.
  for (const std::string& gid : CheckedGroups(ctx)) AddMembership(ctx, gid, *id);
  CreateUserData(ctx, *id);
  // The form offers a representative group; it is kept like on an edit.
  ApplyFormOptions(ctx, *id);
  ctx.actionMessage = "\"" + HtmlText(record->GetOr("name")) + "\" 登録されました。";
  return true;
}

bool ModifyUser(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) {
    ctx.actionMessage = "<p>※編集には、管理者権限が必要です。</p>";
    return false;
  }
  const std::string* id = Posted(ctx, "selecteduserid");
  if (!id || !ReadUser(ctx, *id)) {
    ctx.actionMessage = "userid が不明です。";
    return false;
  }
  std::string uid = *id;
  std::optional<Record> record = BuildRecord(ctx, FormKind::kAdminEdit, uid, &ctx.actionMessage);
  if (!record) return false;
  if (!RecordDir(ctx.userDir).WriteRecord(uid, *record)) {
    ctx.actionMessage = "ユーザ情報が書き込めません。";
    return false;
  }
  // The group set is replaced before the options are applied, for the same reason as at
  // registration.
  SetUserGroups(ctx, uid, CheckedGroups(ctx));
  ApplyFormOptions(ctx, uid);
  return true;
}

bool ModifySelf(RequestContext& ctx) {
  std::optional<std::string> login = ResolveLoginUser(ctx);
  if (!login) {
    ctx.actionMessage = "エラー";
    return false;
  }
  std::optional<Record> record = BuildRecord(ctx, FormKind::kSelfEdit, *login, &ctx.actionMessage);
  if (!record) return false;
  if (!RecordDir(ctx.userDir).WriteRecord(*login, *record)) {
    ctx.actionMessage = "ユーザ情報が書き込めません。";
    return false;
  }
  ApplyFormOptions(ctx, *login);
  return true;
}

bool DeleteUser(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) {
    ctx.actionMessage = "<P>※削除には、管理者権限が必要です。</P>";
    return false;
  }
  const std::string* posted = Posted(ctx, "userid");
  if (!posted || posted->empty()) {
    ctx.actionMessage = "削除するユーザを選んで下さい。";
    return false;
  }
  std::string id = *posted;
  if (id == "0") {
    ctx.actionMessage = "管理者は削除できません。";
    return false;
  }
  RecordDir users(ctx.userDir);
  // Only an id of up to four digits with an existing record file goes on to removal.
  if (!IsDecimalId(id) || !FileExists(users.PathOf(id))) {
    ctx.actionMessage = "userid が不明です。";
    return false;
  }
  // The record goes first: when it cannot be removed the user keeps his
  // groups and data, instead of being left half deleted.
  if (RemoveItem(users, id) != 1) {
    ctx.actionMessage = "ユーザ情報が削除できません。";
    return false;
  }
  // The remaining clean-up steps run in order after the record is gone; their results are not
  // checked.
  RemoveUserFromAllGroups(ctx, id);
  RecordDir(ctx.usersGroupDir).DeleteRecordFile(id);
  RemoveUserData(ctx, id);
  return true;
}

}  // namespace

bool IsDecimalId(std::string_view id) {
  // Accepts 1 to 4 ASCII digits: "0123" passes, while "12345", "" and "-1" fail. This keeps ids
  // usable as file names.
  if (id.empty() || id.size() > 4) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<std::string> ListedUserIds(const RequestContext& ctx) {
  // Ids come from the "serialno" field of the "serial" record; an unreadable record gives an empty
  // list.
  std::optional<Record> list = RecordDir(ctx.userDir).ReadRecord("serial", "def");
  if (!list) return {};
  return SplitList(list->GetOr("serialno"));
}

bool IsUserListed(const RequestContext& ctx, std::string_view id) {
  return ListIndex(ListedUserIds(ctx), id) >= 0;
}

std::optional<Record> ReadUser(const RequestContext& ctx, std::string_view id) {
  if (!IsDecimalId(id)) return std::nullopt;
  return RecordDir(ctx.userDir).ReadRecord(id);
}

std::optional<std::string> UserName(const RequestContext& ctx, std::string_view id) {
  if (!IsDecimalId(id)) return std::nullopt;
  return NameOf(RecordDir(ctx.userDir), id);
}

std::vector<Record> UsersOfGroup(const RequestContext& ctx, std::string_view groupId) {
  if (groupId.empty() || groupId == "all")
    return LoadItemsExceptAdmin(RecordDir(ctx.userDir), "furigana", false);
  std::vector<Record> users;
  std::vector<std::string> seen;
  for (const std::string& id : MembersOfGroup(ctx, groupId)) {
    // The administrator, repeated ids and unreadable records are skipped; the result is sorted by
    // furigana.
    if (id == "0" || ListIndex(seen, id) >= 0) continue;
    seen.push_back(id);
    std::optional<Record> user = ReadUser(ctx, id);
    if (user) users.push_back(std::move(*user));
  }
  SortRecordsByField(users, "furigana");
  return users;
}

bool RepairUserList(const RequestContext& ctx) {
  RecordDir users(ctx.userDir);
  for (const std::string& gid : ListedGroupIds(ctx)) {
    std::vector<std::string> members = MembersOfGroup(ctx, gid);
    if (members.empty()) continue;
    // The list is re-read for each group so that ids appended for earlier groups are seen. An
    // unreadable list stops the repair with false.
    std::optional<Record> list = users.ReadRecord("serial", "def");
    if (!list) return false;
    std::vector<std::string> listed = SplitList(list->GetOr("serialno"));
    for (const std::string& member : members) {
      if (ListIndex(listed, member) >= 0) continue;
      // Only a user whose record is still there comes back: listing a
      // deleted one would show a ghost and let a new user share his id.
      if (!IsDecimalId(member) || !FileExists(users.PathOf(member))) continue;
      // A successful append is also noted locally, so the same member is not appended twice within
      // one group.
      if (AppendId(users, member)) listed.push_back(member);
    }
  }
  return true;
}

bool CreateUserData(const RequestContext& ctx, std::string_view id) {
  if (!IsDecimalId(id)) return false;
  std::string uid(id);
  // Written as `step && ok` so that every step still runs after an earlier one fails; the result
  // is false if any failed.
  bool ok = CreateDefaultOptions(ctx, uid);
  ok = CreateMemberDirectory(ctx, uid) && ok;
  ok = InitMailDirectory(ctx, uid) && ok;
  // The "option" subdirectory is attempted only when the user's bookmark directory exists or was
  // made.
  ok = MakeDirectory(ctx.bookmarkDir + uid) && MakeDirectory(ctx.bookmarkDir + uid + "/option") && ok;
  return ok;
}

void RemoveUserData(const RequestContext& ctx, std::string_view id) {
  // Only a digit id reaches the path building below, so each removed tree is the entry named by
  // the id under each directory.
  if (!IsDecimalId(id)) return;
  std::string uid(id);
  DeleteOptions(ctx, uid);
  RemoveMemberDirectory(ctx, uid);
  RemoveMailDirectory(ctx, uid);
  for (const std::string* dir : {&ctx.memoDir, &ctx.todoDir, &ctx.bookmarkDir}) {
    RemoveDirectoryTree(*dir + uid);
  }
}

std::optional<Record> BuildUserRecord(RequestContext& ctx, std::string_view targetId,
                                      std::string* message) {
  message->clear();
  std::optional<std::string> login = ResolveLoginUser(ctx);
  if (!login) return std::nullopt;
  // Dispatch: registration needs an administrator, an administrator may edit anyone, and any other
  // user may edit only his own record.
  if (targetId == kNewUser) {
    if (!IsAdministrator(ctx)) {
      *message = "<p>※登録には、管理者権限が必要です。</p>";
      return std::nullopt;
    }
    return BuildRecord(ctx, FormKind::kNew, targetId, message);
  }
  if (IsAdministrator(ctx)) return BuildRecord(ctx, FormKind::kAdminEdit, targetId, message);
  if (targetId != *login) {
    *message = "エラー";
    return std::nullopt;
  }
  return BuildRecord(ctx, FormKind::kSelfEdit, targetId, message);
}

bool UserAction(RequestContext& ctx, std::string_view action) {
  bool ok = true;
  // UserInfoAction gets the first chance; when it handles the action, its own result in `ok` is
  // returned.
  if (UserInfoAction(ctx, action, &ok)) return ok;
  // "userselfmodify" does not start with "usermodify", so the two edit actions never shadow each
  // other. Unknown actions return true.
  if (StartsWith(action, "userregist")) return RegisterUser(ctx);
  if (StartsWith(action, "usermodify")) return ModifyUser(ctx);
  if (StartsWith(action, "userselfmodify")) return ModifySelf(ctx);
  if (StartsWith(action, "userdelete")) return DeleteUser(ctx);
  return true;
}

}  // namespace corvane
