// The message list of a folder: a summary of every message read from the
// head of its record only, sorted by a column and cut to one page.
#ifndef CORVANE_MAIL_FOLDER_LIST_H_
#define CORVANE_MAIL_FOLDER_LIST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/message.h"
#include "mail/store.h"

namespace corvane {

// No list page holds more messages than this.
constexpr int kMaxListPage = 100;
// A message header is looked for in the first 8192 x n bytes of its record,
// n growing up to this.
constexpr int kMaxHeadPieces = 4;

enum class HeadScan { kFound, kNoMail, kNeedMore };

// Finds the `opened` flag and the header of the `mail` field in the plain
// text of a message record (or its beginning). `complete` tells whether the
// text is the whole record; when it is not and the header runs past its
// end, the result is kNeedMore.
HeadScan ScanRecordHead(std::string_view text, bool complete, bool* opened, std::string* header);

// The summary of one message of the box for a list (no body); nullopt when
// the record is missing or its header cannot be found within
// kMaxHeadPieces x 8192 bytes.
std::optional<MessageSummary> ListSummary(const MailBox& box, std::string_view id);

// Orders summaries by a column: "date" newest first, keys beginning with
// "subject", "from" or "to" ascending; direction -1 reverses. Other keys
// keep the order given. Equal keys keep their order.
void SortSummaries(std::vector<MessageSummary>& list, std::string_view key, int direction);

// One page of a folder: the summaries of `ids` (the folder's list), sorted,
// from position `first`, at most min(pageSize, kMaxListPage) of them.
std::vector<MessageSummary> ListMessages(const MailBox& box, const std::vector<std::string>& ids, int first,
                                         int pageSize, std::string_view sortKey, int direction);

}  // namespace corvane

#endif  // CORVANE_MAIL_FOLDER_LIST_H_
