// Reading the Internet message format: header fields, encoded words,
// addresses, dates, content headers, transfer encodings and the leaf parts
// of multipart bodies. Everything here works on the bytes of one message as
// stored (lines ending in a single line feed) and never reads past the end
// of the text it is given, however the text is damaged.
#ifndef CORVANE_MAIL_MIME_H_
#define CORVANE_MAIL_MIME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ParsedDate {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct MailAddress {
  std::string address;
  std::optional<std::string> name;  // Shift_JIS once decoded by the caller
};

// How a leaf part is shown.
enum MimeKind {
  kMimeText = 0,     // plain text
  kMimeHtml = 1,     // the HTML alternative of the text
  kMimeOther = 2,    // attachment-like
  kMimeMessage = 3,  // an enclosed message (message/rfc822)
};

struct MimePart {
  // The file name (decoded, Shift_JIS); for an enclosed message without one
  // its Subject. Parts without a name are never offered as attachments.
  std::optional<std::string> name;
  std::string transferEncoding;
  std::string content;  // the part's body exactly as stored
  int kind = kMimeOther;
  int index = 0;        // position in the message's part list
  std::string charset;  // of a text part; empty when not given
};

// What the content header fields of one entity say. Types and subtypes are
// compared without regard to case; the main type is kept in lower case.
struct ContentHeaders {
  std::string mainType;
  std::string subtype;
  std::string charset;
  std::string boundary;  // "--" and the boundary parameter; empty when none
  std::string transferEncoding;
  std::string fileName;  // decoded, Shift_JIS
};

// A message may not split into more leaf parts than this.
constexpr int kMaxMimeParts = 256;

// The unfolded value of a header field (`field` with its colon, e.g.
// "Subject:"), found at the start of a line regardless of case; a folded
// line keeps the space or TAB where it was folded. Empty when absent.
std::string HeaderValue(std::string_view header, std::string_view field);

// Decodes the ISO-2022-JP B encoded words of a header value (the result is
// still ISO-2022-JP bytes). Words in other charsets or in Q encoding stay
// as written; white space between two encoded words is dropped.
std::string DecodeHeaderWords(std::string_view text);
// DecodeHeaderWords, then converted to Shift_JIS.
std::string DecodeHeaderText(std::string_view text);

// One address with its display name ("Name <a@b>", "a@b (Name)",
// "\"Name\" <a@b>" or a bare address). The name is null when empty; it is
// not decoded here.
MailAddress ParseAddress(std::string_view text);
// The addresses of a To or Cc value, split at commas and semicolons outside
// quoted strings and comments; pieces without "@" are left out.
std::vector<MailAddress> SplitAddressList(std::string_view text);

// A Date value ("Fri, 14 Dec 2001 10:20:30 +0900"); nullopt when invalid.
// The time zone is not read: dates compare as written.
std::optional<ParsedDate> MailDateParse(std::string_view text);
// Positive when a is later than b, negative when earlier, 0 when equal.
long long MailDateDiff(const ParsedDate& a, const ParsedDate& b);

std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text);
// By a Content-Transfer-Encoding value: quoted-printable and base64 are
// decoded, anything else is returned as it is.
std::string DecodeTransfer(std::string_view content, std::string_view encoding);

// The header ends at the first empty line: `header` is the text up to and
// including the line feed before it, `body` everything after it. Without an
// empty line the whole text is header and the body is empty.
void SplitHeaderBody(std::string_view text, std::string_view* header, std::string_view* body);

ContentHeaders ReadContentHeaders(std::string_view header);

// Appends the leaf parts of one entity (header and body) to `parts`,
// descending into multiparts.
void ParseEntity(std::string_view text, std::vector<MimePart>* parts);

// Cuts a multipart body at `boundary` and appends the leaf parts of every
// piece (the preamble first). A multipart that is not "alternative" turns its
// own HTML parts into attachment-like ones. False when the closing delimiter
// is missing; the parts found up to the end of the text are kept all the same.
bool ParseMultipartBody(std::string_view body, const ContentHeaders& headers, std::vector<MimePart>* parts);

// Byte-wise comparison of two Shift_JIS texts (a two-byte character orders
// by both its bytes): <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);

// Case-insensitive ASCII helpers.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace corvane

#endif  // CORVANE_MAIL_MIME_H_
