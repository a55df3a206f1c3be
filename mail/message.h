// Stored messages read back for the pages: the summary fields of the header,
// the text to display, the HTML alternative, the attachments, and one
// decoded part for the download.
#ifndef CORVANE_MAIL_MESSAGE_H_
#define CORVANE_MAIL_MESSAGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "mail/mime.h"

namespace corvane {

struct MessageSummary {
  std::string id;
  std::string fromAddress;
  std::optional<std::string> fromName;  // decoded, Shift_JIS
  std::vector<MailAddress> to;          // names decoded
  std::vector<MailAddress> cc;
  std::string subject;  // decoded, Shift_JIS; empty when absent
  std::optional<ParsedDate> date;
  ContentHeaders content;  // of the message itself
  // The text to display (Shift_JIS), or the requested part decoded; absent
  // when the message has nothing to show.
  std::optional<std::string> body;
  std::string bodyCharset;  // of the requested part, when it named one
  std::vector<MimePart> attachments;
  int htmlPart = -1;  // index of the HTML alternative of the text
  bool opened = false;
};

// From, To, Cc, Subject and Date of a header, decoded and converted.
void ReadSummaryHeaders(std::string_view header, MessageSummary* summary);

// Parses a stored message text. `part` -1 gives the display view (the text
// part, the HTML alternative, the attachments); a part number gives that
// part decoded by its transfer encoding, or for an enclosed message that
// message's headers and text. nullopt for a part number out of range.
std::optional<MessageSummary> ParseMessage(std::string_view text, int part);

// ParseMessage over a message of the user's mail box, marking the message
// opened. nullopt when the user or message id is not a mail number, the
// message does not exist, or the part number is out of range.
std::optional<MessageSummary> ReadMessage(const RequestContext& ctx, std::string_view userId,
                                          std::string_view messageId, int part);

// A part number from a request: -1 or 0..kMaxMimeParts-1 written in decimal;
// nullopt for anything else.
std::optional<int> PartNumber(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_MAIL_MESSAGE_H_
