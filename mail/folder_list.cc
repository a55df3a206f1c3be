#include "mail/folder_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "storage/data_file.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Where a record line that starts at `from` ends: at a line feed that is not
// followed by a TAB, or (for the `mail` value) at a line feed followed by a
// TAB and another line feed, the empty line that ends a message header.
// npos when the text ends first and more of the record may follow.
size_t RecordLineEnd(std::string_view text, size_t from, bool stopAtEmptyLine, bool complete) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i + 1 >= text.size()) return complete ? i : std::string_view::npos;
    if (text[i + 1] != '\t') return i;
    if (!stopAtEmptyLine) continue;
    if (i + 2 >= text.size()) {
      if (complete) continue;
      return std::string_view::npos;
    }
    if (text[i + 2] == '\n') return i;
  }
  return complete ? text.size() : std::string_view::npos;
}

// A value as stored is turned back into its text: each line feed + TAB is a
// line feed.
std::string Unfold(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == '\n' && i + 1 < value.size() && value[i + 1] == '\t') ++i;
  }
  return out;
}

int CompareDates(const MessageSummary& a, const MessageSummary& b) {
  // A message without a valid date counts as older than any dated one.
  if (!a.date || !b.date) return a.date ? 1 : b.date ? -1 : 0;
  long long d = MailDateDiff(*a.date, *b.date);
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int CompareFrom(const MessageSummary& a, const MessageSummary& b) {
  int c = CompareText(a.fromAddress, b.fromAddress);
  if (c != 0) return c;
  if (a.fromName && b.fromName) return CompareText(*a.fromName, *b.fromName);
  // A summary with a name goes before one without.
  if (a.fromName) return -1;
  if (b.fromName) return 1;
  return 0;
}

std::string_view FirstTo(const MessageSummary& s) {
  return s.to.empty() ? std::string_view() : std::string_view(s.to.front().address);
}

}  // namespace

HeadScan ScanRecordHead(std::string_view text, bool complete, bool* opened, std::string* header) {
  *opened = false;
  size_t p = 0;
  while (p < text.size()) {
    size_t comma = text.find(',', p);
    size_t plainEnd = RecordLineEnd(text, p, false, complete);
    if (plainEnd == std::string_view::npos) plainEnd = text.size();
    if (comma == std::string_view::npos || comma > plainEnd) {
      // A line without a name: skipped.
      if (plainEnd >= text.size()) break;
      p = plainEnd + 1;
      continue;
    }
    std::string_view name = text.substr(p, comma - p);
    if (StartsWith(name, "mail")) {
      size_t end = RecordLineEnd(text, comma + 1, true, complete);
      if (end == std::string_view::npos) return HeadScan::kNeedMore;
      *header = Unfold(text.substr(comma + 1, end - comma - 1));
      if (header->empty() || header->back() != '\n') *header += '\n';
      return HeadScan::kFound;
    }
    size_t end = RecordLineEnd(text, p, false, complete);
    if (end == std::string_view::npos) return HeadScan::kNeedMore;
    if (StartsWith(name, "opened")) *opened = StartsWith(text.substr(comma + 1, end - comma - 1), "yes");
    p = end + 1;
  }
  return complete ? HeadScan::kNoMail : HeadScan::kNeedMore;
}

std::optional<MessageSummary> ListSummary(const MailBox& box, std::string_view id) {
  if (!IsMailNumber(id)) return std::nullopt;
  std::error_code error;
  auto fileSize = std::filesystem::file_size(box.records().PathOf(id), error);
  // A list needs only the header of each message, and most headers fit in
  // the first 2 KiB: deciphering no more than that keeps a folder of
  // thousands of messages quick to sort.
  const size_t most = static_cast<size_t>(kMaxHeadPieces) * 8192;
  for (size_t limit = 2048;; limit = std::min(limit * 4, most)) {
    std::optional<std::string> text = ReadDataFileHead(box.records().PathOf(id), limit);
    if (!text) return std::nullopt;
    bool complete = error || fileSize <= limit;
    bool opened = false;
    std::string header;
    HeadScan scan = ScanRecordHead(*text, complete, &opened, &header);
    if (scan == HeadScan::kNoMail) return std::nullopt;
    if (scan == HeadScan::kFound) {
      MessageSummary s;
      s.id = std::string(id);
      s.opened = opened;
      ReadSummaryHeaders(header, &s);
      return s;
    }
    if (limit >= most) break;
    if (limit >= 8192) std::fputs("CorvanE Mail:warning:try to read more for mail header..\n", stderr);
  }
  return std::nullopt;
}

void SortSummaries(std::vector<MessageSummary>& list, std::string_view key, int direction) {
  int d = direction < 0 ? -1 : 1;
  auto sortBy = [&](auto compare) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const MessageSummary& a, const MessageSummary& b) { return compare(a, b) * d < 0; });
  };
  if (key == "date") {
    // Newest first.
    sortBy([](const MessageSummary& a, const MessageSummary& b) { return -CompareDates(a, b); });
  } else if (StartsWith(key, "subject")) {
    sortBy([](const MessageSummary& a, const MessageSummary& b) { return CompareText(a.subject, b.subject); });
  } else if (StartsWith(key, "from")) {
    sortBy(CompareFrom);
  } else if (StartsWith(key, "to")) {
    sortBy([](const MessageSummary& a, const MessageSummary& b) { return CompareText(FirstTo(a), FirstTo(b)); });
  }
}

std::vector<MessageSummary> ListMessages(const MailBox& box, const std::vector<std::string>& ids, int first,
                                         int pageSize, std::string_view sortKey, int direction) {
  std::vector<MessageSummary> all;
  all.reserve(ids.size());
  for (const std::string& id : ids) {
    std::optional<MessageSummary> s = ListSummary(box, id);
    if (s) all.push_back(std::move(*s));
  }
  SortSummaries(all, sortKey, direction);
  if (first < 0) first = 0;
  int count = std::clamp(pageSize, 1, kMaxListPage);
  std::vector<MessageSummary> page;
  for (size_t i = static_cast<size_t>(first); i < all.size() && page.size() < static_cast<size_t>(count); ++i) {
    page.push_back(std::move(all[i]));
  }
  return page;
}

}  // namespace corvane
