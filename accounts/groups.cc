// Group records, the two membership indexes, and the group actions.
#include "accounts/groups.h"

#include <sys/stat.h>

#include <cerrno>

#include "accounts/custom_items.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Ids become file names: only 1 to 4 decimal digits are taken.
bool IsId(std::string_view id) {
  // For example, "0012" is accepted, while "12345", "-1" and "" are rejected.
  if (id.empty() || id.size() > 4) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

const std::string* ParamOf(const RequestContext& ctx, std::string_view name) {
  const std::string* value = ctx.post.Get(name);
  return value ? value : ctx.query.Get(name);
}

std::vector<std::string> ListOf(const std::string& dir, std::string_view id, std::string_view field) {
  // A non-id or a record that cannot be read yields an empty list.
  if (!IsId(id)) return {};
  std::optional<Record> record = RecordDir(dir).ReadRecord(id);
  if (!record) return {};
  return SplitList(record->GetOr(field));
}

// Rewrites one side of the membership: `field` of "<dir><id>.dat" with
// `item` added or removed. A missing record is an empty list.
bool UpdateList(const std::string& dir, std::string_view id, std::string_view field,
                std::string_view item, bool add) {
  RecordDir records(dir);
  std::optional<Record> read = records.ReadRecord(id);
  // Removing from a missing record succeeds without creating a file; adding creates the record.
  if (!read && !add) return true;
  Record record = read.value_or(Record());
  std::string list = record.GetOr(field);
  std::string changed = add ? ListAdd(list, item) : ListRemove(list, item);
  // The write is skipped only when the list text is unchanged and the field is already stored; a
  // new record, or one without the field, is always written.
  if (read && changed == list && record.Has(field)) return true;
  record.Set(field, changed);
  return records.WriteRecord(id, record);
}

std::vector<std::string> ListedUserIds(const RequestContext& ctx) {
  std::optional<Record> list = RecordDir(ctx.userDir).ReadRecord("serial", "def");
  return list ? SplitList(list->GetOr("serialno")) : std::vector<std::string>();
}

std::string GroupIdParam(const RequestContext& ctx) {
  const std::string* id = ParamOf(ctx, "groupid");
  return id ? *id : "";
}

bool RegisterGroup(RequestContext& ctx) {
  if (static_cast<int>(ListedGroupIds(ctx).size()) > kMaxGroups) {
    ctx.actionMessage = "これ以上グループを追加できません。";
    return false;
  }
  std::optional<Record> group = BuildGroupRecord(ctx, &ctx.actionMessage);
  if (!group) return false;
  // CreateItem stores the record and assigns its id; without an id nothing else is created.
  std::optional<std::string> id = CreateItem(RecordDir(ctx.groupDir), *group);
  if (!id) {
    ctx.actionMessage = "グループ情報が書き込めません。";
    return false;
  }
  // The success message is set before the memberships are written, and their failures do not
  // change it.
  ctx.actionMessage = "\"" + group->GetOr("name") + "\"  が登録されました。";
  CreateGroupData(ctx, *id);
  std::vector<std::string> users = ListedUserIds(ctx);
  for (size_t i = 0; i < ctx.post.Count(); ++i) {
    std::string_view name = ctx.post.NameAt(i);
    // Only posted fields named "usercheck…" whose value begins with "on" are used, in the order
    // they were posted.
    if (!StartsWith(name, "usercheck") || !StartsWith(ctx.post.ValueAt(i), "on")) continue;
    // The id is at most the 4 characters after the 9-letter "usercheck". For example,
    // "usercheck12" gives "12", and "usercheck12345" gives "1234".
    std::string_view userId = name.substr(9, 4);
    // Only users that exist become members: the membership files are named
    // by these ids.
    if (!IsId(userId) || ListIndex(users, userId) < 0) continue;
    AddMembership(ctx, *id, userId);
  }
  return true;
}

bool ModifyGroup(RequestContext& ctx) {
  std::string id = GroupIdParam(ctx);
  if (!IsId(id) || !ReadGroup(ctx, id)) {
    ctx.actionMessage = "編集するグループのIDが読み取れません。";
    return false;
  }
  std::optional<Record> group = BuildGroupRecord(ctx, &ctx.actionMessage);
  if (!group) return false;
  if (!RecordDir(ctx.groupDir).WriteRecord(id, *group)) {
    ctx.actionMessage = "グループ情報が書き込めません。";
    return false;
  }
  bool ok = true;
  // Every listed user is either added or removed, so an unchecked box ends an existing membership.
  for (const std::string& userId : ListedUserIds(ctx)) {
    // The form offers no box for the administrator, so there is nothing to
    // read from its absence.
    if (userId == "0" || !IsId(userId)) continue;
    const std::string* check = ctx.post.Get("usercheck" + userId);
    bool member = check && StartsWith(*check, "on");
    // Failures are collected into ok, and the loop still handles the remaining users.
    ok &= member ? AddMembership(ctx, id, userId) : RemoveMembership(ctx, id, userId);
  }
  if (!ok) ctx.actionMessage = "グループ情報が書き込めません。";
  return ok;
}

bool DeleteGroup(RequestContext& ctx) {
  std::string id = GroupIdParam(ctx);
  if (!IsId(id)) {
    ctx.actionMessage = "削除するグループを選んで下さい。";
    return false;
  }
  if (!ReadGroup(ctx, id)) {
    ctx.actionMessage = "グループ情報が読み取れません。";
    return false;
  }
  // Members are taken from both indexes, so that a user whose side still
  // names the group after an earlier lost update is cleaned as well.
  std::vector<std::string> members = MembersOfGroup(ctx, id);
  for (const std::string& userId : ListedUserIds(ctx)) {
    // Adds users whose own index still names the group even though the group's list no longer
    // names them.
    if (ListIndex(members, userId) < 0 && ListIndex(GroupsOfUser(ctx, userId), id) >= 0)
      members.push_back(userId);
  }
  // Results are not checked, so the deletion continues even when a membership file cannot be
  // rewritten.
  for (const std::string& userId : members) RemoveMembership(ctx, id, userId);
  RemoveGroupData(ctx, id);
  // A new group may get this id again; it must not inherit the old members.
  RecordDir(ctx.groupsUserDir).DeleteRecordFile(id);
  // Any count other than 1 is reported as a failure, by which time memberships, group data and the
  // member list are already removed.
  if (RemoveItem(RecordDir(ctx.groupDir), id) != 1) {
    ctx.actionMessage = "グループ情報が読み取れません。";
    return false;
  }
  return true;
}

}  // namespace

bool AddMembership(const RequestContext& ctx, std::string_view groupId, std::string_view userId) {
  // A membership of a group that does not exist would be inherited by the
  // next group to get that id.
  if (!IsId(groupId) || !IsId(userId) || !FileExists(RecordDir(ctx.groupDir).PathOf(groupId))) return false;
  // The user's side is updated even when the group's side fails; the result is true only when both
  // succeed.
  bool ok = UpdateList(ctx.groupsUserDir, groupId, "user", userId, true);
  return UpdateList(ctx.usersGroupDir, userId, "group", groupId, true) && ok;
}

bool RemoveMembership(const RequestContext& ctx, std::string_view groupId,
                      std::string_view userId) {
  if (!IsId(groupId) || !IsId(userId)) return false;
  bool ok = UpdateList(ctx.groupsUserDir, groupId, "user", userId, false);
  ok = UpdateList(ctx.usersGroupDir, userId, "group", groupId, false) && ok;
  // ForgetFirstGroup runs whatever the two list updates returned.
  ForgetFirstGroup(ctx, userId, groupId);
  return ok;
}

std::vector<std::string> GroupsOfUser(const RequestContext& ctx, std::string_view userId) {
  return ListOf(ctx.usersGroupDir, userId, "group");
}

std::vector<std::string> MembersOfGroup(const RequestContext& ctx, std::string_view groupId) {
  return ListOf(ctx.groupsUserDir, groupId, "user");
}

bool SetUserGroups(const RequestContext& ctx, std::string_view userId,
                   const std::vector<std::string>& groupIds) {
  if (!IsId(userId)) return false;
  bool ok = true;
  // Removes the groups that are not wanted, then adds every wanted one. For example, with current
  // groups {1,2} and wanted groups {2,3}, group 1 is removed, 2 is added again and 3 is added.
  for (const std::string& groupId : GroupsOfUser(ctx, userId)) {
    if (ListIndex(groupIds, groupId) < 0) ok &= RemoveMembership(ctx, groupId, userId);
  }
  // A wanted group whose record file does not exist is refused by AddMembership and makes the
  // result false.
  for (const std::string& groupId : groupIds) ok &= AddMembership(ctx, groupId, userId);
  return ok;
}

void RemoveUserFromAllGroups(const RequestContext& ctx, std::string_view userId) {
  for (const std::string& groupId : GroupsOfUser(ctx, userId)) RemoveMembership(ctx, groupId, userId);
}

std::vector<std::string> ListedGroupIds(const RequestContext& ctx) {
  std::optional<Record> list = RecordDir(ctx.groupDir).ReadRecord("serial", "def");
  return list ? SplitList(list->GetOr("serialno")) : std::vector<std::string>();
}

std::optional<Record> ReadGroup(const RequestContext& ctx, std::string_view groupId) {
  if (!IsId(groupId)) return std::nullopt;
  return RecordDir(ctx.groupDir).ReadRecord(groupId);
}

std::vector<Record> LoadGroups(const RequestContext& ctx) {
  std::vector<Record> groups;
  for (const std::string& id : ListedGroupIds(ctx)) {
    std::optional<Record> group = ReadGroup(ctx, id);
    if (group) groups.push_back(std::move(*group));
  }
  SortRecordsByField(groups, "furigana");
  return groups;
}

std::optional<Record> BuildGroupRecord(const RequestContext& ctx, std::string* message) {
  const std::string* name = ctx.post.Get("name");
  const std::string* furigana = ctx.post.Get("furigana");
  // Both name and furigana are required; the failure text is returned through message.
  if (!name || name->empty() || !furigana || furigana->empty()) {
    *message = "グループ名とふりがなの項目は必須です。";
    return std::nullopt;
  }
  Record group;
  std::string text = InputText(*name);
  // Escaped first, then cut to kGroupNameLimit bytes, so entities count toward the limit.
  CutText(text, kGroupNameLimit);
  group.Set("name", text);
  text = InputText(*furigana);
  CutText(text, kGroupNameLimit);
  group.Set("furigana", text);
  // Custom items are checked last; a missing required item fails the whole build with its own
  // message.
  if (!ApplyCustomItems(ReadCustomItems(ctx.groupDir), ctx.post, group, message)) return std::nullopt;
  return group;
}

bool CreateGroupData(const RequestContext& ctx, std::string_view groupId) {
  if (!IsId(groupId)) return false;
  // The member directory is "g" plus the id, for example "g12" for group 12.
  return CreateMemberDirectory(ctx, "g" + std::string(groupId));
}

void RemoveGroupData(const RequestContext& ctx, std::string_view groupId) {
  if (!IsId(groupId)) return;
  RemoveMemberDirectory(ctx, "g" + std::string(groupId));
}

bool GroupAction(RequestContext& ctx, std::string_view action) {
  // Every group form confirms with its OK button "yes"; without it the
  // request only shows the page.
  if (!ctx.post.Has("yes")) return true;
  // Custom-item actions of the group kind also pass the "yes" check above before they are
  // dispatched.
  CustomItemKind kind = GroupItemKind(ctx);
  if (IsCustomItemAction(kind, action)) return CustomItemAction(ctx, kind, action);
  bool admin = IsAdministrator(ctx);
  // Prefix matching, as in the tag dispatch.
  if (StartsWith(action, "groupregist")) {
    if (!admin) ctx.actionMessage = "※登録には、管理者権限が必要です。";
    // Without administrator rights the message is set, and && keeps the action from running, so
    // the result is false.
    return admin && RegisterGroup(ctx);
  }
  if (StartsWith(action, "groupmodify")) {
    if (!admin) ctx.actionMessage = "※編集には、管理者権限が必要です。";
    return admin && ModifyGroup(ctx);
  }
  if (StartsWith(action, "groupdelete")) {
    if (!admin) ctx.actionMessage = "※削除には、管理者権限が必要です。";
    return admin && DeleteGroup(ctx);
  }
  // Action names that match nothing count as success.
  return true;
}

}  // namespace corvane
