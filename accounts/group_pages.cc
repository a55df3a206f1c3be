// The group page tags: the group list, the register/edit/delete forms of the
// administrator and the group's detail page.
#include <string>
#include <utility>

#include "accounts/custom_items.h"
#include "accounts/groups.h"
#include "accounts/list_pages.h"
#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A posted value takes precedence over one in the query string.
const std::string* ParamOf(const RequestContext& ctx, std::string_view name) {
  const std::string* value = ctx.post.Get(name);
  return value ? value : ctx.query.Get(name);
}

// Every listed user but the administrator, sorted by furigana.
std::vector<Record> ListedUsers(const RequestContext& ctx) {
  return LoadItemsExceptAdmin(RecordDir(ctx.userDir), "furigana", false);
}

// The register form (group == nullptr) or the edit form of `id`.
void WriteGroupForm(RequestContext& ctx, const std::string& id, const Record* group) {
  Response& out = ctx.out;
  // The form posts to the group_list_set page with action groupmodify or groupregist, which
  // GroupAction in groups.cc handles.
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + ctx.scriptUrl +
            "?html=administration/option/group_list_set&action=" + (group ? "groupmodify" : "groupregist") +
            "\">\n");
  // Only the edit form carries groupid; a registration gets its id from CreateItem when it is
  // stored.
  if (group) out.Write("<INPUT TYPE=\"hidden\" NAME=\"groupid\" VALUE=\"" + EscapeAttribute(id) + "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteItemFormBand(ctx, ctx.scriptUrl, group ? "グループ情報編集" : "新規グループ登録",
                    "administration/option/group_form");
  WriteNameInputRows(ctx, "グループ名", group);
  // The group's custom items are filled from the group record when editing, or left empty for a
  // new group.
  WriteCustomItemInputs(ctx, ReadCustomItems(ctx.groupDir), group);
  std::vector<std::string> members = group ? MembersOfGroup(ctx, id) : std::vector<std::string>();
  std::string boxes;
  for (const Record& user : ListedUsers(ctx)) {
    std::string userId = user.GetOr("id");
    // Each checkbox is named "usercheck" followed by the user id and posts "on". RegisterGroup and
    // ModifyGroup read the boxes back by that name, and users already in the group start checked.
    boxes += "<LABEL><INPUT TYPE=\"checkbox\" NAME=\"usercheck" + EscapeAttribute(userId) + "\" VALUE=\"on\"" +
             (ListIndex(members, userId) >= 0 ? " CHECKED" : "") + ">" + StoredText(user.GetOr("name")) +
             "</LABEL><BR>\n";
  }
  LabelValueRow(ctx, "メンバー", boxes);
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">" + OkCancelButtons() + "</P>\n</FORM>\n");
}

void GroupList(RequestContext& ctx) {
  // Writes nothing without a login; this is also why GroupTag keeps the error box out of the
  // option list.
  if (!ResolveLoginUser(ctx)) return;
  const std::string* selected = ParamOf(ctx, "groupid");
  for (const Record& group : LoadGroups(ctx)) {
    std::string id = group.GetOr("id");
    // The groupid passed in the post or query marks its own option as selected, so the list keeps
    // the current choice.
    ctx.out.Write("<option value=\"" + EscapeAttribute(id) + "\" " +
                  (selected && *selected == id ? "selected" : "") + ">" + StoredText(group.GetOr("name")) + "(" +
                  StoredText(group.GetOr("furigana")) + ")\n");
  }
}

void RegistForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※登録には、管理者権限が必要です。");
  // Uses the same count as RegisterGroup: the form is refused only once the listed ids exceed
  // kMaxGroups.
  if (static_cast<int>(ListedGroupIds(ctx).size()) > kMaxGroups)
    return PageErrorBox(ctx, "これ以上グループを追加できません。");
  WriteGroupForm(ctx, "", nullptr);
}

void ModifyForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※編集には、管理者権限が必要です。");
  const std::string* id = ParamOf(ctx, "groupid");
  if (!id || id->empty()) return PageErrorBox(ctx, "編集するグループを選んでください");
  std::optional<Record> group = ReadGroup(ctx, *id);
  if (!group) return PageErrorBox(ctx, "グループ情報が読み取れません。");
  WriteGroupForm(ctx, *id, &*group);
}

void DeleteForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return ConfirmBox(ctx, "※削除には、管理者権限が必要です。", "", "");
  const std::string* id = ParamOf(ctx, "groupid");
  if (!id || id->empty()) return ConfirmBox(ctx, "削除するグループを選んで下さい。", "", "");
  std::optional<Record> group = ReadGroup(ctx, *id);
  if (!group) return ConfirmBox(ctx, "グループ情報が読み取れません。", "", "");
  ConfirmBox(ctx, "\"" + StoredText(group->GetOr("name")) + "\" 削除してよろしいですか？",
             "<FORM METHOD=\"POST\" ACTION=\"" + ctx.scriptUrl +
                 "?html=administration/option/group_list_set&action=groupdelete\">",
             "<INPUT TYPE=\"hidden\" NAME=\"groupid\" VALUE=\"" + EscapeAttribute(*id) + "\">");
}

void Information(RequestContext& ctx) {
  const std::string* id = ParamOf(ctx, "groupid");
  // Any logged-in user may see the detail page; only the target of the back link depends on
  // administrator rights.
  if (!id || id->empty()) return PageErrorBox(ctx, "表示するグループを選んでください");
  std::optional<Record> group = ReadGroup(ctx, *id);
  if (!group) return PageErrorBox(ctx, "グループ情報が読み取れません。");
  Response& out = ctx.out;
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteNavigationBands(ctx, ctx.scriptUrl);
  LabelValueRow(ctx, "グループ名:", StoredText(group->GetOr("name")));
  LabelValueRow(ctx, "ふりがな:", StoredText(group->GetOr("furigana")));
  WriteCustomItemValues(ctx, ReadCustomItems(ctx.groupDir), *group);
  std::vector<Record> members;
  RecordDir users(ctx.userDir);
  for (const std::string& userId : MembersOfGroup(ctx, *id)) {
    // Member ids come from the group's membership file, and ids that fail IsSafeRecordName are
    // skipped before they are used as record names.
    if (!IsSafeRecordName(userId)) continue;
    std::optional<Record> user = users.ReadRecord(userId);
    if (user) members.push_back(std::move(*user));
  }
  SortRecordsByField(members, "furigana");
  std::string names;
  for (const Record& user : members) {
    if (!names.empty()) names += "<BR>\n";
    names += StoredText(user.GetOr("name"));
  }
  LabelValueRow(ctx, "メンバー:", names);
  out.Write("</TABLE>\n");
  // The administrator returns to the editable list, and everyone else returns to the read-only
  // list.
  std::string listPage = IsAdministrator(ctx) ? "administration/option/group_list_set" : "option/group_list";
  WriteBackToListForm(ctx, ctx.scriptUrl, listPage, "groupid", *id, "グループリストへ");
}

}  // namespace

void GroupTag(RequestContext& ctx, std::string_view tag) {
  CustomItemKind kind = GroupItemKind(ctx);
  // Tags of the "groupinfo" family are passed to CustomItemTag, which does its own login check,
  // before any group tag is considered.
  if (IsCustomItemTag(kind, tag)) return CustomItemTag(ctx, kind, tag);
  bool options = StartsWith(tag, "grouplist");
  if (!ResolveLoginUser(ctx)) {
    // A list of OPTION elements sits inside a SELECT: no box there.
    if (!options) PageErrorBox(ctx, "※以下の操作にはログインが必要です。");
    return;
  }
  if (options) {
    GroupList(ctx);
  } else if (StartsWith(tag, "groupregistform")) {
    RegistForm(ctx);
  } else if (StartsWith(tag, "groupmodifyform")) {
    ModifyForm(ctx);
  } else if (StartsWith(tag, "groupdeleteform")) {
    DeleteForm(ctx);
  } else if (StartsWith(tag, "groupinformation")) {
    Information(ctx);
  }
}

}  // namespace corvane
