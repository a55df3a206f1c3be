/*
 * Checks the record layer. A Record is an ordered list of name and value pairs, and ParseRecord
 * and SerializeRecord convert it to and from "name,value" lines. RecordDir reads, writes and
 * deletes one record per file named name.ext in a directory, and it refuses names or extensions
 * that could point outside that directory. The comma-list helpers used for id lists are checked
 * too. FieldsOf and RecordOf turn records into plain vectors, so expectations are literals that
 * also fix field order. The fixture creates a fresh temporary tree and sets a fixed data key
 * before any file is written.
 */
#include "storage/record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <utility>

#include "storage/data_file.h"

namespace corvane {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields FieldsOf(const Record& r) {
  Fields out;
  // Reads by index, so the vector keeps the order in which the Record holds its fields.
  for (size_t i = 0; i < r.Count(); ++i) out.emplace_back(r.NameAt(i), r.ValueAt(i));
  return out;
}

Record RecordOf(const Fields& fields) {
  Record r;
  for (const auto& [name, value] : fields) r.Set(name, value);
  return r;
}

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane_record_XXXXXX";
    // mkdtemp replaces the X characters in place, so afterwards tmpl holds the path of the
    // directory it created.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Records live in the subdirectory d, which leaves the root free for files that a bad name
    // could reach from inside. dir_ ends with a slash because PathOf joins it directly with the
    // file name.
    std::filesystem::create_directory(root_ + "/d");
    dir_ = root_ + "/d/";
    SetDataKey({0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45});
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string root_, dir_;
};

// The cases show that only lines ending in a line feed and holding a comma count. The name runs up
// to the first comma, and a line starting with TAB appends a line feed plus the rest of the line
// to the previous value. A repeated name replaces the value but keeps the place of its first line.
TEST(RecordFormat, ParseFollowsTheLineRules) {
  struct Case {
    const char* what;
    std::string text;
    Fields fields;
  } cases[] = {
      {"plain lines", "a,1\nb,2\n", {{"a", "1"}, {"b", "2"}}},
      {"last line without line feed is lost", "a,1\nb,2", {{"a", "1"}}},
      {"lines without comma are skipped", "junk\n\na,1\n", {{"a", "1"}}},
      {"value keeps its commas", "a,x,y,\n", {{"a", "x,y,"}}},
      {"line feed + TAB continues the value", "a,1\n\t2\n\t\nb,3\n", {{"a", "1\n2\n"}, {"b", "3"}}},
      {"a TAB elsewhere is data", "a,\tx\ty\n", {{"a", "\tx\ty"}}},
      {"carriage return is data", "a,1\r\n", {{"a", "1\r"}}},
      {"a later line wins, in the first place", "a,1\nb,2\na,3\n", {{"a", "3"}, {"b", "2"}}},
      {"continuation at the very end is not a line end", "a,1\n\t", {}},
      {"empty value", "a,\n", {{"a", ""}}},
      {"empty name", ",v\n", {{"", "v"}}},
      {"Shift_JIS survives", "名前,山田\n", {{"名前", "山田"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsOf(ParseRecord(c.text)), c.fields) << c.what;
  }
}

// Each line feed inside a value is written as a line feed followed by a TAB, the reverse of the
// parse rule. A leading TAB, commas and an empty value are written as they are.
TEST(RecordFormat, SerializeMarksLineFeedsInValues) {
  Record r = RecordOf({{"v", "a\nb\nc"}, {"e", ""}, {"t", "\tlead"}, {"c", "x,y"}});
  std::string text = SerializeRecord(r);
  EXPECT_EQ(text, "v,a\n\tb\n\tc\ne,\nt,\tlead\nc,x,y\n");
  EXPECT_EQ(FieldsOf(ParseRecord(text)), FieldsOf(r));
}

// The loop includes values that start or end with a line feed, which are the cases where the TAB
// marking and the parser must agree exactly.
TEST(RecordFormat, ValuesRoundTrip) {
  for (const std::string value : {"", "\n", "\n\n", "x\n", "\nx", "\t", "\n\t", "a,b", "\r\n", "ソフト"}) {
    Record r = RecordOf({{"k", value}});
    EXPECT_EQ(FieldsOf(ParseRecord(SerializeRecord(r))), FieldsOf(r)) << testing::PrintToString(value);
  }
}

// Names are not escaped, so parsing splits at the first comma and the rest of the name moves into
// the value.
TEST(RecordFormat, NameWithCommaBleedsIntoTheValue) {
  Record r = RecordOf({{"a,b", "c"}});
  EXPECT_EQ(FieldsOf(ParseRecord(SerializeRecord(r))), (Fields{{"a", "b,c"}}));
}

// WriteRecord stamps the caller's Record with id set to the file name; an existing id field is
// replaced in its place and a missing one is appended last.
TEST_F(RecordTest, WriteSetsIdInPlaceOrLast) {
  RecordDir dir(dir_);
  Record existing = RecordOf({{"x", "1"}, {"id", "old"}, {"y", "2"}});
  ASSERT_TRUE(dir.WriteRecord("12", existing));
  EXPECT_EQ(*existing.Get("id"), "12");
  EXPECT_EQ(FieldsOf(*dir.ReadRecord("12")), (Fields{{"x", "1"}, {"id", "12"}, {"y", "2"}}));

  Record fresh = RecordOf({{"x", "1"}});
  ASSERT_TRUE(dir.WriteRecord("7", fresh));
  EXPECT_EQ(FieldsOf(*dir.ReadRecord("7")), (Fields{{"x", "1"}, {"id", "7"}}));
  // Without an extension argument, records are stored with the .dat extension.
  EXPECT_TRUE(FileExists(dir_ + "7.dat"));
}

// DeleteRecordFile returns 0 when it removed the file and -1 when there was none. A record written
// as .def is invisible to a read that uses the default .dat.
TEST_F(RecordTest, ExtensionsAndDeletion) {
  RecordDir dir(dir_);
  EXPECT_EQ(dir.PathOf("serial", "def"), dir_ + "serial.def");
  EXPECT_EQ(dir.PathOf("3"), dir_ + "3.dat");
  Record r = RecordOf({{"serialno", "0,1"}});
  ASSERT_TRUE(dir.WriteRecord("serial", r, "def"));
  EXPECT_FALSE(dir.ReadRecord("serial").has_value());
  EXPECT_EQ(dir.ReadRecord("serial", "def")->GetOr("serialno"), "0,1");
  EXPECT_EQ(dir.DeleteRecordFile("serial"), -1);
  EXPECT_EQ(dir.DeleteRecordFile("serial", "def"), 0);
  EXPECT_EQ(dir.DeleteRecordFile("serial", "def"), -1);
  EXPECT_FALSE(FileExists(dir_ + "serial.def"));
}

TEST_F(RecordTest, UnsafeNamesAndExtensionsAreRefused) {
  RecordDir dir(dir_);
  // A file just outside the directory that a bad name would reach.
  Record bait = RecordOf({{"secret", "1"}});
  // The bait record at root_/x.dat is exactly what "../x" would reach from the record directory.
  ASSERT_TRUE(RecordDir(root_ + "/").WriteRecord("x", bait));

  // The refused names are empty, "..", any name containing "..", either slash and a NUL byte; the
  // refused extensions contain ".." or a slash.
  const std::pair<std::string, std::string> refused[] = {
      {"", "dat"},      {"../x", "dat"}, {"..", "dat"},    {"a/b", "dat"},
      {"a\\b", "dat"},  {"a..b", "dat"}, {std::string("x\0y", 3), "dat"},
      {"x", "../x.dat"}, {"x", "d/t"},   {"x", "d\\t"},
  };
  for (const auto& [name, ext] : refused) {
    SCOPED_TRACE(testing::PrintToString(name) + " ." + ext);
    if (ext == "dat") {
      EXPECT_FALSE(IsSafeRecordName(name));
    }
    EXPECT_FALSE(dir.ReadRecord(name, ext).has_value());
    Record r = RecordOf({{"k", "v"}});
    EXPECT_FALSE(dir.WriteRecord(name, r, ext));
    // A refused write must not stamp the id into the caller's Record.
    EXPECT_FALSE(r.Has("id"));
    EXPECT_EQ(dir.DeleteRecordFile(name, ext), -1);
    if (ext == "dat") {
      EXPECT_FALSE(dir.ReadRecordText(name, 1).has_value());
    }
  }
  EXPECT_TRUE(FileExists(root_ + "/x.dat"));
  // After all the refused calls the bait file is still there and nothing was created in the record
  // directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_TRUE(IsSafeRecordName("serial"));
  EXPECT_TRUE(IsSafeRecordName("g12"));
  // A single dot is allowed, so only ".." sequences are refused.
  EXPECT_TRUE(IsSafeRecordName("a.b"));
}

TEST_F(RecordTest, MissingRecordIsNull) {
  RecordDir dir(dir_);
  EXPECT_FALSE(dir.ReadRecord("404").has_value());
  EXPECT_FALSE(dir.ReadRecordText("404", 4).has_value());
  // A failed read does not create the file.
  EXPECT_FALSE(FileExists(dir_ + "404.dat"));
  EXPECT_FALSE(RecordDir(root_ + "/nodir/").ReadRecord("1").has_value());
}

TEST_F(RecordTest, WriteFailsWhenTheDirectoryIsMissing) {
  RecordDir dir(root_ + "/nodir/");
  Record r = RecordOf({{"k", "v"}});
  testing::internal::CaptureStderr();
  // stderr is captured because the failed open prints a message, which the next check looks for.
  EXPECT_FALSE(dir.WriteRecord("1", r));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CorvanE:Write:cannot open output file <"),
            std::string::npos);
}

TEST_F(RecordTest, ReadRecordTextReadsAtMostItsPieces) {
  RecordDir dir(dir_);
  std::string text;
  // Appends numbered lines until the text is at least 30000 bytes.
  for (int i = 0; text.size() < 30000; ++i) text += "line" + std::to_string(i) + ",value\n";
  ASSERT_TRUE(WriteDataFile(dir_ + "m.dat", text));
  // Cut off: the last block read is dropped, as it is not the closing one.
  EXPECT_EQ(*dir.ReadRecordText("m", 1), text.substr(0, 8192 - 8));
  EXPECT_EQ(*dir.ReadRecordText("m", 2), text.substr(0, 2 * 8192 - 8));
  // Whole file within the limit.
  EXPECT_EQ(*dir.ReadRecordText("m", 4), text);
  // Zero pieces gives an empty string rather than no value.
  EXPECT_EQ(*dir.ReadRecordText("m", 0), "");
  ASSERT_TRUE(WriteDataFile(dir_ + "s.dat", "a,b\n"));
  EXPECT_EQ(*dir.ReadRecordText("s", 1), "a,b\n");
}

TEST(CommaLists, Split) {
  using V = std::vector<std::string>;
  // An empty string gives no elements, but a lone separator gives two empty ones, and a trailing
  // separator gives a trailing empty element.
  EXPECT_EQ(SplitList(""), V{});
  EXPECT_EQ(SplitList("5"), V{"5"});
  EXPECT_EQ(SplitList("1,2,"), (V{"1", "2", ""}));
  EXPECT_EQ(SplitList("a,,b"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitList(","), (V{"", ""}));
  EXPECT_EQ(SplitList("a;b", ';'), (V{"a", "b"}));
}

// For "a,b,c,d", start 1 with max 2 gives b and c, start 3 gives only d, and start 5 or max 0
// gives nothing. Negative starts pick from the end: -1 with max 2 gives c and d, and -5 with max 9
// gives all four.
TEST(CommaLists, SplitFields) {
  using V = std::vector<std::string>;
  struct Case {
    int start, max;
    V want;
  } cases[] = {
      {0, 2, {"a", "b"}}, {1, 2, {"b", "c"}}, {-1, 2, {"c", "d"}}, {-5, 9, {"a", "b", "c", "d"}},
      {0, 9, {"a", "b", "c", "d"}}, {3, 2, {"d"}}, {5, 2, {}}, {0, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitFields("a,b,c,d", ',', c.start, c.max), c.want) << c.start << "/" << c.max;
}

TEST(CommaLists, IndexAddRemove) {
  // Matches whole elements only: "2" is at index 2 of 1,22,2 and is absent from 1,22.
  EXPECT_EQ(ListIndex({"1", "22", "2"}, "2"), 2);
  EXPECT_EQ(ListIndex({"1", "22"}, "2"), -1);
  struct Case {
    const char* list;
    const char* item;
    const char* added;
    const char* removed;
  } cases[] = {
      {"1,2", "5", "1,2,5", "1,2"},
      {"1,5", "5", "1,5", "1"},
      {"", "5", "5", ""},
      {"2,1,2,3", "2", "2,1,2,3", "1,3"},
      {"2", "2", "2", ""},
      {"12,21", "1", "12,21,1", "12,21"},
  };
  // ListAdd appends only when the item is absent, and ListRemove drops every copy of it. Neither
  // matches "1" inside "12" or "21".
  for (const Case& c : cases) {
    EXPECT_EQ(ListAdd(c.list, c.item), c.added) << c.list << " + " << c.item;
    EXPECT_EQ(ListRemove(c.list, c.item), c.removed) << c.list << " - " << c.item;
  }
}

}  // namespace
}  // namespace corvane
