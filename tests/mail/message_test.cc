// Stored messages read back: the summary of the header, the text shown in
// the message window, the HTML alternative, attachments and single decoded
// parts, and the sorted, paged folder list read from the record heads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/folder_list.h"
#include "mail/mail.h"
#include "mail/message.h"
#include "mail/store.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// ISO-2022-JP: "山田太郎" in the From name, "テスト" as subject, "こんにちは"
// as body.
const char kJisMessage[] =
    "From: =?ISO-2022-JP?B?GyRCOzNFREJATzobKEI=?= <taro@example.jp>\n"
    "To: a@b.jp, \"C\" <c@d.jp>\n"
    "Cc: e@f.jp\n"
    "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\n"
    "Date: Fri, 14 Dec 2001 10:20:30 +0900\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\n"
    "\n"
    "\x1b$B$3$s$K$A$O\x1b(B\n";

// Returns the 256 byte values 0 through 255 in order, which is what part 2 (data.bin) of
// kMixedMessage must decode to.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Parts: 0 preamble, 1 text, 2 data.bin (base64 of bytes 0..255),
// 3 note.txt (quoted-printable), 4 page.html, 5 an enclosed message.
const char kMixedMessage[] =
    "From: a@b.jp\n"
    "Subject: mixed\n"
    "Content-Type: multipart/mixed; boundary=\"=_m\"\n"
    "\n"
    "This is a multi-part message in MIME format.\n"
    "--=_m\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\n"
    "\n"
    "\x1b$B%F%9%H\x1b(B\n"
    "--=_m\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
    "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
    "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
    "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
    "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n"
    "--=_m\n"
    "Content-Type: text/plain; name=\"note.txt\"\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "a=3Db soft=\nbreak\n"
    "--=_m\n"
    "Content-Type: text/html; name=\"page.html\"\n"
    "\n"
    "<b>page</b>\n"
    "--=_m\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "From: Inner <inner@x.jp>\n"
    "Subject: =?ISO-2022-JP?B?GyRCJUYlOSVIGyhC?=\n"
    "Date: Mon, 1 Feb 99 23:59:59 -0500\n"
    "\n"
    "\x1b$B$3$s$K$A$O\x1b(B\n"
    "--=_m--\n";

// The empty preamble before the first "--b" counts as part 0, so the plain text is part 1 and the
// quoted-printable HTML is part 2, the number htmlPart must carry.
const char kAlternativeMessage[] =
    "From: a@b.jp\n"
    "Subject: alt\n"
    "Content-Type: multipart/alternative; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain; charset=ISO-2022-JP\n"
    "\n"
    "plain text\n"
    "--b\n"
    "Content-Type: text/html; charset=ISO-2022-JP\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "<p>=1B$B%F%9%H=1B(B</p>\n"
    "--b--\n";

// Part -1 asks for the whole message: encoded words are decoded, ISO-2022-JP text is converted,
// the quoted name "C" comes back without quotes, and a single-part message has no attachments and
// htmlPart -1.
TEST(ParseMessageTest, HeaderSummaryIsDecodedAndConverted) {
  std::optional<MessageSummary> s = ParseMessage(kJisMessage, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fromAddress, "taro@example.jp");
  EXPECT_EQ(s->fromName.value_or(""), "山田太郎");
  ASSERT_EQ(s->to.size(), 2u);
  EXPECT_EQ(s->to[1].address, "c@d.jp");
  EXPECT_EQ(s->to[1].name.value_or(""), "C");
  ASSERT_EQ(s->cc.size(), 1u);
  EXPECT_EQ(s->subject, "テスト");
  ASSERT_TRUE(s->date);
  EXPECT_EQ(s->date->year, 2001);
  EXPECT_EQ(s->date->second, 30);
  EXPECT_EQ(s->body.value_or(""), "こんにちは\n");
  EXPECT_TRUE(s->attachments.empty());
  EXPECT_EQ(s->htmlPart, -1);
}

// Each body is decoded by its transfer encoding and, for text, converted from its charset. The
// base64 cases end without a line feed because the encoded bytes hold none, while the PDF case
// keeps its raw base64 line, line feed included.
TEST(ParseMessageTest, SinglePartTextIsShownDecoded) {
  struct Case {
    const char* message;
    std::string body;
  } cases[] = {
      {"Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: quoted-printable\n\n"
       "=1B$BK\\J8$G$9!#=1B(B\n",
       "本文です。\n"},
      {"Content-Type: text/plain; charset=Shift_JIS\nContent-Transfer-Encoding: base64\n\nlnuVtoLFgreBQg==\n",
       "本文です。"},
      // No content type at all is text as well.
      {"Subject: x\nContent-Transfer-Encoding: base64\n\naGVsbG8=\n", "hello"},
      // Anything that is not text is shown as it is stored.
      {"Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n", "JVBERg==\n"},
  };
  for (const Case& c : cases) {
    std::optional<MessageSummary> s = ParseMessage(c.message, -1);
    ASSERT_TRUE(s) << c.message;
    EXPECT_EQ(s->body.value_or("<none>"), c.body) << c.message;
  }
}

// The summary shows the plain part and only records the HTML part's number; passing that number
// back to ParseMessage yields the HTML itself.
TEST(ParseMessageTest, AlternativeShowsThePlainPartAndPointsAtTheHtml) {
  std::optional<MessageSummary> s = ParseMessage(kAlternativeMessage, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->body.value_or(""), "plain text\n");
  EXPECT_EQ(s->htmlPart, 2);
  EXPECT_TRUE(s->attachments.empty());
  // The HTML part itself, decoded from quoted-printable but left in its
  // own character set.
  std::optional<MessageSummary> html = ParseMessage(kAlternativeMessage, 2);
  ASSERT_TRUE(html);
  EXPECT_EQ(html->body.value_or(""), "<p>\x1b$B%F%9%H\x1b(B</p>\n");
  // The returned bytes are still ISO-2022-JP, unlike the converted plain body, so bodyCharset
  // reports the part's own charset.
  EXPECT_EQ(html->bodyCharset, "ISO-2022-JP");
}

// Part 1 is the text shown, so it is not listed; parts 2 to 5 are, each with its index so it can
// be asked for by number. The enclosed message has no file name and is listed under its decoded
// Subject.
TEST(ParseMessageTest, MixedListsNamedPartsAsAttachments) {
  std::optional<MessageSummary> s = ParseMessage(kMixedMessage, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->body.value_or(""), "テスト\n");
  EXPECT_EQ(s->htmlPart, -1);  // an HTML part of a mixed is no alternative
  std::vector<std::string> names;
  std::vector<int> indexes;
  for (const MimePart& p : s->attachments) {
    names.push_back(p.name.value_or(""));
    indexes.push_back(p.index);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"data.bin", "note.txt", "page.html", "テスト"}));
  EXPECT_EQ(indexes, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(s->attachments[3].kind, kMimeMessage);

  // An unnamed HTML part of a mixed is neither an attachment nor an
  // alternative.
  std::string unnamed = kMixedMessage;
  // 18 is the length of `; name="page.html"`, so the HTML part loses its only name and drops out,
  // leaving 3 attachments.
  unnamed.replace(unnamed.find("; name=\"page.html\""), 18, "");
  s = ParseMessage(unnamed, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->attachments.size(), 3u);
  EXPECT_EQ(s->htmlPart, -1);
}

// Part 2 is base64 and must give back every byte value; in quoted-printable part 3, "=3D" becomes
// "=" and the "=" before a line feed joins "soft" and "break".
TEST(ParseMessageTest, APartNumberGivesThatPartDecoded) {
  std::optional<MessageSummary> bin = ParseMessage(kMixedMessage, 2);
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->body.value_or(""), AllBytes());
  std::optional<MessageSummary> note = ParseMessage(kMixedMessage, 3);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->body.value_or(""), "a=b softbreak\n");
  // Out of range: no result.
  EXPECT_FALSE(ParseMessage(kMixedMessage, 6));
  EXPECT_FALSE(ParseMessage(kMixedMessage, 7));
}

// Asking for the enclosed message's number parses that part as a message of its own, with From,
// Subject and Date taken from its inner header; the two-digit year "99" reads as 1999.
TEST(ParseMessageTest, AnEnclosedMessageShowsItsOwnHeaderAndText) {
  std::optional<MessageSummary> s = ParseMessage(kMixedMessage, 5);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fromAddress, "inner@x.jp");
  EXPECT_EQ(s->fromName.value_or(""), "Inner");
  EXPECT_EQ(s->subject, "テスト");
  ASSERT_TRUE(s->date);
  EXPECT_EQ(s->date->year, 1999);
  EXPECT_EQ(s->body.value_or(""), "こんにちは\n");
}

TEST(ParseMessageTest, EmptyCutShortAndUntypedMultiparts) {
  // A multipart without a body has nothing to show.
  std::optional<MessageSummary> empty = ParseMessage("Subject: e\nContent-Type: multipart/mixed; boundary=x\n\n", -1);
  // A result still exists and its header fields are read; only body is empty.
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->body);
  EXPECT_EQ(empty->subject, "e");

  // A message cut short before its closing boundary still shows its text.
  std::string cut = kMixedMessage;
  // Cutting at the boundary that opens note.txt keeps the preamble, the text and the whole
  // data.bin part, but leaves no closing boundary.
  cut.resize(cut.find("--=_m\nContent-Type: text/plain; name"));
  std::optional<MessageSummary> s = ParseMessage(cut, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->body.value_or(""), "テスト\n");
  ASSERT_EQ(s->attachments.size(), 1u);
  EXPECT_EQ(s->attachments[0].name.value_or(""), "data.bin");

  // Without any text part the first part with content is shown.
  std::optional<MessageSummary> untyped =
      ParseMessage("Content-Type: multipart/mixed; boundary=x\n\n--x\n\nhello\n--x--\n", -1);
  // The one part has no header and so no text type, yet it is shown because nothing else has
  // content.
  ASSERT_TRUE(untyped);
  EXPECT_EQ(untyped->body.value_or(""), "hello\n");
}

// A message cut off anywhere (a damaged record) is read within its bounds
// for every part number; the sanitizer build checks the reads.
TEST(ParseMessageTest, EveryPrefixOfAMessageIsReadSafely) {
  // Lengths run from 0 to the full text and part numbers from -1 to 6, one past the last part;
  // results are ignored since only the reads are checked, and ScanRecordHead is told the text is
  // complete only at full length.
  std::string text = kMixedMessage;
  for (size_t n = 0; n <= text.size(); ++n) {
    std::string prefix(text, 0, n);
    for (int part = -1; part < 7; ++part) ParseMessage(prefix, part);
    bool opened = false;
    std::string header;
    ScanRecordHead(prefix, n == text.size(), &opened, &header);
  }
}

// Accepted values are -1 to 255 in plain decimal; an empty string, values below -1 or above 255, a
// leading blank, hex or a path give no number.
TEST(PartNumberTest, OnlyDecimalPartNumbers) {
  EXPECT_EQ(PartNumber("-1"), -1);
  EXPECT_EQ(PartNumber("0"), 0);
  EXPECT_EQ(PartNumber("255"), 255);
  for (const char* bad : {"", "256", "-2", "1a", " 1", "0x1", "1000", "../1"}) {
    EXPECT_FALSE(PartNumber(bad)) << bad;
  }
}

// --- Messages in a mail box -------------------------------------------------------

class MailBoxTest : public ::testing::Test {
 protected:
  // Creates the mail directory for account "1" and opens its mail box; a fatal failure here skips
  // the test body, so the unchecked dereference of UserMailBox's result is only reached after the
  // directory exists.
  void SetUp() override {
    ASSERT_TRUE(InitMailDirectory(home.ctx, "1"));
    box = *UserMailBox(home.ctx, "1");
  }
  // Returns the new message id; value() throws if StoreMessage gave none, which fails the test.
  std::string Store(const std::string& text) { return StoreMessage(box, text).value(); }

  AccountsHome home;
  MailBox box;
};

// A freshly stored message starts with opened "no"; ReadMessage rewrites it to "yes" without
// moving the field from its first place ahead of the mail field, and ListSummary then reports it.
TEST_F(MailBoxTest, ReadingMarksTheMessageOpened) {
  std::string id = Store(kJisMessage);
  EXPECT_EQ(ReadMessageRecord(box, id)->GetOr("opened"), "no");
  std::optional<MessageSummary> s = ReadMessage(home.ctx, "1", id, -1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->id, id);
  EXPECT_EQ(s->subject, "テスト");
  std::optional<Record> record = ReadMessageRecord(box, id);
  EXPECT_EQ(record->GetOr("opened"), "yes");
  EXPECT_EQ(record->NameAt(0), "opened");  // still in front of `mail`
  EXPECT_TRUE(ListSummary(box, id)->opened);
}

// Ids and account names from a request must be bare mail numbers: path pieces and suffixes are
// refused, as is a number with no stored message.
TEST_F(MailBoxTest, IdsFromRequestsMustBeMailNumbers) {
  std::string id = Store(kJisMessage);
  EXPECT_FALSE(ReadMessage(home.ctx, "1", "../1/" + id, -1));
  EXPECT_FALSE(ReadMessage(home.ctx, "1", id + ".dat", -1));
  EXPECT_FALSE(ReadMessage(home.ctx, "../1", id, -1));
  EXPECT_FALSE(ReadMessage(home.ctx, "1", "999", -1));
  EXPECT_TRUE(ReadMessage(home.ctx, "1", id, -1));
}

// Records are lines of name,value; the mail value's continuation lines start with a tab, which is
// dropped, and the header ends at the first empty continuation line. With complete false a header
// running to the end of the text asks for more; with complete true it is taken as it stands,
// ending in a line feed. Without a mail field the result is kNoMail, and an unfinished
// "opened,yes" line leaves opened false.
TEST(ScanRecordHeadTest, FindsOpenedAndTheHeader) {
  struct Case {
    const char* text;
    bool complete;
    HeadScan result;
    bool opened;
    const char* header;
  } cases[] = {
      {"opened,yes\nmail,From: a\n\tSubject: s\n\t\n\tbody\nid,1\n", true, HeadScan::kFound, true,
       "From: a\nSubject: s\n"},
      {"opened,no\nmail,From: a\n\tSubject: s\nid,1\n", true, HeadScan::kFound, false, "From: a\nSubject: s\n"},
      {"opened,yes\nmail,From: a\n\tSub", false, HeadScan::kNeedMore, true, ""},
      {"opened,yes\nmail,From: a\n\tSub", true, HeadScan::kFound, true, "From: a\nSub\n"},
      {"opened,no\nid,3\n", true, HeadScan::kNoMail, false, ""},
      {"opened,yes", false, HeadScan::kNeedMore, false, ""},
      {"", true, HeadScan::kNoMail, false, ""},
  };
  for (const Case& c : cases) {
    bool opened = false;
    std::string header;
    EXPECT_EQ(ScanRecordHead(c.text, c.complete, &opened, &header), c.result) << c.text;
    EXPECT_EQ(opened, c.opened) << c.text;
    if (c.result == HeadScan::kFound) {
      EXPECT_EQ(header, c.header) << c.text;
    }
  }
}

// Appends numbered Received lines until the header reaches at least the given size, so
// LongHeader(10000) is slightly over 10000 bytes.
std::string LongHeader(size_t bytes) {
  std::string header;
  for (int i = 0; header.size() < bytes; ++i) {
    header += "Received: from relay" + std::to_string(i) + ".example.jp by mx.example.jp\n";
  }
  return header;
}

// The first header does not fit the first read of the record head, so ListSummary reads a larger
// piece and warns on stderr; the 40000-byte header is more than it will read and gives no summary.
// Stderr is captured both times to keep the warnings out of the output.
TEST_F(MailBoxTest, LongHeadersAreReadInGrowingPieces) {
  std::string listed = Store(LongHeader(10000) + "Subject: long\n\nbody\n");
  std::string tooLong = Store(LongHeader(40000) + "Subject: too long\n\nbody\n");
  ::testing::internal::CaptureStderr();
  std::optional<MessageSummary> s = ListSummary(box, listed);
  std::string warnings = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->subject, "long");
  EXPECT_NE(warnings.find("CorvanE Mail:warning:try to read more for mail header..\n"), std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ListSummary(box, tooLong));
  ::testing::internal::GetCapturedStderr();
}

// Four messages in folder order a to d; the last has an empty subject, a date that does not parse
// and no To field, showing where missing values sort.
class FolderListTest : public MailBoxTest {
 protected:
  void SetUp() override {
    MailBoxTest::SetUp();
    // id: from, subject, date
    ids.push_back(Store("From: Beta <b@x.jp>\nSubject: banana\nDate: 14 Dec 2001 10:00:00\nTo: z@x.jp\n\n1\n"));
    ids.push_back(Store("From: a@x.jp\nSubject: apple\nDate: 15 Dec 2001 10:00:00\nTo: y@x.jp, a@x.jp\n\n2\n"));
    ids.push_back(Store("From: Alpha <b@x.jp>\nSubject: cherry\nDate: 13 Dec 2001 10:00:00\nTo: x@x.jp\n\n3\n"));
    ids.push_back(Store("From: c@x.jp\nSubject: \nDate: broken\n\n4\n"));
  }
  // Returns the ids of the summaries ListMessages gives for the page start, size, sort key and
  // direction, in listed order.
  std::vector<std::string> Order(std::string_view key, int direction, int first = 0, int size = 10) {
    std::vector<std::string> got;
    for (const MessageSummary& s : ListMessages(box, ids, first, size, key, direction)) got.push_back(s.id);
    return got;
  }
  std::vector<std::string> ids;
};

// Direction 1 puts dates newest first but text columns ascending, and -1 reverses each. Equal from
// addresses fall back to the name, so b@x "Alpha" precedes b@x "Beta".
TEST_F(FolderListTest, SortsByEachColumnBothWays) {
  const std::string& a = ids[0];
  const std::string& b = ids[1];
  const std::string& c = ids[2];
  const std::string& d = ids[3];
  struct Case {
    const char* key;
    int direction;
    std::vector<std::string> order;
  } cases[] = {
      {"date", 1, {b, a, c, d}},       // newest first, undated last
      {"date", -1, {d, c, a, b}},
      {"subject", 1, {d, b, a, c}},    // "", apple, banana, cherry
      {"subject", -1, {c, a, b, d}},
      {"from", 1, {b, c, a, d}},       // a@x, b@x "Alpha", b@x "Beta", c@x
      {"to", 1, {d, c, b, a}},         // (none), x@, y@, z@
      {"none", 1, {a, b, c, d}},       // folder order
      {"dates", 1, {a, b, c, d}},      // only "date" itself sorts by date
  };
  for (const Case& k : cases) EXPECT_EQ(Order(k.key, k.direction), k.order) << k.key << " " << k.direction;
}

// Pages are cut after sorting: start 3 with size 3 leaves only the fourth id, start 4 leaves
// nothing, and a negative start begins at the first. Invalid or unknown ids put in front are
// skipped, so the four stored messages still come back.
TEST_F(FolderListTest, PagesAreCutFromTheSortedList) {
  EXPECT_EQ(Order("none", 1, 0, 3), (std::vector<std::string>{ids[0], ids[1], ids[2]}));
  EXPECT_EQ(Order("none", 1, 3, 3), (std::vector<std::string>{ids[3]}));
  EXPECT_TRUE(Order("none", 1, 4, 3).empty());
  EXPECT_EQ(Order("none", 1, -5, 1), (std::vector<std::string>{ids[0]}));
  // Ids that are missing or not mail numbers are left out.
  ids.insert(ids.begin(), {"77", "../x", ""});
  EXPECT_EQ(Order("none", 1).size(), 4u);
}

// 120 ids, each stored message 30 times, asked for in a page of 500: the page stops at 100.
TEST_F(FolderListTest, NoPageHoldsMoreThanAHundred) {
  std::vector<std::string> many;
  for (int i = 0; i < 120; ++i) many.push_back(ids[static_cast<size_t>(i % 4)]);
  EXPECT_EQ(ListMessages(box, many, 0, 500, "none", 1).size(), 100u);
}

}  // namespace
}  // namespace corvane
