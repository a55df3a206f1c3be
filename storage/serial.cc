#include "storage/serial.h"

#include "storage/text.h"

namespace corvane {
namespace {

constexpr int kMaxItems = 10000;
constexpr std::string_view kListField = "serialno";
constexpr std::string_view kListExt = "def";

}  // namespace

std::optional<std::string> NewId(const RecordDir& dir, std::string_view ext) {
  // Checked once here so that an unusable extension cannot look like a free
  // id (a file that cannot be opened would read as missing).
  if (!IsSafeRecordName(ext)) return std::nullopt;
  for (int n = 0; n < kMaxItems; ++n) {
    std::string id = std::to_string(n);
    if (!FileExists(dir.PathOf(id, ext))) return id;
  }
  return std::nullopt;
}

bool AppendId(const RecordDir& dir, std::string_view id, std::string_view listName) {
  Record list = dir.ReadRecord(listName, kListExt).value_or(Record());
  // An empty list text is the empty list: appending to it must not leave an
  // empty first element behind.
  std::string ids = list.GetOr(kListField);
  if (!ids.empty()) ids.push_back(',');
  ids.append(id);
  list.Set(kListField, ids);
  return dir.WriteRecord(listName, list, kListExt);
}

std::optional<std::string> CreateItem(const RecordDir& dir, Record& record,
                                      std::string_view listName) {
  std::optional<std::string> id = NewId(dir, "dat");
  if (!id) return std::nullopt;
  if (!dir.WriteRecord(*id, record)) return std::nullopt;
  if (!AppendId(dir, *id, listName)) {
    // An unlisted item file would be invisible yet keep its id taken.
    dir.DeleteRecordFile(*id);
    return std::nullopt;
  }
  return id;
}

int RemoveItem(const RecordDir& dir, std::string_view id, std::string_view listName) {
  if (!IsSafeRecordName(id)) return -1;
  std::optional<Record> list = dir.ReadRecord(listName, kListExt);
  if (!list) return -1;
  std::string kept = ListRemove(list->GetOr(kListField), id);
  if (!kept.empty()) {
    list->Set(kListField, kept);
    dir.WriteRecord(listName, *list, kListExt);
  } else {
    dir.DeleteRecordFile(listName, kListExt);
  }
  return dir.DeleteRecordFile(id) == 0 ? 1 : -1;
}

std::vector<Record> LoadItemsExceptAdmin(const RecordDir& dir, std::string_view sortField,
                                         bool includeAdmin) {
  std::vector<Record> items;
  std::optional<Record> list = dir.ReadRecord("serial", kListExt);
  if (!list) return items;
  for (const std::string& id : SplitList(list->GetOr(kListField))) {
    if (!includeAdmin && id == "0") continue;
    std::optional<Record> item = dir.ReadRecord(id);
    if (item) items.push_back(std::move(*item));
  }
  if (!sortField.empty()) SortRecordsByField(items, sortField);
  return items;
}

std::vector<Record> LoadItems(const RecordDir& dir, std::string_view sortField) {
  return LoadItemsExceptAdmin(dir, sortField, true);
}

std::optional<std::string> NameOf(const RecordDir& dir, std::string_view id) {
  std::optional<Record> record = dir.ReadRecord(id);
  if (!record) return std::nullopt;
  const std::string* name = record->Get("name");
  if (name == nullptr) return std::nullopt;
  return *name;
}

}  // namespace corvane
