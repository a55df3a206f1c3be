/*
 * Turns a stored message text into a MessageSummary for the pages. ParseMessage splits header from
 * body and fills the summary fields. It then builds one of three results: the text of a
 * single-part message, the display view of a multipart one (ChooseDisplay), or one requested part,
 * decoded. ReadMessage loads the text from the user's mail box, marks it opened and stamps the id.
 * PartNumber checks a part number taken from a request.
 */
#include "mail/message.h"

#include <algorithm>

#include "mail/store.h"
#include "storage/japanese.h"

namespace corvane {
namespace {

// Names are decoded into Shift_JIS; addresses are kept as they are.
std::vector<MailAddress> DecodedAddresses(std::string_view value) {
  std::vector<MailAddress> list = SplitAddressList(value);
  for (MailAddress& a : list) {
    if (a.name) a.name = DecodeHeaderText(*a.name);
  }
  return list;
}

// Text for the message window: transfer-decoded when it is text (a body in
// base64 or quoted-printable would otherwise show as its encoding), carriage
// returns dropped, converted to Shift_JIS.
std::string DisplayText(std::string_view content, std::string_view encoding, bool decode) {
  // Non-text parts keep their transfer encoding; only carriage returns are dropped.
  std::string text = decode ? DecodeTransfer(content, encoding) : std::string(content);
  std::erase(text, '\r');
  return ToShiftJis(text);
}

bool IsTextKind(int kind) { return kind == kMimeText || kind == kMimeHtml; }

// The display view of a multipart message from its leaf parts.
void ChooseDisplay(std::vector<MimePart>& parts, MessageSummary* s) {
  if (parts.empty()) return;
  // parts.size() means nothing is chosen yet: the first text part, else the first part with
  // content, else part 0.
  size_t main = parts.size();
  for (size_t i = 0; i < parts.size() && main == parts.size(); ++i) {
    if (parts[i].kind == kMimeText) main = i;
  }
  for (size_t i = 0; i < parts.size() && main == parts.size(); ++i) {
    if (!parts[i].content.empty()) main = i;
  }
  if (main == parts.size()) main = 0;
  const MimePart& text = parts[main];
  s->body = DisplayText(text.content, text.transferEncoding, IsTextKind(text.kind));
  s->bodyCharset = text.charset;
  s->htmlPart = -1;
  // An HTML part next to the text is its alternative; when both neighbours are HTML, the one after
  // wins, because it is assigned last.
  if (main > 0 && parts[main - 1].kind == kMimeHtml) s->htmlPart = static_cast<int>(main - 1);
  if (main + 1 < parts.size() && parts[main + 1].kind == kMimeHtml) s->htmlPart = static_cast<int>(main + 1);
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only named parts other than the chosen text become attachments; they are moved out of parts,
    // and index keeps their position for a later part request.
    if (i == main || !parts[i].name) continue;
    parts[i].index = static_cast<int>(i);
    s->attachments.push_back(std::move(parts[i]));
  }
}

}  // namespace

void ReadSummaryHeaders(std::string_view header, MessageSummary* s) {
  s->subject = DecodeHeaderText(HeaderValue(header, "Subject:"));
  s->date = MailDateParse(HeaderValue(header, "Date:"));
  MailAddress from = ParseAddress(HeaderValue(header, "From:"));
  s->fromAddress = std::move(from.address);
  s->fromName = from.name ? std::optional<std::string>(DecodeHeaderText(*from.name)) : std::nullopt;
  s->to = DecodedAddresses(HeaderValue(header, "To:"));
  s->cc = DecodedAddresses(HeaderValue(header, "Cc:"));
}

std::optional<MessageSummary> ParseMessage(std::string_view text, int part) {
  MessageSummary s;
  std::string_view header, body;
  SplitHeaderBody(text, &header, &body);
  ReadSummaryHeaders(header, &s);
  s.content = ReadContentHeaders(header);

  if (s.content.boundary.empty()) {
    // A single part is its own text, whatever part number is asked for.
    bool isText = s.content.mainType.empty() || s.content.mainType == "text";
    s.body = DisplayText(body, s.content.transferEncoding, isText);
    s.bodyCharset = s.content.charset;
    return s;
  }
  // A multipart message with an empty body has no body and no attachments.
  if (body.empty()) return s;

  std::vector<MimePart> parts;
  ParseMultipartBody(body, s.content, &parts);

  if (part >= 0) {
    // Part numbers count the leaf parts that ParseMultipartBody produced, in order.
    if (static_cast<size_t>(part) >= parts.size()) return std::nullopt;
    MimePart& p = parts[static_cast<size_t>(part)];
    std::string decoded = DecodeTransfer(p.content, p.transferEncoding);
    if (p.kind != kMimeMessage) {
      // A requested part is returned transfer-decoded only: no Shift_JIS conversion, and carriage
      // returns are kept.
      s.body = std::move(decoded);
      s.bodyCharset = p.charset;
      return s;
    }
    // An enclosed message shows as a message of its own: its headers and
    // its text (its attachments cannot be addressed from here).
    std::optional<MessageSummary> inner = ParseMessage(decoded, -1);
    s.fromAddress = inner->fromAddress;
    s.fromName = inner->fromName;
    s.to = inner->to;
    s.cc = inner->cc;
    s.subject = inner->subject;
    s.date = inner->date;
    s.body.reset();
    std::string_view innerHeader, innerBody;
    SplitHeaderBody(decoded, &innerHeader, &innerBody);
    // Without a body, the outer body stays reset rather than taking the inner result.
    if (!innerBody.empty()) s.body = inner->body;
    s.bodyCharset = inner->bodyCharset;
    return s;
  }
  ChooseDisplay(parts, &s);
  return s;
}

std::optional<MessageSummary> ReadMessage(const RequestContext& ctx, std::string_view userId,
                                          std::string_view messageId, int part) {
  std::optional<MailBox> box = UserMailBox(ctx, userId);
  if (!box || !IsMailNumber(messageId)) return std::nullopt;
  std::optional<Record> record = ReadMessageRecord(*box, messageId);
  if (!record) return std::nullopt;
  std::string text = record->GetOr("mail");
  // Only a record that holds message text is marked opened; opened is still reported true below.
  if (record->Has("mail")) MarkOpened(*box, messageId, *record);
  std::optional<MessageSummary> summary = ParseMessage(text, part);
  if (summary) {
    summary->id = std::string(messageId);
    summary->opened = true;
  }
  return summary;
}

std::optional<int> PartNumber(std::string_view text) {
  if (text == "-1") return -1;
  // Up to three digits are accepted, so leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // The largest accepted value is kMaxMimeParts - 1.
  if (n >= kMaxMimeParts) return std::nullopt;
  return n;
}

}  // namespace corvane
