// The day view: the grid arithmetic (column widths, entries placed once and
// cut to the working hours), what a viewer may see of other calendars, and
// the page the tag writes.
#include "schedule/day_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/groups.h"
#include "pages/fragments.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Counts matches that do not overlap, because the search resumes after each match: Count("aaaa",
// "aa") is 2.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// begin and end are half-hour slots from midnight; every other field keeps its default.
ScheduleEntry Timed(int begin, int end, std::string title = "x") {
  ScheduleEntry e;
  e.begin = begin;
  e.end = end;
  e.title = std::move(title);
  return e;
}

ScheduleEntry AllDay(std::string title) {
  ScheduleEntry e;
  e.allday = true;
  e.title = std::move(title);
  return e;
}

// --- grid arithmetic ---------------------------------------------------------

TEST(ColumnWidthTest, CountsTheMostEntriesRunningAtOneSlotOfTheGrid) {
  // The grid here runs from slot 16 to slot 40 (08:00 to 20:00), and the end is exclusive, so
  // back-to-back entries never share a slot. Overlaps after 20:00, or ones that end before 08:00,
  // do not widen the column. Width is at least 1, even for an empty day.
  struct Case {
    const char* what;
    ScheduleEntries entries;
    int width;
  } cases[] = {
      {"empty day", {}, 1},
      {"one entry", {Timed(20, 22)}, 1},
      {"overlap 10:00-11:00 and 10:30-12:00", {Timed(20, 22), Timed(21, 24)}, 2},
      {"back to back does not overlap", {Timed(20, 22), Timed(22, 24)}, 1},
      {"three at 11:00", {Timed(20, 24), Timed(21, 23), Timed(22, 23)}, 3},
      {"overlap outside the grid does not count", {Timed(42, 44), Timed(42, 46)}, 1},
      {"overlap before the grid does not count", {Timed(10, 14), Timed(12, 15)}, 1},
      {"all-day entries take no room", {AllDay("a"), AllDay("b"), Timed(20, 22)}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnWidth(c.entries, 16, 40), c.width) << c.what;
}

TEST(LayoutColumnTest, OverlappingEntriesShareTheRowsOfAWiderColumn) {
  ScheduleEntries entries = {Timed(20, 22), Timed(21, 24)};
  // One row per slot in the grid, with rows[0] for slot 16. A cell with entry -1 is empty;
  // otherwise entry is the index into entries.
  auto rows = LayoutColumn(entries, 16, 40, 2);
  ASSERT_EQ(rows.size(), 24u);
  // 08:00: nothing runs: one empty cell across the column.
  ASSERT_EQ(rows[0].size(), 1u);
  EXPECT_EQ(rows[0][0].entry, -1);
  EXPECT_EQ(rows[0][0].colspan, 2);
  // 10:00: the first entry over two rows, and one empty cell.
  ASSERT_EQ(rows[20 - 16].size(), 2u);
  // Entry 0 runs 20 to 22, so its cell spans two rows. It takes one of the two columns, and the
  // other column gets an empty cell.
  EXPECT_EQ(rows[20 - 16][0].entry, 0);
  EXPECT_EQ(rows[20 - 16][0].rowspan, 2);
  EXPECT_EQ(rows[20 - 16][1].entry, -1);
  EXPECT_EQ(rows[20 - 16][1].colspan, 1);
  // 10:30: the second entry over three rows; the first still covers its cell.
  ASSERT_EQ(rows[21 - 16].size(), 1u);
  // Entry 0's cell from the row above still fills one column, so this row holds only entry 1,
  // spanning slots 21 to 24.
  EXPECT_EQ(rows[21 - 16][0].entry, 1);
  EXPECT_EQ(rows[21 - 16][0].rowspan, 3);
  // 11:00 and 11:30: the second entry runs on; one empty cell beside it.
  for (int s : {22, 23}) {
    // Entry 1 reaches into these rows, so each needs just one empty cell.
    ASSERT_EQ(rows[s - 16].size(), 1u) << s;
    EXPECT_EQ(rows[s - 16][0].entry, -1) << s;
  }
  // 12:00: free again.
  EXPECT_EQ(rows[24 - 16][0].colspan, 2);
}

// An entry that starts before the grid is drawn in the first row, and its rowspan counts only
// slots inside the grid: 12 to 18 gives row 16 with span 2.
TEST(LayoutColumnTest, EntriesAreCutToTheWorkingHours) {
  struct Case {
    const char* what;
    ScheduleEntry entry;
    int row;  // slot of the row that holds the entry, -1 for none
    int rowspan;
  } cases[] = {
      {"06:00-09:00 starts in the 08:00 row", Timed(12, 18), 16, 2},
      {"19:00-22:00 ends with the grid", Timed(38, 44), 38, 2},
      {"06:00-22:00 fills the whole grid", Timed(12, 44), 16, 24},
      {"21:00-22:00 is not in the grid", Timed(42, 44), -1, 0},
      {"05:00-08:00 ends where the grid starts", Timed(10, 16), -1, 0},
      {"all-day entries are not in the grid", AllDay("a"), -1, 0},
  };
  for (const Case& c : cases) {
    auto rows = LayoutColumn({c.entry}, 16, 40, 1);
    // found keeps the last slot holding entry 0, and cells counts how many cells refer to it, so a
    // second drawing of the entry shows up as cells > 1.
    int found = -1, span = 0, cells = 0;
    for (int s = 16; s < 40; ++s) {
      for (const GridCell& cell : rows[s - 16]) {
        if (cell.entry == 0) {
          found = s;
          span = cell.rowspan;
          ++cells;
        }
      }
    }
    EXPECT_EQ(found, c.row) << c.what;
    EXPECT_EQ(span, c.rowspan) << c.what;
    EXPECT_LE(cells, 1) << c.what << ": an entry is drawn once";
  }
}

TEST(LayoutColumnTest, EveryRowFillsTheColumnWidthExactly) {
  // Cells drawn in a row plus those reaching down from rows above must be
  // the column's width, or the table's columns shift.
  ScheduleEntries entries = {Timed(12, 19), Timed(17, 20), Timed(18, 30), Timed(19, 21), Timed(30, 31), Timed(39, 45)};
  int width = ColumnWidth(entries, 16, 40);
  EXPECT_EQ(width, 3);
  auto rows = LayoutColumn(entries, 16, 40, width);
  std::vector<int> reaching(24, 0);
  for (int r = 0; r < 24; ++r) {
    int cells = 0;
    for (const GridCell& cell : rows[r]) {
      cells += cell.colspan;
      // A cell's rowspan covers the rows after it, which must all fall inside the 24-row grid.
      for (int k = 1; k < cell.rowspan; ++k) {
        ASSERT_LT(r + k, 24) << "row " << r << " spans past the grid";
        reaching[r + k] += cell.colspan;
      }
    }
    EXPECT_EQ(cells + reaching[r], width) << "row " << r;
  }
}

TEST(HourLabelTest, TwelveHourLabelsCountTheAfternoonFromOne) {
  struct Case {
    int slot;
    bool ampm;
    const char* label;
  } cases[] = {{16, true, "8"},  {24, true, "12"}, {26, true, "1"},   {26, false, "13"},
               {46, true, "11"}, {0, true, "0"},   {40, false, "20"}, {48, true, "12"}};
  // Labels are slot / 2 hours. With ampm, the afternoon counts from 1: slot 26 (13:00) is "1", 24
  // and 48 are "12", and slot 0 stays "0".
  for (const Case& c : cases) EXPECT_EQ(HourLabel(c.slot, c.ampm), c.label) << c.slot << " " << c.ampm;
}

// --- parameters ------------------------------------------------------------------

TEST(ViewParametersTest, OnlySoundShapesReachTheLinks) {
  // Disp numbers are one to four digits only; five digits, letters, signs, quotes and a leading
  // space are refused.
  for (const char* good : {"0", "3", "9999"}) EXPECT_TRUE(IsDispNumber(good)) << good;
  for (const char* bad : {"", "12345", "1a", "-1", "1'", " 1"}) EXPECT_FALSE(IsDispNumber(bad)) << bad;

  std::string week = "schedule/week", top = "today/index", evil = "schedule/day')\"><script>", up = "/etc/x";
  std::string empty;
  // Known page names pass through. Markup, an absolute path, an empty string or a null pointer
  // fall back to the default page.
  EXPECT_EQ(ReturnPage(&week, "schedule/day"), "schedule/week");
  EXPECT_EQ(ReturnPage(&top, "schedule/day"), "today/index");
  EXPECT_EQ(ReturnPage(&evil, "schedule/day"), "schedule/day");
  EXPECT_EQ(ReturnPage(&up, "schedule/day"), "schedule/day");
  EXPECT_EQ(ReturnPage(&empty, "schedule/day"), "schedule/day");
  EXPECT_EQ(ReturnPage(nullptr, "schedule/day"), "schedule/day");
}

// --- the page ------------------------------------------------------------------------

class DayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    // Later expectations write admin's memos with user=0, so admin must get id "0".
    ASSERT_EQ(admin, "0");
    for (const std::string& id : {admin, taro, hanako}) ASSERT_TRUE(CreateMemberDirectory(home.ctx, id));
  }

  // A fresh store is built on each call from the current context.
  ScheduleStore Store() { return ScheduleStore(home.ctx); }

  void Add(const std::string& member, const std::string& date, ScheduleEntry e) {
    // Entries are written straight to the store, without the permission checks of the actions.
    // AddEntry returns a value on success.
    ASSERT_TRUE(Store().AddEntry(member, date, e).has_value());
  }

  void SetOptions(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> fields) {
    Record r;
    for (const auto& [name, value] : fields) r.Set(name, value);
    // The options record written holds only the fields given.
    ASSERT_TRUE(Store().WriteOptions(user, r));
  }

  void SetList(const std::string& user, const std::string& list) {
    Record r;
    r.Set("displist0", list);
    // Only the working list, number 0, is written.
    ASSERT_TRUE(Store().WriteDisplayLists(user, r));
  }

  // The tag as the template renders it, for `user` with the query given.
  std::string Render(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> query,
                     const char* tag = "schedule_day") {
    // Each render is a new request, so query values from an earlier render never carry over.
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, tag);
    return home.Body();
  }

  AccountsHome home;
  std::string admin, taro, hanako;
};

TEST_F(DayViewTest, AUserWithoutDisplayListSeesHimselfAndGetsOne) {
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_EQ(Count(page, "html=schedule/viewselect"), 1);
  EXPECT_NE(page.find("山田太郎</A>"), std::string::npos);
  // The default list is the viewer alone, and it is saved as displist0 in the member's "disp"
  // record.
  EXPECT_EQ(home.Field(home.ctx.scheduleDir + taro + "/", "disp", "displist0"), taro);
  // Links carry the list now in use, so the next page keeps it.
  EXPECT_NE(page.find("html=schedule/day&date=20010409&disp=0\""), std::string::npos);
  EXPECT_NE(page.find("<B>2001年4月10日 (火)</B>"), std::string::npos);
}

TEST_F(DayViewTest, TheStoredListIsUsedAndNotRewritten) {
  SetList(taro, taro + "," + hanako);
  SetOptions(taro, {{"Disp", "0"}});
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("山田太郎</A>"), std::string::npos);
  EXPECT_NE(page.find("鈴木花子</A>"), std::string::npos);
  // The two columns share the page width.
  EXPECT_NE(page.find("WIDTH=\"45%\""), std::string::npos);
  // The column maps: remove a column, double a column.
  EXPECT_NE(page.find("action=schedule_change&list=" + hanako + "\""), std::string::npos);
  // Each column carries two maps: one whose list drops that column, and one whose list repeats it.
  EXPECT_NE(page.find("action=schedule_change&list=" + taro + "," + taro + "," + hanako + "\""), std::string::npos);
  EXPECT_NE(page.find("USEMAP=\"#view1\""), std::string::npos);
  EXPECT_NE(page.find("<MAP NAME=\"view1\">"), std::string::npos);
}

TEST_F(DayViewTest, OverlappingEntriesWidenTheColumn) {
  Add(taro, "20010410", Timed(20, 22, "会議A"));
  Add(taro, "20010410", Timed(21, 24, "来客B"));
  std::string page = Render(taro, {{"date", "20010410"}});
  // Two overlapping entries make the member's header cell span two columns.
  EXPECT_NE(page.find("COLSPAN=\"2\" BGCOLOR=\"#D5E0FF\""), std::string::npos) << "member cell spans 2";
  size_t a = page.find("ROWSPAN=\"2\" VALIGN=\"TOP\"");
  size_t b = page.find("ROWSPAN=\"3\" VALIGN=\"TOP\"");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The 10:00 entry spans two rows and the 10:30 one spans three, and they are written in start
  // order.
  EXPECT_LT(a, b);
  EXPECT_NE(page.find("10:00am-11:00am <a href="), std::string::npos);
  EXPECT_NE(page.find("10:30am-12:00am <a href="), std::string::npos);
  EXPECT_NE(page.find(">会議A</a>"), std::string::npos);
  // A free row of the wide column is one cell across it.
  EXPECT_NE(page.find("<TD BGCOLOR=\"#DFDFDF\" COLSPAN=\"2\">"), std::string::npos);
}

TEST_F(DayViewTest, EntriesOutsideTheWorkingHoursAreCutOrLeftOut) {
  Add(taro, "20010410", Timed(12, 18, "早朝"));
  Add(taro, "20010410", Timed(42, 44, "夜"));
  std::string page = Render(taro, {{"date", "20010410"}});
  // The early entry is drawn cut to the grid. The 21:00 entry lies wholly outside it and is not
  // shown.
  EXPECT_NE(page.find(">早朝</a>"), std::string::npos);
  EXPECT_EQ(page.find(">夜</a>"), std::string::npos);
  // The 08:00 row holds the early entry over two rows.
  size_t eight = page.find("<B>8</B>");
  size_t cell = page.find("ROWSPAN=\"2\" VALIGN=\"TOP\"");
  size_t nine = page.find("<B>9</B>");
  ASSERT_NE(cell, std::string::npos);
  EXPECT_LT(eight, cell);
  EXPECT_LT(cell, nine);
}

TEST_F(DayViewTest, TimeLabelsFollowTheAmPmOption) {
  std::string page = Render(taro, {{"date", "20010410"}});
  // ampm is on by default, so 13:00 is labelled 1.
  EXPECT_NE(page.find("<B>1</B>"), std::string::npos);
  EXPECT_EQ(page.find("<B>13</B>"), std::string::npos);
  // From 09:00 to 14:00 in 24-hour labels, the end is exclusive, so 14 is absent. The grid has 10
  // half-hour rows, each beginning with a grey label cell.
  SetOptions(taro, {{"ampm", "false"}, {"begin", "090000"}, {"end", "140000"}});
  page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("<B>13</B>"), std::string::npos);
  EXPECT_EQ(page.find("<B>8</B>"), std::string::npos);
  EXPECT_EQ(page.find("<B>14</B>"), std::string::npos);
  EXPECT_EQ(Count(page, "<TR>\n<TD BGCOLOR=\"#ECECEC\""), 10);
}

TEST_F(DayViewTest, AGridOnHalfHoursKeepsItsRowsInLine) {
  SetOptions(taro, {{"begin", "083000"}, {"end", "100000"}});
  std::string page = Render(taro, {{"date", "20010410"}});
  // 08:30 gets an hour cell of its own; 09:00 spans 09:00 and 09:30.
  EXPECT_NE(page.find("<TD BGCOLOR=\"#ECECEC\" ALIGN=\"RIGHT\" VALIGN=\"TOP\" WIDTH=\"1%\" NOWRAP><FONT SIZE=\"3\" "
                      "COLOR=\"#0023A3\" FACE=\"Arial,Helvetica\"><B>8</B>"),
            std::string::npos);
  // With the grid starting at 08:30, that row gets a one-row hour cell, and each full hour after
  // it spans two rows, so the label cells line up with the half-hour rows.
  EXPECT_NE(page.find("ROWSPAN=\"2\" ALIGN=\"RIGHT\" VALIGN=\"TOP\" WIDTH=\"1%\" NOWRAP><FONT SIZE=\"3\" "
                      "COLOR=\"#0023A3\" FACE=\"Arial,Helvetica\"><B>9</B>"),
            std::string::npos);
}

TEST_F(DayViewTest, PrivateEntriesShowAsQuestionMarksToThoseWhoMayNotWrite) {
  ScheduleEntry secret = Timed(20, 22, "内緒の件");
  secret.open = false;
  secret.category = 2;
  Add(hanako, "20010410", secret);
  ScheduleEntry day = AllDay("終日の内緒");
  day.open = false;
  Add(hanako, "20010410", day);
  SetList(taro, taro + "," + hanako);

  // Taro may not write to hanako's calendar. He sees neither private title, only "?", while the
  // time and the icon are still shown.
  std::string colleague = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_EQ(colleague.find("内緒"), std::string::npos);
  EXPECT_NE(colleague.find("?<img width=\"16\" height=\"12\" src=\"/corvane/images/schedule/i_connection.gif\">"),
            std::string::npos);
  EXPECT_NE(colleague.find("<FONT COLOR=\"#C50067\">10:00am-11:00am </FONT>?<img"), std::string::npos);

  SetList(hanako, hanako);
  std::string own = Render(hanako, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_NE(
      own.find(">内緒の件</a>\n<img width=\"16\" height=\"12\" src=\"/corvane/images/schedule/i_connection.gif\">"),
      std::string::npos);
  // The owner gets the all-day private entry as a link to the show page at serial 1, the second
  // entry added.
  EXPECT_NE(own.find("<FONT COLOR=\"#C50067\"><a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/show&"
                     "date=20010410&disp=0&member=" +
                     hanako + "&serial=1&page=schedule/day')\">終日の内緒</a>"),
            std::string::npos);
}

TEST_F(DayViewTest, GroupMembersSeeTheGroupsPrivateEntries) {
  std::string group = home.AddGroup("営業部", "えいぎょうぶ");
  ASSERT_TRUE(AddMembership(home.ctx, group, taro));
  ScheduleEntry secret = Timed(20, 22, "部内会議");
  secret.open = false;
  Add("g" + group, "20010410", secret);
  SetList(taro, "g" + group);
  SetList(hanako, "g" + group);
  // A group member sees the group's private title. An outsider sees neither the title nor any part
  // of it, but still gets the group's column with its name and group icon.
  EXPECT_NE(Render(taro, {{"date", "20010410"}, {"disp", "0"}}).find(">部内会議</a>"), std::string::npos);
  std::string outsider = Render(hanako, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_EQ(outsider.find("部内会議"), std::string::npos);
  EXPECT_NE(outsider.find("i_group.gif"), std::string::npos);
  EXPECT_NE(outsider.find("営業部</A>"), std::string::npos);
}

TEST_F(DayViewTest, EntryLinksSkipLeadingSpacesAndNameUntitledEntries) {
  Add(taro, "20010410", Timed(20, 21, "   打合せ"));
  Add(taro, "20010410", Timed(22, 23, "   "));
  Add(taro, "20010410", Timed(24, 25, "<b>x</b>"));
  std::string page = Render(taro, {{"date", "20010410"}});
  // Leading spaces are skipped in link text, a blank title is shown as "(無題)", and markup is
  // escaped.
  EXPECT_NE(page.find("')\">打合せ</a>"), std::string::npos);
  EXPECT_NE(page.find("')\">(無題)</a>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;</a>"), std::string::npos);
  EXPECT_EQ(page.find("<b>x</b>"), std::string::npos);
}

TEST_F(DayViewTest, DaysOffGreyTheEmptyCells) {
  // 14 April 2001 is a Saturday, off by default; 10 April a Tuesday.
  EXPECT_NE(Render(taro, {{"date", "20010414"}}).find("BGCOLOR=\"#C8C8C8\""), std::string::npos);
  // A Tuesday is not a day off, so no empty cell is grey.
  std::string tuesday = Render(taro, {{"date", "20010410"}});
  EXPECT_EQ(tuesday.find("#C8C8C8"), std::string::npos);
  // An administrator memo marked off makes a holiday for everybody.
  ScheduleEntry holiday;
  holiday.memo = true;
  holiday.off = true;
  holiday.title = "記念日";
  // An admin memo marked off on the viewer's date greys that day for taro too.
  Add(admin, FixedMemoDate(4, 10), holiday);
  EXPECT_NE(Render(taro, {{"date", "20010410"}}).find("BGCOLOR=\"#C8C8C8\""), std::string::npos);
  // Weekly days off are the user's own.
  SetOptions(hanako, {{"off", "none"}});
  // Hanako's own "off" option of "none" keeps her Saturday white.
  EXPECT_EQ(Render(hanako, {{"date", "20010414"}}).find("#C8C8C8"), std::string::npos);
}

TEST_F(DayViewTest, TheMemoRowShowsOwnMemosToEditAndMemorialDaysToRead) {
  ScheduleEntry mine;
  mine.memo = true;
  mine.title = "結婚記念日";
  Add(taro, FixedMemoDate(4, 10), mine);
  ScheduleEntry national;
  national.memo = true;
  national.title = "創立記念日";
  Add(admin, FixedMemoDate(4, 10), national);
  // OrdinalMemoDate(4, '2', 'T') builds the key memo042T, which is matched on 10 April 2001.
  ScheduleEntry second;  // the second Tuesday of April
  second.memo = true;
  second.title = "第二火曜";
  Add(admin, OrdinalMemoDate(4, '2', 'T'), second);

  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/newmemo&month=4&day=10&page=schedule/day&"
                      "date=20010410')"),
            std::string::npos);
  // Own memos link to memoedit; admin's memos link to memoview for other users. The row lists own
  // memos, then admin's fixed-date memos, then ordinal ones.
  size_t own =
      page.find("<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoedit&date=20010410&user=" + taro +
                "&memodate=memo0410&serial=0&page=schedule/day')\">結婚記念日</a>\n");
  size_t memorial = page.find(
      "<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoview&date=20010410&"
      "user=0&memodate=memo0410&serial=0&page=schedule/day')\">創立記念日</a>\n");
  size_t ordinal = page.find("memodate=memo042T&serial=0&page=schedule/day')\">第二火曜</a>");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(memorial, std::string::npos);
  ASSERT_NE(ordinal, std::string::npos);
  EXPECT_LT(own, memorial);
  EXPECT_LT(memorial, ordinal);
  // Taro's memo is not shown to hanako.
  EXPECT_EQ(Render(hanako, {{"date", "20010410"}}).find("結婚記念日"), std::string::npos);
  // The administrator's memos are his own: listed once, to edit.
  std::string adminPage = Render(admin, {{"date", "20010410"}});
  // For admin, his memo appears once, as his own and editable, not a second time as a read-only
  // one.
  EXPECT_EQ(Count(adminPage, "創立記念日"), 1);
  EXPECT_NE(adminPage.find("html=schedule/memoedit&date=20010410&user=0&memodate=memo0410"), std::string::npos);
}

TEST_F(DayViewTest, SavedListsAreOfferedWithTheCurrentOneSelected) {
  // displist3 has no name, and the offered options stop at 2. "Disp" selects 2, and its stored
  // name is escaped.
  SetOptions(taro, {{"displist1", taro},
                    {"dispname1", "自分"},
                    {"displist2", hanako},
                    {"dispname2", "<花子>"},
                    {"displist3", taro},
                    {"Disp", "2"}});
  Record lists;
  lists.Set("displist2", hanako);
  ASSERT_TRUE(Store().WriteDisplayLists(taro, lists));
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("<OPTION VALUE=\"0\">名称未設定</OPTION>\n<OPTION VALUE=\"1\">自分</OPTION>\n"
                      "<OPTION VALUE=\"2\" SELECTED>&lt;花子&gt;</OPTION>\n</SELECT>"),
            std::string::npos);
  // The columns come from displist2 in the display lists.
  EXPECT_NE(page.find("鈴木花子</A>"), std::string::npos);
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&action=schedule_changedisp\""),
            std::string::npos);
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/view_save&date=20010410&disp=2')"),
            std::string::npos);
  EXPECT_NE(page.find("html=schedule/day&date=20010410&disp=2&action=schedule_addmember"), std::string::npos);
}

TEST_F(DayViewTest, TheListLayoutListsEntriesByTheirFirstRow) {
  SetOptions(taro, {{"table", "false"}});
  Add(taro, "20010410", Timed(12, 18, "早朝"));
  Add(taro, "20010410", Timed(20, 22, "会議A"));
  Add(taro, "20010410", Timed(21, 24, "来客B"));
  std::string page = Render(taro, {{"date", "20010410"}});
  // With table off there are no spanning cells, even for overlapping entries.
  EXPECT_EQ(page.find("ROWSPAN=\"3\""), std::string::npos);
  EXPECT_EQ(page.find("COLSPAN=\"2\" BGCOLOR=\"#D5E0FF\" VALIGN"), std::string::npos);
  size_t early = page.find(">早朝</a>");
  size_t a = page.find(">会議A</a>");
  size_t b = page.find(">来客B</a>");
  ASSERT_NE(early, std::string::npos) << "an entry begun before the grid is listed in its first row";
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(page.find("<B>8</B>"), early);
  EXPECT_LT(early, page.find("<B>9</B>"));
  // Each entry is listed under the row of its first grid slot: the early one under 8, and 会議A
  // before the 10:30 row.
  EXPECT_LT(a, page.find("30</FONT>", page.find("<B>10</B>")));
  EXPECT_LT(a, b);
}

TEST_F(DayViewTest, TheTopPageFormShowsOnlyTheUsersTimedDay) {
  DateInfo today = Today();
  std::string date = DateText8(today.year, today.month, today.day);
  Add(taro, date, Timed(20, 22, "今日の会議"));
  Add(taro, date, AllDay("今日の終日"));
  SetList(taro, hanako);
  std::string block = Render(taro, {{"scheduletop", "on"}});
  // The block is rows only, meant for the today page's table: the user's own timed entries for
  // today, without all-day entries, list members, memos or the list chooser.
  EXPECT_EQ(block.find("<TABLE"), std::string::npos) << "the today page holds the table";
  EXPECT_NE(block.find("<TR><TD BGCOLOR=\"#ACC1FF\" COLSPAN=\"3\"><FONT SIZE=\"2\" COLOR=\"#0023A5\">■<A "
                       "HREF=\"/cgi-bin/corvane.cgi?html=schedule/day\">今日のスケジュール</A>"),
            std::string::npos);
  EXPECT_NE(block.find(">今日の会議</a>"), std::string::npos);
  EXPECT_NE(block.find("&page=today/index')\">今日の会議</a>"), std::string::npos);
  EXPECT_EQ(block.find("今日の終日"), std::string::npos);
  EXPECT_EQ(block.find("鈴木花子"), std::string::npos);
  EXPECT_EQ(block.find("記念日"), std::string::npos);
  EXPECT_EQ(block.find("名称未設定"), std::string::npos);
  // The add link starts at slot 16 and returns to today/index.
  EXPECT_NE(block.find("winopen2('/cgi-bin/corvane.cgi?html=schedule/add&date=" + date + "&disp=0&member=" + taro +
                       "&begin=16&page=today/index')"),
            std::string::npos);
  // Nothing was written for the top page.
  EXPECT_EQ(home.Field(home.ctx.scheduleDir + taro + "/", "disp", "displist0"), hanako);
}

TEST_F(DayViewTest, RequestValuesOfTheWrongShapeNeverReachThePage) {
  // Badly shaped ids in the stored list are not drawn as columns, but the remove-column map still
  // carries them, percent-encoded.
  SetList(taro, taro + ",../x,g1'x");
  SetOptions(taro, {{"Disp", "0"}});
  std::string page = Render(taro, {{"date", "2001'0410"}, {"disp", "0'); alert(1); //"}});
  EXPECT_EQ(page.find("alert"), std::string::npos);
  EXPECT_EQ(page.find("2001'0410"), std::string::npos);
  EXPECT_EQ(page.find("g1'x"), std::string::npos);
  EXPECT_NE(page.find("list=%2E%2E%2Fx,g1%27x\""), std::string::npos) << "the column map keeps the others, encoded";
  // An impossible date is today.
  DateInfo today = Today();
  // 20010230 is not a real date, so the view falls back to today.
  page = Render(taro, {{"date", "20010230"}, {"disp", "0"}});
  EXPECT_NE(page.find("<B>" + DateText(today.year, today.month, today.day, today.weekdayName) + "</B>"),
            std::string::npos);
}

TEST_F(DayViewTest, WithoutLoginOnlyTheNoticeIsWritten) {
  home.NewRequest();
  ScheduleTag(home.ctx, "schedule_day");
  // Without a login, only the notice is written.
  EXPECT_EQ(home.Body(), "<p>※カレンダーを見るにはログインが必要です。</p>");
  // Tags no page has write nothing for a logged-in user.
  EXPECT_EQ(Render(taro, {}, "schedule_weekly"), "");
  // Tag names with no view behind them write nothing, even for a logged-in user.
  EXPECT_EQ(Render(taro, {}, "schedule_nosuchtag"), "");
}

TEST_F(DayViewTest, TheTabsLinkTheOtherViewsWithDateAndList) {
  // The tabs and the all-day add link carry the current date and disp, so switching views keeps
  // both.
  std::string page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_NE(page.find("<B>1日</B>"), std::string::npos);
  for (const char* view : {"week", "month", "option"}) {
    EXPECT_NE(
        page.find(std::string("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/") + view + "&date=20010410&disp=0\">"),
        std::string::npos)
        << view;
  }
  EXPECT_NE(page.find("winopen2('/cgi-bin/corvane.cgi?html=schedule/add&date=20010410&disp=0&allday=true&member=" +
                      taro + "&page=schedule/day')"),
            std::string::npos);
}

}  // namespace
}  // namespace corvane
