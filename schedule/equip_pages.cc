// The facility page tags: the facility list, the administrator's register,
// edit and delete forms, the item definition pages and the information page
// that every user may open.
#include <string>
#include <utility>

#include "accounts/custom_items.h"
#include "accounts/list_pages.h"
#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/equip.h"
#include "storage/record.h"

namespace corvane {
namespace {

// substr clamps its length to what the string holds, so a tag shorter than the prefix simply
// compares unequal; starting at position 0 it never throws.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The selection lists post "equipid" and "infoid"; links may carry them in
// the query.
const std::string* ParamOf(const RequestContext& ctx, std::string_view name) {
  // A posted value wins over one in the query. The result is null when neither carries the name,
  // and every caller checks for that before dereferencing.
  const std::string* value = ctx.post.Get(name);
  return value ? value : ctx.query.Get(name);
}

// Writes only OPTION elements, in the order LoadFacilities returns, for a SELECT the page itself
// supplies. The option whose id equals the posted or linked equipid is marked selected, so the
// list reopens on that facility. The furigana follows in parentheses only when it is not empty.
void FacilityList(RequestContext& ctx) {
  const std::string* selected = ParamOf(ctx, "equipid");
  for (const Record& facility : LoadFacilities(ctx)) {
    std::string id = facility.GetOr("id");
    std::string furigana = facility.GetOr("furigana");
    ctx.out.Write("<option value=\"" + EscapeAttribute(id) + "\"" +
                  (selected && *selected == id ? " selected" : "") + ">" + StoredText(facility.GetOr("name")) +
                  (furigana.empty() ? "" : "(" + StoredText(furigana) + ")") + "\n");
  }
}

// The register form (facility == nullptr) or the edit form of `id`.
void WriteFacilityForm(RequestContext& ctx, const std::string& id, const Record* facility) {
  Response& out = ctx.out;
  // One form serves both actions. With a record it posts equipmodify and carries the id in a
  // hidden equipid; without one it posts equipregist and no id.
  out.Write("<FORM ACTION=\"" + EscapeAttribute(ctx.scriptUrl) +
            "?html=administration/option/equip_list_set&action=" + (facility ? "equipmodify" : "equipregist") +
            "\" method=\"POST\">\n");
  if (facility) out.Write("<INPUT TYPE=\"hidden\" NAME=\"equipid\" VALUE=\"" + EscapeAttribute(id) + "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteItemFormBand(ctx, EscapeAttribute(ctx.scriptUrl), facility ? "施設情報編集" : "新規施設登録",
                    "administration/option/equip_form");
  WriteNameInputRows(ctx, "施設名:", facility);
  // The item definitions are read from equipDir. The record is passed along, or null for an empty
  // register form.
  WriteCustomItemInputs(ctx, ReadCustomItems(ctx.equipDir), facility);
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">" + OkCancelButtons() + "</P>\n</FORM>\n");
}

void RegistForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※登録には、管理者権限が必要です。");
  // The test is strictly greater: with exactly 100 listed facilities the form still opens, and it
  // gives way to the error box from 101 on.
  if (static_cast<int>(ListedFacilityIds(ctx).size()) > kMaxFacilities)
    return PageErrorBox(ctx, "これ以上施設を追加できません");
  WriteFacilityForm(ctx, "", nullptr);
}

void ModifyForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※編集には、管理者権限が必要です。");
  const std::string* id = ParamOf(ctx, "equipid");
  if (!id || id->empty()) return PageErrorBox(ctx, "編集するグループを選んでください");
  std::optional<Record> facility = ReadFacility(ctx, *id);
  if (!facility) return PageErrorBox(ctx, "グループ情報が読み取れません。");
  WriteFacilityForm(ctx, *id, &*facility);
}

void DeleteForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return ConfirmBox(ctx, "※削除には、管理者権限が必要です。", "", "");
  const std::string* id = ParamOf(ctx, "equipid");
  // The record is read only when an id arrived, so the dereference of id below is reached only
  // with id non-null. The error cases go through ConfirmBox with empty form parts.
  std::optional<Record> facility = id ? ReadFacility(ctx, *id) : std::nullopt;
  if (!facility) return ConfirmBox(ctx, "削除する施設を選んで下さい", "", "");
  // The form's opening tag and its hidden equipid travel as separate pieces; the equipdelete
  // action posts back to the administrator's list page.
  ConfirmBox(ctx, "\"" + StoredText(facility->GetOr("name")) + "\" を削除してよろしいですか？",
             "<FORM METHOD=\"POST\" action=\"" + EscapeAttribute(ctx.scriptUrl) +
                 "?html=administration/option/equip_list_set&action=equipdelete\">",
             "<INPUT TYPE=\"hidden\" NAME=\"equipid\" VALUE=\"" + EscapeAttribute(*id) + "\">");
}

// There is no administrator check here: any user who passed EquipTag's login check may view a
// facility.
void Information(RequestContext& ctx) {
  const std::string* id = ParamOf(ctx, "equipid");
  if (!id || id->empty()) return PageErrorBox(ctx, "表示する施設を選んでください");
  std::optional<Record> facility = ReadFacility(ctx, *id);
  if (!facility) return PageErrorBox(ctx, "グループ情報が読み取れません。");
  Response& out = ctx.out;
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  WriteNavigationBands(ctx, EscapeAttribute(ctx.scriptUrl));
  LabelValueRow(ctx, "施設名:", StoredText(facility->GetOr("name")));
  LabelValueRow(ctx, "ふりがな:", StoredText(facility->GetOr("furigana")));
  WriteCustomItemValues(ctx, ReadCustomItems(ctx.equipDir), *facility);
  out.Write("</TABLE>\n");
  // Administrators go back to their own list page and other users to theirs. The id is handed on
  // under equipid, the name FacilityList looks up to mark its selection.
  std::string listPage = IsAdministrator(ctx) ? "administration/option/equip_list_set" : "option/equip_list";
  WriteBackToListForm(ctx, EscapeAttribute(ctx.scriptUrl), listPage, "equipid", *id, "施設リストへ");
}

}  // namespace

void EquipTag(RequestContext& ctx, std::string_view tag) {
  CustomItemKind kind = FacilityItemKind(ctx);
  // Computed before the login check, because a failed login must still know whether its output
  // would land inside a SELECT.
  bool options = StartsWith(tag, "equiplist") || StartsWith(tag, "equipinfolist");
  if (!ResolveLoginUser(ctx)) {
    // A list of OPTION elements sits inside a SELECT: no text there.
    if (!options) ctx.out.Write("<p>※以下の操作にはログインが必要です。</p>");
    return;
  }
  // Custom item tags are tried first, so any tag IsCustomItemTag accepts for the facility kind
  // never reaches the branches below. A tag matching none of them writes nothing.
  if (IsCustomItemTag(kind, tag)) return CustomItemTag(ctx, kind, tag);
  if (StartsWith(tag, "equiplist")) {
    FacilityList(ctx);
  } else if (StartsWith(tag, "equipregistform")) {
    RegistForm(ctx);
  } else if (StartsWith(tag, "equipmodifyform")) {
    ModifyForm(ctx);
  } else if (StartsWith(tag, "equipdeleteform")) {
    DeleteForm(ctx);
  } else if (StartsWith(tag, "equipinformation")) {
    Information(ctx);
  }
}

}  // namespace corvane
