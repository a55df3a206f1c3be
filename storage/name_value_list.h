// NameValueList: the ordered list of unique name/value byte strings that both
// request parameters (FormData) and stored records (Record) are.
#ifndef CORVANE_STORAGE_NAME_VALUE_LIST_H_
#define CORVANE_STORAGE_NAME_VALUE_LIST_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

class NameValueList {
 public:
  // The value of `name`, or nullptr when there is no such entry. The pointer
  // stays valid until the list is changed.
  const std::string* Get(std::string_view name) const;
  // Value of `name`, or `fallback` when absent.
  std::string GetOr(std::string_view name, std::string_view fallback = "") const;
  // Replaces the value of an existing name in its place, else appends.
  void Set(std::string_view name, std::string_view value);
  bool Remove(std::string_view name);
  bool Has(std::string_view name) const { return Get(name) != nullptr; }
  void Clear() { entries_.clear(); }
  size_t Count() const { return entries_.size(); }
  const std::string& NameAt(size_t i) const { return entries_[i].first; }
  const std::string& ValueAt(size_t i) const { return entries_[i].second; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

using FormData = NameValueList;
using Record = NameValueList;

}  // namespace corvane

#endif  // CORVANE_STORAGE_NAME_VALUE_LIST_H_
