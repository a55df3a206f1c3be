// Record files: lines of "name,value" in the enciphered envelope; a line feed
// inside a value is stored as line feed + TAB. Also the comma lists of ids.
#ifndef CORVANE_STORAGE_RECORD_H_
#define CORVANE_STORAGE_RECORD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/name_value_list.h"

namespace corvane {

// Plaintext form of a record and back (no envelope).
std::string SerializeRecord(const Record& record);
Record ParseRecord(std::string_view plaintext);

// A name taken from a request must not leave its directory: empty names and
// names holding '/', '\' or ".." are refused by every RecordDir operation.
bool IsSafeRecordName(std::string_view name);

class RecordDir {
 public:
  explicit RecordDir(std::string dir) : dir_(std::move(dir)) {}  // ends in '/'
  const std::string& dir() const { return dir_; }
  // "<dir><name>.<ext>"
  std::string PathOf(std::string_view name, std::string_view ext = "dat") const;

  std::optional<Record> ReadRecord(std::string_view name, std::string_view ext = "dat") const;
  // Sets the field `id` to `name`, then writes the file whole. False on a
  // refused name or a failed write.
  bool WriteRecord(std::string_view name, Record& record, std::string_view ext = "dat") const;
  // 0 on success, -1 when refused or the file cannot be removed.
  int DeleteRecordFile(std::string_view name, std::string_view ext = "dat") const;
  // At most `pieces` x 8192 bytes of "<name>.dat", deciphered but not parsed.
  std::optional<std::string> ReadRecordText(std::string_view name, int pieces) const;

 private:
  std::string dir_;
};

bool FileExists(const std::string& path);

// Comma lists: "a,,b" has three elements, "a," two, "" none.
std::vector<std::string> SplitList(std::string_view text, char sep = ',');
// At most `max` elements of the list: from element `start` on when `start` is
// 0 or more, the last `max` elements when `start` is negative.
std::vector<std::string> SplitFields(std::string_view text, char sep, int start, int max);
int ListIndex(const std::vector<std::string>& list, std::string_view item);
std::string ListAdd(std::string_view list, std::string_view item);
std::string ListRemove(std::string_view list, std::string_view item);

}  // namespace corvane

#endif  // CORVANE_STORAGE_RECORD_H_
