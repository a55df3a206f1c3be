/*
 * Pins down the byte-level text helpers in storage/text.h and a few small utilities beside them,
 * using table-driven gtest cases. The helpers cover cutting and shortening to a byte limit without
 * splitting a two-byte character, searching that matches only where a character starts, sorting
 * records by a field, normalising calendar dates, and fixed-width time texts. The last group
 * removes a directory tree. Each table row carries a label that is streamed into the failure
 * message, so a broken row names itself. The directory tests each run in a fresh mkdtemp
 * directory, which TearDown deletes again.
 */
#include "storage/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Shift_JIS "漢" is 8A BF, so a string of 19 ASCII bytes followed by it has
// a lead byte at position 19.
const std::string k19(19, 'a');
// With 18 ASCII bytes, the next two-byte character fills bytes 18 and 19 and so ends exactly at a
// limit of 20. Used next to k19, it checks both sides of that boundary.
const std::string k18(18, 'b');

// One row shared by the CutText and ShortenText tables. n is the byte limit passed in, and want is
// the exact expected result.
struct CutCase {
  const char* what;
  std::string text;
  int n;
  std::string want;
};

// CutText trims in place to at most n bytes and never leaves a lead byte without its second byte.
// Trace for k19 + "漢字" with n = 20: the lead byte of 漢 sits at byte 19, so its pair would need
// byte 20, and the cut falls at 19. A trailing lone lead byte is dropped only when the limit
// forces a cut. Zero and any negative n empty the text.
TEST(CutText, KeepsWholeCharacters) {
  const CutCase cases[] = {
      {"30 ASCII bytes to 20", std::string(30, 'x'), 20, std::string(20, 'x')},
      {"exactly 20 bytes", std::string(20, 'x'), 20, std::string(20, 'x')},
      {"shorter text", "abc", 20, "abc"},
      {"kanji ends at the limit", k18 + "漢字", 20, k18 + "漢"},
      {"kanji starts at byte 19", k19 + "漢字", 20, k19},
      {"second byte looks like a backslash", "表表表", 4, "表表"},
      {"lead byte as the last byte, cut before it", "abc\x82", 3, "abc"},
      {"lead byte as the last byte, short enough", "ab\x82", 3, "ab\x82"},
      {"half-width katakana count as pairs", "ｱｲｳ", 2, "ｱｲ"},
      {"half-width katakana pair not split", "ｱｲｳ", 1, ""},
      {"zero", "abc", 0, ""},
      {"negative empties", "abc", -1, ""},
      {"negative empties an empty text", "", -5, ""},
  };
  // The text is copied first because CutText changes its argument.
  for (const CutCase& c : cases) {
    std::string t = c.text;
    CutText(t, c.n);
    EXPECT_EQ(t, c.want) << c.what;
  }
}

// ShortenText returns a new string and appends "..." only when bytes were removed; the dots do not
// count toward n. Unlike CutText, a character that starts before the limit is kept whole. For
// example, k19 + "漢字" with n = 20 gives k19 + "漢...". A zero limit gives just the dots, while a
// negative one gives an empty string.
TEST(ShortenText, AppendsDotsOnlyWhenCut) {
  const CutCase cases[] = {
      {"10 bytes to 20 unchanged", std::string(10, 'x'), 20, std::string(10, 'x')},
      {"exactly the limit", std::string(20, 'x'), 20, std::string(20, 'x')},
      {"30 ASCII bytes to 20", std::string(30, 'x'), 20, std::string(20, 'x') + "..."},
      {"kanji starting before the limit stays whole", k19 + "漢字", 20, k19 + "漢..."},
      {"kanji ending at the limit", k18 + "漢字", 20, k18 + "漢..."},
      {"zero", "abc", 0, "..."},
      {"negative gives empty", "abc", -1, ""},
      {"kanji only", "漢字漢字", 3, "漢字..."},
  };
  for (const CutCase& c : cases) EXPECT_EQ(ShortenText(c.text, c.n), c.want) << c.what;
}

// FindText returns the byte offset of the first match that begins at a character start, or -1 if
// there is none. Trace for "アA" searching "A": offset 1 is the second byte of ア and is skipped, so
// the match is at 2. An empty pattern matches at 0 in non-empty text, but empty text gives -1 even
// for an empty pattern.
TEST(FindText, MatchesOnlyAtCharacterStarts) {
  struct Case {
    const char* what;
    std::string text, pattern;
    int want;
  } cases[] = {
      {"ASCII", "ab[!& x]", "[!& ", 2},
      {"first of several", "xaxa", "a", 1},
      {"absent", "abc", "d", -1},
      {"empty text", "", "a", -1},
      {"empty text and pattern", "", "", -1},
      {"empty pattern", "abc", "", 0},
      // ア is 83 41: the 'A' inside it is not a character of its own.
      {"second byte of katakana", "アA", "A", 2},
      {"second byte only", "ア", "A", -1},
      // 表 is 95 5C.
      {"backslash inside kanji", "表\\", "\\", 2},
      {"kanji after kanji", "漢字", "字", 2},
      {"pattern longer than the rest", "abc", "bcd", -1},
      {"lead byte as the last byte", "a\x82", "x", -1},
      {"lead byte as the last byte, searched for", "a\x82", "\x82", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindText(c.text, c.pattern), c.want) << c.what;
}

// A null name or furigana leaves that field unset, which the sort tests need in order to tell a
// missing field from a present one.
Record Rec(const std::string& id, const char* name, const char* furigana) {
  Record r;
  r.Set("id", id);
  if (name) r.Set("name", name);
  if (furigana) r.Set("furigana", furigana);
  return r;
}

// Joins the ids in their current order, each followed by a space, so the expected strings end with
// a space.
std::string Ids(const std::vector<Record>& rs) {
  std::string out;
  for (const Record& r : rs) out += r.GetOr("id") + " ";
  return out;
}

// When sorting by furigana, the expected 3 2 1 puts the Latin name first and then orders the kana
// keys: あべ before さとう.
TEST(SortRecordsByField, LatinNamesSortBeforeKana) {
  std::vector<Record> rs = {
      Rec("1", "佐藤", "さとう"),
      Rec("2", "阿部", "あべ"),
      Rec("3", "Smith", "すみす"),  // the name wins over any furigana
  };
  SortRecordsByField(rs, "furigana");
  EXPECT_EQ(Ids(rs), "3 2 1 ");
}

// The first half expects Abe before Zed even though their furigana あ and い say otherwise. Sorting
// by title uses only the titles b and c, so the names play no part there.
TEST(SortRecordsByField, NameFallbackOnlyForFurigana) {
  std::vector<Record> rs = {Rec("1", "Zed", "あ"), Rec("2", "Abe", "い")};
  SortRecordsByField(rs, "furigana");
  EXPECT_EQ(Ids(rs), "2 1 ");
  std::vector<Record> by_title = {Rec("1", "Zed", nullptr), Rec("2", "Abe", nullptr)};
  by_title[0].Set("title", "b");
  by_title[1].Set("title", "c");
  SortRecordsByField(by_title, "title");
  EXPECT_EQ(Ids(by_title), "1 2 ");
}

// Plain byte order would put "Banana" first. The expected 3 2 1 shows the comparison folds case.
TEST(SortRecordsByField, LatinKeysIgnoreCase) {
  std::vector<Record> rs = {Rec("1", "cherry", nullptr), Rec("2", "Banana", nullptr),
                            Rec("3", "apple", nullptr)};
  SortRecordsByField(rs, "name");
  EXPECT_EQ(Ids(rs), "3 2 1 ");
}

TEST(SortRecordsByField, LowerCasingSkipsSecondBytes) {
  // ア is 83 41 and ケ is 83 50. Lowering the 41 of ア as if it were 'A'
  // would give 83 61 and put it after ケ.
  std::vector<Record> rs = {Rec("1", "Xア", nullptr), Rec("2", "Xケ", nullptr)};
  SortRecordsByField(rs, "name");
  EXPECT_EQ(Ids(rs), "1 2 ");
  // The input order is reversed and the leading X is now lower-case. The result must still be 1 2,
  // so folding case on the first byte must not change the order.
  std::vector<Record> swapped = {Rec("2", "Xケ", nullptr), Rec("1", "xア", nullptr)};
  SortRecordsByField(swapped, "name");
  EXPECT_EQ(Ids(swapped), "1 2 ");
}

// Records that lack the field keep their positions. Only the others are sorted among the remaining
// slots: さ, -, あ, -, か becomes あ, -, か, -, さ, which reads 3 2 5 4 1.
TEST(SortRecordsByField, RecordWithoutFieldNeverMoves) {
  std::vector<Record> rs = {Rec("1", nullptr, "さ"), Rec("2", nullptr, nullptr),
                            Rec("3", nullptr, "あ"), Rec("4", nullptr, nullptr),
                            Rec("5", nullptr, "か")};
  SortRecordsByField(rs, "furigana");
  EXPECT_EQ(Ids(rs), "3 2 5 4 1 ");
}

TEST(SortRecordsByField, SwapsLikeTheSelectionSort) {
  // Every smaller key found is swapped in at once, so equal keys can change
  // order: b(1) b(2) a(3) becomes a(3) b(2) b(1).
  std::vector<Record> rs = {Rec("1", "b", nullptr), Rec("2", "b", nullptr),
                            Rec("3", "a", nullptr)};
  SortRecordsByField(rs, "name");
  EXPECT_EQ(Ids(rs), "3 2 1 ");
}

// An empty vector and a single record must both come through untouched.
TEST(SortRecordsByField, EmptyAndSingle) {
  std::vector<Record> none;
  SortRecordsByField(none, "name");
  EXPECT_TRUE(none.empty());
  std::vector<Record> one = {Rec("1", "a", nullptr)};
  SortRecordsByField(one, "name");
  EXPECT_EQ(Ids(one), "1 ");
}

// Out-of-range parts roll over as in the calendar. 2001-02-29 becomes March 1, day 0 becomes the
// last day of the month before, and month 13 becomes January of the next year. weekday counts from
// Sunday as 0, and weekdayName is one two-byte character. None of these dates is today.
TEST(MakeDate, NormalisesLikeTheCalendar) {
  struct Case {
    int y, m, d;
    int wy, wm, wd, wday;
    std::string name;
  } cases[] = {
      {2001, 2, 29, 2001, 3, 1, 4, "木"},
      {2001, 3, 0, 2001, 2, 28, 3, "水"},
      {2001, 1, 32, 2001, 2, 1, 4, "木"},
      {2000, 2, 29, 2000, 2, 29, 2, "火"},
      {2001, 13, 1, 2002, 1, 1, 2, "火"},
      {2001, 12, 31, 2001, 12, 31, 1, "月"},
      {2001, 4, 6, 2001, 4, 6, 5, "金"},
      {2001, 4, 7, 2001, 4, 7, 6, "土"},
      {2001, 4, 1, 2001, 4, 1, 0, "日"},
  };
  for (const Case& c : cases) {
    DateInfo d = MakeDate(c.y, c.m, c.d);
    // Tags every failure in this iteration with the input date.
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(d.year, c.wy);
    EXPECT_EQ(d.month, c.wm);
    EXPECT_EQ(d.day, c.wd);
    EXPECT_EQ(d.weekday, c.wday);
    EXPECT_EQ(d.weekdayName, c.name);
    EXPECT_EQ(d.weekdayName.size(), 2u);
    EXPECT_EQ(d.isSunday, c.wday == 0);
    EXPECT_FALSE(d.isToday);
  }
}

TEST(MakeDate, IsTodayFlag) {
  DateInfo today = Today();
  EXPECT_TRUE(today.isToday);
  DateInfo again = MakeDate(today.year, today.month, today.day);
  // The day may turn between the two calls; then both agree on the new day.
  if (again.day == today.day) {
    EXPECT_TRUE(again.isToday);
    EXPECT_EQ(again.weekday, today.weekday);
    EXPECT_EQ(again.weekdayName, today.weekdayName);
  }
  // today.day - 2 relies on the normalisation shown above, so this check also works on the first
  // two days of a month.
  EXPECT_FALSE(MakeDate(today.year, today.month, today.day - 2).isToday);
  EXPECT_FALSE(MakeDate(today.year - 1, today.month, today.day).isToday);
}

// Builds a local broken-down time. tm_isdst = -1 lets mktime work out daylight saving, and the
// mktime call fills in tm_wday, which the weekday in NowTextOf depends on.
std::tm At(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  std::mktime(&t);
  return t;
}

// StampTextOf is month, day, hour, minute and second, each as two zero-padded digits, with no
// year. That makes ten digits for any time.
TEST(StampText, TwoDigitsEach) {
  EXPECT_EQ(StampTextOf(At(2001, 4, 10, 9, 5, 7)), "0410090507");
  EXPECT_EQ(StampTextOf(At(2001, 12, 31, 23, 59, 59)), "1231235959");
  EXPECT_EQ(StampTextOf(At(2001, 1, 1, 0, 0, 0)), "0101000000");
  std::string now = StampText();
  ASSERT_EQ(now.size(), 10u);
  for (char c : now) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << now;
}

// The layout is YYYY/MM/DD(Www) hh:mm:ss, 24 characters in all. The checks on the live clock
// therefore test only the fixed separator positions.
TEST(NowText, Format) {
  EXPECT_EQ(NowTextOf(At(2001, 3, 1, 9, 5, 7)), "2001/03/01(Thu) 09:05:07");
  std::string now = NowText();
  ASSERT_EQ(now.size(), 24u) << now;
  EXPECT_EQ(now[4], '/');
  EXPECT_EQ(now[7], '/');
  EXPECT_EQ(now[10], '(');
  EXPECT_EQ(now[14], ')');
  EXPECT_EQ(now[18], ':');
  EXPECT_EQ(now.substr(0, 4), CurrentYearText());
}

// Both texts are plain decimal numbers without padding.
TEST(CurrentDateTexts, PlainNumbers) {
  DateInfo today = Today();
  std::string year = CurrentYearText(), month = CurrentMonthText();
  // Around midnight of New Year's Eve the calls may straddle the turn.
  if (today.year == std::stoi(year)) {
    EXPECT_EQ(year, std::to_string(today.year));
  }
  int m = std::stoi(month);
  EXPECT_GE(m, 1);
  EXPECT_LE(m, 12);
  EXPECT_EQ(month, std::to_string(m));  // no leading zero
}

class RemoveDirectoryTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane_text_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
  }
  void TearDown() override {
    // Write permission is restored recursively first so that a directory a test left read-only can
    // still be removed. Errors from chmod are silenced.
    std::string cmd = "chmod -R u+w '" + base_ + "' 2>/dev/null; rm -rf '" + base_ + "'";
    (void)std::system(cmd.c_str());
  }
  void Mkdir(const std::string& rel) { ASSERT_EQ(mkdir((base_ + "/" + rel).c_str(), 0700), 0) << rel; }
  void Touch(const std::string& rel) {
    int fd = open((base_ + "/" + rel).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << rel;
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
  }
  // lstat does not follow links, so a symlink counts as existing even when its target is gone.
  bool Exists(const std::string& rel) {
    struct stat st;
    return lstat((base_ + "/" + rel).c_str(), &st) == 0;
  }
  std::string base_;
};

// Files, nested directories and an empty directory must all go, along with the top directory
// itself.
TEST_F(RemoveDirectoryTreeTest, RemovesNestedTree) {
  Mkdir("tree");
  Touch("tree/a.dat");
  Touch("tree/serial.def");
  Mkdir("tree/sub");
  Touch("tree/sub/b.dat");
  Mkdir("tree/sub/deeper");
  Touch("tree/sub/deeper/c.dat");
  Mkdir("tree/empty");
  EXPECT_TRUE(RemoveDirectoryTree(base_ + "/tree"));
  EXPECT_FALSE(Exists("tree"));
}

TEST_F(RemoveDirectoryTreeTest, AcceptsTrailingSlash) {
  Mkdir("tree");
  Touch("tree/a.dat");
  EXPECT_TRUE(RemoveDirectoryTree(base_ + "/tree/"));
  EXPECT_FALSE(Exists("tree"));
}

// A path that does not exist, or an empty path, returns false.
TEST_F(RemoveDirectoryTreeTest, MissingDirectoryFails) {
  EXPECT_FALSE(RemoveDirectoryTree(base_ + "/nothing"));
  EXPECT_FALSE(RemoveDirectoryTree(""));
}

// Links inside the tree are unlinked as entries. The directory and the file they point to must
// both survive.
TEST_F(RemoveDirectoryTreeTest, LinksInsideAreRemovedNotFollowed) {
  Mkdir("outside");
  Touch("outside/keep.dat");
  Touch("keep-file.dat");
  Mkdir("tree");
  Touch("tree/a.dat");
  ASSERT_EQ(symlink((base_ + "/outside").c_str(), (base_ + "/tree/link").c_str()), 0);
  ASSERT_EQ(symlink((base_ + "/keep-file.dat").c_str(), (base_ + "/tree/filelink").c_str()), 0);
  EXPECT_TRUE(RemoveDirectoryTree(base_ + "/tree"));
  EXPECT_FALSE(Exists("tree"));
  EXPECT_TRUE(Exists("outside/keep.dat"));
  EXPECT_TRUE(Exists("keep-file.dat"));
}

// When the given path is itself a symlink, with or without a trailing slash, the call returns
// false and the link target stays intact.
TEST_F(RemoveDirectoryTreeTest, LinkAsTheTreeItselfIsLeftAlone) {
  Mkdir("outside");
  Touch("outside/keep.dat");
  ASSERT_EQ(symlink((base_ + "/outside").c_str(), (base_ + "/link").c_str()), 0);
  EXPECT_FALSE(RemoveDirectoryTree(base_ + "/link"));
  EXPECT_FALSE(RemoveDirectoryTree(base_ + "/link/"));
  EXPECT_TRUE(Exists("outside/keep.dat"));
}

// A regular file given as the tree is refused and left in place.
TEST_F(RemoveDirectoryTreeTest, FileInsteadOfDirectoryFails) {
  Touch("plain.dat");
  EXPECT_FALSE(RemoveDirectoryTree(base_ + "/plain.dat"));
  EXPECT_TRUE(Exists("plain.dat"));
}

}  // namespace
}  // namespace corvane
