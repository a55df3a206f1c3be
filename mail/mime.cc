#include "mail/mime.h"

#include <cstring>

#include "storage/japanese.h"
#include "storage/text.h"

namespace corvane {
namespace {

constexpr size_t kTypeLimit = 255;
constexpr size_t kEncodingLimit = 63;
// Multiparts nested deeper than this are read as one leaf, so that a
// hostile message cannot exhaust the stack.
constexpr int kMaxNesting = 32;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Drops blanks and the characters of `front` from the start, blanks and the
// characters of `back` from the end.
std::string_view Strip(std::string_view s, char front, char back) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == front)) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == back)) s.remove_suffix(1);
  return s;
}

// Where a header field's value ends: the first line feed that does not
// start a folded line, or the end of the text.
size_t ValueEnd(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\n' && !(i + 1 < text.size() && IsBlank(text[i + 1]))) return i;
  }
  return text.size();
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Date values are cut into tokens at these (a folded value keeps a TAB).
bool IsDateSeparator(char c) { return c == ' ' || c == '\t' || c == ':' || c == '+'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The integer at the start of a token (an optional sign, then digits);
// 0 when there is none. Large values are held at a bound instead of
// overflowing.
int LeadingInt(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (value < 100000000) value = value * 10 + (s[i] - '0');
  }
  return static_cast<int>(negative ? -value : value);
}

// Reads a value of the "name" rule starting right after the word "name":
// skips '=' and spaces; a double quote opens a value that runs to the next
// one, otherwise the value runs to a space or ';'. Folded lines are joined.
// Returns the position after the value.
size_t ReadNameValue(std::string_view v, size_t q, std::string* out) {
  while (q < v.size() && (v[q] == '=' || v[q] == ' ')) ++q;
  bool quoted = q < v.size() && v[q] == '"';
  if (quoted) ++q;
  std::string raw;
  while (q < v.size()) {
    char c = v[q];
    if (c == '\n') {
      if (q + 1 < v.size() && IsBlank(v[q + 1])) {
        q += 2;
        continue;
      }
      break;
    }
    if (quoted ? c == '"' : (c == ' ' || c == ';')) break;
    raw += c;
    ++q;
  }
  if (quoted && q < v.size() && v[q] == '"') ++q;
  std::string name = DecodeHeaderText(raw);
  CutText(name, static_cast<int>(kTypeLimit));
  *out = std::move(name);
  return q;
}

// Copies from `q` up to the first of `stops` (or the end), at most `limit`
// bytes; returns the position reached.
size_t ReadToken(std::string_view v, size_t q, std::string_view stops, size_t limit, std::string* out) {
  std::string token;
  while (q < v.size() && stops.find(v[q]) == std::string_view::npos) {
    if (token.size() < limit) token += v[q];
    ++q;
  }
  *out = std::move(token);
  return q;
}

bool NameRuleApplies(const ContentHeaders& h) {
  return !h.mainType.empty() && h.mainType != "multipart" && h.fileName.empty();
}

void ScanContentType(std::string_view v, ContentHeaders* h) {
  static constexpr const char* kMainTypes[] = {"text",        "image",     "audio",  "video",
                                               "application", "multipart", "message"};
  size_t q = 0;
  while (q < v.size()) {
    std::string_view rest = v.substr(q);
    if (h->mainType.empty()) {
      bool matched = false;
      for (const char* word : kMainTypes) {
        if (!StartsWithNoCase(rest, word)) continue;
        h->mainType = word;
        q += std::strlen(word);
        if (q < v.size() && v[q] == '/') q = ReadToken(v, q + 1, " ;\n\t\r", kTypeLimit, &h->subtype);
        matched = true;
        break;
      }
      if (matched) continue;
    }
    if (h->mainType == "text" && StartsWithNoCase(rest, "charset=")) {
      q += 8;
      while (q < v.size() && (v[q] == '"' || v[q] == ' ')) ++q;
      std::string charset;
      q = ReadToken(v, q, "\" \n;", kTypeLimit, &charset);
      if (h->charset.empty()) h->charset = charset;
      continue;
    }
    if (h->mainType == "multipart" && StartsWithNoCase(rest, "boundary=")) {
      q += 9;
      bool quoted = false;
      while (q < v.size() && (v[q] == '"' || v[q] == ' ')) quoted |= v[q++] == '"';
      std::string value;
      q = ReadToken(v, q, quoted ? std::string_view("\"\n;") : std::string_view("\" \n;"), kTypeLimit, &value);
      // An empty boundary would cut the body at every "--".
      if (h->boundary.empty() && !value.empty()) h->boundary = "--" + value;
      continue;
    }
    if (NameRuleApplies(*h) && StartsWithNoCase(rest, "name")) {
      q = ReadNameValue(v, q + 4, &h->fileName);
      continue;
    }
    ++q;
  }
}

void ScanDisposition(std::string_view v, ContentHeaders* h) {
  size_t q = 0;
  while (q < v.size()) {
    if (NameRuleApplies(*h) && StartsWithNoCase(v.substr(q), "name")) {
      q = ReadNameValue(v, q + 4, &h->fileName);
      continue;
    }
    ++q;
  }
}

MimePart LeafPart(const ContentHeaders& h, std::string_view body) {
  MimePart part;
  part.transferEncoding = h.transferEncoding;
  part.content = std::string(body);
  part.charset = h.charset;
  if (h.mainType != "text") {
    part.kind = kMimeOther;
  } else {
    part.kind = StartsWithNoCase(h.subtype, "html") ? kMimeHtml : kMimeText;
  }
  if (!h.fileName.empty()) {
    part.name = h.fileName;
  } else if (EqualsNoCase(h.subtype, "rfc822")) {
    std::string_view header, inner;
    SplitHeaderBody(body, &header, &inner);
    part.name = DecodeHeaderText(HeaderValue(header, "Subject:"));
    part.kind = kMimeMessage;
  }
  return part;
}

bool ParseMultipartAt(std::string_view body, const ContentHeaders& headers, int depth,
                      std::vector<MimePart>* parts);

// One piece between two boundaries. A leaf is a direct child of `parent`:
// outside an alternative (or the related group that stands in for one) an
// HTML part is just another attachment.
void ParsePiece(std::string_view piece, const ContentHeaders& parent, int depth, std::vector<MimePart>* parts) {
  if (parts->size() >= static_cast<size_t>(kMaxMimeParts)) return;
  std::string_view header, body;
  SplitHeaderBody(piece, &header, &body);
  ContentHeaders h = ReadContentHeaders(header);
  if (!h.boundary.empty() && depth < kMaxNesting) {
    ParseMultipartAt(body, h, depth + 1, parts);
    return;
  }
  MimePart part = LeafPart(h, body);
  if (part.kind == kMimeHtml && !EqualsNoCase(parent.subtype, "alternative") &&
      !EqualsNoCase(parent.subtype, "related")) {
    part.kind = kMimeOther;
  }
  parts->push_back(std::move(part));
}

bool ParseMultipartAt(std::string_view body, const ContentHeaders& headers, int depth,
                      std::vector<MimePart>* parts) {
  const std::string& boundary = headers.boundary;
  size_t start = 0;
  size_t from = 0;
  bool seen = false;
  while (parts->size() < static_cast<size_t>(kMaxMimeParts)) {
    size_t at = body.find(boundary, from);
    if (at == std::string_view::npos) break;
    seen = true;
    ParsePiece(body.substr(start, at - start), headers, depth, parts);
    size_t after = at + boundary.size();
    if (body.substr(after, 2) == "--") {
      size_t end = after + 2;
      while (end < body.size() && IsBlank(body[end])) ++end;
      if (end >= body.size() || body[end] == '\n' || body[end] == '\r') return true;
    }
    // The next piece begins on the line after the boundary (blanks that
    // pad the boundary line are skipped with it).
    size_t lineEnd = body.find('\n', after);
    start = lineEnd == std::string_view::npos ? body.size() : lineEnd + 1;
    from = start;
  }
  if (parts->size() >= static_cast<size_t>(kMaxMimeParts)) return false;
  // No closing delimiter (a message cut short): what follows the last
  // boundary is still a part, and a body without any boundary is read as
  // plain text, so that nothing received is hidden.
  if (seen) {
    if (start < body.size()) ParsePiece(body.substr(start), headers, depth, parts);
  } else {
    MimePart text;
    text.content = std::string(body);
    text.kind = kMimeText;
    parts->push_back(std::move(text));
  }
  return false;
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (r != 0) return r;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string HeaderValue(std::string_view header, std::string_view field) {
  size_t n = header.size();
  size_t p = 0;
  while (p < n && !StartsWithNoCase(header.substr(p), field)) {
    size_t lineEnd = header.find('\n', p);
    p = lineEnd == std::string_view::npos ? n : lineEnd + 1;
  }
  if (p < n) {
    size_t q = p + field.size();
    while (q < n && header[q] == ' ') ++q;
    std::string value;
    for (; q < n; ++q) {
      if (header[q] == '\n') {
        if (q + 1 < n && IsBlank(header[q + 1])) continue;  // a folded line
        break;
      }
      value += header[q];
    }
    return value;
  }
  return std::string();
}

std::string DecodeHeaderWords(std::string_view text) {
  static constexpr std::string_view kOpen = "=?ISO-2022-JP?B?";
  std::string out;
  // Where the last encoded word ended in `out`, while only white space has
  // followed it: white space between two encoded words is not part of the
  // text (a long subject is folded between its words).
  bool afterWord = false;
  size_t wordEnd = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (StartsWithNoCase(text.substr(i), kOpen)) {
      size_t close = text.find("?=", i + kOpen.size());
      if (close != std::string_view::npos) {
        if (afterWord) out.resize(wordEnd);
        out += DecodeBase64(text.substr(i + kOpen.size(), close - i - kOpen.size()));
        afterWord = true;
        wordEnd = out.size();
        i = close + 2;
        continue;
      }
    }
    char c = text[i++];
    if (!IsBlank(c) && c != '\n' && c != '\r') afterWord = false;
    out += c;
  }
  return out;
}

std::string DecodeHeaderText(std::string_view text) { return ToShiftJis(DecodeHeaderWords(text)); }

MailAddress ParseAddress(std::string_view text) {
  MailAddress result;
  size_t open = text.find_first_of("(<\"");
  if (open == std::string_view::npos) {
    result.address = std::string(TrimBlanks(text));
    return result;
  }
  char opener = text[open];
  char closer = opener == '(' ? ')' : opener == '<' ? '>' : '"';
  size_t close = text.rfind(closer);
  std::string_view before = text.substr(0, open);
  std::string_view inner, after;
  if (close == std::string_view::npos || close <= open) {
    inner = text.substr(open + 1);
  } else {
    inner = text.substr(open + 1, close - open - 1);
    after = text.substr(close + 1);
  }
  // The other half is whichever side of the bracket holds more text.
  std::string_view other = after.size() >= before.size() ? after : before;
  std::string_view address, name;
  if (opener == '<') {
    address = inner;
    name = Strip(other, '(', ')');
  } else {
    name = inner;
    address = Strip(other, '<', '>');
  }
  result.address = std::string(TrimBlanks(address));
  std::string plain;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\') {
      if (++i >= name.size()) break;
    }
    plain += name[i];
  }
  if (!plain.empty()) result.name = std::move(plain);
  return result;
}

std::vector<MailAddress> SplitAddressList(std::string_view text) {
  std::vector<MailAddress> list;
  auto take = [&](std::string_view piece) {
    MailAddress a = ParseAddress(piece);
    if (!a.address.empty() && a.address.find('@') != std::string::npos) list.push_back(std::move(a));
  };
  enum { kNormal, kQuoted, kComment } state = kNormal;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool escaped = i > 0 && text[i - 1] == '\\';
    switch (state) {
      case kNormal:
        if (c == '"' && !escaped) {
          state = kQuoted;
        } else if (c == '(') {
          state = kComment;
        } else if (c == ',' || c == ';') {
          take(text.substr(start, i - start));
          start = i + 1;
        }
        break;
      case kQuoted:
        if (c == '"' && !escaped) state = kNormal;
        break;
      case kComment:
        if (c == ')') state = kNormal;
        break;
    }
  }
  take(text.substr(start));
  return list;
}

std::optional<ParsedDate> MailDateParse(std::string_view text) {
  if (text.size() > 50) text = text.substr(0, 49);
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDateSeparator(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsDateSeparator(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  if (tokens.empty()) return std::nullopt;
  ParsedDate d;
  size_t next = 0;
  int first = LeadingInt(tokens[0]);
  if (first >= 1 && first <= 31) {
    d.day = first;
    next = 1;
  } else {
    if (tokens.size() < 2) return std::nullopt;
    d.day = LeadingInt(tokens[1]);
    next = 2;
  }
  if (tokens.size() < next + 5) return std::nullopt;
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    if (StartsWithNoCase(tokens[next], kMonths[m])) d.month = m + 1;
  }
  if (d.month == 0) return std::nullopt;
  d.year = LeadingInt(tokens[next + 1]);
  d.hour = LeadingInt(tokens[next + 2]);
  d.minute = LeadingInt(tokens[next + 3]);
  d.second = LeadingInt(tokens[next + 4]);
  if (d.year >= 0 && d.year < 50) {
    d.year += 2000;
  } else if (d.year >= 50 && d.year < 100) {
    d.year += 1900;
  }
  if (d.year < 1950 || d.year >= 2050 || d.day < 1 || d.day > 31 || d.hour < 0 || d.hour >= 24 || d.minute < 0 ||
      d.minute >= 60 || d.second < 0 || d.second >= 60) {
    return std::nullopt;
  }
  return d;
}

long long MailDateDiff(const ParsedDate& a, const ParsedDate& b) {
  long long v = a.year - b.year;
  v = v * 12 + (a.month - b.month);
  v = v * 32 + (a.day - b.day);
  v = v * 24 + (a.hour - b.hour);
  v = v * 60 + (a.minute - b.minute);
  v = v * 60 + (a.second - b.second);
  return v;
}

std::string DecodeBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r') clean += c;
  }
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (size_t i = 0; i + 4 <= clean.size(); i += 4) {
    int v0 = Base64Value(clean[i]), v1 = Base64Value(clean[i + 1]);
    int v2 = Base64Value(clean[i + 2]), v3 = Base64Value(clean[i + 3]);
    if (v0 < 0 || v1 < 0) break;
    out += static_cast<char>((v0 << 2) | (v1 >> 4));
    if (v2 < 0) break;
    out += static_cast<char>(((v1 & 15) << 4) | (v2 >> 2));
    if (v3 < 0) break;
    out += static_cast<char>(((v2 & 3) << 6) | v3);
  }
  return out;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '=') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\n') {  // soft line break
      i += 2;
      continue;
    }
    if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (byte != '\r') out += byte;
      i += 3;
      continue;
    }
    // "=" that starts no escape is kept as it is.
    out += c;
    ++i;
  }
  return out;
}

std::string DecodeTransfer(std::string_view content, std::string_view encoding) {
  if (StartsWithNoCase(encoding, "quoted-printable")) return DecodeQuotedPrintable(content);
  if (StartsWithNoCase(encoding, "base64")) return DecodeBase64(content);
  return std::string(content);
}

void SplitHeaderBody(std::string_view text, std::string_view* header, std::string_view* body) {
  // A part that starts with its empty line has no header at all.
  if (!text.empty() && text.front() == '\n') {
    *header = std::string_view();
    *body = text.substr(1);
    return;
  }
  size_t blank = text.find("\n\n");
  if (blank == std::string_view::npos || blank + 2 >= text.size()) {
    *header = text;
    *body = std::string_view();
    return;
  }
  *header = text.substr(0, blank + 1);
  *body = text.substr(blank + 2);
}

ContentHeaders ReadContentHeaders(std::string_view header) {
  ContentHeaders h;
  // Content-Disposition is read after the whole header: its file name needs
  // the main type, and some mailers write the disposition first.
  std::vector<std::string_view> dispositions;
  size_t p = 0;
  while (p < header.size()) {
    std::string_view rest = header.substr(p);
    if (StartsWithNoCase(rest, "Content-Type:")) {
      size_t start = p + 13, end = ValueEnd(header, start);
      ScanContentType(header.substr(start, end - start), &h);
      p = end;
    } else if (StartsWithNoCase(rest, "Content-Transfe")) {
      size_t end = ValueEnd(header, p);
      size_t colon = header.find(':', p);
      if (colon != std::string_view::npos && colon < end) {
        size_t q = colon + 1;
        while (q < end && IsBlank(header[q])) ++q;
        std::string encoding;
        ReadToken(header.substr(0, end), q, "\n; \t\r", kEncodingLimit, &encoding);
        if (h.transferEncoding.empty()) h.transferEncoding = encoding;
      }
      p = end;
    } else if (StartsWithNoCase(rest, "Content-Disposition:")) {
      size_t start = p + 20, end = ValueEnd(header, start);
      dispositions.push_back(header.substr(start, end - start));
      p = end;
    } else {
      ++p;
    }
  }
  for (std::string_view value : dispositions) ScanDisposition(value, &h);
  return h;
}

void ParseEntity(std::string_view text, std::vector<MimePart>* parts) {
  if (parts->size() >= static_cast<size_t>(kMaxMimeParts)) return;
  std::string_view header, body;
  SplitHeaderBody(text, &header, &body);
  ContentHeaders h = ReadContentHeaders(header);
  if (h.boundary.empty()) {
    parts->push_back(LeafPart(h, body));
  } else {
    ParseMultipartAt(body, h, 1, parts);
  }
}

bool ParseMultipartBody(std::string_view body, const ContentHeaders& headers, std::vector<MimePart>* parts) {
  return ParseMultipartAt(body, headers, 0, parts);
}

}  // namespace corvane
