// The calendar files: day files, serials, sorting, write rights, holidays,
// options and display lists, member directories.
#include "schedule/store.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "accounts/groups.h"
#include "schedule/entry.h"
#include "storage/record.h"
#include "storage/text.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

ScheduleEntry Timed(const std::string& title, int begin, int end) {
  ScheduleEntry entry;
  entry.title = title;
  entry.begin = begin;
  entry.end = end;
  return entry;
}

ScheduleEntry AllDay(const std::string& title) {
  ScheduleEntry entry;
  entry.title = title;
  entry.allday = true;
  return entry;
}

std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* item = ::readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Serials(const ScheduleEntries& entries) {
  std::vector<std::string> serials;
  for (const ScheduleEntry& entry : entries) serials.push_back(entry.serial);
  return serials;
}

std::vector<std::string> Titles(const ScheduleEntries& entries) {
  std::vector<std::string> titles;
  for (const ScheduleEntry& entry : entries) titles.push_back(entry.title);
  return titles;
}

// Fixture with a fresh AccountsHome per test and a store bound to its context; the strings AddUser
// returns are used directly as calendar member names for the three users.
class ScheduleStoreTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so home (declared before store) already holds a ready
  // ctx when store is built from it.
  ScheduleStoreTest() : store(home.ctx) {
    admin = home.AddUser("admin", "Admin", "admin");
    alice = home.AddUser("alice", "Alice", "alice");
    bob = home.AddUser("bob", "Bob", "bob");
  }

  // An eight-digit date is split into year directory and day file, so alice's 20240105 becomes
  // <scheduleDir><alice>/2024/0105.dat.
  std::string DayPath(const std::string& member, const std::string& date) const {
    return home.ctx.scheduleDir + member + "/" + date.substr(0, 4) + "/" + date.substr(4) + ".dat";
  }
  // The day file as stored, fields in file order.
  Record RawDay(const std::string& member, const std::string& date) const {
    // Reads through RecordDir so fields keep their file order; a day with no file gives an empty
    // Record instead of failing.
    RecordDir dir(home.ctx.scheduleDir + member + "/" + date.substr(0, 4) + "/");
    return dir.ReadRecord(date.substr(4)).value_or(Record());
  }

  AccountsHome home;
  ScheduleStore store;
  std::string admin, alice, bob;
};

// --- Serials and the day file ------------------------------------------------

TEST_F(ScheduleStoreTest, FirstEntryOfADayGetsSerialZero) {
  // A day without a file reads as an empty list, not an error.
  EXPECT_TRUE(store.ReadDay(alice, "20240105").empty());
  // AddEntry's result compares equal to the new serial and tests false when the entry is refused.
  EXPECT_EQ(store.AddEntry(alice, "20240105", Timed("a", 20, 22)), "0");
  ScheduleEntries day = store.ReadDay(alice, "20240105");
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0].serial, "0");
  EXPECT_EQ(day[0].title, "a");
  EXPECT_EQ(day[0].begin, 20);
  EXPECT_EQ(day[0].end, 22);
}

// Serials 0, 1 and 3 are written directly to leave a gap; AddEntry must fill it with 2.
TEST_F(ScheduleStoreTest, NewSerialIsTheLowestFree) {
  ScheduleEntries day;
  for (const char* serial : {"0", "1", "3"}) {
    day.push_back(Timed(serial, 20, 21));
    day.back().serial = serial;
  }
  ASSERT_TRUE(store.WriteDay(alice, "20240105", day));
  // The new entry is appended at the end, so list order (0,1,3,2) and serial order differ.
  EXPECT_EQ(store.AddEntry(alice, "20240105", Timed("new", 1, 2)), "2");
  EXPECT_EQ(Serials(store.ReadDay(alice, "20240105")),
            (std::vector<std::string>{"0", "1", "3", "2"}));
}

// kMaxDayEntries adds fill the day; the 30u check shows that limit is 30, and the next add is
// refused without changing the stored count.
TEST_F(ScheduleStoreTest, ThirtyFirstEntryOfADayIsRefused) {
  for (int i = 0; i < kMaxDayEntries; ++i)
    ASSERT_TRUE(store.AddEntry(alice, "20240105", Timed("e", 20, 21))) << i;
  EXPECT_FALSE(store.AddEntry(alice, "20240105", Timed("one too many", 20, 21)));
  EXPECT_EQ(store.ReadDay(alice, "20240105").size(), 30u);
  // Another member's same day is not affected.
  EXPECT_EQ(store.AddEntry(bob, "20240105", Timed("b", 20, 21)), "0");
}

// Deleting serial 1, which never existed, fails and keeps the file; deleting the only entry,
// serial 0, removes the .dat file, but the 2024 year directory stays.
TEST_F(ScheduleStoreTest, DeletingTheLastEntryRemovesTheFile) {
  ASSERT_TRUE(store.AddEntry(alice, "20240105", Timed("a", 20, 22)));
  ASSERT_TRUE(FileExists(DayPath(alice, "20240105")));
  EXPECT_FALSE(store.DeleteEntry(alice, "20240105", "1"));
  EXPECT_TRUE(FileExists(DayPath(alice, "20240105")));
  EXPECT_TRUE(store.DeleteEntry(alice, "20240105", "0"));
  EXPECT_FALSE(FileExists(DayPath(alice, "20240105")));
  // The year directory stays.
  struct stat info;
  EXPECT_EQ(::stat((home.ctx.scheduleDir + alice + "/2024").c_str(), &info), 0);
  // With the file gone the day is empty, so the same serial cannot be deleted twice.
  EXPECT_FALSE(store.DeleteEntry(alice, "20240105", "0"));
}

// Serial 7 does not exist, so the day is rewritten with nothing lost.
TEST_F(ScheduleStoreTest, DeletingAMissingSerialLeavesTheDayAlone) {
  for (const char* title : {"a", "b", "c"}) store.AddEntry(alice, "20240105", Timed(title, 20, 22));
  EXPECT_FALSE(store.DeleteEntry(alice, "20240105", "7"));
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"a", "b", "c"}));
  // Serials are not renumbered after a delete: the day keeps serials 0 and 2, and the raw serial
  // field lists them comma-separated in list order.
  EXPECT_TRUE(store.DeleteEntry(alice, "20240105", "1"));
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(RawDay(alice, "20240105").GetOr("serial"), "0,2");
}

// Entry 0 sets every optional field, entry 1 is a plain timed entry starting at midnight.
TEST_F(ScheduleStoreTest, FieldsAreWrittenInTheirOrderAndDefaultsLeftOut) {
  ScheduleEntry full = Timed("t", 19, 21);
  full.category = 3;
  full.place = "p";
  full.contents = "line1\nline2";
  full.registuser = alice;
  full.registusername = "Alice";
  full.allday = full.memo = full.off = full.hide = true;
  full.open = false;
  ASSERT_TRUE(store.AddEntry(alice, "20240105", full));
  ASSERT_TRUE(store.AddEntry(alice, "20240105", Timed("midnight", 0, 2)));
  Record raw = RawDay(alice, "20240105");
  std::vector<std::string> names;
  for (size_t i = 0; i < raw.Count(); ++i) names.push_back(raw.NameAt(i));
  // Names carry the entry's list index as suffix, entries are written one after another, and
  // serial and id follow last; entry 1 has no begin1 or open1 because slot 0 and open=true are
  // defaults and defaults are left out.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "begin0", "end0", "title0", "category0", "place0", "contents0", "registuser0",
                       "registusername0", "allday0", "memo0", "off0", "open0", "hide0", "end1",
                       "title1", "serial", "id"}));
  // Slot 19 is nineteen half hours, written as 093000; slot 21 becomes 103000 and slot 2 becomes
  // 010000.
  EXPECT_EQ(raw.GetOr("begin0"), "093000");
  EXPECT_EQ(raw.GetOr("end0"), "103000");
  EXPECT_EQ(raw.GetOr("category0"), "3");
  EXPECT_EQ(raw.GetOr("open0"), "false");
  EXPECT_EQ(raw.GetOr("end1"), "010000");
  EXPECT_EQ(raw.GetOr("serial"), "0,1");

  // FindEntry looks up by serial; the multi-line contents and every flag survive the round trip.
  ScheduleEntry back = store.FindEntry(alice, "20240105", "0");
  EXPECT_EQ(back.contents, "line1\nline2");
  EXPECT_EQ(back.registusername, "Alice");
  EXPECT_TRUE(back.allday && back.memo && back.off && back.hide);
  EXPECT_FALSE(back.open);
  // An entry from 00:00 has no begin field and reads back as slot 0.
  EXPECT_EQ(store.FindEntry(alice, "20240105", "1").begin, 0);
}

// 150 two-byte characters make 300 bytes. The title is cut at 100 bytes, exactly 50 whole
// characters. In "a"+wide, byte 100 (index 99) is the lead byte of the 50th character, so that
// character is dropped and 1+98 = 99 bytes remain. Single-byte contents are cut at 1000 bytes.
TEST_F(ScheduleStoreTest, TextsAreCutWithoutSplittingACharacter) {
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "あ";
  ASSERT_EQ(wide.size(), 300u);  // Shift_JIS: two bytes each
  ScheduleEntry entry = Timed(wide, 20, 21);
  entry.place = "a" + wide;  // the 100th byte is a lead byte: that character goes
  entry.contents = std::string(1200, 'c');
  store.AddEntry(alice, "20240105", entry);
  ScheduleEntry back = store.FindEntry(alice, "20240105", "0");
  EXPECT_EQ(back.title, wide.substr(0, 100));
  EXPECT_EQ(back.place, "a" + wide.substr(0, 98));
  EXPECT_EQ(back.contents.size(), 1000u);
}

// The empty serial and "00" do not match serial 0; every miss returns a default entry with an
// empty serial and open set to true.
TEST_F(ScheduleStoreTest, FindEntryOfAMissingSerialIsEmpty) {
  store.AddEntry(alice, "20240105", Timed("a", 20, 22));
  for (const char* serial : {"1", "", "00"}) {
    ScheduleEntry none = store.FindEntry(alice, "20240105", serial);
    EXPECT_EQ(none.serial, "") << serial;
    EXPECT_EQ(none.title, "") << serial;
    EXPECT_TRUE(none.open) << serial;
  }
  // A day with no file behaves like a missing serial.
  EXPECT_EQ(store.FindEntry(alice, "20240106", "0").serial, "");
}

// A date of memo plus four characters is not a calendar day: its file goes to <member>/memo/<four
// characters>.dat instead of a year directory, both for a month and day ("0505") and for a
// last-Monday key ("05lM").
TEST_F(ScheduleStoreTest, MemoPseudoDatesLandInTheMemoDirectory) {
  ScheduleEntry memo = AllDay("memo");
  memo.memo = true;
  EXPECT_EQ(store.AddEntry(alice, "memo05lM", memo), "0");
  EXPECT_EQ(store.AddEntry(alice, "memo0505", memo), "0");
  EXPECT_TRUE(FileExists(home.ctx.scheduleDir + alice + "/memo/05lM.dat"));
  EXPECT_TRUE(FileExists(home.ctx.scheduleDir + alice + "/memo/0505.dat"));
  EXPECT_TRUE(store.ReadDay(alice, "memo05lM")[0].memo);
}

TEST_F(ScheduleStoreTest, NamesThatAreNotCalendarsOrDatesAreRefused) {
  // Each of these comes from a request and would become part of a path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"../x", "20240105"}, {"", "20240105"},      {"all", "20240105"},  {"u1", "20240105"},
      {"g", "20240105"},    {"e1/2", "20240105"},  {"12345", "20240105"}, {"g1.", "20240105"},
      {"1", "2024010"},     {"1", "2024/105"},      {"1", "202401055"},   {"1", "memo/./a"},
      {"1", "memo..ab"},    {"1", "memo1301"},      {"1", "memo05xM"},    {"1", "memo05lZ"},
      {"1", "memo0500"},    {"1", "memo0532"},      {"1", "abcd0105"},
  };
  // One ready entry with a serial, so WriteDay is tried with real data too.
  ScheduleEntries one = {Timed("x", 1, 2)};
  one[0].serial = "0";
  // Every pair must be refused by all four day operations, and ReadDay must return nothing for it.
  for (const auto& [member, date] : cases) {
    EXPECT_FALSE(store.AddEntry(member, date, Timed("x", 1, 2))) << member << " " << date;
    EXPECT_FALSE(store.WriteDay(member, date, one)) << member << " " << date;
    EXPECT_FALSE(store.DeleteEntry(member, date, "0")) << member << " " << date;
    EXPECT_TRUE(store.ReadDay(member, date).empty()) << member << " " << date;
  }
  // Not a file nor a directory was made anywhere below the data directory.
  EXPECT_EQ(DirectoryNames(home.ctx.scheduleDir), std::vector<std::string>{});
  EXPECT_EQ(DirectoryNames(home.dir() + "/data/"),
            (std::vector<std::string>{"address", "board", "bookmark", "equip", "field", "group",
                                      "groupsuser", "mail", "memo", "option", "schedule", "todo",
                                      "user", "usersgroup"}));
}

// The file takes the member directory's name, so the store cannot make the directory bob's day
// file needs.
TEST_F(ScheduleStoreTest, AFailedWriteIsReported) {
  // A plain file where the member directory belongs: the directory cannot be
  // made, and the entry must not be reported as stored.
  std::ofstream(home.ctx.scheduleDir + bob) << "in the way";
  EXPECT_FALSE(store.AddEntry(bob, "20240105", Timed("lost?", 20, 22)));
  // WriteDay reports the same failure as AddEntry.
  EXPECT_FALSE(store.WriteDay(bob, "20240105", {Timed("x", 1, 2)}));
}

TEST_F(ScheduleStoreTest, WriteDayMakesTheMemberAndYearDirectories) {
  // No group is created in this test: a well-formed group id is enough to get the member and year
  // directories made on demand.
  ASSERT_TRUE(store.AddEntry("g4", "19991231", AllDay("party")));
  EXPECT_TRUE(FileExists(home.ctx.scheduleDir + "g4/1999/1231.dat"));
  // Writing an empty list succeeds and removes the day file, like deleting the last entry.
  EXPECT_TRUE(store.WriteDay("g4", "19991231", {}));
  EXPECT_FALSE(FileExists(home.ctx.scheduleDir + "g4/1999/1231.dat"));
}

// --- Replacing an entry --------------------------------------------------------

TEST_F(ScheduleStoreTest, ReplaceWithinOneDayKeepsTheOthers) {
  // The old entry is removed first, so its serial 0 is free again and reused; the replacement is
  // appended, giving b, c, A.
  for (const char* title : {"a", "b", "c"}) store.AddEntry(alice, "20240105", Timed(title, 20, 22));
  std::string serial;
  EXPECT_EQ(store.ReplaceEntry(alice, "20240105", "0", "20240105", Timed("A", 2, 4), &serial),
            ReplaceResult::kReplaced);
  EXPECT_EQ(serial, "0");  // its old serial was the lowest free one again
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"b", "c", "A"}));
}

// The source day loses its only entry, so its file is deleted; on the target day serial 0 is taken
// by x, so the moved entry gets 1.
TEST_F(ScheduleStoreTest, ReplaceOntoAnotherDayMovesTheEntry) {
  store.AddEntry(alice, "20240105", Timed("a", 20, 22));
  store.AddEntry(alice, "20240106", Timed("x", 20, 22));
  std::string serial;
  EXPECT_EQ(store.ReplaceEntry(alice, "20240105", "0", "20240106", Timed("a2", 2, 4), &serial),
            ReplaceResult::kReplaced);
  EXPECT_EQ(serial, "1");
  EXPECT_FALSE(FileExists(DayPath(alice, "20240105")));
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240106")), (std::vector<std::string>{"x", "a2"}));
}

// The target day already holds 30 entries; the move is reported as kNotAdded and the source entry
// is kept rather than lost.
TEST_F(ScheduleStoreTest, ReplaceOntoAFullDayKeepsTheOldEntry) {
  store.AddEntry(alice, "20240105", Timed("keep me", 20, 22));
  for (int i = 0; i < kMaxDayEntries; ++i) store.AddEntry(alice, "20240106", Timed("f", 1, 2));
  EXPECT_EQ(store.ReplaceEntry(alice, "20240105", "0", "20240106", Timed("moved", 2, 4)),
            ReplaceResult::kNotAdded);
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"keep me"}));
  EXPECT_EQ(store.ReadDay(alice, "20240106").size(), 30u);
}

// An unknown serial and a seven-digit target date both give kNotFound; neither creates a target
// file nor touches the source day.
TEST_F(ScheduleStoreTest, ReplaceOfAMissingEntryChangesNothing) {
  store.AddEntry(alice, "20240105", Timed("a", 20, 22));
  EXPECT_EQ(store.ReplaceEntry(alice, "20240105", "4", "20240106", Timed("b", 2, 4)),
            ReplaceResult::kNotFound);
  EXPECT_EQ(store.ReplaceEntry(alice, "20240105", "0", "2024016", Timed("b", 2, 4)),
            ReplaceResult::kNotFound);
  EXPECT_FALSE(FileExists(DayPath(alice, "20240106")));
  EXPECT_EQ(Titles(store.ReadDay(alice, "20240105")), (std::vector<std::string>{"a"}));
}

// --- Sorting -------------------------------------------------------------------

TEST(ScheduleSortTest, AllDayFirstThenByBeginSlot) {
  // Each case lists input entries and the titles expected after SortEntries.
  struct Case {
    std::vector<ScheduleEntry> in;
    std::vector<std::string> out;
  };
  // All-day entries come first in their input order, then timed entries by ascending begin slot;
  // equal begins keep their input order, so x (20) stays ahead of y (20), and end slots play no
  // part.
  const Case cases[] = {
      {{Timed("10:00", 20, 22), AllDay("A1"), Timed("09:00", 18, 19), AllDay("A2")},
       {"A1", "A2", "09:00", "10:00"}},
      {{}, {}},
      {{Timed("only", 5, 6)}, {"only"}},
      // Equal begin slots: the earlier one in the list comes first.
      {{Timed("x", 20, 21), Timed("y", 20, 30), Timed("early", 2, 3)}, {"early", "y", "x"}},
      {{AllDay("A"), Timed("b", 30, 31), Timed("a", 10, 11)}, {"A", "a", "b"}},
  };
  for (const Case& c : cases) {
    ScheduleEntries entries = c.in;
    SortEntries(entries);
    EXPECT_EQ(Titles(entries), c.out);
  }
}

// Eight timed entries with repeated begins; an all-day entry is added after i = 1, 4 and 7 (i % 3
// == 1), so three all-day entries in all.
TEST(ScheduleSortTest, ResultIsAllDayThenNonDecreasingBegin) {
  ScheduleEntries entries;
  int begins[] = {30, 4, 17, 4, 40, 0, 22, 9};
  for (int i = 0; i < 8; ++i) {
    entries.push_back(Timed(std::to_string(i), begins[i], begins[i] + 1));
    if (i % 3 == 1) entries.push_back(AllDay("A" + std::to_string(i)));
  }
  SortEntries(entries);
  size_t i = 0;
  while (i < entries.size() && entries[i].allday) ++i;
  // The leading run of all-day entries must be exactly those three.
  EXPECT_EQ(i, 3u);
  // After the all-day block, no all-day entry appears and begin never decreases, checked pairwise.
  for (size_t j = i + 1; j < entries.size(); ++j) {
    EXPECT_FALSE(entries[j].allday);
    EXPECT_LE(entries[j - 1].begin, entries[j].begin);
  }
}

// --- Write rights ------------------------------------------------------------------

TEST_F(ScheduleStoreTest, WriteRights) {
  // Only alice joins sales; bob joins nothing and other has no members.
  std::string sales = home.AddGroup("Sales", "sales");
  std::string other = home.AddGroup("Other", "other");
  ASSERT_TRUE(JoinGroup(home.ctx, alice, sales));
  struct Case {
    std::string member, user;
    bool allowed;
  };
  // A user writes only to their own calendar, with no exception for the administrator; any user
  // writes to facility calendars (e prefix) and to all; a group calendar (g prefix) accepts only
  // its members; malformed names and an empty user are refused.
  const Case cases[] = {
      {alice, alice, true},          // own calendar
      {bob, alice, false},           // someone else's
      {admin, alice, false},         // even the administrator's
      {alice, admin, false},         // the administrator is no exception either
      {"e7", alice, true},           // facilities are open to all
      {"e7", bob, true},             //
      {"g" + sales, alice, true},    // a group he belongs to
      {"g" + sales, bob, false},     // a group he does not
      {"g" + other, alice, false},   //
      {"all", bob, true},            //
      {"e../1", alice, false},       // not a calendar
      {"g" + sales + "/..", alice, false},
      {"", alice, false},
      {alice, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(store.CanWrite(c.member, c.user), c.allowed) << c.member << " by " << c.user;
}

// --- Holidays ---------------------------------------------------------------------------

class ScheduleHolidayTest : public ScheduleStoreTest {
 protected:
  // AllDay is used only for the title; allday is then cleared so just memo and off are set. The
  // owner defaults to member 0, whose memos these tests treat as the administrator's.
  void AdminMemo(const std::string& date, bool off, const std::string& owner = "0") {
    ScheduleEntry memo = AllDay("holiday");
    memo.allday = false;
    memo.memo = true;
    memo.off = off;
    ASSERT_TRUE(store.AddEntry(owner, date, memo));
  }
  // IsHoliday takes the weekday separately; WeekdayOf returns 0 for Sunday and 1 for Monday.
  bool Holiday(int y, int m, int d) { return store.IsHoliday(y, m, d, WeekdayOf(y, m, d)); }
};

// A fixed-date memo marks that month and day in every year, and no other day.
TEST_F(ScheduleHolidayTest, FixedDate) {
  AdminMemo("memo0505", true);
  EXPECT_TRUE(Holiday(2024, 5, 5));
  EXPECT_TRUE(Holiday(1999, 5, 5));
  EXPECT_FALSE(Holiday(2024, 5, 6));
  EXPECT_FALSE(Holiday(2024, 6, 5));
}

TEST_F(ScheduleHolidayTest, OrdinalWeekday) {
  // 1 January 2024 is a Monday, so the 8th is the second Monday; in 2025 it is the 13th.
  AdminMemo("memo012M", true);  // second Monday of January
  EXPECT_TRUE(Holiday(2024, 1, 8));
  EXPECT_FALSE(Holiday(2024, 1, 1));   // first Monday
  EXPECT_FALSE(Holiday(2024, 1, 9));   // second Tuesday
  EXPECT_TRUE(Holiday(2025, 1, 13));
}

// An l in the ordinal place means the last such weekday: in May 2024 the 27th is both fourth and
// last Monday, while May 2023 has five Mondays, so only the 29th counts.
TEST_F(ScheduleHolidayTest, LastWeekdayOfTheMonth) {
  AdminMemo("memo05lM", true);  // last Monday of May
  EXPECT_TRUE(Holiday(2024, 5, 27));   // a fourth Monday that is the last one
  EXPECT_TRUE(Holiday(2023, 5, 29));   // a fifth Monday
  EXPECT_FALSE(Holiday(2023, 5, 22));  // fourth Monday, but not the last
  EXPECT_FALSE(Holiday(2024, 5, 20));
  EXPECT_FALSE(Holiday(2024, 5, 28));
}

// A memo without off set does not count, nor does a memo with off set in a user's calendar.
TEST_F(ScheduleHolidayTest, OnlyTheAdministratorsMemosMarkedOffCount) {
  AdminMemo("memo0505", false);
  AdminMemo("memo0506", true, alice);
  EXPECT_FALSE(Holiday(2024, 5, 5));
  EXPECT_FALSE(Holiday(2024, 5, 6));
  // One memo with off set among others for the same key is enough to make the day a holiday.
  AdminMemo("memo0505", true);  // a second memo of the same day
  EXPECT_TRUE(Holiday(2024, 5, 5));
}

TEST(ScheduleMemoDatesTest, KeysOfADate) {
  // The expected keys are the fixed date, the ordinal weekday with ordinal (day-1)/7+1 (27 gives
  // 4), and the last-weekday key only when day+7 passes the month's end (27+7 = 34 > 31, but 22+7
  // = 29 fits).
  EXPECT_EQ(MemoDatesOfDate(2024, 5, 27), (std::vector<std::string>{"memo0527", "memo054M", "memo05lM"}));
  EXPECT_EQ(MemoDatesOfDate(2023, 5, 22), (std::vector<std::string>{"memo0522", "memo054M"}));
  EXPECT_EQ(MemoDatesOfDate(2023, 5, 29), (std::vector<std::string>{"memo0529", "memo05lM"}));
  EXPECT_EQ(MemoDatesOfDate(2024, 1, 1), (std::vector<std::string>{"memo0101", "memo011M"}));
  EXPECT_EQ(MemoDatesOfDate(2024, 3, 9), (std::vector<std::string>{"memo0309", "memo032A"}));
  // 2023 is not a leap year, so 29 February gets no keys at all.
  EXPECT_TRUE(MemoDatesOfDate(2023, 2, 29).empty());
}

// --- Options and display lists -------------------------------------------------------

TEST(ScheduleOptionsTest, ReadersAndTheirDefaults) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> fields;
    bool ampm, table;
    std::array<bool, 7> off;
    int begin, end;
  };
  // ampm and table default to true and only the text false turns them off. off holds weekday
  // digits 0 to 6 indexed like WeekdayOf; it defaults to Sunday and Saturday, none or empty means
  // no off days, and characters outside 0-6 are skipped (9x6 keeps only Saturday). begin and end
  // are times read as slots, defaulting to 16 and 40; 063000 gives 13.
  const Case cases[] = {
      {{}, true, true, {true, false, false, false, false, false, true}, 16, 40},
      {{{"off", "none"}}, true, true, {}, 16, 40},
      {{{"off", "15"}}, true, true, {false, true, false, false, false, true, false}, 16, 40},
      {{{"off", "9x6"}}, true, true, {false, false, false, false, false, false, true}, 16, 40},
      {{{"off", ""}}, true, true, {}, 16, 40},
      {{{"ampm", "false"}, {"table", "false"}}, false, false,
       {true, false, false, false, false, false, true}, 16, 40},
      {{{"ampm", "no"}, {"table", ""}}, true, true, {true, false, false, false, false, false, true},
       16, 40},
      {{{"begin", "063000"}, {"end", "240000"}}, true, true,
       {true, false, false, false, false, false, true}, 13, 48},
  };
  for (const Case& c : cases) {
    Record options;
    for (const auto& [name, value] : c.fields) options.Set(name, value);
    EXPECT_EQ(OptionAmpm(options), c.ampm);
    EXPECT_EQ(OptionTable(options), c.table);
    EXPECT_EQ(OptionOffDays(options), c.off);
    EXPECT_EQ(OptionBeginSlot(options), c.begin);
    EXPECT_EQ(OptionEndSlot(options), c.end);
  }
}

TEST_F(ScheduleStoreTest, OptionAndDisplayListRecords) {
  // Nothing has been written yet, so both reads come back empty.
  EXPECT_FALSE(store.ReadOptions(alice));
  EXPECT_FALSE(store.ReadDisplayLists(alice));
  Record options;
  options.Set("off", "06");
  Record lists;
  lists.Set("displist0", alice + ",g1");
  ASSERT_TRUE(store.WriteOptions(alice, options));
  ASSERT_TRUE(store.WriteDisplayLists(alice, lists));
  // Options and display lists live as option.dat and disp.dat in the user's own member directory.
  EXPECT_TRUE(FileExists(home.ctx.scheduleDir + alice + "/option.dat"));
  EXPECT_TRUE(FileExists(home.ctx.scheduleDir + alice + "/disp.dat"));
  EXPECT_EQ(store.ReadOptions(alice)->GetOr("off"), "06");
  EXPECT_EQ(store.ReadDisplayLists(alice)->GetOr("displist0"), alice + ",g1");
  // Only users have them.
  EXPECT_FALSE(store.WriteOptions("g1", options));
  EXPECT_FALSE(store.WriteDisplayLists("../1", lists));
  EXPECT_FALSE(store.ReadOptions("e1"));
}

TEST_F(ScheduleStoreTest, MemberRecords) {
  std::string group = home.AddGroup("Sales", "sales");
  Record facility;
  facility.Set("name", "Room A");
  // The facility record is written straight into equipDir under id 3, so e3 can resolve to it.
  ASSERT_TRUE(RecordDir(home.ctx.equipDir).WriteRecord("3", facility));
  // A plain id or a u-prefixed id resolves to the user record, g to the group record and e to the
  // facility record.
  EXPECT_EQ(store.MemberRecord(alice)->GetOr("name"), "Alice");
  EXPECT_EQ(store.MemberRecord("u" + bob)->GetOr("name"), "Bob");
  EXPECT_EQ(store.MemberRecord("g" + group)->GetOr("name"), "Sales");
  EXPECT_EQ(store.MemberRecord("e3")->GetOr("name"), "Room A");
  // An empty id, an unknown user, group or facility, a malformed facility id and a bare u all
  // resolve to nothing.
  for (const char* unknown : {"", "77", "g9", "e9", "e../x", "u"})
    EXPECT_FALSE(store.MemberRecord(unknown)) << unknown;
}

TEST(ScheduleViewUrlTest, CarriesDateAndDisplayList) {
  // A non-empty second argument replaces the first as the base; date and disp are appended as
  // &name=value only when non-empty, date first.
  EXPECT_EQ(BuildViewUrl("schedule/day", "", "", ""), "schedule/day");
  EXPECT_EQ(BuildViewUrl("schedule/day", "", "20240105", ""), "schedule/day&date=20240105");
  EXPECT_EQ(BuildViewUrl("schedule/day", "", "", "2"), "schedule/day&disp=2");
  EXPECT_EQ(BuildViewUrl("schedule/day", "schedule/week", "20240105", "2"),
            "schedule/week&date=20240105&disp=2");
}

TEST(ScheduleListTest, EditsByPosition) {
  struct Case {
    const char* op;
    std::string list;
    int index;
    std::string expected;
  };
  // Positions are clamped into the list: replace on index 9 changes the last item and on -4 the
  // first, and an empty list becomes the single new item. duplicate inserts a copy next to the
  // position but not when the list already has eight items; remove never drops the only item.
  const Case cases[] = {
      {"replace", "1,2,3", 1, "1,x,3"},
      {"replace", "1,2,3", 9, "1,2,x"},
      {"replace", "1,2,3", -4, "x,2,3"},
      {"replace", "", 0, "x"},
      {"duplicate", "1,2,3", 0, "1,1,2,3"},
      {"duplicate", "1,2,3", 7, "1,2,3,3"},
      {"duplicate", "1,2,3,4,5,6,7,8", 2, "1,2,3,4,5,6,7,8"},
      {"duplicate", "1,2,3,4,5,6,7", 6, "1,2,3,4,5,6,7,7"},
      {"remove", "1,2,3", 1, "1,3"},
      {"remove", "1,2,3", 5, "1,2"},
      {"remove", "1", 0, "1"},
      {"remove", "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string op = c.op;
    std::string got = op == "replace"     ? ListReplaceAt(c.list, c.index, "x")
                      : op == "duplicate" ? ListDuplicateAt(c.list, c.index)
                                          : ListRemoveAt(c.list, c.index);
    EXPECT_EQ(got, c.expected) << op << " " << c.list << " @" << c.index;
  }
}

// --- Member directories -------------------------------------------------------------------

TEST_F(ScheduleStoreTest, MemberDirectoriesComeAndGoWhole) {
  // Creation works for user, group and facility ids and succeeds again when the directory already
  // exists.
  for (const char* member : {"7", "g7", "e7"}) {
    EXPECT_TRUE(CreateMemberDirectory(home.ctx, member)) << member;
    EXPECT_TRUE(CreateMemberDirectory(home.ctx, member)) << member;  // already there
  }
  ASSERT_TRUE(store.AddEntry("g7", "20240105", Timed("a", 1, 2)));
  ASSERT_TRUE(store.AddEntry("7", "memo0101", AllDay("m")));
  // Removal takes the member directory with its year and memo contents, and only for the exact id:
  // user 7 and facility e7 stay.
  RemoveMemberDirectory(home.ctx, "g7");
  struct stat info;
  EXPECT_NE(::stat((home.ctx.scheduleDir + "g7").c_str(), &info), 0);
  EXPECT_EQ(::stat((home.ctx.scheduleDir + "7").c_str(), &info), 0);  // user 7 untouched
  EXPECT_EQ(::stat((home.ctx.scheduleDir + "e7").c_str(), &info), 0);
  RemoveMemberDirectory(home.ctx, "7");
  EXPECT_NE(::stat((home.ctx.scheduleDir + "7").c_str(), &info), 0);

  // Each refused name creates nothing, and its removal must not reach scheduleDir or a nearby
  // member such as e7 (through e7/).
  for (const char* refused : {"", "..", "g", "x7", "7/..", "e7/"}) {
    EXPECT_FALSE(CreateMemberDirectory(home.ctx, refused)) << refused;
    RemoveMemberDirectory(home.ctx, refused);
  }
  // The schedule directory itself survived every refused removal.
  EXPECT_EQ(::stat(home.ctx.scheduleDir.c_str(), &info), 0);
  EXPECT_EQ(::stat((home.ctx.scheduleDir + "e7").c_str(), &info), 0);
}

// --- Slots, numbers and dates -------------------------------------------------------------

TEST(ScheduleSlotTest, TimesAndTexts) {
  struct Case {
    int slot;
    const char* time;
    const char* text24;
    const char* text12;
  };
  // Slot s is s half hours after midnight: TimeFromSlot writes HHMMSS and SlotFromTime reads it
  // back, so 26 is 130000, shown as 13:00 or 1:00pm; the table fixes 12-hour texts from 25
  // (12:30am) up to 48 (12:00pm).
  const Case cases[] = {
      {0, "000000", "0:00", "0:00am"},      {1, "003000", "0:30", "0:30am"},
      {16, "080000", "8:00", "8:00am"},     {25, "123000", "12:30", "12:30am"},
      {26, "130000", "13:00", "1:00pm"},    {47, "233000", "23:30", "11:30pm"},
      {48, "240000", "24:00", "12:00pm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeFromSlot(c.slot), c.time);
    EXPECT_EQ(SlotFromTime(c.time), c.slot);
    EXPECT_EQ(SlotText(c.slot, false), c.text24);
    EXPECT_EQ(SlotText(c.slot, true), c.text12);
  }
  // 08:45 gives 8*2 = 16, plus 1 for minutes of at least 30, so 17; seconds are ignored.
  EXPECT_EQ(SlotFromTime("084559"), 17);  // minutes below the half hour drop
  EXPECT_EQ(SlotFromTime(""), 0);
  // An unreadable hour counts as 0 and the 30 minutes add one slot; 99 hours are held to the last
  // slot, 48.
  EXPECT_EQ(SlotFromTime("xx30"), 1);
  EXPECT_EQ(SlotFromTime("990000"), 48);
}

TEST(ScheduleFormsTest, NumbersMemberIdsAndDates) {
  // Leading spaces and a sign are accepted, reading stops at the first non-digit, and text without
  // digits gives 0.
  EXPECT_EQ(ParseNumber("12"), 12);
  EXPECT_EQ(ParseNumber(" 7x"), 7);
  EXPECT_EQ(ParseNumber("-3"), -3);
  EXPECT_EQ(ParseNumber("abc"), 0);
  EXPECT_EQ(ParseNumber(""), 0);
  // Only proves that a number too long for an int still parses to something above 48, the last
  // slot.
  EXPECT_GT(ParseNumber("99999999999999999999"), 48);

  // A member id is one to four digits, optionally after a lowercase g or e; all and u-prefixed ids
  // are not member ids here.
  for (const char* good : {"0", "12", "9999", "g3", "e7"}) EXPECT_TRUE(IsMemberId(good)) << good;
  for (const char* bad : {"", "g", "e", "u1", "all", "12345", "1a", "g-1", "../1", "e1/", "G3"})
    EXPECT_FALSE(IsMemberId(bad)) << bad;

  // Exactly eight digits forming a real date from year 0001 on: 2000 is a leap year, 1900 is not,
  // and year 0000, month 13 and day 00 are refused.
  for (const char* good : {"20240229", "20000229", "19991231", "00010101"})
    EXPECT_TRUE(IsRealDateText(good)) << good;
  for (const char* bad : {"20230229", "19000229", "20240431", "20241301", "20240100", "00000101",
                          "2024011", "2024-1-1", "memo0101"})
    EXPECT_FALSE(IsRealDateText(bad)) << bad;

  // 0 is Sunday (31 December 2023), 1 Monday, 2 Tuesday.
  EXPECT_EQ(WeekdayOf(2024, 1, 1), 1);
  EXPECT_EQ(WeekdayOf(2000, 2, 29), 2);
  EXPECT_EQ(WeekdayOf(2023, 12, 31), 0);
}

// Indexes outside the table, such as -1 and 11, fall back to category 0, whose icon is i_work.gif.
TEST(ScheduleCategoryTest, OutOfRangeIsCategoryZero) {
  EXPECT_STREQ(CategoryOf(1).icon, "i_meeting.gif");
  EXPECT_STREQ(CategoryOf(10).colour, "#F4F4F4");
  EXPECT_STREQ(CategoryOf(11).icon, "i_work.gif");
  EXPECT_STREQ(CategoryOf(-1).icon, "i_work.gif");
  EXPECT_STREQ(CategoryOf(6).name, "自己開発・勉強");
  // The icon tag is 16 by 12, its src is the given base followed by /schedule/ and the icon file,
  // and it ends with a newline.
  EXPECT_EQ(CategoryIconHtml("/img", 2),
            "<img width=\"16\" height=\"12\" src=\"/img/schedule/i_connection.gif\">\n");
}

}  // namespace
}  // namespace corvane
