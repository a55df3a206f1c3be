/*
 * Stores a record as "name,value" lines, escaping line feeds inside values, and parses that text
 * back into a Record. RecordDir joins its directory, a checked name and an extension into a path.
 * It hands reading and writing to the data-file functions, which add and remove the enciphered
 * envelope. The list helpers split, search, extend and shrink comma lists of ids kept in single
 * field values.
 */
#include "storage/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "storage/data_file.h"

namespace corvane {
namespace {

// Extensions come from code, but they end up in paths all the same.
bool IsSafeExtension(std::string_view ext) {
  // The three-byte view keeps the NUL in the set, so a name holding a NUL is refused.
  return ext.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         ext.find("..") == std::string_view::npos;
}

bool IsSafePath(std::string_view name, std::string_view ext) {
  return IsSafeRecordName(name) && IsSafeExtension(ext);
}

// A TAB is added after each line feed, so "a\nb" is stored as "a\n\tb" and the parser does not end
// the line there.
void AppendValue(std::string& out, std::string_view value) {
  for (char c : value) {
    out.push_back(c);
    if (c == '\n') out.push_back('\t');
  }
}

}  // namespace

std::string SerializeRecord(const Record& record) {
  std::string out;
  for (size_t i = 0; i < record.Count(); ++i) {
    out.append(record.NameAt(i));
    out.push_back(',');
    AppendValue(out, record.ValueAt(i));
    out.push_back('\n');
  }
  return out;
}

// Only text up to the last line feed is read, and lines without a comma are skipped. The first
// comma splits a line, so values may hold commas. A repeated name keeps its first position with
// its last value.
Record ParseRecord(std::string_view text) {
  Record record;
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    // A line feed followed by a TAB is a line feed inside a value.
    if (i + 1 < text.size() && text[i + 1] == '\t') continue;
    std::string_view line = text.substr(lineStart, i - lineStart);
    lineStart = i + 1;
    size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    std::string value;
    value.reserve(line.size() - comma - 1);
    // Drops the TAB after each inner line feed, so "x,a\n\tb" gives the value "a\nb".
    for (size_t j = comma + 1; j < line.size(); ++j) {
      value.push_back(line[j]);
      if (line[j] == '\n' && j + 1 < line.size() && line[j + 1] == '\t') ++j;
    }
    record.Set(line.substr(0, comma), value);
  }
  return record;
}

bool IsSafeRecordName(std::string_view name) {
  return !name.empty() && IsSafeExtension(name);
}

std::string RecordDir::PathOf(std::string_view name, std::string_view ext) const {
  std::string path = dir_;
  path.append(name);
  path.push_back('.');
  path.append(ext);
  return path;
}

std::optional<Record> RecordDir::ReadRecord(std::string_view name, std::string_view ext) const {
  if (!IsSafePath(name, ext)) return std::nullopt;
  std::optional<std::string> text = ReadDataFile(PathOf(name, ext));
  if (!text) return std::nullopt;
  return ParseRecord(*text);
}

bool RecordDir::WriteRecord(std::string_view name, Record& record, std::string_view ext) const {
  if (!IsSafePath(name, ext)) return false;
  // This changes the caller's record as well, so its id field matches the file name afterwards.
  record.Set("id", name);
  return WriteDataFile(PathOf(name, ext), SerializeRecord(record));
}

int RecordDir::DeleteRecordFile(std::string_view name, std::string_view ext) const {
  if (!IsSafePath(name, ext)) return -1;
  return ::unlink(PathOf(name, ext).c_str()) == 0 ? 0 : -1;
}

std::optional<std::string> RecordDir::ReadRecordText(std::string_view name, int pieces) const {
  if (!IsSafeRecordName(name)) return std::nullopt;
  // For example, pieces 3 gives 24576 bytes.
  size_t limit = pieces > 0 ? static_cast<size_t>(pieces) * 8192 : 0;
  return ReadDataFileHead(PathOf(name, "dat"), limit);
}

bool FileExists(const std::string& path) {
  // A file that exists but cannot be opened for reading counts as missing.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::vector<std::string> SplitList(std::string_view text, char sep) {
  std::vector<std::string> list;
  if (text.empty()) return list;
  size_t start = 0;
  while (true) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      list.emplace_back(text.substr(start));
      return list;
    }
    list.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string> SplitFields(std::string_view text, char sep, int start, int max) {
  std::vector<std::string> all = SplitList(text, sep);
  if (max <= 0) return {};
  size_t count = static_cast<size_t>(max);
  size_t first;
  if (start >= 0) {
    // For example, with 5 elements, start -1 and max 2, first is 3 and last is 5, giving elements
    // 3 and 4. A start past the end gives an empty result.
    first = std::min(all.size(), static_cast<size_t>(start));
  } else {
    first = all.size() > count ? all.size() - count : 0;
  }
  size_t last = std::min(all.size(), first + count);
  return std::vector<std::string>(all.begin() + first, all.begin() + last);
}

int ListIndex(const std::vector<std::string>& list, std::string_view item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int>(i);
  return -1;
}

std::string ListAdd(std::string_view list, std::string_view item) {
  if (list.empty()) return std::string(item);
  // An item already in the list leaves the list unchanged.
  if (ListIndex(SplitList(list), item) >= 0) return std::string(list);
  std::string out(list);
  out.push_back(',');
  out.append(item);
  return out;
}

std::string ListRemove(std::string_view list, std::string_view item) {
  std::string out;
  bool first = true;
  // Every element equal to item is dropped, so "a,b,a" minus "a" gives "b".
  for (const std::string& element : SplitList(list)) {
    if (element == item) continue;
    if (!first) out.push_back(',');
    out.append(element);
    first = false;
  }
  return out;
}

}  // namespace corvane
