/*
 * Checks id allocation on top of RecordDir. NewId finds the smallest unused numbered file, and
 * CreateItem writes the record under that id and appends the id to the comma list in the
 * "serialno" field of a list record, "serial.def" unless another list name is given. RemoveItem
 * deletes the item and takes it off the list, and it deletes the list record once the list is
 * empty. LoadItems reads the listed records, optionally sorted by a field, and NameOf reads a
 * record's "name". The fixture gives each test its own temporary directory and a fixed data key.
 */
#include "storage/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "storage/data_file.h"

namespace corvane {
namespace {

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane_serial_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    path_ = std::string(tmpl) + "/";
    SetDataKey({0x14, 0x14, 0x21, 0x35, 0x62, 0x37, 0x30, 0x95});
  }
  void TearDown() override { std::filesystem::remove_all(path_); }

  std::string ListOf(const char* listName = "serial") const {
    std::optional<Record> r = RecordDir(path_).ReadRecord(listName, "def");
    // The two markers tell apart a list record that cannot be read and one that has no "serialno"
    // field.
    return r ? r->GetOr("serialno", "<none>") : "<no file>";
  }
  std::optional<std::string> Create(const char* name, const char* listName = "serial") {
    Record r;
    r.Set("name", name);
    return CreateItem(RecordDir(path_), r, listName);
  }
  static std::vector<std::string> Names(const std::vector<Record>& items) {
    std::vector<std::string> out;
    for (const Record& r : items) out.push_back(r.GetOr("name"));
    return out;
  }

  std::string path_;
};

TEST_F(SerialTest, FirstItemIsZeroAndStartsTheList) {
  RecordDir dir(path_);
  EXPECT_EQ(ListOf(), "<no file>");
  EXPECT_EQ(Create("admin"), "0");
  EXPECT_EQ(ListOf(), "0");
  std::optional<Record> r = dir.ReadRecord("0");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->GetOr("id"), "0");
  // The list record also carries an id, its file name, because WriteRecord stamps one on every
  // record it writes.
  EXPECT_EQ(dir.ReadRecord("serial", "def")->GetOr("id"), "serial");
}

TEST_F(SerialTest, RemovedIdsAreReusedAndListedLast) {
  RecordDir dir(path_);
  EXPECT_EQ(Create("a"), "0");
  EXPECT_EQ(Create("b"), "1");
  EXPECT_EQ(Create("c"), "2");
  // A return of 1 means the item was listed and its file was deleted.
  EXPECT_EQ(RemoveItem(dir, "1"), 1);
  EXPECT_EQ(ListOf(), "0,2");
  EXPECT_FALSE(FileExists(dir.PathOf("1")));
  // The freed 1 is now the smallest free number, so it is reused and appended to the end of the
  // list, not put back in its old place.
  EXPECT_EQ(Create("d"), "1");
  EXPECT_EQ(ListOf(), "0,2,1");
  EXPECT_EQ(NameOf(dir, "1"), "d");
}

TEST_F(SerialTest, RemovingTheLastItemDeletesTheList) {
  RecordDir dir(path_);
  ASSERT_EQ(Create("a"), "0");
  // Removing the only item empties the list, so the list file is deleted and the next item starts
  // a new list at 0.
  EXPECT_EQ(RemoveItem(dir, "0"), 1);
  EXPECT_FALSE(FileExists(dir.PathOf("serial", "def")));
  EXPECT_EQ(Create("b"), "0");
  EXPECT_EQ(ListOf(), "0");
}

TEST_F(SerialTest, RemoveItemFailures) {
  RecordDir dir(path_);
  // No list: nothing changes, the item file stays.
  Record r;
  ASSERT_TRUE(dir.WriteRecord("3", r));
  EXPECT_EQ(RemoveItem(dir, "3"), -1);
  EXPECT_TRUE(FileExists(dir.PathOf("3")));

  // Listed twice but without a file: unlisted everywhere, still -1.
  ASSERT_TRUE(AppendId(dir, "5"));
  ASSERT_TRUE(AppendId(dir, "3"));
  ASSERT_TRUE(AppendId(dir, "5"));
  // Every copy of 5 is unlisted, but the result is still -1 because there was no file to delete.
  EXPECT_EQ(RemoveItem(dir, "5"), -1);
  EXPECT_EQ(ListOf(), "3");

  // An unsafe id leaves the list untouched.
  EXPECT_EQ(RemoveItem(dir, "../3"), -1);
  EXPECT_EQ(ListOf(), "3");
}

TEST_F(SerialTest, AppendIdToMissingEmptyAndOtherLists) {
  RecordDir dir(path_);
  EXPECT_TRUE(AppendId(dir, "4"));
  EXPECT_TRUE(AppendId(dir, "2"));
  EXPECT_EQ(ListOf(), "4,2");

  Record empty;
  empty.Set("serialno", "");
  ASSERT_TRUE(dir.WriteRecord("other", empty, "def"));
  // An existing empty list gets just "7", with no leading comma.
  EXPECT_TRUE(AppendId(dir, "7", "other"));
  EXPECT_EQ(ListOf("other"), "7");
  EXPECT_EQ(ListOf(), "4,2");

  EXPECT_FALSE(AppendId(RecordDir(path_ + "nodir/"), "1"));
}

TEST_F(SerialTest, CreateItemWithNamedList) {
  RecordDir dir(path_);
  EXPECT_EQ(Create("a", "archive"), "0");
  EXPECT_EQ(ListOf("archive"), "0");
  EXPECT_EQ(ListOf(), "<no file>");
  EXPECT_EQ(RemoveItem(dir, "0", "archive"), 1);
  EXPECT_FALSE(FileExists(dir.PathOf("archive", "def")));
}

TEST_F(SerialTest, CreateItemFailsCleanlyWithoutADirectory) {
  Record r;
  testing::internal::CaptureStderr();
  // The failed write prints to stderr, which is captured only to keep the output quiet.
  EXPECT_EQ(CreateItem(RecordDir(path_ + "nodir/"), r), std::nullopt);
  testing::internal::GetCapturedStderr();
  // The temporary directory stays empty, so a failed create leaves neither an item nor a list
  // record.
  EXPECT_TRUE(std::filesystem::is_empty(path_));
}

TEST_F(SerialTest, NewIdTakesTheSmallestFreeNumber) {
  RecordDir dir(path_);
  EXPECT_EQ(NewId(dir), "0");
  for (const char* taken : {"0.dat", "1.dat", "3.dat", "2.def"}) {
    int fd = open((path_ + taken).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  // Files 0, 1 and 3 .dat are taken, so 2 is the smallest free number; 2.def does not count for
  // .dat.
  EXPECT_EQ(NewId(dir), "2");
  // Only 2.def exists with that extension, so 0 is still free.
  EXPECT_EQ(NewId(dir, "def"), "0");
  EXPECT_EQ(NewId(dir, "../dat"), std::nullopt);
}

// Ids run from 0 to 9999: with all 10000 files present no id is left, and CreateItem fails before
// it writes a list.
TEST_F(SerialTest, NewIdRunsOutAfterTenThousand) {
  RecordDir dir(path_);
  for (int n = 0; n < 10000; ++n) {
    int fd = open((path_ + std::to_string(n) + ".dat").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(NewId(dir), std::nullopt);
  Record r;
  EXPECT_EQ(CreateItem(dir, r), std::nullopt);
  EXPECT_FALSE(FileExists(dir.PathOf("serial", "def")));
  unlink((path_ + "9999.dat").c_str());
  EXPECT_EQ(NewId(dir), "9999");
}

TEST_F(SerialTest, LoadItemsSortsAndSkipsUnreadable) {
  RecordDir dir(path_);
  // With no list record at all the result is empty, not a failure.
  EXPECT_TRUE(LoadItems(dir, "name").empty());  // no list at all
  ASSERT_EQ(Create("admin"), "0");
  ASSERT_EQ(Create("cherry"), "1");
  ASSERT_EQ(Create("apple"), "2");
  ASSERT_EQ(Create("banana"), "3");
  ASSERT_TRUE(AppendId(dir, "42"));  // listed, no file
  // Ids 42 and the empty element are listed without files and are skipped by LoadItems.
  ASSERT_TRUE(AppendId(dir, ""));    // an empty element

  using V = std::vector<std::string>;
  EXPECT_EQ(Names(LoadItems(dir, "name")), (V{"admin", "apple", "banana", "cherry"}));
  // An empty sort field keeps the order of the list.
  EXPECT_EQ(Names(LoadItems(dir, "")), (V{"admin", "cherry", "apple", "banana"}));
  // The admin record is left out when the flag is false and kept when it is true; the rest stay
  // sorted by name either way.
  EXPECT_EQ(Names(LoadItemsExceptAdmin(dir, "name", false)), (V{"apple", "banana", "cherry"}));
  EXPECT_EQ(Names(LoadItemsExceptAdmin(dir, "name", true)), (V{"admin", "apple", "banana", "cherry"}));
}

TEST_F(SerialTest, NameOf) {
  RecordDir dir(path_);
  ASSERT_EQ(Create("山田"), "0");
  Record nameless;
  ASSERT_TRUE(dir.WriteRecord("1", nameless));
  EXPECT_EQ(NameOf(dir, "0"), "山田");
  // A record without a name field, a missing record and an unsafe id all give no value.
  EXPECT_EQ(NameOf(dir, "1"), std::nullopt);
  EXPECT_EQ(NameOf(dir, "2"), std::nullopt);
  EXPECT_EQ(NameOf(dir, ".."), std::nullopt);
}

}  // namespace
}  // namespace corvane
