/*
 * Keeps each user's display options as a record named by the user id in optionDir, and serves the
 * option form and its registration. OptionTag writes the form for the logged-in user, posting
 * action=optionregist. OptionAction routes that action to RegisterOptions, which checks the poster
 * and then merges the posted fields into the stored record or the defaults. ApplyFirstGroup and
 * ForgetFirstGroup keep firstgroup among the groups that GroupsOfUser returns.
 */
#include "accounts/options.h"

#include "accounts/custom_items.h"
#include "accounts/groups.h"
#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// One to four decimal digits, 0 to 9999; reading, writing and deleting all check this before an id
// names a file in optionDir.
bool IsId(std::string_view id) {
  if (id.empty() || id.size() > 4) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

constexpr const char* kFirstGroup = "firstgroup";

// The switches of the option form, in the order they are stored.
constexpr const char* kFormSwitches[] = {"show-selfinfo", "show-memorialday", "show-todo", "show-red",
                                         "show-fintodo",  "show-field",       "show-schedule"};

struct Checkbox {
  const char* field;
  const char* label;
};
// show-red and show-fintodo have no box here, but RegisterOptions sets every switch in
// kFormSwitches, so a submit of this form stores 0 for both.
constexpr Checkbox kCheckboxes[] = {{"show-selfinfo", "個人情報"},
                                    {"show-memorialday", "記念日"},
                                    {"show-todo", "■今週のToDo"},
                                    {"show-field", "行き先案内板"},
                                    {"show-schedule", "今日のスケジュール"}};

bool WriteOptions(const RequestContext& ctx, std::string_view userId, Record& options) {
  if (!IsId(userId)) return false;
  return RecordDir(ctx.optionDir).WriteRecord(userId, options);
}

bool RegisterOptions(RequestContext& ctx) {
  // A post without yes, the OK button's name, changes nothing and still counts as success.
  if (!ctx.post.Has("yes")) return true;
  std::optional<std::string> login = ResolveLoginUser(ctx);
  const std::string* userId = ctx.post.Get("userid");
  // Only the user himself or user 0 may change a user's options, and only for an id whose record
  // exists in userDir; for example, login 3 posting userid 5 is refused.
  bool allowed = login && userId && IsId(*userId) && (*userId == *login || *login == "0") &&
                 RecordDir(ctx.userDir).ReadRecord(*userId).has_value();
  if (!allowed) {
    ctx.actionMessage = "ユーザが不明です";
    return false;
  }
  // The form holds only the switches: the fields other pages keep in this
  // record (the representative group, the address book's choice, the open
  // board folders) stay as they are.
  Record options = ReadOptions(ctx, *userId).value_or(DefaultOptions());
  for (const char* field : kFormSwitches) {
    const std::string* value = ctx.post.Get(field);
    // A checked box posts on and an unchecked one posts nothing, so each switch is stored as 1
    // only for on.
    options.Set(field, value && *value == "on" ? "1" : "0");
  }
  for (const char* field : {"memorialdays", "maxfields"}) {
    const std::string* value = ctx.post.Get(field);
    if (!value) continue;
    std::string text = InputText(*value);
    // A text field absent from the post keeps its stored value.
    CutText(text, 100);
    options.Set(field, text);
  }
  if (!WriteOptions(ctx, *userId, options)) {
    ctx.actionMessage = "オプションが書き込めません。";
    return false;
  }
  return true;
}

void OptionList(RequestContext& ctx) {
  std::optional<std::string> login = ResolveLoginUser(ctx);
  Response& out = ctx.out;
  if (!login) {
    out.Write("<p>※以下の操作にはログインが必要です。</p>");
    return;
  }
  Record options = ReadOptions(ctx, *login).value_or(DefaultOptions());
  // The hidden userid is the login itself, so the check in RegisterOptions passes for a user
  // editing his own options.
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + ctx.scriptUrl + "?html=today/index&action=optionregist\">\n");
  out.Write("<INPUT TYPE=\"hidden\" NAME=\"userid\" VALUE=\"" + EscapeAttribute(*login) + "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\" COLOR=\"" +
            kLabelTextColor + "\" FACE=\"" + kJapaneseFont + "\"><B>■ 表示項目</B></FONT></TD></TR>\n");
  std::string boxes;
  for (const Checkbox& box : kCheckboxes) {
    // IsOn checks a box for any value but 0; a field missing from the record shows unchecked.
    boxes += std::string("<LABEL><INPUT TYPE=\"checkbox\" NAME=\"") + box.field + "\" VALUE=\"on\"" +
             (IsOn(options, box.field) ? " CHECKED" : "") + ">" + box.label + "</LABEL><BR>\n";
  }
  LabelValueRow(ctx, "ユーザ情報", boxes);
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">");
  out.Write(std::string("<INPUT TYPE=\"submit\" NAME=\"yes\" VALUE=\"OK\" STYLE=\"font-family:") + kButtonFont +
            "\"> <INPUT TYPE=\"reset\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\""
            " STYLE=\"font-family:" +
            kButtonFont + "\"></P>\n</FORM>\n");
}

}  // namespace

// show-user is set here, but the form never writes it.
Record DefaultOptions() {
  Record options;
  options.Set("show-user", "1");
  options.Set("show-selfinfo", "1");
  options.Set("show-memorialday", "1");
  options.Set("show-todo", "1");
  options.Set("show-red", "1");
  options.Set("show-fintodo", "0");
  options.Set("show-field", "1");
  options.Set("show-schedule", "1");
  options.Set("maxfields", "10");
  return options;
}

bool CreateDefaultOptions(const RequestContext& ctx, std::string_view userId) {
  Record options = DefaultOptions();
  return WriteOptions(ctx, userId, options);
}

// Applies only the posted firstgroup choice, with no login check, onto the stored record or the
// defaults.
bool ApplyFormOptions(const RequestContext& ctx, std::string_view userId) {
  if (!IsId(userId)) return false;
  // A user without a record starts from the defaults; the group chosen in
  // the same form is kept all the same.
  Record options = ReadOptions(ctx, userId).value_or(DefaultOptions());
  ApplyFirstGroup(ctx, userId, ctx.post.Get(kFirstGroup), options);
  return WriteOptions(ctx, userId, options);
}

bool DeleteOptions(const RequestContext& ctx, std::string_view userId) {
  if (!IsId(userId)) return false;
  return RecordDir(ctx.optionDir).DeleteRecordFile(userId) == 0;
}

std::optional<Record> ReadOptions(const RequestContext& ctx, std::string_view userId) {
  if (!IsId(userId)) return std::nullopt;
  return RecordDir(ctx.optionDir).ReadRecord(userId);
}

bool IsOn(const Record& record, std::string_view field) {
  const std::string* value = record.Get(field);
  return value && *value != "0";
}

void ApplyFirstGroup(const RequestContext& ctx, std::string_view userId, const std::string* posted,
                     Record& options) {
  // An absent or empty post leaves the record as it is, and ---- clears the choice. Otherwise a
  // group the user is in is kept, any other is replaced by his first group, and with no groups the
  // field is removed. For example, groups 2 and 7 with 9 posted store 2.
  if (!posted || posted->empty()) return;
  if (*posted == "----") {
    options.Remove(kFirstGroup);
    return;
  }
  std::vector<std::string> groups = GroupsOfUser(ctx, userId);
  if (groups.empty()) {
    options.Remove(kFirstGroup);
  } else if (ListIndex(groups, *posted) >= 0) {
    options.Set(kFirstGroup, *posted);
  } else {
    options.Set(kFirstGroup, groups.front());
  }
}

// Changes the record only when groupId is the stored firstgroup, which then becomes the first
// group GroupsOfUser returns, or is removed when there are none; a failed write is ignored.
void ForgetFirstGroup(const RequestContext& ctx, std::string_view userId, std::string_view groupId) {
  std::optional<Record> options = ReadOptions(ctx, userId);
  if (!options) return;
  const std::string* first = options->Get(kFirstGroup);
  if (!first || *first != groupId) return;
  std::vector<std::string> groups = GroupsOfUser(ctx, userId);
  if (groups.empty()) {
    options->Remove(kFirstGroup);
  } else {
    options->Set(kFirstGroup, groups.front());
  }
  WriteOptions(ctx, userId, *options);
}

bool OptionAction(RequestContext& ctx, std::string_view action) {
  if (StartsWith(action, "optionregist")) return RegisterOptions(ctx);
  return true;
}

void OptionTag(RequestContext& ctx, std::string_view tag) {
  if (StartsWith(tag, "optionlist")) OptionList(ctx);
}

}  // namespace corvane
