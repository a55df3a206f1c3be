/*
 * Lookups scan the entry vector in order, so names stay unique and keep the position of their
 * first insertion: Set overwrites a value in place, and Remove erases the single matching entry.
 */
#include "storage/name_value_list.h"

namespace corvane {

const std::string* NameValueList::Get(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.first == name) return &e.second;
  return nullptr;
}

// Returns a copy, so unlike Get its result stays valid after the list is changed.
std::string NameValueList::GetOr(std::string_view name, std::string_view fallback) const {
  const std::string* v = Get(name);
  return v ? *v : std::string(fallback);
}

void NameValueList::Set(std::string_view name, std::string_view value) {
  for (auto& e : entries_) {
    if (e.first == name) {
      e.second.assign(value);
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::string(value));
}

bool NameValueList::Remove(std::string_view name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == name) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace corvane
