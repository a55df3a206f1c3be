/*
 * Turns the CGI input into form fields. ReadQueryString parses QUERY_STRING into ctx.query.
 * ReadBody reads CONTENT_LENGTH bytes of standard input and, by CONTENT_TYPE, hands them to
 * ParseUrlEncoded (into ctx.post) or to ParseMultipart (into ctx.post and ctx.upload). Every name
 * and value is decoded, then passed through ToShiftJis. Both parsers carry a flag from field to
 * field: once a field whose name begins with "notgtlt" is stored, later values keep decoded '<'
 * and '>' instead of turning them into entities, so the order of fields in the request matters.
 */
#include "cgi/cgi_input.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "storage/japanese.h"

namespace corvane {
namespace {

// An invalid hex digit counts as 0, so "%G1" decodes to the byte 0x01 instead of failing.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Escapes only the angle brackets and folds CR LF, as UrlDecode does for
// escaped bytes: multipart field data arrives unescaped, so '+' and '%' in it
// are the user's own characters and must stay as typed.
std::string DecodeRawField(std::string_view text, bool keepAngles) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    // A CR directly followed by LF collapses into one LF, so "a\r\nb" gives "a\nb".
    if (c == '\n' && !out.empty() && out.back() == '\r') {
      out.back() = '\n';
      continue;
    }
    if (!keepAngles && c == '<') {
      out += "&lt;";
    } else if (!keepAngles && c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  // A lone CR at the very end also becomes LF.
  if (!out.empty() && out.back() == '\r') out.back() = '\n';
  return out;
}

// Position just after the last of the path separators a browser may send in
// a file name, scanning character-wise so that the second byte of a
// Shift_JIS character (which can be '\\') is never taken for one. Half-width
// katakana (0xA1-0xDF) are single bytes: the byte after one is a character
// of its own.
size_t BaseNameStart(std::string_view name, bool* found) {
  static const char kSeparators[] = "/\\+$():^";
  size_t start = 0;
  *found = false;
  for (size_t i = 0; i < name.size(); i++) {
    unsigned char c = name[i];
    // A Shift_JIS lead byte: its trail byte is skipped too, since it may equal '\\' (0x5C).
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      i++;
      continue;
    }
    // strchr would match the string's terminating NUL, hence the c != 0 test.
    if (c != 0 && std::strchr(kSeparators, c)) {
      start = i + 1;
      *found = true;
    }
  }
  // 0 when no separator was found, so the whole name is kept; C:\docs\a.txt yields 8, the start of
  // "a.txt".
  return start;
}

std::string ContentTypeOf(std::string_view baseName) {
  size_t dot = baseName.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : baseName.substr(dot + 1);
  std::string type = "application/octet-stream";
  // Extensions are matched by prefix and case-sensitively: "photo.jpg" gives image/jpeg, while
  // "photo.JPG" stays application/octet-stream.
  if (StartsWith(ext, "jpeg") || StartsWith(ext, "jpg")) type = "image/jpeg";
  if (StartsWith(ext, "mpeg") || StartsWith(ext, "mpg")) type = "video/mpeg";
  if (StartsWith(ext, "txt")) type = "text/plain";
  return type;
}

// The value of a header parameter such as name= or filename=, after an
// optional double quote, up to one of `stops`.
std::string_view ParamValue(std::string_view headers, size_t at, std::string_view stops) {
  // Only one opening quote is skipped; the closing quote is among the callers' stop characters.
  if (at < headers.size() && headers[at] == '"') at++;
  size_t end = at;
  while (end < headers.size() && stops.find(headers[end]) == std::string_view::npos) end++;
  return headers.substr(at, end - at);
}

}  // namespace

std::string UrlDecode(std::string_view text, bool keepAngles) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
      continue;
    }
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 2 >= text.size()) break;  // fewer than two characters left: drop the rest
    // Example: "%3C" gives 3*16+12 = 60, the byte '<', which becomes "&lt;" unless keepAngles is
    // set.
    char decoded = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
    if (!out.empty() && out.back() == '\r') {
      out.back() = '\n';  // an escaped CR LF becomes one line feed
      continue;
    }
    if (!keepAngles && decoded == '<') {
      out += "&lt;";
    } else if (!keepAngles && decoded == '>') {
      out += "&gt;";
    } else {
      out += decoded;
    }
  }
  if (!out.empty() && out.back() == '\r') out.back() = '\n';
  return out;
}

void ParseUrlEncoded(std::string_view text, FormData& target) {
  // The count of '=' caps the number of pairs taken.
  size_t pairs = 0;
  for (char c : text)
    if (c == '=') pairs++;
  bool keepAngles = false;
  size_t pos = 0;
  for (size_t taken = 0; taken < pairs && pos < text.size(); taken++) {
    size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) break;
    // A value runs to the next '&' or to the end; text without '=' joins the following name, so
    // "a&b=1" stores the name "a&b".
    size_t amp = text.find('&', eq + 1);
    size_t end = amp == std::string_view::npos ? text.size() : amp;
    std::string_view name = text.substr(pos, eq - pos);
    std::string_view value = text.substr(eq + 1, end - eq - 1);
    target.Set(ToShiftJis(UrlDecode(name, false)), ToShiftJis(UrlDecode(value, keepAngles)));
    // The switch takes effect from the next pair on; the "notgtlt" field's own value is still
    // escaped.
    if (StartsWith(name, "notgtlt")) keepAngles = true;
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }
}

void ParseMultipart(std::string_view body, std::string_view contentType, RequestContext& ctx) {
  // rfind takes the last "boundary=" in the header.
  size_t b = contentType.rfind("boundary=");
  if (b == std::string_view::npos) return;
  // 9 is the length of "boundary="; quotes before the value are skipped, and the value ends at a
  // comma, CR, LF or quote.
  size_t v = b + 9;
  while (v < contentType.size() && contentType[v] == '"') v++;
  size_t ve = v;
  while (ve < contentType.size() && std::string_view(",\r\n\"").find(contentType[ve]) == std::string_view::npos)
    ve++;
  const std::string delimiter = "--" + std::string(contentType.substr(v, ve - v));
  // A part's data ends before the CR LF that precedes the next delimiter, so that line break is
  // not part of the value.
  const std::string closing = "\r\n" + delimiter;

  // Text before the first delimiter is ignored; without any delimiter no field is stored.
  size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return;
  pos += delimiter.size();
  bool keepAngles = false;

  while (pos < body.size()) {
    // Part headers end at the first blank line.
    size_t crlf = body.find("\r\n\r\n", pos), lf = body.find("\n\n", pos);
    size_t headEnd, dataStart;
    // Whichever blank line comes first wins, so parts with bare LF line ends are read too.
    if (crlf != std::string_view::npos && (lf == std::string_view::npos || crlf < lf)) {
      headEnd = crlf;
      dataStart = crlf + 4;
    } else if (lf != std::string_view::npos) {
      headEnd = lf;
      dataStart = lf + 2;
    } else {
      // Headers without a blank line end the parse; fields already stored stay.
      return;
    }
    std::string_view headers = body.substr(pos, headEnd - pos);
    std::string_view fieldName, fileName;
    bool haveFileName = false;
    for (size_t i = 0; (i = headers.find("name=", i)) != std::string_view::npos; i += 5) {
      // A "name=" right after an 'e' is used only if it completes "filename="; otherwise it is
      // skipped instead of being read as the field name.
      if (i > 0 && headers[i - 1] == 'e') {
        // "filename=": spaces belong to the file name.
        if (i >= 4 && headers.substr(i - 4, 9) == "filename=") {
          fileName = ParamValue(headers, i + 5, std::string_view("\r\n\"\0", 4));
          haveFileName = true;
        }
        continue;
      }
      // A later "name=" overwrites an earlier one; unlike a file name, a field name also stops at
      // a space.
      fieldName = ParamValue(headers, i + 5, std::string_view("\r\n \"\0", 5));
    }

    size_t dataEnd = body.find(closing, dataStart);
    // Without a closing delimiter the part runs to the end of the body and is the last.
    bool last = dataEnd == std::string_view::npos;
    std::string_view data = body.substr(dataStart, (last ? body.size() : dataEnd) - dataStart);

    if (!fieldName.empty()) {
      if (haveFileName) {
        // A file part with an empty file name or no data leaves ctx.upload untouched; each stored
        // file replaces any earlier one.
        if (!fileName.empty() && !data.empty()) {
          std::string decoded = ToShiftJis(UrlDecode(fileName, false));
          bool found;
          size_t start = BaseNameStart(decoded, &found);
          UploadedFile file;
          // With no separator found, the file name is kept as sent, undecoded.
          file.fileName = found ? decoded.substr(start) : std::string(fileName);
          file.contentType = ContentTypeOf(file.fileName);
          file.data.assign(data);
          ctx.upload = std::move(file);
        }
      } else {
        ctx.post.Set(ToShiftJis(UrlDecode(fieldName, false)), ToShiftJis(DecodeRawField(data, keepAngles)));
        if (StartsWith(fieldName, "notgtlt")) keepAngles = true;
      }
    }
    if (last) return;
    pos = dataEnd + closing.size();
    // Stops when fewer than two bytes follow the delimiter or when they are "--", the mark of the
    // final delimiter.
    if (pos + 2 > body.size() || body.substr(pos, 2) == "--") return;
  }
}

int ReadQueryString(RequestContext& ctx) {
  const char* qs = std::getenv("QUERY_STRING");
  // Without QUERY_STRING, ctx.query stays empty; this function always returns 0.
  if (qs) ParseUrlEncoded(qs, ctx.query);
  return 0;
}

int ReadBody(RequestContext& ctx) {
  const char* lengthText = std::getenv("CONTENT_LENGTH");
  // A missing CONTENT_LENGTH means no body under Apache, but error -1 elsewhere.
  if (!lengthText) return ctx.isApache ? 0 : -1;
  const char* type = std::getenv("CONTENT_TYPE");
  const bool multipart = type && std::strncmp(type, "multipart", 9) == 0;
  long length = std::strtol(lengthText, nullptr, 10);
  // A negative or non-numeric length counts as 0.
  if (length < 0) length = 0;
  // The limit depends on the type: 20000 bytes of URL-encoded data give -2, while multipart bodies
  // are accepted up to 1999999.
  if (length > (multipart ? kMaxMultipartBody : kMaxUrlEncodedBody)) return multipart ? -12 : -2;

  std::string body(static_cast<size_t>(length), '\0');
  size_t got = 0;
  // read may return fewer bytes than asked, so it loops until the length is filled, the input ends
  // or read fails.
  while (got < body.size()) {
    ssize_t n = read(0, body.data() + got, body.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // A body shorter than CONTENT_LENGTH is refused whole (-14 or -4) instead of being parsed in
  // part.
  if (got < body.size()) return multipart ? -14 : -4;

  if (multipart) {
    // type is non-null here, because multipart is true only when it is set.
    ParseMultipart(body, type, ctx);
  } else {
    ParseUrlEncoded(body, ctx.post);
  }
  return 0;
}

}  // namespace corvane
