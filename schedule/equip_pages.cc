// The facility page tags: the facility list, the administrator's register,
// edit and delete forms, the item definition pages and the information page
// that every user may open.
#include <string>
#include <utility>

#include "accounts/custom_items.h"
#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/equip.h"
#include "storage/record.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The selection lists post "equipid" and "infoid"; links may carry them in
// the query.
const std::string* ParamOf(const RequestContext& ctx, std::string_view name) {
  const std::string* value = ctx.post.Get(name);
  return value ? value : ctx.query.Get(name);
}

std::string Font(std::string_view text) {
  return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">" + std::string(text) + "</FONT>";
}

std::string Buttons() {
  return std::string("<INPUT TYPE=\"submit\" NAME=\"yes\" VALUE=\"OK\" STYLE=\"font-family:") + kButtonFont +
         "\"> <INPUT TYPE=\"reset\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\""
         " STYLE=\"font-family:" +
         kButtonFont + "\">";
}

std::string PageLink(const RequestContext& ctx, std::string_view page, std::string_view label) {
  return "<A HREF=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=" + std::string(page) + "\">" +
         std::string(label) + "</A>";
}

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

// The band across the top of the form table: the title, the link to the
// item form editor and the help link.
void FormBand(RequestContext& ctx, std::string_view title) {
  Response& out = ctx.out;
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\"><FONT SIZE=\"2\" COLOR=\"" +
            kLabelTextColor + "\" FACE=\"" + kJapaneseFont + "\"><B>■ " + std::string(title) + "</B> &nbsp; " +
            PageLink(ctx, "administration/option/equip_form", "フォーム編集") + " ");
  HelpLink(ctx, "setup");
  out.Write("</FONT></TD></TR>\n");
}

// The register form (facility == nullptr) or the edit form of `id`.
void WriteFacilityForm(RequestContext& ctx, const std::string& id, const Record* facility) {
  Response& out = ctx.out;
  out.Write("<FORM ACTION=\"" + EscapeAttribute(ctx.scriptUrl) +
            "?html=administration/option/equip_list_set&action=" + (facility ? "equipmodify" : "equipregist") +
            "\" method=\"POST\">\n");
  if (facility) out.Write("<INPUT TYPE=\"hidden\" NAME=\"equipid\" VALUE=\"" + EscapeAttribute(id) + "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  FormBand(ctx, facility ? "施設情報編集" : "新規施設登録");
  std::string name = facility ? EscapeAttribute(facility->GetOr("name")) : "";
  std::string furigana = facility ? EscapeAttribute(facility->GetOr("furigana")) : "";
  LabelValueRow(ctx, "施設名:",
                "<INPUT TYPE=\"text\" NAME=\"name\" SIZE=\"20\" MAXLENGTH=\"30\" VALUE=\"" + name +
                    "\"> (30字以内・記入必須)");
  LabelValueRow(ctx, "ふりがな:",
                "<INPUT TYPE=\"text\" NAME=\"furigana\" SIZE=\"20\" MAXLENGTH=\"30\" VALUE=\"" + furigana +
                    "\"> (30字以内・記入必須)");
  WriteCustomItemInputs(ctx, ReadCustomItems(ctx.equipDir), facility);
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">" + Buttons() + "</P>\n</FORM>\n");
}

void RegistForm(RequestContext& ctx) {
  if (!IsAdministrator(ctx)) return PageErrorBox(ctx, "※登録には、管理者権限が必要です。");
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
  std::optional<Record> facility = id ? ReadFacility(ctx, *id) : std::nullopt;
  if (!facility) return ConfirmBox(ctx, "削除する施設を選んで下さい", "", "");
  ConfirmBox(ctx, "\"" + StoredText(facility->GetOr("name")) + "\" を削除してよろしいですか？",
             "<FORM METHOD=\"POST\" action=\"" + EscapeAttribute(ctx.scriptUrl) +
                 "?html=administration/option/equip_list_set&action=equipdelete\">",
             "<INPUT TYPE=\"hidden\" NAME=\"equipid\" VALUE=\"" + EscapeAttribute(*id) + "\">");
}

// The two link bands of the information pages, as on the other detail pages.
void NavigationBands(RequestContext& ctx) {
  Response& out = ctx.out;
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\">");
  out.Write(Font(PageLink(ctx, "option/group_list", "グループリスト") + " | " +
                 PageLink(ctx, "option/user_list", "ユーザリスト") + " | " +
                 PageLink(ctx, "option/user_edit", "自分の情報編集") + " "));
  HelpLink(ctx, "setup");
  out.Write("</TD></TR>\n");
  std::string links = PageLink(ctx, "option/index", "今日の動き");
  // The option pages of modules that are not installed would only lead to
  // an error page.
  for (auto [page, label] : {std::pair{"schedule/option", "スケジュール"}, std::pair{"address/option", "アドレス"}}) {
    if (FileExists(ctx.templateDir + "/" + page + ".html")) links += " | " + PageLink(ctx, page, label);
  }
  out.Write(std::string("<TR><TD COLSPAN=\"2\" BGCOLOR=\"") + kLabelColor + "\">" + Font(links) + "</TD></TR>\n");
}

void Information(RequestContext& ctx) {
  const std::string* id = ParamOf(ctx, "equipid");
  if (!id || id->empty()) return PageErrorBox(ctx, "表示する施設を選んでください");
  std::optional<Record> facility = ReadFacility(ctx, *id);
  if (!facility) return PageErrorBox(ctx, "グループ情報が読み取れません。");
  Response& out = ctx.out;
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  NavigationBands(ctx);
  LabelValueRow(ctx, "施設名:", StoredText(facility->GetOr("name")));
  LabelValueRow(ctx, "ふりがな:", StoredText(facility->GetOr("furigana")));
  WriteCustomItemValues(ctx, ReadCustomItems(ctx.equipDir), *facility);
  out.Write("</TABLE>\n");
  std::string listPage = IsAdministrator(ctx) ? "administration/option/equip_list_set" : "option/equip_list";
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=" + listPage +
            "\"><P ALIGN=\"CENTER\"><INPUT TYPE=\"hidden\" NAME=\"equipid\" VALUE=\"" + EscapeAttribute(*id) +
            "\"><INPUT TYPE=\"submit\" NAME=\"submit6\" VALUE=\"施設リストへ\" STYLE=\"font-family:" + kButtonFont +
            "\"></P></FORM>\n");
}

}  // namespace

void EquipTag(RequestContext& ctx, std::string_view tag) {
  CustomItemKind kind = FacilityItemKind(ctx);
  bool options = StartsWith(tag, "equiplist") || StartsWith(tag, "equipinfolist");
  if (!ResolveLoginUser(ctx)) {
    // A list of OPTION elements sits inside a SELECT: no text there.
    if (!options) ctx.out.Write("<p>※以下の操作にはログインが必要です。</p>");
    return;
  }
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
