/*
 * Checks the form parsers through their results: ParseUrlEncoded fills a FormData from a query
 * string, and ParseMultipart fills a RequestContext's post fields and its one optional upload from
 * a body and its Content-Type header. Each case builds a fresh FormData or RequestContext, so no
 * parsed state carries over from one case to the next. The expectations pin down several
 * behaviours: escaping of angle brackets and the order-dependent notgtlt switch, line-ending and
 * Shift_JIS conversion, and last-value-wins for repeated names. They also cover file-name and
 * content-type derivation and how truncated input is cut short.
 */
#include "cgi/cgi_input.h"

#include <gtest/gtest.h>

#include "storage/japanese.h"

namespace corvane {
namespace {

// One query, the name looked up after parsing it, and the value that name must hold.
struct UrlCase {
  const char* query;
  const char* name;
  const char* expected;  // nullptr: the name is not stored
};

// Each row parses on its own; a null expected value asserts that Get returns null rather than an
// empty string, as for the bare b in a=1&b.
TEST(UrlEncoded, ParsesAsTheFormsExpect) {
  // The notgtlt rows show the switch only affects fields parsed after it: x after notgtlt keeps
  // <b>, x before it is escaped, and notgtlt's own value is escaped too.
  const UrlCase cases[] = {
      {"a=1&b", "a", "1"},
      {"a=1&b", "b", nullptr},
      {"x=%3Cb%3E", "x", "&lt;b&gt;"},
      {"notgtlt=1&x=%3Cb%3E", "x", "<b>"},
      {"x=%3Cb%3E&notgtlt=1", "x", "&lt;b&gt;"},
      {"notgtlt=%3C&x=1", "notgtlt", "&lt;"},  // its own value uses the rule before it
      {"x=a%0D%0Ab", "x", "a\nb"},
      {"x=a+b", "x", "a b"},
      {"x=", "x", ""},
      {"x=1&x=2", "x", "2"},
      {"x=ab%4", "x", "ab"},     // a cut-off escape drops the rest
      {"x=%41%42", "x", "AB"},
      {"x=a%0D", "x", "a\n"},    // a trailing CR becomes a line feed
      {"x=%93%FA%96%7B", "x", "日本"},
  };
  for (const auto& c : cases) {
    FormData f;
    ParseUrlEncoded(c.query, f);
    const std::string* v = f.Get(c.name);
    if (c.expected == nullptr) {
      EXPECT_EQ(v, nullptr) << c.query;
    } else {
      // ASSERT ends this case before the dereference below when the name was not stored.
      ASSERT_NE(v, nullptr) << c.query;
      EXPECT_EQ(*v, c.expected) << c.query;
    }
  }
}

// Count and NameAt expose insertion order, so b, parsed first, stays at index 0 even though a
// sorts before it.
TEST(UrlEncoded, KeepsOrderAndConvertsEucToShiftJis) {
  FormData f;
  // "日本" in EUC-JP, percent-escaped as a browser would send it.
  ParseUrlEncoded("b=2&a=1&j=%C6%FC%CB%DC", f);
  ASSERT_EQ(f.Count(), 3u);
  EXPECT_EQ(f.NameAt(0), "b");
  EXPECT_EQ(f.NameAt(1), "a");
  EXPECT_EQ(*f.Get("j"), "日本");
}

// Wraps one part in the XyZ boundary used by these tests: delimiter line, headers, blank line,
// data, and the CRLF that comes before the next delimiter.
std::string Part(const std::string& headers, const std::string& data) {
  return "--XyZ\r\n" + headers + "\r\n\r\n" + data + "\r\n";
}

TEST(Multipart, FieldsAndOneUploadedFile) {
  // The 17 bytes include a NUL, so the length is passed explicitly; the embedded --XyY line
  // differs from the real delimiter by one character.
  const std::string binary("\x00\x01\r\n--XyY-not\xff\r\n", 17);  // close to the delimiter, not it
  std::string body = Part("Content-Disposition: form-data; name=\"note\"", "1+1 <b> 100%") +
                     Part("Content-Disposition: form-data; name=\"first\"; filename=\"a.txt\"", "old") +
                     Part("Content-Disposition: form-data; name=\"file\"; filename=\"C:\\docs\\photo.jpg\"\r\n"
                          "Content-Type: text/plain",
                          binary) +
                     Part("Content-Disposition: form-data; name=\"empty\"; filename=\"\"", "") +
                     Part("Content-Disposition: form-data", "nameless") + "--XyZ--\r\n";
  RequestContext ctx;
  ParseMultipart(body, "multipart/form-data; boundary=XyZ", ctx);
  // Multipart data arrives unescaped: '+' and '%' are the user's own text.
  EXPECT_EQ(ctx.post.GetOr("note"), "1+1 &lt;b&gt; 100%");
  // Only note is a post field, since file parts and the nameless part are not stored there; the
  // upload must be photo.jpg, so neither the earlier a.txt part nor the later part with an empty
  // filename ends up in it. Its path is stripped and its type comes from the .jpg extension, not
  // the declared text/plain.
  EXPECT_EQ(ctx.post.Count(), 1u);
  ASSERT_TRUE(ctx.upload.has_value());
  EXPECT_EQ(ctx.upload->fileName, "photo.jpg");
  EXPECT_EQ(ctx.upload->contentType, "image/jpeg");
  EXPECT_EQ(ctx.upload->data, binary);
}

// Extension matching is case-sensitive, so TXT falls back to octet-stream; the last dot decides; a
// name with no dot gets octet-stream; and the boundary here is given in quotes.
TEST(Multipart, ContentTypeFromExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"notes.TXT", "application/octet-stream"}, {"notes.txt", "text/plain"},
      {"clip.mpg", "video/mpeg"},                {"x.jpeg", "image/jpeg"},
      {"noext", "application/octet-stream"},     {"dir/a.b.jpg", "image/jpeg"},
  };
  for (auto [name, type] : cases) {
    RequestContext ctx;
    ParseMultipart(Part(std::string("Content-Disposition: form-data; name=\"f\"; filename=\"") + name + "\"", "x") +
                       "--XyZ--",
                   "multipart/form-data; boundary=\"XyZ\"", ctx);
    ASSERT_TRUE(ctx.upload) << name;
    EXPECT_EQ(ctx.upload->contentType, type) << name;
  }
}

// The parser must step over whole double-byte characters when it looks for the last backslash, or
// the name would be cut inside this character.
TEST(Multipart, ShiftJisFileNameIsNotCutAtItsSecondByte) {
  // "表" is 0x95 0x5C in Shift_JIS: its second byte is a backslash.
  RequestContext ctx;
  ParseMultipart(Part("Content-Disposition: form-data; name=\"f\"; filename=\"C:\\表.txt\"", "x") + "--XyZ--",
                 "multipart/form-data; boundary=XyZ", ctx);
  ASSERT_TRUE(ctx.upload);
  EXPECT_EQ(ctx.upload->fileName, "表.txt");
}

// Single-byte katakana must not be read as the lead bytes of double-byte characters, or the
// separator after them would be swallowed and the directory would stay in the file name.
TEST(Multipart, HalfWidthKatakanaBeforeASeparatorIsOneByte) {
  // "ﾃｽﾄ" is three single bytes in Shift_JIS; the backslash after it is a
  // real separator, not the second byte of a character.
  ResetCodeFallback();
  RequestContext ctx;
  ParseMultipart(Part("Content-Disposition: form-data; name=\"f\"; filename=\"C:\\\xC3\xBD\xC4\\photo.jpg\"", "x") +
                     "--XyZ--",
                 "multipart/form-data; boundary=XyZ", ctx);
  ASSERT_TRUE(ctx.upload);
  EXPECT_EQ(ctx.upload->fileName, "photo.jpg");
  EXPECT_EQ(ctx.upload->contentType, "image/jpeg");
}

// Three truncated inputs: a part with no closing delimiter keeps everything after its headers, a
// Content-Type without boundary= yields no fields, and headers with no blank line after them yield
// no field.
TEST(Multipart, UnclosedPartRunsToTheEndAndNothingBeyond) {
  RequestContext ctx;
  ParseMultipart("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nrest of body", "multipart/form-data; boundary=B",
                 ctx);
  EXPECT_EQ(ctx.post.GetOr("a"), "rest of body");

  RequestContext noBoundary;
  ParseMultipart("--B\r\n\r\nx", "multipart/form-data", noBoundary);
  EXPECT_EQ(noBoundary.post.Count(), 0u);

  RequestContext headersCut;
  ParseMultipart("--B\r\nContent-Disposition: form-data; name=\"a\"", "multipart/form-data; boundary=B", headersCut);
  EXPECT_EQ(headersCut.post.Count(), 0u);
}

}  // namespace
}  // namespace corvane
