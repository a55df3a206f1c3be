// Custom information items: data items the administrator defines for users,
// groups, facilities and address cards. The definitions of one kind live in
// "<dir>info.def", one field "info<n>" = "<name>,<required 0|1>,<type>" per
// item; the values live in each item record under the same field name, so a
// renamed item keeps its values.
#ifndef CORVANE_ACCOUNTS_CUSTOM_ITEMS_H_
#define CORVANE_ACCOUNTS_CUSTOM_ITEMS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

enum CustomItemType { kItemLine = 0, kItemMultiLine = 1, kItemEmail = 2, kItemUrl = 3 };

// Item numbers the registration action may take (info0..info49), and those
// the definition form offers (info0..info14).
constexpr int kMaxItemNumbers = 50;
constexpr int kFormItemNumbers = 15;
constexpr int kItemNameLimit = 50;
constexpr int kItemValueLimit = 100;
constexpr int kItemMultiLineLimit = 4900;

struct CustomItem {
  int number = 0;     // n of "info<n>"
  std::string field;  // "info<n>": the field of the values
  std::string name;   // display name
  bool required = false;
  int type = kItemLine;
};

// One kind of item records and the words that differ between kinds.
struct CustomItemKind {
  std::string dir;       // data directory of the kind, ending in '/'
  std::string prefix;    // action and tag prefix: "userinfo", "groupinfo"
  std::string formPage;  // page of the definition list and forms
  // Failure texts of the actions for somebody who is not the administrator.
  std::string denyRegist, denyModify, denyDelete;
};

CustomItemKind UserItemKind(const RequestContext& ctx);   // userDir, "userinfo"
CustomItemKind GroupItemKind(const RequestContext& ctx);  // groupDir, "groupinfo"

// Definitions in the order of info.def (empty when there is none). Fields
// that do not have the "info<n>" form or a "name,flag,type" value are skipped.
std::vector<CustomItem> ReadCustomItems(const std::string& dir);
std::optional<CustomItem> FindCustomItem(const std::string& dir, std::string_view number);

// Stored text for page content: a '<' or '>' that reached the store (a form
// posted with the "notgtlt" switch) is written as an entity; the entities the
// input layer made stay as they are.
std::string StoredText(std::string_view text);
// Posted text for the store: '<' and '>' always become entities, whatever
// switch the form carried.
std::string InputText(std::string_view text);

// Input limit of an item's value in bytes.
int ItemValueLimit(const CustomItem& item);

// Copies the posted values of `items` into `record`, cut to their limits.
// A required item posted missing or empty fails with "<name>の項目は必須です。"
// in *message; `record` is then left unchanged.
bool ApplyCustomItems(const std::vector<CustomItem>& items, const FormData& post, Record& record,
                      std::string* message);

// Form rows (label/value rows) with one input per item, filled from `values`
// when given; "(必須)" marks required items.
void WriteCustomItemInputs(RequestContext& ctx, const std::vector<CustomItem>& items,
                           const Record* values);
// Detail rows of the items that have a value: e-mail items as mailto links,
// URL items as links opening in a new window, multi-line text with <br>.
void WriteCustomItemValues(RequestContext& ctx, const std::vector<CustomItem>& items,
                           const Record& values);
// The value of a URL item as a link target: nullopt when it could run script
// (anything but http:, https:, ftp:, mailto: or a scheme-less address).
std::optional<std::string> SafeLinkTarget(std::string_view url);

// Whether `name` is one of the family's actions ("<prefix>regist",
// "<prefix>modify", "<prefix>delete") or page tags ("<prefix>list",
// "<prefix>registform", "<prefix>editform", "<prefix>deleteform").
bool IsCustomItemAction(const CustomItemKind& kind, std::string_view name);
bool IsCustomItemTag(const CustomItemKind& kind, std::string_view name);

// Runs one of the family's actions / writes one of its tags for `kind`.
bool CustomItemAction(RequestContext& ctx, const CustomItemKind& kind, std::string_view action);
void CustomItemTag(RequestContext& ctx, const CustomItemKind& kind, std::string_view tag);

// The user variant, for the users module to forward to: true when the name
// was one of the family (for the action: *ok holds the result).
bool UserInfoAction(RequestContext& ctx, std::string_view action, bool* ok);
bool UserInfoTag(RequestContext& ctx, std::string_view tag);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_CUSTOM_ITEMS_H_
