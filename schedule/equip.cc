// Facility records and the facility actions of the administrator.
#include "schedule/equip.h"

#include "accounts/login.h"
#include "accounts/users.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

constexpr const char* kDenyRegist = "※登録には、管理者権限が必要です。";

std::string MemberOf(std::string_view id) { return "e" + std::string(id); }

// The facility id of the form: only an id whose record exists, so that no
// request can write a facility that is not listed or reach outside equipDir.
std::optional<std::string> PostedFacility(const RequestContext& ctx) {
  const std::string* id = ctx.post.Get("equipid");
  if (!id || !IsDecimalId(*id) || !ReadFacility(ctx, *id)) return std::nullopt;
  return *id;
}

bool Register(RequestContext& ctx) {
  std::optional<Record> facility = BuildFacilityRecord(ctx, &ctx.actionMessage);
  if (!facility) return false;
  std::optional<std::string> id = CreateItem(RecordDir(ctx.equipDir), *facility);
  if (!id) {
    ctx.actionMessage = "施設情報が書き込めません。";
    return false;
  }
  CreateMemberDirectory(ctx, MemberOf(*id));
  ctx.actionMessage = "施設「" + facility->GetOr("name") + "」が登録されました。";
  return true;
}

bool Modify(RequestContext& ctx) {
  std::optional<std::string> id = PostedFacility(ctx);
  if (!id) {
    ctx.actionMessage = "編集する施設の ID が読み取れません。";
    return false;
  }
  std::optional<Record> facility = BuildFacilityRecord(ctx, &ctx.actionMessage);
  if (!facility) return false;
  if (!RecordDir(ctx.equipDir).WriteRecord(*id, *facility)) {
    ctx.actionMessage = "施設情報が書き込めません。";
    return false;
  }
  return true;
}

bool Delete(RequestContext& ctx) {
  std::optional<std::string> id = PostedFacility(ctx);
  if (!id) return false;
  // The reservations go first: a facility whose record outlived them is
  // still listed and can be deleted again, while reservations left without
  // a facility would be inherited by the next facility with this id.
  RemoveMemberDirectory(ctx, MemberOf(*id));
  if (RemoveItem(RecordDir(ctx.equipDir), *id) != 1) {
    ctx.actionMessage = "施設情報が削除できません。";
    return false;
  }
  return true;
}

// The item actions of the facility variant check their fields with their
// own words first; the shared machinery then does the work.
bool ItemAction(RequestContext& ctx, std::string_view action) {
  CustomItemKind kind = FacilityItemKind(ctx);
  std::string_view rest = action.substr(kind.prefix.size());
  const std::string* name = ctx.post.Get("infoname");
  bool named = name && !name->empty();
  std::optional<Record> definitions = RecordDir(ctx.equipDir).ReadRecord("info", "def");
  bool hasDefinitions = definitions.has_value();
  bool full = true;
  for (int n = 0; n < kMaxItemNumbers && full; ++n)
    full = definitions && definitions->Has("info" + std::to_string(n));
  const std::string* infoid = ctx.post.Get("infoid");
  bool known = hasDefinitions && infoid && FindCustomItem(ctx.equipDir, *infoid).has_value();
  if (StartsWith(rest, "regist")) {
    if (!named) {
      ctx.actionMessage = "項目名を入力してください";
      return false;
    }
    if (full) {
      ctx.actionMessage = "予期せぬエラーが発生しました";
      return false;
    }
  } else if (StartsWith(rest, "modify")) {
    if (!named) {
      ctx.actionMessage = "項目名を入力してください";
      return false;
    }
    if (!known) {
      ctx.actionMessage = "これ以上項目数を増やせません。";
      return false;
    }
  } else if (StartsWith(rest, "delete")) {
    if (!known) {
      ctx.actionMessage = "ID が不明です";
      return false;
    }
  } else {
    return true;
  }
  return CustomItemAction(ctx, kind, action);
}

}  // namespace

CustomItemKind FacilityItemKind(const RequestContext& ctx) {
  return {ctx.equipDir, "equipinfo", "administration/option/equip_form", kDenyRegist, kDenyRegist, kDenyRegist};
}

std::vector<std::string> ListedFacilityIds(const RequestContext& ctx) {
  std::optional<Record> list = RecordDir(ctx.equipDir).ReadRecord("serial", "def");
  return list ? SplitList(list->GetOr("serialno")) : std::vector<std::string>();
}

std::optional<Record> ReadFacility(const RequestContext& ctx, std::string_view id) {
  if (!IsDecimalId(id)) return std::nullopt;
  return RecordDir(ctx.equipDir).ReadRecord(id);
}

std::vector<Record> LoadFacilities(const RequestContext& ctx) {
  std::vector<Record> facilities;
  for (const std::string& id : ListedFacilityIds(ctx)) {
    std::optional<Record> facility = ReadFacility(ctx, id);
    if (facility) facilities.push_back(std::move(*facility));
  }
  SortRecordsByField(facilities, "furigana");
  return facilities;
}

std::optional<Record> BuildFacilityRecord(const RequestContext& ctx, std::string* message) {
  const std::string* name = ctx.post.Get("name");
  const std::string* furigana = ctx.post.Get("furigana");
  if (!name || name->empty() || !furigana || furigana->empty()) {
    *message = "施設名とふりがなの項目は必須です。";
    return std::nullopt;
  }
  Record facility;
  std::string text = InputText(*name);
  CutText(text, kFacilityNameLimit);
  facility.Set("name", text);
  text = InputText(*furigana);
  CutText(text, kFacilityNameLimit);
  facility.Set("furigana", text);
  if (!ApplyCustomItems(ReadCustomItems(ctx.equipDir), ctx.post, facility, message)) return std::nullopt;
  return facility;
}

bool EquipAction(RequestContext& ctx, std::string_view action) {
  // Every facility form confirms with its OK button "yes"; without it the
  // request only shows the page.
  if (!ctx.post.Has("yes")) return true;
  if (StartsWith(action, "equipinfo")) {
    if (!IsAdministrator(ctx)) {
      ctx.actionMessage = kDenyRegist;
      return false;
    }
    return ItemAction(ctx, action);
  }
  bool admin = IsAdministrator(ctx);
  if (StartsWith(action, "equipregist")) {
    if (!admin) ctx.actionMessage = kDenyRegist;
    return admin && Register(ctx);
  }
  if (StartsWith(action, "equipmodify")) {
    if (!admin) ctx.actionMessage = kDenyRegist;
    return admin && Modify(ctx);
  }
  if (StartsWith(action, "equipdelete")) {
    if (!admin) ctx.actionMessage = "※削除には、管理者権限が必要です。";
    return admin && Delete(ctx);
  }
  return true;
}

}  // namespace corvane
