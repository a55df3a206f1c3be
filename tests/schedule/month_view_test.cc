// The month view: the calendar of one member (weeks from Monday, the
// neighbouring months' days in grey, Saturday and Sunday sharing a column),
// the list of several members (one row per day), the entries of a cell,
// days off and holidays, and the links to the months around it.
#include "schedule/month_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedule/schedule.h"
#include "schedule/store.h"
#include "schedule/week_view.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Counts non-overlapping occurrences, resuming the search just past each match. The needle must be
// non-empty: an empty one is found again at the same position, so the search would never advance.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// Builds a timed entry whose begin and end count half-hour slots, as the label table below shows:
// slot 18 reads as 9:00 and slot 25 as 12:30.
ScheduleEntry Timed(int begin, int end, std::string title) {
  ScheduleEntry e;
  e.begin = begin;
  e.end = end;
  e.title = std::move(title);
  return e;
}

// Builds a memo entry. The off flag decides whether the memo marks its day as a day off; the
// colour test checks this against a memo that does not.
ScheduleEntry Memo(std::string title, bool off) {
  ScheduleEntry e;
  e.memo = true;
  e.off = off;
  e.title = std::move(title);
  return e;
}

// Each case pairs an entry with the clock mode. Slot 26 reads 1:00pm on the 12-hour clock and
// 13:00 on the 24-hour clock. An all-day entry gets the all-day label whatever its slots.
TEST(MonthTimeLabelTest, TimesReadAsInTheDayView) {
  ScheduleEntry allday;
  allday.allday = true;
  struct Case {
    ScheduleEntry entry;
    bool ampm;
    const char* label;
  } cases[] = {
      {Timed(18, 20, "x"), true, "9:00am"},
      {Timed(24, 26, "x"), true, "12:00am"},
      {Timed(25, 26, "x"), true, "12:30am"},
      {Timed(26, 28, "x"), true, "1:00pm"},
      {Timed(26, 28, "x"), false, "13:00"},
      {Timed(0, 1, "x"), false, "0:00"},
      {allday, true, "終日"},
  };
  for (const Case& c : cases) EXPECT_EQ(MonthTimeLabel(c.entry, c.ampm), c.label) << c.entry.begin;
}

// The first argument decides the day-off grey, so a day off has the same colour inside and outside
// the month. Only working days differ: #DFDFDF inside the month, and the lighter #ECECEC when the
// second argument is false.
TEST(MonthDayColourTest, DaysOffAreGreyInAndAroundTheMonth) {
  EXPECT_STREQ(MonthDayColour(true, true), "#C8C8C8");
  EXPECT_STREQ(MonthDayColour(true, false), "#C8C8C8");
  EXPECT_STREQ(MonthDayColour(false, true), "#DFDFDF");
  EXPECT_STREQ(MonthDayColour(false, false), "#ECECEC");
}

class MonthViewTest : public ::testing::Test {
 protected:
  // The holiday tests store memos under admin and expect them in other members' calendars, so the
  // first account added must get the id 0. Each member also needs a schedule directory before
  // entries can be stored for it.
  void SetUp() override {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    ASSERT_EQ(admin, "0");
    for (const std::string& id : {admin, taro, hanako}) ASSERT_TRUE(CreateMemberDirectory(home.ctx, id));
  }

  ScheduleStore Store() { return ScheduleStore(home.ctx); }

  // Stores one entry and stops the test at once if the store gives back no value.
  void Add(const std::string& member, const std::string& date, const ScheduleEntry& e) {
    ASSERT_TRUE(Store().AddEntry(member, date, e).has_value());
  }

  // Writes the user's first display list as comma-separated member ids. The page shows the
  // calendar for one member and the row-per-day list for several.
  void SetList(const std::string& user, const std::string& list) {
    Record r;
    r.Set("displist0", list);
    ASSERT_TRUE(Store().WriteDisplayLists(user, r));
  }

  // Starts a new request and logs in before setting the query, so one test can render several
  // pages in turn. It then runs the month tag and returns the body that tag wrote.
  std::string Render(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> query) {
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, "schedule_month");
    return home.Body();
  }

  // The entry cell of one day in the calendar: from its add link to the end
  // of the cell.
  static std::string Cell(const std::string& page, const std::string& date) {
    // Every day in the grid has an add link carrying its date. A date outside the grid returns an
    // empty string, so any search inside it then fails.
    size_t at = page.find("html=schedule/add&date=" + date + "&");
    if (at == std::string::npos) return "";
    size_t start = page.rfind("<TD", at);
    return page.substr(start, page.find("</TD>", at) - start);
  }

  AccountsHome home;
  std::string admin, taro, hanako;
};

TEST_F(MonthViewTest, AMonthStartingOnSundayShowsSixDaysOfTheMonthBefore) {
  // April 2001: the 1st is a Sunday, the 30th a Monday.
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("<B>2001年4月</B>"), std::string::npos);
  EXPECT_NE(page.find("<B>1ヶ月</B>"), std::string::npos);
  // The 26th to the 31st of March fill the first week's leading cells in grey. The 31st is a
  // Saturday, so it carries the mark that joins it to Sunday in the shared column.
  for (int day = 26; day <= 31; ++day) {
    EXPECT_NE(page.find("<FONT SIZE=\"2\" COLOR=\"#A8A8A8\">" + std::to_string(day) + (day == 31 ? "日・" : "日") +
                        "</FONT>"),
              std::string::npos)
        << day;
  }
  // Saturday 31 March in grey, Sunday 1 April linked, in one cell.
  EXPECT_NE(page.find("<FONT SIZE=\"2\" COLOR=\"#A8A8A8\">31日・</FONT>\n<FONT SIZE=\"2\" COLOR=\"#0023A3\"><a "
                      "href=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010401&disp=0\">1</a>日</FONT></TD>"),
            std::string::npos);
  // Six weeks: 26 March .. 6 May.
  EXPECT_EQ(Count(page, "ROWSPAN=\"2\""), 30);
  // Each week has five day cells with ROWSPAN 2: Monday to Friday plus the shared weekend. So 30
  // means six weeks, and the first and last add links bound the grid at 26 March and 6 May.
  EXPECT_NE(page.find("html=schedule/add&date=20010326&"), std::string::npos);
  EXPECT_NE(page.find("html=schedule/add&date=20010506&"), std::string::npos);
  // Neither the Sunday before the grid nor the Monday after it gets an add link.
  EXPECT_EQ(page.find("html=schedule/add&date=20010325&"), std::string::npos);
  EXPECT_EQ(page.find("html=schedule/add&date=20010507&"), std::string::npos);
  EXPECT_NE(page.find("<FONT SIZE=\"2\" COLOR=\"#0023A3\"><a href=\"/cgi-bin/corvane.cgi?html=schedule/day&date="
                      "20010430&disp=0\">30</a>日</FONT>"),
            std::string::npos);
  // The weekday heads.
  EXPECT_NE(page.find("<TD WIDTH=\"17%\" ALIGN=\"CENTER\" BGCOLOR=\"#D5E0FF\"><FONT SIZE=\"2\" "
                      "COLOR=\"#0023A3\">月</FONT></TD>"),
            std::string::npos);
  EXPECT_NE(page.find("<TD WIDTH=\"16%\" ALIGN=\"CENTER\" BGCOLOR=\"#D5E0FF\"><FONT SIZE=\"2\" "
                      "COLOR=\"#0023A3\">土・日</FONT></TD>"),
            std::string::npos);
  // The header row spans six columns: the five weekday columns and the shared weekend.
  EXPECT_NE(page.find("<TD COLSPAN=\"6\" BGCOLOR=\"#D5E0FF\""), std::string::npos);
}

TEST_F(MonthViewTest, AMonthStartingOnMondayHasNoLeadingDays) {
  // October 2001: Monday 1st .. Wednesday 31st, then 1..4 November.
  std::string page = Render(taro, {{"date", "20011015"}});
  EXPECT_EQ(page.find("html=schedule/add&date=200109"), std::string::npos);
  EXPECT_NE(page.find("html=schedule/day&date=20011001&disp=0\">1</a>日"), std::string::npos);
  // October 2001 starts on a Monday, so the grid runs from 1 October to Sunday 4 November. That
  // makes 5 weeks of 5 cells, with the last neighbouring day in grey.
  EXPECT_EQ(Count(page, "ROWSPAN=\"2\""), 25);
  EXPECT_NE(page.find("<FONT SIZE=\"2\" COLOR=\"#A8A8A8\">4日</FONT>"), std::string::npos);
}

TEST_F(MonthViewTest, FebruaryOfACommonYearFromMondayFitsInFourWeeks) {
  std::string page = Render(taro, {{"date", "20100214"}});
  // February 2010 fills exactly 4 weeks of 5 cells, 1 to 28 February, with no grey neighbour on
  // either side.
  EXPECT_EQ(Count(page, "ROWSPAN=\"2\""), 20);
  EXPECT_NE(page.find("html=schedule/add&date=20100228&"), std::string::npos);
  EXPECT_EQ(page.find("html=schedule/add&date=20100301&"), std::string::npos);
  EXPECT_EQ(page.find("COLOR=\"#A8A8A8\">"), std::string::npos) << "no neighbouring day at all";
  // February 2004 (leap year) begins on a Sunday: five weeks to the 29th.
  page = Render(taro, {{"date", "20040210"}});
  // Sunday 1 February 2004 shares the first week's weekend cell with Saturday 31 January, so the
  // 29 days need five weeks.
  EXPECT_EQ(Count(page, "ROWSPAN=\"2\""), 25);
  EXPECT_NE(page.find("html=schedule/day&date=20040229&disp=0\">29</a>日"), std::string::npos);
}

TEST_F(MonthViewTest, EntriesOfACellSkipHiddenOnesAndIncludeTheNeighbouringMonths) {
  ScheduleEntry allday;
  allday.allday = true;
  allday.title = "研修";
  // The hidden entry must show nowhere, the 31 March entry must appear in its grey cell, and the
  // all-day entry must come before the afternoon one although it was added after it.
  Add(taro, "20010410", Timed(26, 28, "午後会議"));
  Add(taro, "20010410", allday);
  ScheduleEntry hidden = Timed(20, 22, "隠し");
  hidden.hide = true;
  Add(taro, "20010410", hidden);
  Add(taro, "20010331", Timed(20, 22, "月末"));
  std::string page = Render(taro, {{"date", "20010410"}});
  std::string cell = Cell(page, "20010410");
  // The all-day entry was the second one added that day, so its link carries serial=1. The link
  // opens a new window and names the month page to return to.
  size_t first = cell.find(
      "<FONT COLOR=\"#000000\">終日- <a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html="
      "schedule/show&date=20010410&disp=0&member=" +
      taro + "&serial=1&page=schedule/month')\">研修</a>\n<img");
  size_t second = cell.find("<FONT COLOR=\"#000000\">1:00pm- <a href=");
  ASSERT_NE(first, std::string::npos) << cell;
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(cell.find("i_work.gif\">\n</FONT><br>\n"), std::string::npos);
  EXPECT_EQ(page.find("隠し"), std::string::npos);
  EXPECT_NE(Cell(page, "20010331").find(">月末</a>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/add&date=20010410&page="
                      "schedule/month&disp=0&member=" +
                      taro + "')\"><IMG SRC=\"/corvane/images/add.gif\""),
            std::string::npos);
}

TEST_F(MonthViewTest, DaysOffAndHolidaysAreGreyAndTheNeighbouringMonthsLighter) {
  // April 2001; the administrator's holidays: 30 April (fixed date) and the
  // last Friday of April (the 27th, found through the "last" key).
  Add(admin, FixedMemoDate(4, 30), Memo("振替休日", true));
  // 'l' and 'F' pick the last Friday of April. In 2001 that is the 27th, while the third Friday,
  // the 20th, stays a working day.
  Add(admin, OrdinalMemoDate(4, 'l', 'F'), Memo("月末休", true));
  // This memo is not a day off, so the 11th keeps the working-day colour.
  Add(admin, FixedMemoDate(4, 11), Memo("記念日", false));
  std::string page = Render(taro, {{"date", "20010410"}});
  struct Case {
    const char* date;
    const char* colour;
  } cases[] = {
      {"20010410", "#DFDFDF"},  // Tuesday
      {"20010411", "#DFDFDF"},  // a memo that marks no day off
      {"20010414", "#C8C8C8"},  // Saturday
      {"20010415", "#C8C8C8"},  // Sunday
      {"20010427", "#C8C8C8"},  // last Friday
      {"20010420", "#DFDFDF"},  // third Friday
      {"20010430", "#C8C8C8"},  // fixed-date holiday
      {"20010326", "#ECECEC"},  // Monday of March
      {"20010331", "#C8C8C8"},  // Saturday of March
      {"20010502", "#ECECEC"},  // Wednesday of May
  };
  // Saturdays and Sundays are grey without any memo, both in April and in the neighbouring months.
  // Neighbouring working days are lighter than April's.
  for (const Case& c : cases) {
    EXPECT_NE(Cell(page, c.date).find(std::string("BGCOLOR=\"") + c.colour + "\""), std::string::npos) << c.date;
  }
}

TEST_F(MonthViewTest, TodayIsHighlighted) {
  std::string page = Render(taro, {});
  // Without a date the page shows the current month, where exactly one cell, today's, gets the
  // highlight. April 2001 holds no today, so it has none.
  EXPECT_EQ(Count(page, "BGCOLOR=\"#FFDF7B\""), 1);
  EXPECT_EQ(Count(Render(taro, {{"date", "20010410"}}), "#FFDF7B"), 0);
}

TEST_F(MonthViewTest, TheNeighbouringMonthLinksClampTheDay) {
  struct Case {
    const char* date;
    const char* prev;
    const char* prevAlt;
    const char* next;
  } cases[] = {
      {"20010410", "20010310", "2001年3月10日 (土)", "20010510"},
      {"20010331", "20010228", "2001年2月28日 (水)", "20010430"},
      {"20040331", "20040229", "2004年2月29日 (日)", "20040430"},
      {"20010131", "20001231", "2000年12月31日 (日)", "20010228"},
      {"20011231", "20011130", "2001年11月30日 (金)", "20020131"},
  };
  // The links keep the day of the month but clamp it to the target month's length. 31 March goes
  // back to 28 February 2001 but to 29 February in 2004. 31 January goes back to 31 December of
  // the year before and forward to 28 February.
  for (const Case& c : cases) {
    std::string page = Render(taro, {{"date", c.date}});
    EXPECT_NE(page.find(std::string("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/month&date=") + c.prev +
                        "&disp=0\"><IMG SRC=\"/corvane/images/back.gif\" WIDTH=\"12\" HEIGHT=\"13\" BORDER=\"0\" "
                        "ALIGN=\"ABSMIDDLE\" ALT=\"" +
                        c.prevAlt + "\"></A>"),
              std::string::npos)
        << c.date;
    EXPECT_NE(page.find(std::string("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/month&date=") + c.next +
                        "&disp=0\"><IMG SRC=\"/corvane/images/forward.gif\""),
              std::string::npos)
        << c.date;
  }
}

TEST_F(MonthViewTest, SeveralMembersGetOneRowPerDay) {
  SetList(taro, taro + "," + hanako);
  Add(hanako, "20010228", Timed(20, 22, "月末会議"));
  std::string page = Render(taro, {{"date", "20010210"}, {"disp", "0"}});
  // With two members the page becomes a list, one row per day, and the shared weekend column
  // disappears.
  EXPECT_EQ(page.find("土・日"), std::string::npos);
  EXPECT_EQ(Count(page, "<TD WIDTH=\"10%\" ALIGN=\"CENTER\""), 28);
  // February 2001 has 28 days: 28 date cells, twice 28 member cells, plus one head per member.
  EXPECT_EQ(Count(page, "<TD WIDTH=\"45%\" BGCOLOR=\""), 2 + 56) << "two member heads, 28 days of two";
  EXPECT_NE(page.find("<TD WIDTH=\"10%\" ALIGN=\"CENTER\" BGCOLOR=\"#ECECEC\" NOWRAP><FONT SIZE=\"2\"><B><a "
                      "href=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010228&disp=0\">28</a></B></FONT>\n"
                      "<FONT SIZE=\"1\">(水)</FONT></TD>"),
            std::string::npos);
  // Each member's cell has its own add link carrying that member's id.
  EXPECT_NE(page.find("<a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/add&disp=0&date=20010228&"
                      "member=" +
                      hanako + "&page=schedule/month')\">"),
            std::string::npos);
  EXPECT_NE(page.find(">月末会議</a>"), std::string::npos);
  // Weekends are grey in every column: 4 Saturdays and 4 Sundays, two columns.
  EXPECT_EQ(Count(page, "BGCOLOR=\"#C8C8C8\">\n"), 16);
  // A leap year's February has 29 rows, a 31-day month 31.
  EXPECT_EQ(Count(Render(taro, {{"date", "20040210"}, {"disp", "0"}}), "<TD WIDTH=\"10%\""), 29);
  // The row count follows the month's length: 29 for February 2004, 31 for January 2001.
  EXPECT_EQ(Count(Render(taro, {{"date", "20010110"}, {"disp", "0"}}), "<TD WIDTH=\"10%\""), 31);
}

TEST_F(MonthViewTest, TheFrameLinksReturnToTheMonth) {
  SetList(taro, taro + "," + hanako);
  std::string page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  // Each frame link and form carries the date and disp, so it leads back to this month view.
  EXPECT_NE(page.find("html=schedule/viewselect&page=schedule/month&date=20010410&disp=0&col=0"), std::string::npos);
  EXPECT_NE(page.find("html=schedule/view_save&date=20010410&disp=0&page=schedule/month"), std::string::npos);
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/month&date=20010410&disp=0&action=schedule_"
                      "addmember\""),
            std::string::npos);
  // The column-map area changes the display list to hanako alone through the schedule_change
  // action, keeping the month and the date.
  EXPECT_NE(page.find("<AREA SHAPE=\"RECT\" COORDS=\"0,0,9,90\" HREF=\"/cgi-bin/corvane.cgi?html=schedule/month&"
                      "date=20010410&disp=0&action=schedule_change&list=" +
                      hanako + "\""),
            std::string::npos);
  // Showing a colleague's column writes no disp record into that colleague's directory.
  EXPECT_FALSE(home.Read(home.ctx.scheduleDir + hanako + "/", "disp").has_value());
  // One member: the field to add another sits in the calendar's header.
  SetList(taro, taro);
  page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  // With one member the page is the calendar again. The add-member field sits in its header,
  // before the member's name.
  size_t header = page.find("<TD COLSPAN=\"6\" BGCOLOR=\"#D5E0FF\"");
  ASSERT_NE(header, std::string::npos);
  EXPECT_LT(header, page.find("NAME=\"addmembername\""));
  EXPECT_LT(page.find("NAME=\"addmembername\""), page.find("山田太郎</A>"));
}

TEST_F(MonthViewTest, PrivateEntriesOfColleaguesAreMarksOnly) {
  ScheduleEntry secret = Timed(20, 22, "内緒の件");
  secret.open = false;
  Add(hanako, "20010410", secret);
  SetList(taro, hanako);
  std::string page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  // Hanako's entry is not open, so taro sees only its time, a question mark and a mark in the
  // private colour, never its title.
  EXPECT_EQ(page.find("内緒"), std::string::npos);
  EXPECT_NE(page.find("<FONT COLOR=\"#C50067\">10:00am- ?<img"), std::string::npos);
}

}  // namespace
}  // namespace corvane
