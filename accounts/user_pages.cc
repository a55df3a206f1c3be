// The user page tags: the user list, the account forms of the administrator
// and of the user himself, the deletion confirmation and the detail page.
#include "accounts/user_pages.h"

#include <optional>
#include <string>
#include <vector>

#include "accounts/custom_items.h"
#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/users.h"
#include "pages/fragments.h"
#include "storage/record.h"

namespace corvane {
namespace {

// A prefix longer than `s` compares the whole of `s` against it and fails, so "user" does not
// match "userlist".
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Pages are reached both by links and by the list page's form.
const std::string* Param(const RequestContext& ctx, std::string_view name) {
  // A posted value wins over the query string when both carry the same name.
  const std::string* v = ctx.post.Get(name);
  return v ? v : ctx.query.Get(name);
}

// No selection yields "", which every caller treats as "nothing chosen".
std::string SelectedUser(const RequestContext& ctx) {
  const std::string* id = Param(ctx, "selecteduserid");
  return id ? *id : "";
}

// Only the script URL is escaped; `page` is appended as given, e.g. "app.cgi" and "option/index"
// give "app.cgi?html=option/index".
std::string PageUrl(const RequestContext& ctx, std::string_view page) {
  return HtmlText(ctx.scriptUrl) + "?html=" + std::string(page);
}

// The label is written as given, so callers pass fixed text or text already run through HtmlText.
std::string Link(const RequestContext& ctx, std::string_view page, std::string_view label) {
  return "<A HREF=\"" + PageUrl(ctx, page) + "\">" + std::string(label) + "</A>";
}

std::string TextInput(std::string_view type, std::string_view name, int size, int maxLength,
                      std::string_view value) {
  std::string input = "<INPUT TYPE=\"" + std::string(type) + "\" NAME=\"" + std::string(name) +
                      "\" SIZE=\"" + std::to_string(size) + "\"";
  // A `maxLength` of 0 or less leaves the field unlimited, as the contact numbers use.
  if (maxLength > 0) input += " MAXLENGTH=\"" + std::to_string(maxLength) + "\"";
  // Browsers must not fill a saved login password into somebody's account form.
  if (type == "password") input += " AUTOCOMPLETE=\"new-password\"";
  return input + " VALUE=\"" + HtmlText(value) + "\">";
}

// Only the value is escaped; the field name goes out as given.
std::string Hidden(std::string_view name, std::string_view value) {
  return "<INPUT TYPE=\"hidden\" NAME=\"" + std::string(name) + "\" VALUE=\"" + HtmlText(value) + "\">";
}

enum class FormKind { kRegist, kModify, kSelf };

// Opens the FORM and TABLE that FormFoot closes, so each call needs a matching FormFoot.
// `itemFormLink` adds the link to the custom-item form editor.
void FormHead(RequestContext& ctx, std::string_view action, std::string_view title, bool itemFormLink) {
  Response& out = ctx.out;
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + HtmlText(ctx.scriptUrl) + "?html=" + std::string(action) +
            "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\" COLOR=\"" +
            kLabelTextColor + "\"><B>■ " + std::string(title) + "</B>");
  if (itemFormLink) out.Write("&nbsp;&nbsp;" + Link(ctx, "administration/option/user_form", "フォーム編集"));
  out.Write("&nbsp;&nbsp;");
  HelpLink(ctx, "setup");
  out.Write("</FONT></TD></TR>\n");
}

void FormFoot(RequestContext& ctx, std::string_view hidden) {
  // `hidden` is written raw inside the row, so callers build it from Hidden(). Cancel resets the
  // fields and steps the browser back.
  ctx.out.Write(std::string("<TR><TD COLSPAN=\"2\" ALIGN=\"CENTER\" BGCOLOR=\"") + kBodyColor + "\">" +
                std::string(hidden) +
                "<INPUT TYPE=\"submit\" NAME=\"yes\" VALUE=\"OK\"> "
                "<INPUT TYPE=\"reset\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\">"
                "</TD></TR>\n</TABLE>\n</FORM>\n");
}

// The "代表グループ" list: "----" first, then `groups`.
std::string FirstGroupSelect(const std::vector<Record>& groups, std::string_view current) {
  // "----" is the choice for "no representative group"; ApplyFirstGroup removes the field when it
  // is posted.
  std::string select = "<SELECT NAME=\"firstgroup\">\n<OPTION VALUE=\"----\">----\n";
  for (const Record& g : groups) {
    std::string gid = g.GetOr("id");
    // An empty `current` selects nothing. A current id missing from `groups` also selects nothing,
    // so the browser shows "----".
    select += "<OPTION VALUE=\"" + HtmlText(gid) + "\"" + (gid == current && !gid.empty() ? " SELECTED" : "") +
              ">" + HtmlText(g.GetOr("name")) + "\n";
  }
  return select + "</SELECT>";
}

void GroupRows(RequestContext& ctx, std::string_view userId) {
  std::vector<Record> groups = LoadGroups(ctx);
  // A new user (empty id) gets no boxes checked and no current representative group.
  std::vector<std::string> mine = userId.empty() ? std::vector<std::string>() : GroupsOfUser(ctx, userId);
  std::string boxes;
  for (const Record& g : groups) {
    std::string gid = g.GetOr("id");
    // The name "groupcheck<id>" with value "on" is what CheckedGroups in users.cc parses back into
    // group ids.
    boxes += "<INPUT TYPE=\"checkbox\" NAME=\"groupcheck" + HtmlText(gid) + "\" VALUE=\"on\"" +
             (ListIndex(mine, gid) >= 0 ? " CHECKED" : "") + ">" + HtmlText(g.GetOr("name")) + "<BR>\n";
  }
  LabelValueRow(ctx, "所属グループ", boxes);
  std::string current;
  if (!userId.empty()) {
    std::optional<Record> options = ReadOptions(ctx, userId);
    if (options) current = options->GetOr("firstgroup");
  }
  LabelValueRow(ctx, "代表グループ", FirstGroupSelect(groups, current));
}

void PasswordRows(RequestContext& ctx, bool isNew) {
  // Both fields start empty; on an edit, leaving both empty keeps the stored password (see
  // BuildRecord).
  LabelValueRow(ctx, "パスワード:",
                TextInput("password", "pass1", 10, 10, "") +
                    (isNew ? "(10字以内・記入必須)" : "(10字以内・変更の場合のみ記入)"));
  LabelValueRow(ctx, "確認", TextInput("password", "pass2", 10, 10, "") + "(上と同じものを記入)");
}

void ContactRows(RequestContext& ctx, const Record* user) {
  // With no user, as on registration, every field starts empty.
  auto value = [&](std::string_view field) { return user ? user->GetOr(field) : std::string(); };
  LabelValueRow(ctx, "E-mail:", TextInput("text", "email", 30, 50, value("email")));
  LabelValueRow(ctx, "連絡先:", TextInput("text", "tel1", 20, 0, value("tel1")));
  LabelValueRow(ctx, "外出時連絡先：", TextInput("text", "tel2", 20, 0, value("tel2")));
  WriteCustomItemInputs(ctx, ReadCustomItems(ctx.userDir), user);
}

// The administrator's registration and edit form.
void AccountForm(RequestContext& ctx, const Record* user, const std::string& userId) {
  // A null `user` means registration; this decides the action, title, password hint and whether
  // the id is posted back.
  bool isNew = user == nullptr;
  auto value = [&](std::string_view field) { return user ? user->GetOr(field) : std::string(); };
  FormHead(ctx,
           isNew ? "administration/option/user_list_set&action=userregist"
                 : "administration/option/user_list_set&action=usermodify",
           isNew ? "ユーザ登録" : "ユーザ情報編集", true);
  LabelValueRow(ctx, "アカウント名:", TextInput("text", "account", 20, 20, value("account")) + "(20字以内・記入必須)");
  PasswordRows(ctx, isNew);
  LabelValueRow(ctx, "名前", TextInput("text", "name", 20, 30, value("name")) + "(30字以内・記入必須)");
  LabelValueRow(ctx, "ふりがな:", TextInput("text", "furigana", 20, 30, value("furigana")) + "(30字以内・記入必須)");
  ContactRows(ctx, user);
  GroupRows(ctx, userId);
  // Only an edit sends "selecteduserid", the field ModifyUser reads to find the record to
  // overwrite.
  FormFoot(ctx, isNew ? "" : Hidden("selecteduserid", userId));
}

void RegistForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※登録には、管理者権限が必要です。");
  // The form is refused once the listed ids outnumber kMaxUsers; RegisterUser repeats the same
  // check for direct posts.
  if (ListedUserIds(ctx).size() > static_cast<size_t>(kMaxUsers))
    return PageErrorBox(ctx, "これ以上ユーザを追加できません。");
  AccountForm(ctx, nullptr, "");
}

void ModifyForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※編集には、管理者権限が必要です。");
  std::string id = SelectedUser(ctx);
  if (id.empty()) return PageErrorBox(ctx, "編集するユーザを選んでください");
  std::optional<Record> user = ReadUser(ctx, id);
  if (!user) return PageErrorBox(ctx, "ユーザ情報が読み取れません。");
  AccountForm(ctx, &*user, id);
}

void DeleteForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return ConfirmBox(ctx, "※削除には、管理者権限が必要です。", "", "");
  std::string id = SelectedUser(ctx);
  if (id.empty()) return ConfirmBox(ctx, "削除するユーザを選んで下さい。", "", "");
  std::optional<Record> user = ReadUser(ctx, id);
  if (!user) return ConfirmBox(ctx, "ユーザ情報が読み取れません。", "", "");
  std::string name = HtmlText(user->GetOr("name"));
  // Id "0" is the administrator: its record can be shown here but never deleted.
  if (id == "0") return ConfirmBox(ctx, "※" + name + "は管理者なので削除できません。", "", "");
  // The confirmation opens a form that posts "userid" to the userdelete action, where DeleteUser
  // reads it.
  ConfirmBox(ctx, "\"" + name + "\" を削除してよろしいですか？",
             "<FORM METHOD=\"POST\" ACTION=\"" + PageUrl(ctx, "administration/option/user_list_set") +
                 "&action=userdelete\">",
             Hidden("userid", id));
}

// The login user's own form: account and name are shown, not edited.
void SelfForm(RequestContext& ctx, const std::string& login) {
  std::optional<Record> user = ReadUser(ctx, login);
  if (!user) return PageErrorBox(ctx, "ユーザ情報が読み取れません。");
  // Posts to the self-edit action, which does not need administrator rights.
  FormHead(ctx, "option/user_list&action=userselfmodify", "自分の情報編集", false);
  LabelValueRow(ctx, "アカウント名:", HtmlText(user->GetOr("account")));
  LabelValueRow(ctx, "名前", HtmlText(user->GetOr("name")));
  PasswordRows(ctx, false);
  ContactRows(ctx, &*user);
  // His representative group, chosen among his own groups.
  std::vector<Record> groups;
  for (const std::string& gid : GroupsOfUser(ctx, login)) {
    std::optional<Record> g = ReadGroup(ctx, gid);
    if (g) groups.push_back(std::move(*g));
  }
  // Without groups no "firstgroup" field is posted, and ApplyFirstGroup leaves the option
  // untouched for a missing value.
  if (!groups.empty()) {
    std::optional<Record> options = ReadOptions(ctx, login);
    LabelValueRow(ctx, "代表グループ", FirstGroupSelect(groups, options ? options->GetOr("firstgroup") : ""));
  }
  // Name and furigana are not editable here but go back as hidden fields, because the self-edit
  // validation requires both to be non-empty.
  FormFoot(ctx, Hidden("name", user->GetOr("name")) + Hidden("furigana", user->GetOr("furigana")));
}

void Information(RequestContext& ctx) {
  std::string id = SelectedUser(ctx);
  if (id.empty()) return PageErrorBox(ctx, "表示するユーザが不明です。");
  std::optional<Record> user = ReadUser(ctx, id);
  if (!user) return PageErrorBox(ctx, "ユーザ情報が読めません。");
  Response& out = ctx.out;
  std::string band = std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\">";
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  out.Write(band + Link(ctx, "option/group_list", "グループリスト") + " | " +
            Link(ctx, "option/user_list", "ユーザリスト") + " | " +
            Link(ctx, "option/user_edit", "自分の情報編集"));
  // The help link and its separator appear only when a help URL is configured for "setup".
  if (!HelpUrl(ctx, "setup").empty()) {
    out.Write(" | ");
    HelpLink(ctx, "setup");
  }
  out.Write("</FONT></TD></TR>\n");
  out.Write(band + Link(ctx, "option/index", "今日の動き") + " | " + Link(ctx, "schedule/option", "スケジュール") +
            " | " + Link(ctx, "address/option", "アドレス") + "</FONT></TD></TR>\n");

  LabelValueRow(ctx, "アカウント名:", HtmlText(user->GetOr("account")) + (id == "0" ? "(管理者)" : ""));
  LabelValueRow(ctx, "名前:", HtmlText(user->GetOr("name")));
  LabelValueRow(ctx, "ふりがな:", HtmlText(user->GetOr("furigana")));
  std::string email = HtmlText(user->GetOr("email"));
  // The mailto link reuses the escaped address; an empty address leaves the cell blank.
  LabelValueRow(ctx, "E-mail:", email.empty() ? "" : "<A HREF=\"mailto:" + email + "\">" + email + "</A>");
  LabelValueRow(ctx, "連絡先:", HtmlText(user->GetOr("tel1")));
  LabelValueRow(ctx, "外出時連絡先：", HtmlText(user->GetOr("tel2")));
  WriteCustomItemValues(ctx, ReadCustomItems(ctx.userDir), *user);
  std::string groups;
  // Groups whose record cannot be read are left out of the list.
  for (const std::string& gid : GroupsOfUser(ctx, id)) {
    std::optional<Record> g = ReadGroup(ctx, gid);
    if (g) groups += HtmlText(g->GetOr("name")) + "<BR>";
  }
  LabelValueRow(ctx, "所属グループ:", groups);
  out.Write("</TABLE>\n");

  // The back button returns to the list page that matches the viewer's rights.
  std::string back = IsAdministrator(ctx) ? "administration/option/user_list_set" : "option/user_list";
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + PageUrl(ctx, back) +
            "\"><CENTER><INPUT TYPE=\"submit\" NAME=\"submit6\" VALUE=\"ユーザリストへ\"></CENTER></FORM>\n");
}

void UserList(RequestContext& ctx) {
  // A member whose id dropped out of the user list is put back before the
  // list is shown; when the list cannot be read nothing is shown.
  if (IsAdministrator(ctx) && !RepairUserList(ctx)) return;
  // No "groupid", or "all", lists every user except the administrator; otherwise only that group's
  // members.
  const std::string* group = Param(ctx, "groupid");
  for (const Record& user : UsersOfGroup(ctx, group ? *group : "")) {
    // Writes bare OPTION elements; the page template supplies the surrounding SELECT.
    ctx.out.Write("<option value=\"" + HtmlText(user.GetOr("id")) + "\">" + HtmlText(user.GetOr("name")) + "(" +
                  HtmlText(user.GetOr("furigana")) + ")\n");
  }
}

}  // namespace

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Byte-wise is safe for Shift_JIS: no second byte is below 0x40.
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

void UserTag(RequestContext& ctx, std::string_view tag) {
  std::optional<std::string> login = ResolveLoginUser(ctx);
  // Every user tag needs a logged-in user; the resolved id is used for the self-edit form.
  if (!login) return PageErrorBox(ctx, "※以下の操作にはログインが必要です。");
  // Prefixes are tried in order; none is a prefix of another, so the order changes nothing.
  // Unmatched tags go to UserInfoTag.
  if (StartsWith(tag, "userlist")) return UserList(ctx);
  if (StartsWith(tag, "userregistform")) return RegistForm(ctx);
  if (StartsWith(tag, "usermodifyform")) return ModifyForm(ctx);
  if (StartsWith(tag, "userdeleteform")) return DeleteForm(ctx);
  if (StartsWith(tag, "userinformation")) return Information(ctx);
  if (StartsWith(tag, "userselfmodify")) return SelfForm(ctx, *login);
  UserInfoTag(ctx, tag);
}

}  // namespace corvane
