#include "storage/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

namespace {

// Any byte of 0x80 or more opens a two-byte character; half-width katakana
// are counted the same way so that a cut never separates them either.
bool IsLead(unsigned char c) { return c >= 0x80; }

bool IsLatin(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace

void CutText(std::string& text, int n) {
  if (n < 0) {
    text.clear();
    return;
  }
  size_t limit = static_cast<size_t>(n);
  if (text.size() <= limit) return;
  // Walk whole characters; one that would end past the limit is dropped.
  size_t i = 0;
  while (i < limit) {
    size_t width = IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  text.resize(i);
}

std::string ShortenText(std::string_view text, int n) {
  if (n < 0) return std::string();
  size_t limit = static_cast<size_t>(n);
  if (text.size() <= limit) return std::string(text);
  std::string out;
  out.reserve(limit + 4);
  size_t i = 0;
  while (i < limit && i < text.size()) {
    size_t width = IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + width > text.size()) width = text.size() - i;
    out.append(text.substr(i, width));
    i += width;
  }
  out += "...";
  return out;
}

int FindText(std::string_view text, std::string_view pattern) {
  if (text.empty()) return -1;
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, pattern.size()) == pattern) return static_cast<int>(i);
    i += IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return -1;
}

namespace {

// The sort key of a record, or nothing when it has none. Users whose name is
// written in Latin letters usually leave the furigana empty or in kana of
// their own; they sort by the name itself.
std::optional<std::string> SortKey(const Record& record, std::string_view field) {
  const std::string* key = record.Get(field);
  if (field == "furigana") {
    const std::string* name = record.Get("name");
    if (name && !name->empty() && IsLatin(static_cast<unsigned char>((*name)[0])))
      key = name;
  }
  if (!key) return std::nullopt;
  std::string out = *key;
  if (!out.empty() && IsLatin(static_cast<unsigned char>(out[0]))) {
    // Lower only single-byte characters: the second byte of a two-byte
    // character may look like a capital letter.
    for (size_t i = 0; i < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      if (IsLead(c)) {
        ++i;
      } else if (c >= 'A' && c <= 'Z') {
        out[i] = static_cast<char>(c - 'A' + 'a');
      }
    }
  }
  return out;
}

}  // namespace

void SortRecordsByField(std::vector<Record>& records, std::string_view field) {
  if (records.size() < 2) return;
  // A selection sort that swaps on every smaller key found: the order that
  // lists have always shown, records without the key staying where they are.
  std::vector<std::optional<std::string>> keys;
  keys.reserve(records.size());
  for (const Record& r : records) keys.push_back(SortKey(r, field));
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    for (size_t j = i + 1; j < records.size(); ++j) {
      if (!keys[i] || !keys[j]) continue;
      if (*keys[j] < *keys[i]) {
        std::swap(records[i], records[j]);
        std::swap(keys[i], keys[j]);
      }
    }
  }
}

namespace {

// Indexed by tm_wday (0 Sunday).
const char* const kWeekdayNames[7] = {"日", "月", "火", "水", "木", "金", "土"};

DateInfo FromTm(const std::tm& t) {
  DateInfo d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.weekday = t.tm_wday;
  d.weekdayName = kWeekdayNames[t.tm_wday % 7];
  d.isSunday = t.tm_wday == 0;
  std::tm now = LocalNow();
  d.isToday = now.tm_year == t.tm_year && now.tm_mon == t.tm_mon &&
              now.tm_mday == t.tm_mday;
  return d;
}

}  // namespace

DateInfo Today() { return FromTm(LocalNow()); }

DateInfo MakeDate(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // Noon keeps a daylight-saving shift from moving the date.
  t.tm_hour = 12;
  t.tm_isdst = -1;
  std::mktime(&t);
  return FromTm(t);
}

std::string NowTextOf(const std::tm& when) {
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d(%a) %H:%M:%S", &when);
  return std::string(buf, n);
}

std::string NowText() { return NowTextOf(LocalNow()); }

std::string CurrentYearText() { return std::to_string(LocalNow().tm_year + 1900); }

std::string CurrentMonthText() { return std::to_string(LocalNow().tm_mon + 1); }

std::string StampTextOf(const std::tm& when) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.2d%.2d%.2d%.2d%.2d", when.tm_mon + 1,
                        when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string StampText() { return StampTextOf(LocalNow()); }

namespace {

// Empties and removes the directory `name` below the open directory
// `parent`. Everything is opened relative to a directory descriptor and
// never through a symbolic link, so a link inside the tree is removed as a
// link and nothing outside the tree is touched.
bool RemoveTreeAt(int parent, const char* name) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
      close(fd);
    } else {
      // Names are gathered first: removing entries while reading the
      // directory could make readdir skip some.
      std::vector<std::string> names;
      while (dirent* e = readdir(dir)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
      }
      for (const std::string& n : names) {
        struct stat st;
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
          RemoveTreeAt(fd, n.c_str());
        } else {
          unlinkat(fd, n.c_str(), 0);
        }
      }
      closedir(dir);
    }
  }
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

bool RemoveDirectoryTree(const std::string& path) {
  // Directory paths are usually kept with a trailing slash; a trailing slash
  // would make the final link of the path be followed.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  return RemoveTreeAt(AT_FDCWD, p.c_str());
}

}  // namespace corvane
