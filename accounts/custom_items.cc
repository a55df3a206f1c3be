/*
 * Keeps the extra data items an administrator defines for one kind of record. Their definitions
 * are parsed from and written to the "info" record of the kind's directory. Their values are
 * copied from posted forms into item records and written back out as form inputs or detail rows.
 * Page tags (list and the register, edit and delete forms) and actions (regist, modify, delete)
 * both arrive with a CustomItemKind, which supplies the directory, the name prefix and the refusal
 * texts. Every form and action checks IsAdministrator before it reads or writes definitions, and
 * tags first need a resolved login. Deleting a definition strips its field from each record listed
 * in the kind's serial record before the definition itself is removed.
 */
#include "accounts/custom_items.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

// kDefName serves both as the record name of the definitions file and as the prefix of every
// definition field, so "info" plus an item number names both a definition and the field that holds
// its values.
constexpr std::string_view kDefName = "info";
constexpr std::string_view kDefExt = "def";

// Only the first prefix.size() characters are compared, and substr clamps, so a string shorter
// than the prefix simply fails the comparison.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Selection lists and hidden fields post their values; links carry them in
// the query string.
const std::string* ParamOf(const RequestContext& ctx, std::string_view name) {
  const std::string* value = ctx.post.Get(name);
  return value ? value : ctx.query.Get(name);
}

// Item numbers are written without leading zeros, so "info07" and "info7"
// cannot both name one item.
std::optional<int> ItemNumber(std::string_view text) {
  // Accepts one or two digits, since kMaxItemNumbers (50) needs no more. For example, "7" gives 7
  // and "49" gives 49, "07" is rejected here, and "50" passes the digit loop but is rejected by
  // the bound below.
  if (text.empty() || text.size() > 2) return std::nullopt;
  if (text.size() == 2 && text[0] == '0') return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n >= kMaxItemNumbers) return std::nullopt;
  return n;
}

// "name,flag,type": the name is everything before the last two commas, so a
// name that holds a comma still reads back whole.
std::optional<CustomItem> ParseDefinition(std::string_view field, std::string_view value) {
  // Worked example: field "info3" with value "Tel, home,1,2". typeComma is the last comma,
  // flagComma is the one before it, the name is "Tel, home", the flag "1" makes the item required
  // and type 2 is the e-mail type.
  if (!StartsWith(field, kDefName)) return std::nullopt;
  std::optional<int> number = ItemNumber(field.substr(kDefName.size()));
  if (!number) return std::nullopt;
  size_t typeComma = value.rfind(',');
  // The typeComma == 0 guard keeps typeComma - 1 in the next rfind from wrapping around below
  // zero.
  if (typeComma == std::string_view::npos || typeComma == 0) return std::nullopt;
  size_t flagComma = value.rfind(',', typeComma - 1);
  if (flagComma == std::string_view::npos) return std::nullopt;
  CustomItem item;
  item.number = *number;
  item.field = std::string(field);
  item.name = std::string(value.substr(0, flagComma));
  // Only a flag of exactly 1 counts as required; atoi yields 0 for empty or non-numeric flag text.
  item.required = std::atoi(std::string(value.substr(flagComma + 1, typeComma - flagComma - 1)).c_str()) == 1;
  int type = std::atoi(std::string(value.substr(typeComma + 1)).c_str());
  // An unknown or unreadable type falls back to the single-line type, so the item is still listed
  // rather than dropped.
  item.type = type >= kItemLine && type <= kItemUrl ? type : kItemLine;
  return item;
}

// A failed write must not end in an error page without a word.
bool Written(RequestContext& ctx, bool ok) {
  // Sets the message only on failure and passes the flag through, so callers can end with return
  // Written(...).
  if (!ok) ctx.actionMessage = "項目データが書き込めません。";
  return ok;
}

// For example, FieldOf(12) gives "info12", the same form that ItemNumber accepts back after the
// prefix.
std::string FieldOf(int number) { return std::string(kDefName) + std::to_string(number); }

std::string DefinitionValue(std::string_view name, bool required, int type) {
  // Produces what ParseDefinition reads back; a name that contains commas survives because the
  // parser splits only at the last two commas.
  return std::string(name) + "," + (required ? "1" : "0") + "," + std::to_string(type);
}

// The posted definition: name (required), required flag, type 0..3.
bool PostedDefinition(const RequestContext& ctx, std::string* name, bool* required, int* type) {
  const std::string* posted = ctx.post.Get("infoname");
  // A missing or empty name rejects the whole post, and the output parameters are then left
  // untouched.
  if (!posted || posted->empty()) return false;
  *name = InputText(*posted);
  // The name is escaped first and then cut to kItemNameLimit bytes, so the limit counts the entity
  // text as well.
  CutText(*name, kItemNameLimit);
  *required = ctx.post.Has("opt0");
  // The required flag depends only on whether "opt0" is present, not on its value; a missing or
  // non-numeric "opt1" becomes 0, the single-line type.
  const std::string* typeText = ctx.post.Get("opt1");
  int t = typeText ? std::atoi(typeText->c_str()) : kItemLine;
  *type = t >= kItemLine && t <= kItemUrl ? t : kItemLine;
  return true;
}

bool AddDefinition(RequestContext& ctx, const CustomItemKind& kind) {
  std::string name;
  bool required;
  int type;
  if (!PostedDefinition(ctx, &name, &required, &type)) {
    ctx.actionMessage = "項目名を入力してください";
    return false;
  }
  RecordDir dir(kind.dir);
  // A missing definitions record starts out empty, so the first registration creates the file.
  Record defs = dir.ReadRecord(kDefName, kDefExt).value_or(Record());
  // Takes the lowest unused number, so numbers freed by deletion are reused. For example, with
  // info0 and info2 defined, the new item becomes info1.
  for (int n = 0; n < kMaxItemNumbers; ++n) {
    std::string field = FieldOf(n);
    if (defs.Has(field)) continue;
    defs.Set(field, DefinitionValue(name, required, type));
    // Returns inside the loop, so at most one slot is filled per request.
    return Written(ctx, dir.WriteRecord(kDefName, defs, kDefExt));
  }
  // Reached only when all of info0 through info49 are already defined.
  ctx.actionMessage = "これ以上登録数を増やせません。";
  return false;
}

bool ModifyDefinition(RequestContext& ctx, const CustomItemKind& kind) {
  std::string name;
  bool required;
  int type;
  const std::string* id = ctx.post.Get("infoid");
  RecordDir dir(kind.dir);
  std::optional<Record> defs = dir.ReadRecord(kDefName, kDefExt);
  // Only an item that is defined may be changed: a made-up id would add a
  // definition outside the numbering.
  if (!PostedDefinition(ctx, &name, &required, &type) || !id || !defs || !ItemNumber(*id) ||
      !defs->Has(FieldOf(*ItemNumber(*id)))) {
    // Every failed precondition, including a missing name, reports this same unknown-id message.
    ctx.actionMessage = "Info ID が不明です。";
    return false;
  }
  // The definition is overwritten under its existing field name, so the values already stored in
  // item records stay attached to it.
  defs->Set(FieldOf(*ItemNumber(*id)), DefinitionValue(name, required, type));
  return Written(ctx, dir.WriteRecord(kDefName, *defs, kDefExt));
}

bool DeleteDefinition(RequestContext& ctx, const CustomItemKind& kind) {
  const std::string* id = ctx.post.Get("infoid");
  RecordDir dir(kind.dir);
  std::optional<Record> defs = dir.ReadRecord(kDefName, kDefExt);
  if (!id || !defs || !ItemNumber(*id) || !defs->Has(FieldOf(*ItemNumber(*id)))) {
    ctx.actionMessage = "Info ID が不明です。";
    return false;
  }
  std::string field = FieldOf(*ItemNumber(*id));
  // The values go first: should a write fail, the definition is still there
  // and the deletion can be repeated.
  bool ok = true;
  // The kind's serial record lists every item id under "serialno"; only the listed records are
  // cleaned.
  std::optional<Record> list = dir.ReadRecord("serial", "def");
  if (list) {
    for (const std::string& itemId : SplitList(list->GetOr("serialno"))) {
      std::optional<Record> item = dir.ReadRecord(itemId);
      // Records that cannot be read, or that never held the field, are skipped without a write.
      if (!item || !item->Remove(field)) continue;
      // The loop keeps going after a failed write, so every other record still loses the field in
      // this pass.
      if (!dir.WriteRecord(itemId, *item)) ok = false;
    }
  }
  // Any failed write ends the action with the write message and leaves the definition in place.
  if (!ok) return Written(ctx, false);
  defs->Remove(field);
  return Written(ctx, dir.WriteRecord(kDefName, *defs, kDefExt));
}

// Builds the bracketed annotation shown in the list. For example, a required e-mail item gives
// "(必須,E-Mail 型)", and an optional single-line item gives an empty string.
std::string TypeWords(const CustomItem& item) {
  std::string words;
  auto add = [&words](std::string_view w) {
    if (!words.empty()) words += ",";
    words += w;
  };
  if (item.required) add("必須");
  if (item.type == kItemMultiLine) add("複数行型");
  if (item.type == kItemEmail) add("E-Mail 型");
  if (item.type == kItemUrl) add("URL 型");
  return words.empty() ? words : "(" + words + ")";
}

void WriteDefinitionList(RequestContext& ctx, const CustomItemKind& kind) {
  // The option value is the bare item number, which EditForm and DeleteForm later read back as
  // "infoid".
  for (const CustomItem& item : ReadCustomItems(kind.dir)) {
    ctx.out.Write("<option value=\"" + std::to_string(item.number) + "\">" + StoredText(item.name) +
                  TypeWords(item) + "\n");
  }
}

// All buttons share the name "opt1"; only the one whose value equals the current type is marked
// CHECKED.
std::string Radio(int value, int checked, std::string_view label) {
  return "<INPUT TYPE=\"radio\" NAME=\"opt1\" VALUE=\"" + std::to_string(value) + "\"" +
         (value == checked ? " CHECKED" : "") + ">" + std::string(label);
}

// The definition form: empty for a new item, filled in from `item` for an edit.
void WriteDefinitionForm(RequestContext& ctx, const CustomItemKind& kind, const CustomItem* item) {
  Response& out = ctx.out;
  // The action is the prefix plus "modify" or "regist", which IsCustomItemAction recognizes when
  // the form is posted.
  std::string action = kind.prefix + (item ? "modify" : "regist");
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + ctx.scriptUrl + "?html=" + kind.formPage + "&action=" +
            action + "\">\n");
  if (item) {
    out.Write("<INPUT TYPE=\"hidden\" NAME=\"infoid\" VALUE=\"" + std::to_string(item->number) + "\">\n");
  }
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  // The stored name is attribute-escaped for the VALUE; a new item starts empty.
  std::string value = item ? EscapeAttribute(item->name) : "";
  LabelValueRow(ctx, "データ名",
                "<INPUT TYPE=\"text\" NAME=\"infoname\" SIZE=\"30\" MAXLENGTH=\"30\" VALUE=\"" + value +
                    "\"> (30字以内)");
  // New items preselect the single-line type.
  int type = item ? item->type : kItemLine;
  LabelValueRow(ctx, "データタイプ",
                Radio(0, type, "基本型項目") + "<BR>\n" + Radio(1, type, "複数行型項目") + "<BR>\n" +
                    "アドレス型項目 " + Radio(2, type, "E-mail") + " " + Radio(3, type, "URL"));
  LabelValueRow(ctx, "必須項目",
                std::string("<INPUT TYPE=\"checkbox\" NAME=\"opt0\" VALUE=\"on\"") +
                    (item && item->required ? " CHECKED" : "") + ">");
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">");
  out.Write(std::string("<INPUT TYPE=\"submit\" NAME=\"yes\" VALUE=\"OK\" STYLE=\"font-family:") +
            kButtonFont + "\"> ");
  out.Write(std::string("<INPUT TYPE=\"reset\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\""
                        " STYLE=\"font-family:") +
            kButtonFont + "\"></P>\n</FORM>\n");
}

void RegistForm(RequestContext& ctx, const CustomItemKind& kind) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※追加には、管理者権限が必要です。");
  Record defs = RecordDir(kind.dir).ReadRecord(kDefName, kDefExt).value_or(Record());
  bool free = false;
  // Looks only at info0 through info14 and stops at the first free number; the form is refused
  // when all of them are defined.
  for (int n = 0; n < kFormItemNumbers && !free; ++n) free = !defs.Has(FieldOf(n));
  if (!free) return PageErrorBox(ctx, "※これ以上、データ項目を増やせません。");
  WriteDefinitionForm(ctx, kind, nullptr);
}

void EditForm(RequestContext& ctx, const CustomItemKind& kind) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※編集には、管理者権限が必要です。");
  const std::string* id = ParamOf(ctx, "infoid");
  // FindCustomItem rejects ids that ItemNumber does not accept, so a malformed id ends in the
  // error box.
  std::optional<CustomItem> item = id ? FindCustomItem(kind.dir, *id) : std::nullopt;
  if (!item) return PageErrorBox(ctx, "※編集するデータが不明です。");
  WriteDefinitionForm(ctx, kind, &*item);
}

void DeleteForm(RequestContext& ctx, const CustomItemKind& kind) {
  // The refusal uses ConfirmBox with empty form parts, so it keeps the layout of the confirmation
  // page.
  if (!IsAdministrator(ctx)) return ConfirmBox(ctx, "※削除には、管理者権限が必要です。", "", "");
  const std::string* id = ParamOf(ctx, "infoid");
  std::optional<CustomItem> item = id ? FindCustomItem(kind.dir, *id) : std::nullopt;
  if (!item) return ConfirmBox(ctx, "削除するデータが読み取れません。", "", "");
  // The confirming POST carries the item number as "infoid" to the prefix's "delete" action, which
  // DeleteDefinition handles.
  ConfirmBox(ctx,
             "全員のデータから、この項目データが消去されます。<br>\"" + StoredText(item->name) +
                 "\" の項目を削除してよろしいですか？",
             "<FORM METHOD=\"POST\" ACTION=\"" + ctx.scriptUrl + "?html=" + kind.formPage + "&action=" +
                 kind.prefix + "delete\">",
             "<INPUT TYPE=\"hidden\" NAME=\"infoid\" VALUE=\"" + std::to_string(item->number) + "\">");
}

// Scripts hide behind control characters and spaces inside the scheme
// ("java\tscript:"), which browsers drop before they look at it.
std::string SchemeOf(std::string_view url) {
  std::string scheme;
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes up to and including space are dropped and the rest is lowercased, so "JaVa\tscript:x"
    // yields the scheme "javascript".
    if (u <= 0x20) continue;
    if (c == ':') return scheme;
    if (c == '/' || c == '?' || c == '#') return "";
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  // Text without any ':' is scheme-less as well.
  return "";
}

}  // namespace

// Only '<' and '>' are replaced; '&' and quotes pass unchanged, so entities already in the text
// stay as they are.
std::string StoredText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Same conversion as StoredText.
std::string InputText(std::string_view text) { return StoredText(text); }

CustomItemKind UserItemKind(const RequestContext& ctx) {
  // The initializer follows the field order of CustomItemKind: dir, prefix, formPage, then the
  // refusal texts for regist, modify and delete.
  return {ctx.userDir, "userinfo", "administration/option/user_form",
          "<p>※登録には、管理者権限が必要です。</p>", "<p>※編集には、管理者権限が必要です。</p>",
          "<P>※削除には、管理者権限が必要です。</P>"};
}

CustomItemKind GroupItemKind(const RequestContext& ctx) {
  return {ctx.groupDir, "groupinfo", "administration/option/group_form",
          "※登録には、管理者権限が必要です。", "※編集には、管理者権限が必要です。",
          "※削除には、管理者権限が必要です。"};
}

// Items keep the order of the definitions record; entries that ParseDefinition rejects are
// dropped.
std::vector<CustomItem> ReadCustomItems(const std::string& dir) {
  std::vector<CustomItem> items;
  std::optional<Record> defs = RecordDir(dir).ReadRecord(kDefName, kDefExt);
  if (!defs) return items;
  for (size_t i = 0; i < defs->Count(); ++i) {
    std::optional<CustomItem> item = ParseDefinition(defs->NameAt(i), defs->ValueAt(i));
    if (item) items.push_back(std::move(*item));
  }
  return items;
}

std::optional<CustomItem> FindCustomItem(const std::string& dir, std::string_view number) {
  std::optional<int> n = ItemNumber(number);
  if (!n) return std::nullopt;
  // Parses every definition and returns the first one with the matching number.
  for (CustomItem& item : ReadCustomItems(dir))
    if (item.number == *n) return std::move(item);
  return std::nullopt;
}

int ItemValueLimit(const CustomItem& item) {
  return item.type == kItemMultiLine ? kItemMultiLineLimit : kItemValueLimit;
}

bool ApplyCustomItems(const std::vector<CustomItem>& items, const FormData& post, Record& record,
                      std::string* message) {
  // The first pass checks every required item before any value is set, so a failure leaves record
  // unchanged.
  for (const CustomItem& item : items) {
    const std::string* value = post.Get(item.field);
    if (item.required && (!value || value->empty())) {
      *message = StoredText(item.name) + "の項目は必須です。";
      return false;
    }
  }
  for (const CustomItem& item : items) {
    const std::string* value = post.Get(item.field);
    // Items absent from the post keep whatever value record already holds; an item posted empty is
    // stored as an empty value.
    if (!value) continue;
    std::string text = InputText(*value);
    // Escaped first, then cut to 4900 bytes for multi-line items and 100 bytes for all others.
    CutText(text, ItemValueLimit(item));
    record.Set(item.field, text);
  }
  return true;
}

void WriteCustomItemInputs(RequestContext& ctx, const std::vector<CustomItem>& items,
                           const Record* values) {
  for (const CustomItem& item : items) {
    // Without values, every input starts empty.
    std::string value = values ? values->GetOr(item.field) : "";
    std::string label = StoredText(item.name) + (item.required ? "(必須)" : "") + ":";
    std::string input;
    if (item.type == kItemMultiLine) {
      // Textarea content goes through StoredText, while single-line values are placed in a VALUE
      // attribute through EscapeAttribute.
      input = "<TEXTAREA NAME=\"" + item.field + "\" ROWS=\"3\" COLS=\"50\">" + StoredText(value) +
              "</TEXTAREA>";
    } else {
      input = "<INPUT TYPE=\"text\" NAME=\"" + item.field + "\" SIZE=\"30\" MAXLENGTH=\"100\" VALUE=\"" +
              EscapeAttribute(value) + "\">";
      if (item.type == kItemEmail) input += "(E-Mail 型)";
      if (item.type == kItemUrl) input += "(URL 型)";
    }
    LabelValueRow(ctx, label, input);
  }
}

std::optional<std::string> SafeLinkTarget(std::string_view url) {
  std::string scheme = SchemeOf(url);
  if (scheme.empty()) {
    if (url.empty()) return std::nullopt;
    // A bare "www.example.com" means a web address, not a page of ours.
    if (url.substr(0, 2) == "//") return "http:" + std::string(url);
    if (url[0] == '/') return std::string(url);
    return "http://" + std::string(url);
  }
  if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto")
    return std::string(url);
  return std::nullopt;
}

void WriteCustomItemValues(RequestContext& ctx, const std::vector<CustomItem>& items,
                           const Record& values) {
  for (const CustomItem& item : items) {
    const std::string* value = values.Get(item.field);
    if (!value || value->empty()) continue;
    std::string shown = StoredText(*value);
    std::string cell;
    if (item.type == kItemEmail) {
      // The href uses the raw value with attribute escaping, while the link text uses the
      // StoredText form.
      cell = "<A HREF=\"mailto:" + EscapeAttribute(*value) + "\">" + shown + "</A>";
    } else if (item.type == kItemUrl) {
      std::optional<std::string> target = SafeLinkTarget(*value);
      // A rejected URL is shown as plain text without a link.
      cell = target ? "<A HREF=\"" + EscapeAttribute(*target) + "\" TARGET=\"NEW\" rel=\"noopener\">" + shown +
                          "</A>"
                    : shown;
    } else if (item.type == kItemMultiLine) {
      // Each newline in the escaped text becomes "<br>" followed by the newline; every other
      // character is copied unchanged.
      for (char c : shown) {
        if (c == '\n') {
          cell += "<br>\n";
        } else {
          cell.push_back(c);
        }
      }
    } else {
      cell = shown;
    }
    LabelValueRow(ctx, StoredText(item.name) + ":", cell);
  }
}

bool IsCustomItemAction(const CustomItemKind& kind, std::string_view name) {
  if (!StartsWith(name, kind.prefix)) return false;
  std::string_view rest = name.substr(kind.prefix.size());
  // Prefix matching, so any name that begins with, for example, "userinfomodify" also counts.
  return StartsWith(rest, "regist") || StartsWith(rest, "modify") || StartsWith(rest, "delete");
}

bool IsCustomItemTag(const CustomItemKind& kind, std::string_view name) {
  if (!StartsWith(name, kind.prefix)) return false;
  std::string_view rest = name.substr(kind.prefix.size());
  return StartsWith(rest, "list") || StartsWith(rest, "registform") || StartsWith(rest, "editform") ||
         StartsWith(rest, "deleteform");
}

bool CustomItemAction(RequestContext& ctx, const CustomItemKind& kind, std::string_view action) {
  // std::min keeps substr in range when the action is shorter than the prefix; rest is then empty
  // and matches no branch.
  std::string_view rest = action.substr(std::min(action.size(), kind.prefix.size()));
  if (StartsWith(rest, "regist")) {
    if (!IsAdministrator(ctx)) {
      ctx.actionMessage = kind.denyRegist;
      return false;
    }
    return AddDefinition(ctx, kind);
  }
  if (StartsWith(rest, "modify")) {
    if (!IsAdministrator(ctx)) {
      ctx.actionMessage = kind.denyModify;
      return false;
    }
    // Without the "yes" button, modify writes nothing and reports success, so the page is only
    // shown; regist and delete have no such check here.
    if (!ctx.post.Has("yes")) return true;
    return ModifyDefinition(ctx, kind);
  }
  if (StartsWith(rest, "delete")) {
    if (!IsAdministrator(ctx)) {
      ctx.actionMessage = kind.denyDelete;
      return false;
    }
    return DeleteDefinition(ctx, kind);
  }
  // Names that match no branch count as success.
  return true;
}

void CustomItemTag(RequestContext& ctx, const CustomItemKind& kind, std::string_view tag) {
  std::string_view rest = tag.substr(std::min(tag.size(), kind.prefix.size()));
  // The list tag writes OPTION elements inside a SELECT, so a failed login writes nothing there
  // instead of an error box.
  if (!ResolveLoginUser(ctx)) {
    if (!StartsWith(rest, "list")) PageErrorBox(ctx, "※以下の操作にはログインが必要です。");
    return;
  }
  if (StartsWith(rest, "list")) {
    WriteDefinitionList(ctx, kind);
  } else if (StartsWith(rest, "registform")) {
    RegistForm(ctx, kind);
  } else if (StartsWith(rest, "editform")) {
    EditForm(ctx, kind);
  } else if (StartsWith(rest, "deleteform")) {
    DeleteForm(ctx, kind);
  }
}

bool UserInfoAction(RequestContext& ctx, std::string_view action, bool* ok) {
  CustomItemKind kind = UserItemKind(ctx);
  if (!IsCustomItemAction(kind, action)) return false;
  *ok = CustomItemAction(ctx, kind, action);
  return true;
}

bool UserInfoTag(RequestContext& ctx, std::string_view tag) {
  CustomItemKind kind = UserItemKind(ctx);
  if (!IsCustomItemTag(kind, tag)) return false;
  CustomItemTag(ctx, kind, tag);
  return true;
}

}  // namespace corvane
