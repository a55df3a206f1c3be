// Reading the pieces of the Internet message format: header values, encoded
// words, addresses, dates, transfer encodings, content headers and the leaf
// parts of multipart bodies. Japanese literals here are Shift_JIS at run
// time; the ISO-2022-JP fixtures are written as base64 or escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mime.h"

namespace corvane {
namespace {

// --- Header values ---------------------------------------------------------

TEST(HeaderValueTest, FindsFieldsAtLineStartsOnly) {
  // Only a name at the start of a line matches, so "X-Subject:" is skipped; the name matches in
  // any case, blanks after the colon are dropped, and an absent field gives an empty string.
  std::string header =
      "X-Subject: not this one\n"
      "subject:   Hello\n"
      "From: a@b\n";
  EXPECT_EQ(HeaderValue(header, "Subject:"), "Hello");
  EXPECT_EQ(HeaderValue(header, "From:"), "a@b");
  EXPECT_EQ(HeaderValue(header, "To:"), "");
  // The last field of a header without its final line feed.
  EXPECT_EQ(HeaderValue("To: x@y", "To:"), "x@y");
}

// Unfolding drops the line feed before each continuation line but keeps its leading tab or space,
// and stops at the next field.
TEST(HeaderValueTest, FoldedLinesKeepTheirBlank) {
  EXPECT_EQ(HeaderValue("Subject: one\n\ttwo\n three\nX: y\n", "Subject:"), "one\ttwo three");
}

// --- Encoded words -----------------------------------------------------------

TEST(EncodedWordTest, IsoWordsDecodeAndConvert) {
  // Only B-encoded ISO-2022-JP words are decoded, with charset and encoding letter in any case,
  // and text around a word is kept. UTF-8 words, Q-encoded words and an unterminated word come
  // back unchanged.
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"=?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=", "テスト"},
      {"=?iso-2022-jp?b?GyRCJUYlOSVIGyhC?=", "テスト"},
      {"Re: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= (2)", "Re: テスト (2)"},
      // Words in other charsets or in Q encoding stay as written.
      {"=?UTF-8?B?44OG44K544OI?=", "=?UTF-8?B?44OG44K544OI?="},
      {"=?ISO-2022-JP?Q?=1B$B%F%9%H=1B(B?=", "=?ISO-2022-JP?Q?=1B$B%F%9%H=1B(B?="},
      // An opening without its end is plain text.
      {"=?ISO-2022-JP?B?GyRCJUYl", "=?ISO-2022-JP?B?GyRCJUYl"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHeaderText(c.value), c.expected) << c.value;
}

// The fold between two adjacent encoded words is dropped, so the two decoded halves read as one
// subject.
TEST(EncodedWordTest, WordsSplitAcrossLinesJoinWithoutTheFold) {
  std::string header =
      "Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=\n"
      " =?ISO-2022-JP?B?GyRCJE43b0w+GyhC?=\n";
  EXPECT_EQ(DecodeHeaderText(HeaderValue(header, "Subject:")), "日本語の件名");
  // A character split between two words: the bytes join up again.
  // ESC $ B "F|K\" | "8l" ESC ( B
  std::string split = "=?ISO-2022-JP?B?GyRCRnxLXA==?=\r\n\t=?ISO-2022-JP?B?OGwbKEI=?=";
  EXPECT_EQ(DecodeHeaderText(split), "日本語");
}

// --- Addresses -------------------------------------------------------------

TEST(AddressTest, TheUsualFormsGiveAddressAndName) {
  // A name may come from text before angle brackets, from quotes with backslash escapes removed,
  // or from a comment after the address. An unclosed angle bracket still gives the address, an
  // empty quoted name counts as none, and a lone "(" gives an empty address.
  struct Case {
    const char* text;
    const char* address;
    const char* name;  // nullptr: none
  } cases[] = {
      {"taro@example.jp", "taro@example.jp", nullptr},
      {"  taro@example.jp  ", "taro@example.jp", nullptr},
      {"Taro Yamada <taro@example.jp>", "taro@example.jp", "Taro Yamada"},
      {"\"Taro Yamada\" <taro@example.jp>", "taro@example.jp", "Taro Yamada"},
      {"taro@example.jp (Taro Yamada)", "taro@example.jp", "Taro Yamada"},
      {"<taro@example.jp>", "taro@example.jp", nullptr},
      {"\"Ya\\\"ma\" <a@b.jp>", "a@b.jp", "Ya\"ma"},
      {"Taro <taro@example.jp", "taro@example.jp", "Taro"},
      {"\"\" <a@b.jp>", "a@b.jp", nullptr},
      {"(", "", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    MailAddress a = ParseAddress(c.text);
    EXPECT_EQ(a.address, c.address) << c.text;
    if (c.name) {
      EXPECT_EQ(a.name.value_or("<none>"), c.name) << c.text;
    } else {
      EXPECT_FALSE(a.name) << c.text;
    }
  }
}

// Commas and semicolons separate entries, but not inside quotes, where an escaped quote does not
// end the quote, nor inside a comment. Entries that yield no address, such as
// "undisclosed-recipients" and the empty pieces of ",,", are left out.
TEST(AddressTest, ListsSplitOutsideQuotesAndComments) {
  struct Case {
    const char* text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"undisclosed-recipients, a@b.jp", {"a@b.jp"}},
      {"a@b.jp; c@d.jp", {"a@b.jp", "c@d.jp"}},
      {"\"Yamada, Taro\" <t@x.jp>, h@y.jp", {"t@x.jp", "h@y.jp"}},
      {"t@x.jp (Yamada, Taro), h@y.jp", {"t@x.jp", "h@y.jp"}},
      {"\"a\\\",b\" <q@r.jp>", {"q@r.jp"}},
      {",,", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const MailAddress& a : SplitAddressList(c.text)) got.push_back(a.address);
    EXPECT_EQ(got, c.addresses) << c.text;
  }
  // The comma inside the quoted name stays in the name of the single address.
  std::vector<MailAddress> named = SplitAddressList("\"Yamada, Taro\" <t@x.jp>");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].name.value_or(""), "Yamada, Taro");
}

// --- Dates ------------------------------------------------------------------

TEST(MailDateTest, ParsesWithAndWithoutWeekday) {
  // Fields left out of a case stay zero and are compared only for valid dates. The weekday is
  // optional, year 01 becomes 2001 and 99 becomes 1999, a tab may precede the time and text after
  // the zone is ignored; year 2051, a time without seconds, an unknown month, hour 24 and day 0
  // are refused.
  struct Case {
    const char* text;
    bool valid;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  } cases[] = {
      {"Fri, 14 Dec 2001 10:20:30 +0900", true, 2001, 12, 14, 10, 20, 30},
      {"14 Dec 01 10:20:30 +0900", true, 2001, 12, 14, 10, 20, 30},
      {"Mon, 1 Feb 99 23:59:59 -0500", true, 1999, 2, 1, 23, 59, 59},
      {"Fri, 14 Dec 2001\t10:20:30", true, 2001, 12, 14, 10, 20, 30},
      {"Fri, 14 Dec 2051 10:20:30 +0900", false},
      {"Fri, 14 Dec 2001 10:20 +0900", false},
      {"Fri, 14 Dec 2001 10:20", false},
      {"Fri, 14 Foo 2001 10:20:30", false},
      {"Fri, 14 Dec 2001 24:00:00", false},
      {"Fri, 0 Dec 2001 10:20:30", false},
      {"", false},
      {"Fri, 14 Dec 2001 10:20:30 +0900 (JST) and a very long comment after it", true, 2001, 12, 14, 10, 20, 30},
  };
  for (const Case& c : cases) {
    std::optional<ParsedDate> d = MailDateParse(c.text);
    ASSERT_EQ(d.has_value(), c.valid) << c.text;
    if (!d) continue;
    EXPECT_EQ(d->year, c.y) << c.text;
    EXPECT_EQ(d->month, c.mo) << c.text;
    EXPECT_EQ(d->day, c.d) << c.text;
    EXPECT_EQ(d->hour, c.h) << c.text;
    EXPECT_EQ(d->minute, c.mi) << c.text;
    EXPECT_EQ(d->second, c.s) << c.text;
  }
}

// A positive difference means the first date is later; 2002-01-01 counts as later than 2001-12-14
// although its day and hour are smaller.
TEST(MailDateTest, DiffOrdersDates) {
  ParsedDate a{2001, 12, 14, 10, 20, 30};
  ParsedDate laterSecond = a;
  laterSecond.second = 31;
  ParsedDate nextMonthEarlierDay{2002, 1, 1, 0, 0, 0};
  EXPECT_EQ(MailDateDiff(a, a), 0);
  EXPECT_GT(MailDateDiff(laterSecond, a), 0);
  EXPECT_LT(MailDateDiff(a, laterSecond), 0);
  EXPECT_GT(MailDateDiff(nextMonthEarlierDay, a), 0);
}

// --- Transfer encodings ---------------------------------------------------------

std::string EncodeBase64(const std::string& bytes) {
  // Encodes three bytes as four characters, writing "=" for each byte missing from the last group.
  // Each group adds 4 characters, so size % 77 reaches 76, 153 and so on, putting a line feed
  // after every 76 characters: 57 input bytes make one full line.
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    if (out.size() % 77 == 76) out += '\n';
  }
  return out;
}

// A line feed inside the data is skipped, a final group shorter than four characters is dropped,
// so "SGVsbG8" gives only its first group, and a padded group ends decoding.
TEST(Base64Test, DecodesGroupsAndStopsAtPadding) {
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"SGVsbG8=", "Hello"},
      {"SGVs\nbG8=", "Hello"},
      {"SGk=", "Hi"},
      {"SA==", "H"},
      {"SGVsbG8", "Hel"},  // a group cut short is not decoded
      {"SG!s", "H"},
      {"!!!!", ""},
      {"SA==SGk=", "H"},  // the padding ends the data
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.text), c.expected) << c.text;
}

// Lengths 0, 1 and 2 cover the empty case and both padding forms; 255 and 256 span several
// 76-character lines.
TEST(Base64Test, EveryByteValueSurvives) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{255}, size_t{256}}) {
    std::string part = bytes.substr(0, n);
    EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << n;
  }
}

// An escaped CR LF pair comes out as one line feed; an escape cut short, one that is not hex and a
// lone final "=" are kept as written.
TEST(QuotedPrintableTest, EscapesSoftBreaksAndBrokenEscapes) {
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"a=3Db", "a=b"},
      {"soft=\nbreak", "softbreak"},
      {"=e3=81=82", "\xe3\x81\x82"},
      {"line=0D=0Aend", "line\nend"},
      {"=1B$BK\\J8=1B(B", "\x1b$BK\\J8\x1b(B"},
      {"ends with =", "ends with ="},
      {"=4", "=4"},
      {"=ZZ", "=ZZ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.text), c.expected) << c.text;
  // DecodeTransfer picks the decoder by encoding name in any case; a name it does not decode, such
  // as 7bit, returns the text unchanged.
  EXPECT_EQ(DecodeTransfer("=41", "Quoted-Printable"), "A");
  EXPECT_EQ(DecodeTransfer("QQ==", "BASE64"), "A");
  EXPECT_EQ(DecodeTransfer("QQ==", "7bit"), "QQ==");
}

// --- Content headers and entities -------------------------------------------------

TEST(ContentHeadersTest, ReadsTypeCharsetBoundaryEncodingAndName) {
  // Quotes around the charset are removed and a missing boundary is empty.
  ContentHeaders h = ReadContentHeaders(
      "Content-Type: text/plain; charset=\"ISO-2022-JP\"\nContent-Transfer-Encoding: 7bit\n");
  EXPECT_EQ(h.mainType, "text");
  EXPECT_EQ(h.subtype, "plain");
  EXPECT_EQ(h.charset, "ISO-2022-JP");
  EXPECT_EQ(h.transferEncoding, "7bit");
  EXPECT_EQ(h.boundary, "");

  // The main type is stored lowercased while the subtype keeps its case; the boundary is stored
  // with "--" in front, and a quoted value may hold a blank.
  h = ReadContentHeaders("CONTENT-TYPE: MULTIPART/Mixed;\n\tboundary=\"----=_Seg 1\"\n");
  EXPECT_EQ(h.mainType, "multipart");
  EXPECT_EQ(h.subtype, "Mixed");
  EXPECT_EQ(h.boundary, "------=_Seg 1");

  // An unquoted boundary ends at the first blank.
  h = ReadContentHeaders("Content-Type: multipart/alternative; boundary=abc def\n");
  EXPECT_EQ(h.subtype, "alternative");
  EXPECT_EQ(h.boundary, "--abc");

  h = ReadContentHeaders("Content-Type: multipart/mixed; boundary=\"\"\n");
  EXPECT_EQ(h.boundary, "");  // an empty boundary would cut at every "--"

  // An encoded word in the name parameter on a folded line is decoded into fileName; the transfer
  // encoding keeps its case.
  h = ReadContentHeaders(
      "Content-Type: application/octet-stream;\n name=\"=?ISO-2022-JP?B?GyRCRTpJVRsoQi50eHQ=?=\"\n"
      "Content-Transfer-Encoding: BASE64\n");
  EXPECT_EQ(h.fileName, "添付.txt");
  EXPECT_EQ(h.transferEncoding, "BASE64");
}

// The disposition's filename is found whether that field stands before or after Content-Type.
TEST(ContentHeadersTest, DispositionSuppliesTheFileNameWhereverItStands) {
  ContentHeaders after = ReadContentHeaders(
      "Content-Type: application/pdf\nContent-Disposition: attachment;\n filename=\"report 1.pdf\"\n");
  EXPECT_EQ(after.fileName, "report 1.pdf");
  ContentHeaders before = ReadContentHeaders(
      "Content-Disposition: attachment; filename=report.pdf\nContent-Type: application/pdf\n");
  EXPECT_EQ(before.fileName, "report.pdf");
  // The name of Content-Type wins over the disposition's.
  ContentHeaders both = ReadContentHeaders(
      "Content-Type: image/gif; name=a.gif\nContent-Disposition: inline; filename=b.gif\n");
  EXPECT_EQ(both.fileName, "a.gif");
  // A multipart has no file name.
  ContentHeaders multi = ReadContentHeaders("Content-Type: multipart/mixed; name=x; boundary=b\n");
  EXPECT_EQ(multi.fileName, "");
}

// 200 Received lines push Content-Type past the first 8192 bytes, and the boundary must still be
// found.
TEST(ContentHeadersTest, AHeaderLongerThan8192BytesIsReadWhole) {
  std::string header;
  for (int i = 0; i < 200; ++i) header += "Received: from relay" + std::to_string(i) + " by somewhere.example.jp\n";
  ASSERT_GT(header.size(), 8192u);
  header += "Content-Type: multipart/mixed; boundary=\"zz\"\n";
  EXPECT_EQ(ReadContentHeaders(header).boundary, "--zz");
}

// The header keeps the line feed ending its last line. With no empty line all is header; when the
// empty line ends the text both line feeds stay in the header; a leading empty line gives an empty
// header.
TEST(SplitHeaderBodyTest, TheFirstEmptyLineSeparates) {
  struct Case {
    const char* text;
    const char* header;
    const char* body;
  } cases[] = {
      {"A: b\n\nbody\n\nmore", "A: b\n", "body\n\nmore"},
      {"A: b\n", "A: b\n", ""},
      {"A: b\n\n", "A: b\n\n", ""},
      {"\nbody", "", "body"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string_view header, body;
    SplitHeaderBody(c.text, &header, &body);
    EXPECT_EQ(header, c.header) << c.text;
    EXPECT_EQ(body, c.body) << c.text;
  }
}

// Collects each part's kind in order so whole part lists compare at once.
std::vector<int> Kinds(const std::vector<MimePart>& parts) {
  std::vector<int> kinds;
  for (const MimePart& p : parts) kinds.push_back(p.kind);
  return kinds;
}

// The preamble becomes part 0 of kind kMimeOther, the line feed before each boundary stays in the
// content, and the epilogue is no part, giving three parts.
TEST(EntityTest, AlternativeKeepsItsHtmlPart) {
  std::string entity =
      "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
      "preamble\n"
      "--b1\nContent-Type: text/plain\n\nplain\n"
      "--b1\nContent-Type: text/html\n\n<p>html</p>\n"
      "--b1--\nepilogue\n";
  std::vector<MimePart> parts;
  ParseEntity(entity, &parts);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(Kinds(parts), (std::vector<int>{kMimeOther, kMimeText, kMimeHtml}));
  EXPECT_EQ(parts[1].content, "plain\n");
  EXPECT_EQ(parts[2].content, "<p>html</p>\n");
}

// In a mixed, the named HTML part is kMimeOther rather than kMimeHtml.
TEST(EntityTest, OutsideAnAlternativeHtmlIsAnAttachment) {
  std::string mixed =
      "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
      "--m\nContent-Type: text/plain\n\ntext\n"
      "--m\nContent-Type: text/html; name=\"page.html\"\n\n<b>x</b>\n"
      "--m--\n";
  std::vector<MimePart> parts;
  ParseEntity(mixed, &parts);
  EXPECT_EQ(Kinds(parts), (std::vector<int>{kMimeOther, kMimeText, kMimeOther}));
  EXPECT_EQ(parts[2].name.value_or(""), "page.html");

  // An alternative nested in a mixed keeps its HTML part, and so does a
  // related group standing in for the HTML alternative.
  std::string nested =
      "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
      "--m\nContent-Type: multipart/alternative; boundary=\"a\"\n\n"
      "--a\nContent-Type: text/plain\n\ntext\n"
      "--a\nContent-Type: multipart/related; boundary=\"r\"\n\n"
      "--r\nContent-Type: text/html\n\n<img src=cid:x>\n"
      "--r\nContent-Type: image/gif; name=x.gif\n\nGIF\n"
      "--r--\n"
      "--a--\n"
      "--m\nContent-Type: application/pdf; name=a.pdf\n\nPDF\n"
      "--m--\n";
  parts.clear();
  // Each multipart adds a preamble entry of its own, and the HTML inside the related group keeps
  // kMimeHtml while its image does not.
  ParseEntity(nested, &parts);
  // preamble m, preamble a, text, preamble r, html, gif, pdf
  EXPECT_EQ(Kinds(parts), (std::vector<int>{kMimeOther, kMimeOther, kMimeText, kMimeOther, kMimeHtml, kMimeOther,
                                            kMimeOther}));
}

// A message/rfc822 part gets kind kMimeMessage and, having no file name, takes its decoded Subject
// as its name.
TEST(EntityTest, EnclosedMessageIsNamedByItsSubject) {
  std::string entity =
      "Content-Type: multipart/mixed; boundary=\"m\"\n\n"
      "--m\nContent-Type: text/plain\n\nsee below\n"
      "--m\nContent-Type: message/rfc822\n\n"
      "From: b@c.jp\nSubject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\n\ninner body\n"
      "--m--\n";
  std::vector<MimePart> parts;
  ParseEntity(entity, &parts);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].kind, kMimeMessage);
  EXPECT_EQ(parts[2].name.value_or(""), "テスト");
}

// 300 text parts stop at kMaxMimeParts entries.
TEST(EntityTest, NoMoreThan256PartsAndNoRunawayNesting) {
  std::string many = "Content-Type: multipart/mixed; boundary=\"p\"\n\n";
  for (int i = 0; i < 300; ++i) many += "--p\nContent-Type: text/plain\n\n" + std::to_string(i) + "\n";
  many += "--p--\n";
  std::vector<MimePart> parts;
  ParseEntity(many, &parts);
  EXPECT_EQ(parts.size(), static_cast<size_t>(kMaxMimeParts));

  // Each of 2000 levels opens a new multipart with only an opening boundary; parsing must still
  // end with at least one part and no more than the limit.
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "Content-Type: multipart/mixed; boundary=\"d" + std::to_string(i) + "\"\n\n--d" + std::to_string(i) + "\n";
  parts.clear();
  ParseEntity(deep, &parts);
  EXPECT_LE(parts.size(), static_cast<size_t>(kMaxMimeParts));
  EXPECT_FALSE(parts.empty());
}

TEST(EntityTest, AMultipartCutShortKeepsWhatArrived) {
  ContentHeaders h = ReadContentHeaders("Content-Type: multipart/mixed; boundary=\"m\"\n");
  std::vector<MimePart> parts;
  // The closing boundary never arrives, so the result is false, yet the empty preamble, the first
  // part and the cut-off "sec" are kept.
  EXPECT_FALSE(ParseMultipartBody("--m\nContent-Type: text/plain\n\nfirst\n--m\nContent-Type: text/plain\n\nsec",
                                  h, &parts));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].content, "sec");
  // Without any boundary the body is read as text.
  parts.clear();
  // Text without an opening boundary comes back as a single kMimeText part, still with a false
  // result.
  EXPECT_FALSE(ParseMultipartBody("just text\n", h, &parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].kind, kMimeText);
  EXPECT_EQ(parts[0].content, "just text\n");
}

// Every prefix of a damaged message goes through every reader: each must
// stay inside the text it is given (the sanitizer build checks the reads).
TEST(BrokenInputTest, EveryPrefixIsReadWithinItsBounds) {
  // The sample packs in hard cases: an escaped quote, a comment holding a comma, a quoted
  // semicolon, an encoded word left open, a folded quoted name, an empty filename, a
  // quoted-printable escape cut short and base64 with short padding.
  std::string text =
      "From: \"Ya\\\"ma\" <a@b.jp>\nTo: x@y.jp, (c, d) \"e;f\" <g@h.jp>\n"
      "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?= =?ISO-2022-JP?B?GyRC\n"
      "Date: Fri, 14 Dec 2001 10:20:30 +0900\n"
      "Content-Type: multipart/mixed;\n boundary=\"==b\"\n\n"
      "--==b\nContent-Type: text/plain; charset=iso-2022-jp\nContent-Transfer-Encoding: quoted-printable\n\n"
      "a=3Db=\n=1\n"
      "--==b\nContent-Type: application/octet-stream; name=\"x\n y.bin\"\n"
      "Content-Disposition: attachment; filename=\nContent-Transfer-Encoding: base64\n\nQUJD\nRA=\n"
      "--==b--\n";
  // Every length from 0 to the whole text is tried; results are ignored because only the reads are
  // checked.
  for (size_t n = 0; n <= text.size(); ++n) {
    std::string prefix(text, 0, n);
    std::string_view header, body;
    SplitHeaderBody(prefix, &header, &body);
    ContentHeaders h = ReadContentHeaders(prefix);
    std::vector<MimePart> parts;
    ParseEntity(prefix, &parts);
    ParseMultipartBody(prefix, h, &parts);
    HeaderValue(prefix, "Subject:");
    DecodeHeaderText(prefix);
    ParseAddress(prefix);
    SplitAddressList(prefix);
    MailDateParse(prefix);
    DecodeBase64(prefix);
    DecodeQuotedPrintable(prefix);
  }
}

}  // namespace
}  // namespace corvane
