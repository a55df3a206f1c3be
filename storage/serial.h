// Item ids and the id list of a directory: every item is "<id>.dat", and the
// list file "serial.def" (or another "<list>.def") holds the ids in creation
// order in its field `serialno`.
#ifndef CORVANE_STORAGE_SERIAL_H_
#define CORVANE_STORAGE_SERIAL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/record.h"

namespace corvane {

// The smallest number 0..9999 whose "<n>.<ext>" does not exist, as text;
// nullopt when all are taken.
std::optional<std::string> NewId(const RecordDir& dir, std::string_view ext = "dat");

// Appends `id` to `serialno` of "<listName>.def", creating the list when it is
// missing. False when the list cannot be written.
bool AppendId(const RecordDir& dir, std::string_view id, std::string_view listName = "serial");

// Writes `record` under a new id and lists it; the new id, or nullopt when no
// id is free or a write failed (nothing is left behind then).
std::optional<std::string> CreateItem(const RecordDir& dir, Record& record,
                                      std::string_view listName = "serial");

// Unlists every occurrence of `id` (the list file goes when it becomes empty)
// and deletes "<id>.dat". 1 when the item file was deleted; -1 when the list
// is missing (nothing changes) or the item file cannot be deleted.
int RemoveItem(const RecordDir& dir, std::string_view id, std::string_view listName = "serial");

// The records of every id listed in "serial.def", sorted by `sortField`
// (creation order when it is empty). Ids whose record cannot be read are
// skipped; no list gives no items.
std::vector<Record> LoadItems(const RecordDir& dir, std::string_view sortField);
// As LoadItems, leaving out the administrator "0" unless `includeAdmin`.
std::vector<Record> LoadItemsExceptAdmin(const RecordDir& dir, std::string_view sortField,
                                         bool includeAdmin);

// The `name` field of "<id>.dat"; nullopt when the record or the field is
// missing.
std::optional<std::string> NameOf(const RecordDir& dir, std::string_view id);

}  // namespace corvane

#endif  // CORVANE_STORAGE_SERIAL_H_
