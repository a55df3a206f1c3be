// The week view: which seven days a date shows (across month and year
// ends), how entries fall into the morning and afternoon rows and how their
// times read, days off and holidays, and the frame it shares with the month
// view (display list chosen without writing, member headers, column maps).
#include "schedule/week_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/fragments.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Counts occurrences that do not overlap: after each match the search resumes past the whole
// needle, so "aaaa" holds "aa" twice.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// A date as eight digits, year, month and day, the form used by the expected values and by the
// page's date= links.
std::string Ymd(const DateInfo& d) { return DateText8(d.year, d.month, d.day); }

// Builds an entry whose times are in half-hour steps from midnight, as the label cases show: begin
// 18 is 9:00 and 25 is 12:30.
ScheduleEntry Timed(int begin, int end, std::string title) {
  ScheduleEntry e;
  e.begin = begin;
  e.end = end;
  e.title = std::move(title);
  return e;
}

// Builds a memo entry; off marks it as a day off, and only the administrator's such memos turn
// days grey.
ScheduleEntry Memo(std::string title, bool off) {
  ScheduleEntry e;
  e.memo = true;
  e.off = off;
  e.title = std::move(title);
  return e;
}

// --- date arithmetic -----------------------------------------------------------

TEST(WeekMondayTest, AWeekRunsFromTheMondayOnOrBeforeTheDate) {
  struct Case {
    const char* what;
    int year, month, day;
    const char* monday;
  } cases[] = {
      {"a Monday starts on itself", 2001, 4, 9, "20010409"},
      {"a Tuesday", 2001, 4, 10, "20010409"},
      {"a Sunday belongs to the week six days earlier", 2001, 4, 15, "20010409"},
      {"a Sunday on the 1st reaches back into March", 2001, 4, 1, "20010326"},
      {"New Year's Day on a Thursday", 2009, 1, 1, "20081229"},
      {"a Sunday 4 January", 2009, 1, 4, "20081229"},
      {"29 February of a leap year (Sunday)", 2004, 2, 29, "20040223"},
      {"1 March after a leap day (Monday)", 2004, 3, 1, "20040301"},
  };
  // WeekMonday steps back to the Monday on or before the date, across month and year ends, e.g.
  // Sunday 1 April 2001 goes to 26 March.
  for (const Case& c : cases) EXPECT_EQ(Ymd(WeekMonday(c.year, c.month, c.day)), c.monday) << c.what;
}

TEST(WeekMondayTest, AWeekAcrossTheYearEndHasItsRealWeekdays) {
  std::vector<DateInfo> days = WeekOf(2009, 1, 1);
  ASSERT_EQ(days.size(), 7u);
  const char* dates[] = {"20081229", "20081230", "20081231", "20090101", "20090102", "20090103", "20090104"};
  const char* names[] = {"月", "火", "水", "木", "金", "土", "日"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Ymd(days[i]), dates[i]) << i;
    EXPECT_EQ(days[i].weekdayName, names[i]) << i;
    // Weekdays are numbered Sunday 0 to Saturday 6, so Monday to Saturday are 1 to 6 and the
    // seventh day wraps to 0.
    EXPECT_EQ(days[i].weekday, (i + 1) % 7) << i;
  }
}

TEST(ShiftMonthClampedTest, TheDayIsKeptOrClampedToTheTargetMonthsLastDay) {
  struct Case {
    const char* what;
    int year, month, day, months;
    const char* result;
  } cases[] = {
      {"mid-month keeps its day", 2001, 4, 15, -1, "20010315"},
      {"31 March back: 28 February, not 3 March", 2001, 3, 31, -1, "20010228"},
      {"31 March back in a leap year: 29 February", 2004, 3, 31, -1, "20040229"},
      {"29 March back in a common year", 2001, 3, 29, -1, "20010228"},
      {"30 January on in a leap year", 2004, 1, 30, 1, "20040229"},
      {"31 January on", 2001, 1, 31, 1, "20010228"},
      {"31 May on: 30 June", 2001, 5, 31, 1, "20010630"},
      {"31 December on: next year", 2001, 12, 31, 1, "20020131"},
      {"15 January back: last year", 2001, 1, 15, -1, "20001215"},
      {"29 February on a year: 28 February", 2004, 2, 29, 12, "20050228"},
  };
  // A shift that lands past the target month's end is clamped to that month's last day instead of
  // rolling over. For example, 31 March back one month gives 28 February in 2001 and 29 February
  // in 2004.
  for (const Case& c : cases) {
    EXPECT_EQ(Ymd(ShiftMonthClamped(c.year, c.month, c.day, c.months)), c.result) << c.what;
  }
}

TEST(MonthWeekMondaysTest, TheCalendarDrawsTheWeeksWhoseMondayIsInTheMonth) {
  struct Case {
    const char* what;
    int year, month;
    int weeks;
    const char* first;
  } cases[] = {
      {"October 2001 starts on a Monday", 2001, 10, 5, "20011001"},
      {"April 2001 starts on a Sunday", 2001, 4, 6, "20010326"},
      {"February 2010: common year, starts Monday", 2010, 2, 4, "20100201"},
      {"February 2004: leap year, starts Sunday", 2004, 2, 5, "20040126"},
      {"December 2008 runs into January", 2008, 12, 5, "20081201"},
      {"January 2009 starts on a Thursday", 2009, 1, 5, "20081229"},
  };
  // The first Monday lies in the previous month when the 1st is not a Monday; every later one lies
  // in the month itself. April 2001 gives 26 March, then 2, 9, 16, 23 and 30 April: six weeks.
  for (const Case& c : cases) {
    std::vector<DateInfo> mondays = MonthWeekMondays(c.year, c.month);
    ASSERT_EQ(static_cast<int>(mondays.size()), c.weeks) << c.what;
    EXPECT_EQ(Ymd(mondays.front()), c.first) << c.what;
    for (size_t i = 0; i < mondays.size(); ++i) {
      EXPECT_EQ(mondays[i].weekday, 1) << c.what;
      if (i > 0) {
        EXPECT_EQ(mondays[i].month, c.month) << c.what << " week " << i;
      }
    }
  }
}

// --- entry labels ------------------------------------------------------------------

TEST(WeekTimeLabelTest, MorningAndAfternoonRowsNameTheirOwnHours) {
  ScheduleEntry allday;
  allday.allday = true;
  struct Case {
    ScheduleEntry entry;
    bool ampm;
    const char* label;
    bool morning, afternoon;
  } cases[] = {
      {Timed(18, 20, "x"), true, "9:00am", true, false},
      {Timed(0, 2, "x"), true, "0:00am", true, false},
      {Timed(24, 26, "x"), true, "12:00am", true, false},
      {Timed(25, 26, "x"), true, "0:30pm", false, true},
      {Timed(26, 28, "x"), true, "1:00pm", false, true},
      {Timed(47, 48, "x"), true, "11:30pm", false, true},
      {Timed(48, 48, "x"), true, "12:00pm", false, true},
      {Timed(25, 26, "x"), false, "12:30", false, true},
      {Timed(37, 40, "x"), false, "18:30", false, true},
      {Timed(49, 50, "x"), false, "24:30", false, false},
      {allday, true, "終日", true, false},
  };
  // Slots 0 to 24 fall in the morning row and 25 to 48 in the afternoon row. On the 12-hour clock
  // 25 reads 0:30pm, while 24 and 48 read 12:00am and 12:00pm. Slot 49 reads 24:30 and falls in
  // neither row; an all-day entry reads 終日 and sits in the morning row.
  for (const Case& c : cases) {
    EXPECT_EQ(WeekTimeLabel(c.entry, c.ampm), c.label) << c.entry.begin;
    EXPECT_EQ(InMorningRow(c.entry), c.morning) << c.entry.begin;
    EXPECT_EQ(InAfternoonRow(c.entry), c.afternoon) << c.entry.begin;
  }
}

TEST(ViewLinkValueTest, OnlyLettersDigitsAndCommasPassUnchanged) {
  // Letters, digits and commas pass unchanged. Every other byte, dots included, becomes % and two
  // upper-case hex digits, so ../a b gives %2E%2E%2Fa%20b.
  EXPECT_EQ(ViewLinkValue("12,g3,e7"), "12,g3,e7");
  EXPECT_EQ(ViewLinkValue("1');alert(\"x"), "1%27%29%3Balert%28%22x");
  EXPECT_EQ(ViewLinkValue("../a b"), "%2E%2E%2Fa%20b");
}

// --- the page -------------------------------------------------------------------------

class WeekViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    // The first account created gets id "0", the administrator whose memos mark holidays for
    // everyone.
    ASSERT_EQ(admin, "0");
    for (const std::string& id : {admin, taro, hanako}) ASSERT_TRUE(CreateMemberDirectory(home.ctx, id));
  }

  // Makes a fresh store over the shared context on each call, so no store is held between steps.
  ScheduleStore Store() { return ScheduleStore(home.ctx); }

  void Add(const std::string& member, const std::string& date, const ScheduleEntry& e) {
    // AddEntry gives a value only on success, so an empty result fails the test here.
    ASSERT_TRUE(Store().AddEntry(member, date, e).has_value());
  }

  // Writes a new record holding only the fields given, so every option not named keeps its
  // default.
  void SetOptions(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> fields) {
    Record r;
    for (const auto& [name, value] : fields) r.Set(name, value);
    ASSERT_TRUE(Store().WriteOptions(user, r));
  }

  void SetList(const std::string& user, const std::string& number, const std::string& list) {
    Record r;
    r.Set("displist" + number, list);
    // Stores one numbered display list, displistN, in the user's display-list record.
    ASSERT_TRUE(Store().WriteDisplayLists(user, r));
  }

  std::string Render(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> query) {
    // Each render starts a new request, so query values from an earlier render do not carry over.
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    // Runs the week tag on its own rather than a whole page, then returns what it wrote.
    ScheduleTag(home.ctx, "schedule_week");
    return home.Body();
  }

  // The text of one day's two rows: from its date cell to the next one.
  static std::string DayRows(const std::string& page, const std::string& date) {
    // Each day opens with a date cell that spans its morning and afternoon rows.
    const std::string cell = "<TD ROWSPAN=\"2\"";
    for (size_t at = page.find(cell); at != std::string::npos;) {
      size_t next = page.find(cell, at + cell.size());
      // The slice runs to the next date cell, or to the page's end for the last day.
      std::string rows = page.substr(at, next == std::string::npos ? std::string::npos : next - at);
      // The day's own link must come within 200 characters of the cell's start. A missing link
      // gives npos, which is never under 200.
      if (rows.find("html=schedule/day&date=" + date) < 200) return rows;
      at = next;
    }
    // When no day has that date the text is empty, so counts taken on it come out 0.
    return "";
  }

  AccountsHome home;
  std::string admin, taro, hanako;
};

TEST_F(WeekViewTest, AWeekAcrossTheYearEndWithItsNavigation) {
  // 1 January 2009 is a Thursday, so the week runs from Monday 29 December 2008 to Sunday 4
  // January 2009. Back goes to the Monday seven days earlier and forward to the next Monday.
  std::string page = Render(taro, {{"date", "20090101"}});
  EXPECT_NE(page.find("<B>2008年12月29日 (月) - 2009年1月4日 (日)</B>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/week&disp=0&date=20081222\"><IMG "
                      "SRC=\"/corvane/images/back.gif\""),
            std::string::npos);
  // The ALT texts name the last day before the week and the first day after it.
  EXPECT_NE(page.find("ALT=\"～ 2008年12月28日 (日)\""), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/week&disp=0&date=20090105\"><IMG "
                      "SRC=\"/corvane/images/forward.gif\""),
            std::string::npos);
  EXPECT_NE(page.find("ALT=\"2009年1月5日 (月) ～\""), std::string::npos);
  // Seven days, each linked to its day view, in order, with its weekday.
  const char* dates[] = {"20081229", "20081230", "20081231", "20090101", "20090102", "20090103", "20090104"};
  const char* days[] = {"29", "30", "31", "1", "2", "3", "4"};
  const char* names[] = {"月", "火", "水", "木", "金", "土", "日"};
  size_t last = 0;
  for (int i = 0; i < 7; ++i) {
    std::string cell = "html=schedule/day&date=" + std::string(dates[i]) + "&disp=0\">" + days[i] +
                       "</A></B></FONT><BR><FONT SIZE=\"1\">(" + names[i] + ")</FONT>";
    size_t at = page.find(cell);
    ASSERT_NE(at, std::string::npos) << dates[i];
    // Positions that strictly increase show the days appear in calendar order.
    EXPECT_LT(last, at) << dates[i];
    last = at;
  }
  // Each of the seven days has one am row label and one pm row label.
  EXPECT_EQ(Count(page, "<B>am</B>"), 7);
  EXPECT_EQ(Count(page, "<B>pm</B>"), 7);
  EXPECT_NE(page.find("<B>1週間</B>"), std::string::npos);
}

TEST_F(WeekViewTest, ASundayShowsTheWeekStartedSixDaysEarlier) {
  // A Sunday and the Monday six days before it show the same week.
  EXPECT_NE(Render(taro, {{"date", "20010415"}}).find("<B>2001年4月9日 (月) - 2001年4月15日 (日)</B>"),
            std::string::npos);
  EXPECT_NE(Render(taro, {{"date", "20010409"}}).find("<B>2001年4月9日 (月) - 2001年4月15日 (日)</B>"),
            std::string::npos);
}

TEST_F(WeekViewTest, EntriesFallIntoTheMorningOrAfternoonRow) {
  ScheduleEntry allday;
  allday.allday = true;
  allday.title = "出張";
  // Added out of order on purpose: the page lists the all-day entry first, then the others by
  // start time.
  Add(taro, "20010410", Timed(26, 28, "午後会議"));
  Add(taro, "20010410", Timed(24, 26, "昼会議"));
  Add(taro, "20010410", Timed(25, 26, "半"));
  Add(taro, "20010410", allday);
  Add(taro, "20010410", Timed(18, 20, "朝会"));
  std::string rows = DayRows(Render(taro, {{"date", "20010410"}}), "20010410");
  // Everything before the pm label belongs to the morning row.
  size_t pm = rows.find("<B>pm</B>");
  ASSERT_NE(pm, std::string::npos);
  struct Expect {
    const char* text;
    bool morning;
  } expects[] = {
      {"<FONT COLOR=\"#000000\">終日- <a href=", true},    {"<FONT COLOR=\"#000000\">9:00am- <a href=", true},
      {"<FONT COLOR=\"#000000\">12:00am- <a href=", true}, {"<FONT COLOR=\"#000000\">0:30pm- <a href=", false},
      {"<FONT COLOR=\"#000000\">1:00pm- <a href=", false},
  };
  size_t last = 0;
  for (const Expect& e : expects) {
    size_t at = rows.find(e.text);
    ASSERT_NE(at, std::string::npos) << e.text;
    // Slot 24 (12:00am) stays in the morning row and slot 25 (0:30pm) is the first afternoon slot.
    EXPECT_EQ(at < pm, e.morning) << e.text;
    EXPECT_LT(last, at) << e.text << ": entries in display order";
    last = at;
  }
  // Title links carry page=schedule/week, so editing an entry returns to this view.
  EXPECT_NE(rows.find("&page=schedule/week')\">朝会</a>\n<img"), std::string::npos);
  EXPECT_NE(rows.find(">昼会議</a>\n<img width=\"16\" height=\"12\" src=\"/corvane/images/schedule/i_work.gif\">\n"
                      "<br></FONT>\n"),
            std::string::npos);
  // Without the 12-hour option times read on a 24-hour clock.
  SetOptions(taro, {{"ampm", "false"}});
  rows = DayRows(Render(taro, {{"date", "20010410"}}), "20010410");
  EXPECT_NE(rows.find(">12:00- <a"), std::string::npos);
  EXPECT_NE(rows.find(">12:30- <a"), std::string::npos);
  EXPECT_NE(rows.find(">13:00- <a"), std::string::npos);
}

TEST_F(WeekViewTest, TheAddLinksOpenTheFormForTheDayMemberAndHalf) {
  std::string rows = DayRows(Render(taro, {{"date", "20010410"}, {"disp", "0"}}), "20010410");
  // The first link adds to the whole day; the second, with begin=25, opens the form at the
  // afternoon's first slot.
  EXPECT_NE(rows.find("<a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/add&disp=0&date=20010410&"
                      "member=" +
                      taro + "&page=schedule/week')\"><IMG SRC=\"/corvane/images/add.gif\""),
            std::string::npos);
  EXPECT_NE(rows.find("<a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/add&date=20010410&disp=0&"
                      "member=" +
                      taro + "&begin=25&page=schedule/week')\">"),
            std::string::npos);
  EXPECT_NE(rows.find("ALT=\"書込み\""), std::string::npos);
}

TEST_F(WeekViewTest, DaysOffAndHolidaysAreGrey) {
  // 9..15 April 2001; Saturday and Sunday are off by default.
  std::string page = Render(taro, {{"date", "20010410"}});
  // Grey #C8C8C8 fills both rows of a day off, while an ordinary weekday's two rows use #DFDFDF.
  EXPECT_EQ(Count(DayRows(page, "20010414"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010415"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010410"), "BGCOLOR=\"#C8C8C8\""), 0);
  EXPECT_EQ(Count(DayRows(page, "20010410"), "BGCOLOR=\"#DFDFDF\""), 2);
  // Only Saturday and Sunday are grey in this week: 2 days times 2 rows gives 4.
  EXPECT_EQ(Count(page, "BGCOLOR=\"#C8C8C8\""), 4);

  // The administrator's holidays: a fixed date and the second Thursday.
  Add(admin, FixedMemoDate(4, 10), Memo("休業日", true));
  Add(admin, OrdinalMemoDate(4, '2', 'H'), Memo("創立記念日", true));
  // A memo that marks no day off, and a user's own memo marked off, change nothing.
  Add(admin, FixedMemoDate(4, 11), Memo("記念", false));
  Add(taro, FixedMemoDate(4, 13), Memo("私の休み", true));
  page = Render(taro, {{"date", "20010410"}});
  EXPECT_EQ(Count(DayRows(page, "20010410"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010412"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010411"), "BGCOLOR=\"#C8C8C8\""), 0);
  EXPECT_EQ(Count(DayRows(page, "20010413"), "BGCOLOR=\"#C8C8C8\""), 0);

  // Weekly days off are the viewer's own: Monday and Friday.
  SetOptions(hanako, {{"off", "15"}});
  page = Render(hanako, {{"date", "20010410"}});
  EXPECT_EQ(Count(DayRows(page, "20010409"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010413"), "BGCOLOR=\"#C8C8C8\""), 2);
  EXPECT_EQ(Count(DayRows(page, "20010414"), "BGCOLOR=\"#C8C8C8\""), 0);
}

TEST_F(WeekViewTest, TodayIsHighlighted) {
  std::string page = Render(taro, {});
  DateInfo today = Today();
  // Exactly one cell carries the highlight colour when the week holds today.
  EXPECT_EQ(Count(page, "BGCOLOR=\"#FFDF7B\""), 1);
  size_t cell = page.find("BGCOLOR=\"#FFDF7B\"");
  // The first day link after the highlighted cell is today's, so the colour sits on today's cell.
  EXPECT_EQ(page.find("html=schedule/day&date=" + Ymd(today), cell), page.find("html=schedule/day&date=", cell));
  // A week in 2001 cannot hold today, so it shows no highlight.
  EXPECT_EQ(Count(Render(taro, {{"date", "20010410"}}), "#FFDF7B"), 0);
}

TEST_F(WeekViewTest, TheListComesFromQueryOrOptionsAndIsNeverWritten) {
  // No list record and no "Disp": the user alone, list 0, nothing written.
  std::string page = Render(taro, {{"date", "20010410"}});
  // A single viewselect link means a single column: the user alone.
  EXPECT_EQ(Count(page, "html=schedule/viewselect"), 1);
  EXPECT_NE(page.find("山田太郎</A>"), std::string::npos);
  // Choosing the list to show must not create the user's disp record.
  EXPECT_FALSE(home.Read(home.ctx.scheduleDir + taro + "/", "disp").has_value());

  // The options' last choice.
  SetOptions(taro, {{"Disp", "3"}, {"displist3", taro + "," + hanako}, {"dispname3", "二人"}});
  SetList(taro, "3", taro + "," + hanako);
  page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("鈴木花子</A>"), std::string::npos);
  // The options' Disp value picks list 3 and marks it as selected in the list chooser.
  EXPECT_NE(page.find("<OPTION VALUE=\"3\" SELECTED>二人</OPTION>"), std::string::npos);
  EXPECT_NE(page.find("WIDTH=\"45%\""), std::string::npos);
  EXPECT_NE(page.find("html=schedule/month&date=20010410&disp=3\">"), std::string::npos);
  // The query's list wins; a list that is missing shows the user alone.
  page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_EQ(page.find("鈴木花子"), std::string::npos);
  EXPECT_NE(page.find("山田太郎</A>"), std::string::npos);
  EXPECT_EQ(home.Field(home.ctx.scheduleDir + taro + "/", "disp", "displist0"), "<none>");
}

TEST_F(WeekViewTest, TheFrameLinksReturnToTheWeek) {
  // With two members shown, the frame holds the select, save, delete and modify links and both
  // forms, each leading back to the week.
  SetList(taro, "0", taro + "," + hanako);
  std::string page = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/viewselect&page=schedule/week&date=20010410&"
                      "disp=0&col=1')"),
            std::string::npos);
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/view_save&date=20010410&disp=0&page=schedule/"
                      "week')"),
            std::string::npos);
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/view_delete&date=20010410&disp=0&page=schedule/"
                      "week')"),
            std::string::npos);
  EXPECT_NE(page.find("winopen('/cgi-bin/corvane.cgi?html=schedule/view_modify&date=20010410&disp=0')"),
            std::string::npos);
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/week&date=20010410&action=schedule_changedisp\""),
            std::string::npos);
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/week&date=20010410&disp=0&action=schedule_"
                      "addmember\""),
            std::string::npos);
  EXPECT_NE(page.find("<B>1週間</B>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/month&date=20010410&disp=0\">"), std::string::npos);
  // The column maps go back to the week's Sunday; the doubling area comes first.
  std::string base = "/cgi-bin/corvane.cgi?html=schedule/week&date=20010415&disp=0&action=schedule_change&list=";
  // The list= values show what each area does: taro,hanako,hanako repeats the second column, and
  // taro alone removes it.
  size_t twice =
      page.find("<AREA SHAPE=\"RECT\" COORDS=\"0,11,9,20\" HREF=\"" + base + taro + "," + hanako + "," + hanako + "\"");
  size_t drop = page.find("<AREA SHAPE=\"RECT\" COORDS=\"0,0,9,90\" HREF=\"" + base + taro + "\"");
  ASSERT_NE(twice, std::string::npos);
  ASSERT_NE(drop, std::string::npos);
  EXPECT_LT(twice, drop);
  EXPECT_LT(page.find("<MAP NAME=\"view1\">"), twice);
}

TEST_F(WeekViewTest, PrivateEntriesAndHiddenOnes) {
  ScheduleEntry secret = Timed(20, 22, "内緒の件");
  secret.open = false;
  Add(hanako, "20010410", secret);
  // Slot 30 is 15:00, which the page shows as 3:00pm.
  ScheduleEntry hidden = Timed(30, 32, "隠し");
  hidden.hide = true;
  Add(hanako, "20010410", hidden);
  SetList(taro, "0", taro + "," + hanako);
  SetList(hanako, "0", hanako);
  std::string colleague = Render(taro, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_EQ(colleague.find("内緒"), std::string::npos);
  // To a colleague a closed entry shows its time and a ? in place of its title and link; its owner
  // sees both.
  EXPECT_NE(colleague.find("<FONT COLOR=\"#C50067\">10:00am- ?<img"), std::string::npos);
  std::string own = Render(hanako, {{"date", "20010410"}, {"disp", "0"}});
  EXPECT_NE(own.find("<FONT COLOR=\"#C50067\">10:00am- <a href="), std::string::npos);
  EXPECT_NE(own.find(">内緒の件</a>"), std::string::npos);
  // The week lists hidden entries (only the month view leaves them out).
  EXPECT_NE(own.find("3:00pm- <a href="), std::string::npos);
  EXPECT_NE(own.find(">隠し</a>"), std::string::npos);
}

TEST_F(WeekViewTest, RequestValuesOfTheWrongShapeNeverReachThePage) {
  // The list adds a path-like id and an id with a quote next to taro's own; the date and disp
  // values also carry quotes.
  SetList(taro, "0", taro + ",../x,g1'x");
  std::string page = Render(taro, {{"date", "2001'0410"}, {"disp", "0'); alert(1); //"}});
  // Neither the script, the malformed date nor the quoted id appears as given; the bad ids reach
  // the links only percent-encoded.
  EXPECT_EQ(page.find("alert"), std::string::npos);
  EXPECT_EQ(page.find("2001'0410"), std::string::npos);
  EXPECT_EQ(page.find("g1'x"), std::string::npos);
  // Only taro's id is sound, so the add links counted next come from one column: 7 days times 2
  // links each gives 14.
  EXPECT_NE(page.find("list=%2E%2E%2Fx,g1%27x\""), std::string::npos);
  // Columns of unsound ids get no add links.
  EXPECT_EQ(Count(page, "&page=schedule/week')\"><IMG SRC=\"/corvane/images/add.gif\""), 14);
  // An impossible date is today's week.
  DateInfo monday = WeekMonday(Today().year, Today().month, Today().day);
  page = Render(taro, {{"date", "20010230"}});
  EXPECT_NE(page.find("<B>" + DateText(monday.year, monday.month, monday.day, monday.weekdayName) + " - "),
            std::string::npos);
}

}  // namespace
}  // namespace corvane
