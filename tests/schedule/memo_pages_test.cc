// Day memos and memorial days: where a weekday memo falls, the month lists,
// the new and edit forms, the read-only page of a memorial day, the
// administrator's list, and holidays reaching the views through the real
// program.
#include "schedule/memo_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "schedule/entry.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "storage/text.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Query = std::vector<std::pair<const char*, std::string>>;

// Counts non-overlapping occurrences of part, resuming each search just past the previous match.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The text of the SELECT named `name`.
std::string Select(const std::string& page, const std::string& name) {
  // Returns the page from the opening tag up to, but not including, the next "</SELECT>", or ""
  // when no such list exists. This keeps an option search from matching a different list.
  size_t at = page.find("<SELECT NAME=\"" + name + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</SELECT>", at) - at);
}

// An ordinal is '1' to '4' or 'l' for last, and a weekday is one letter (M Monday, S Sunday, A
// Saturday, H Thursday, T Tuesday). March 2024 begins on a Friday, so its first Sunday is the 3rd
// and its fourth is 3 + 21 = 24. An unknown ordinal, weekday letter or month gives 0.
TEST(OrdinalMemoDayTest, TheNthAndTheLastWeekdayOfAMonth) {
  struct Case {
    int year, month;
    char ordinal, weekday;
    int day;
  } cases[] = {
      {2024, 1, '1', 'M', 1},   // a month that starts on that weekday
      {2024, 1, '2', 'M', 8},   // second Monday of January
      {2024, 9, '1', 'S', 1},   // September 2024 starts on a Sunday
      {2024, 9, '1', 'A', 7},   // ... and its first Saturday is the 7th
      {2024, 3, '4', 'S', 24},  // March 2024 starts on a Friday
      {2024, 5, 'l', 'M', 27},  // last Monday of May: the 27th ...
      {2023, 5, 'l', 'M', 29},  // ... or the 29th
      {2024, 2, 'l', 'H', 29},  // leap February: the 29th is the last Thursday
      {2023, 2, 'l', 'H', 23},  // common February
      {2024, 12, 'l', 'T', 31},
      {2024, 1, 'x', 'M', 0},
      {2024, 1, '1', 'Q', 0},
      {2024, 13, '1', 'M', 0},
      {2024, 0, 'l', 'M', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrdinalMemoDay(c.year, c.month, c.ordinal, c.weekday), c.day)
        << c.year << "-" << c.month << " " << c.ordinal << c.weekday;
  }
}

class MemoPagesTest : public ::testing::Test {
 protected:
  // The administrator must get id "0": the links and pages checked below treat the memos of user 0
  // as the shared memorial days.
  void SetUp() override {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    ASSERT_EQ(admin, "0");
    // Forms and pages lay a weekday memo on the current year's calendar, so expectations use
    // today's year rather than a fixed one.
    year = Today().year;
  }

  // Stores a memo under an owner and a memo-date key and returns its serial. Keys are "memo" plus
  // either a month and day, as in memo0229, or a month, an ordinal and a weekday letter, as in
  // memo05lM.
  std::string AddMemo(const std::string& owner, const std::string& memoDate, const std::string& title,
                      bool off = false, const std::string& contents = "") {
    ScheduleEntry memo;
    memo.memo = true;
    memo.title = title;
    memo.off = off;
    memo.contents = contents;
    return ScheduleStore(home.ctx).AddEntry(owner, memoDate, memo).value();
  }

  std::string Render(const char* tag, const std::string& user, const Query& query) {
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, tag);
    return home.Body();
  }

  // Writes the month's memo links into a string and hands back, through count, how many memos were
  // listed. owner is whose memos are read and viewer is who is looking, which decides the kind of
  // link.
  std::string MonthLinks(const std::string& owner, const std::string& viewer, int y, int month, int* count) {
    home.NewRequest();
    std::string out;
    *count = MonthMemoLinks(home.ctx, ScheduleStore(home.ctx), owner, viewer, y, month, "schedule/option", &out);
    return out;
  }

  AccountsHome home;
  std::string admin, taro;
  int year = 0;
};

// --- the month lists ------------------------------------------------------------------

TEST_F(MemoPagesTest, TheTwentyNinthOfFebruaryComesInLeapYearsOnly) {
  // A fixed 29 February memo appears in leap 2024 with the date 20240229 and a count of 1, and not
  // at all in 2023.
  AddMemo(taro, "memo0229", "閏日");
  int count = 0;
  std::string leap = MonthLinks(taro, taro, 2024, 2, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(leap,
            "29日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoedit&date=20240229&user=" + taro +
                "&memodate=memo0229&serial=0&page=schedule/option')\">閏日</a>\n<br>\n");
  EXPECT_EQ(MonthLinks(taro, taro, 2023, 2, &count), "");
  EXPECT_EQ(count, 0);
}

TEST_F(MemoPagesTest, AWeekdayMemoIsListedOnceOnTheDayItFallsOn) {
  // The three keys name the last Monday of May, its second Monday and 5 May. In 2024 they fall on
  // the 27th, 13th and 5th, and in 2023 on the 29th, 8th and 5th. The listing, ordered by day,
  // thus differs from the order they were added.
  AddMemo(admin, "memo05lM", "最終月曜");
  AddMemo(admin, "memo052M", "第二月曜");
  AddMemo(admin, "memo0505", "こどもの日");
  struct Case {
    int year;
    std::vector<std::string> days;  // in listing order
  } cases[] = {
      {2024, {"5日", "13日", "27日"}},
      {2023, {"5日", "8日", "29日"}},
  };
  for (const Case& c : cases) {
    int count = 0;
    std::string links = MonthLinks(admin, taro, c.year, 5, &count);
    EXPECT_EQ(count, 3) << c.year;
    EXPECT_EQ(Count(links, "最終月曜"), 1) << c.year;
    // Each line starts with its day: "\n5日<a" is the 5th, never the 15th.
    std::string text = "\n" + links;
    // Each search starts where the previous day was found, so the days must come in the listed
    // order.
    size_t at = 0;
    for (const std::string& day : c.days) {
      at = text.find("\n" + day + "<a", at);
      ASSERT_NE(at, std::string::npos) << c.year << " " << day << "\n" << links;
    }
    // Other users' memos open read-only.
    EXPECT_EQ(Count(links, "html=schedule/memoview&"), 3);
    // taro is looking at the administrator's memos, so every link opens the read-only view and
    // none the edit form.
    EXPECT_EQ(links.find("memoedit"), std::string::npos);
  }
  int count = 0;
  EXPECT_NE(MonthLinks(admin, taro, 2024, 5, &count).find("27日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?"
                                                            "html=schedule/memoview&date=20240527&user=0&memodate="
                                                            "memo05lM&serial=0&page=schedule/option')\">最終月曜</a>"),
            std::string::npos);
}

// --- the new memo form ------------------------------------------------------------------

TEST_F(MemoPagesTest, TheNewFormStartsAtTheDayItWasOpenedFor) {
  // The form action is built from the page and date the form was opened with. Month and day are
  // preselected, and the day list has 31 options whatever the month.
  std::string page =
      Render("schedule_newmemo", taro, {{"month", "5"}, {"day", "27"}, {"page", "schedule/day"}, {"date", "20010527"}});
  EXPECT_NE(page.find("<FORM ACTION=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010527&action=schedule_newmemo\" "
                      "METHOD=\"POST\" TARGET=\"main\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("必要項目を入力して下さい："), std::string::npos);
  EXPECT_NE(page.find(">日付1</FONT>"), std::string::npos);
  EXPECT_NE(page.find(">日付2</FONT>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"type\" VALUE=\"normal\" CHECKED>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"type\" VALUE=\"ordinal\">"), std::string::npos);
  EXPECT_NE(Select(page, "month").find("<option value=\"5\" selected>5</option>"), std::string::npos);
  EXPECT_NE(Select(page, "day").find("<option value=\"27\" selected>27</option>"), std::string::npos);
  EXPECT_EQ(Count(Select(page, "day"), "<option"), 31);
  EXPECT_NE(Select(page, "month-ordinal").find("<option value=\"5\" selected>"), std::string::npos);
  // The 27th is in the fourth week; its weekday is this year's.
  std::string week = Select(page, "week");
  EXPECT_NE(week.find("<option value=\"4\" selected>第4</option>"), std::string::npos) << week;
  EXPECT_NE(week.find("<option value=\"l\">最終</option>"), std::string::npos);
  std::string weekday = Select(page, "weekday");
  EXPECT_EQ(Count(weekday, "<option"), 7);
  // The weekday list starts on Monday, and the preselected weekday is that of 27 May in the
  // current year.
  EXPECT_LT(weekday.find(">月</option>"), weekday.find(">日</option>"));
  const char letter = kWeekdayLetters[WeekdayOf(year, 5, 27)];
  EXPECT_NE(weekday.find(std::string("<option value=\"") + letter + "\" selected>"), std::string::npos) << weekday;
  EXPECT_NE(page.find("<INPUT TYPE=\"text\" NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"\">(必須)"),
            std::string::npos);
  EXPECT_NE(page.find("<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\"></TEXTAREA>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"submitButton()\">"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"reset\" VALUE=\"クリア\">"), std::string::npos);
  // Only the administrator marks holidays.
  EXPECT_EQ(page.find("NAME=\"off\""), std::string::npos);
}

TEST_F(MemoPagesTest, TheAdministratorsFormGoesBackToHisListAndMarksHolidays) {
  // The administrator's form posts back to his memo list and carries the holiday checkbox.
  std::string page = Render("schedule_newmemo", admin, {{"month", "11"}});
  EXPECT_NE(page.find("<FORM ACTION=\"/cgi-bin/corvane.cgi?html=administration/schedule/memolist&action=schedule_"
                      "newmemo\""),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<INPUT TYPE=\"checkbox\" NAME=\"off\" VALUE=\"on\">祝日"), std::string::npos);
  // Opened from the list with a month alone: its first day.
  EXPECT_NE(Select(page, "day").find("<option value=\"1\" selected>"), std::string::npos);
  EXPECT_NE(Select(page, "week").find("<option value=\"1\" selected>"), std::string::npos);
}

TEST_F(MemoPagesTest, TheNewFormReturnsToTheOptionsByDefaultAndOnlyToSoundPages) {
  // With no page given, the form returns to schedule/option.
  std::string page = Render("schedule_newmemo", taro, {{"month", "4"}, {"day", "10"}});
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/option&action=schedule_newmemo\""),
            std::string::npos);
  // A page value with markup and a date with a quote are both dropped, so the action falls back to
  // schedule/option while "disp" is kept; nothing of the script tag reaches the page.
  page = Render("schedule_newmemo", taro,
                {{"month", "4"}, {"day", "10"}, {"page", "x\"><script>"}, {"date", "2001'"}, {"disp", "2"}});
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=schedule/option&disp=2&action=schedule_newmemo\""),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

// --- the edit form ------------------------------------------------------------------------

TEST_F(MemoPagesTest, TheEditFormIsFilledInFromTheMemo) {
  // The memo has quotes in its title and a newline in its contents; as taro's first memo, its
  // serial is "0".
  std::string serial = AddMemo(taro, "memo0410", "創立\"記念\"", false, "一行目\n二行目");
  std::string page = Render("schedule_memoedit", taro,
                            {{"memodate", "memo0410"}, {"serial", serial}, {"page", "schedule/day"}, {"date", "20010410"}});
  std::string action = "ACTION=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&action=schedule_memoedit\"";
  // The edit page has two forms posting to the same action: the first carries deldate, serial and
  // modify, and the second serial and delete.
  EXPECT_EQ(Count(page, action), 2) << page;
  EXPECT_NE(page.find("<INPUT TYPE=\"hidden\" NAME=\"deldate\" VALUE=\"memo0410\">\n<INPUT TYPE=\"hidden\" "
                      "NAME=\"serial\" VALUE=\"0\">\n<INPUT TYPE=\"hidden\" NAME=\"modify\" VALUE=\"on\">"),
            std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"hidden\" NAME=\"serial\" VALUE=\"0\">\n<INPUT TYPE=\"hidden\" NAME=\"delete\" "
                      "VALUE=\"on\">\n</FORM>"),
            std::string::npos);
  EXPECT_NE(page.find("VALUE=\"normal\" CHECKED>"), std::string::npos);
  EXPECT_NE(Select(page, "month").find("<option value=\"4\" selected>"), std::string::npos);
  EXPECT_NE(Select(page, "day").find("<option value=\"10\" selected>"), std::string::npos);
  // The title is escaped inside its attribute, while the contents go into the textarea with their
  // newline.
  EXPECT_NE(page.find("NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"創立&quot;記念&quot;\">"), std::string::npos);
  EXPECT_NE(page.find("COLS=\"50\">一行目\n二行目</TEXTAREA>"), std::string::npos);
  for (const char* button : {"VALUE=\"変更\" onClick=\"submit1()\"", "VALUE=\"削除\" onClick=\"submit2()\"",
                             "TYPE=\"reset\" VALUE=\"クリア\"", "VALUE=\"キャンセル\" onClick=\"window.close()\""}) {
    EXPECT_NE(page.find(button), std::string::npos) << button;
  }
}

TEST_F(MemoPagesTest, AWeekdayMemoIsEditedAsOne) {
  // A weekday memo with the holiday flag: the page must select the ordinal choice, not a fixed
  // date, and tick the holiday box.
  std::string serial = AddMemo(admin, "memo05lM", "振替", true);
  std::string page = Render("schedule_memoedit", admin, {{"memodate", "memo05lM"}, {"serial", serial}});
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=administration/schedule/memolist&action=schedule_"
                      "memoedit\""),
            std::string::npos);
  EXPECT_NE(page.find("VALUE=\"ordinal\" CHECKED>"), std::string::npos);
  EXPECT_EQ(page.find("VALUE=\"normal\" CHECKED>"), std::string::npos);
  EXPECT_NE(Select(page, "week").find("<option value=\"l\" selected>最終</option>"), std::string::npos);
  EXPECT_NE(Select(page, "weekday").find("<option value=\"M\" selected>月</option>"), std::string::npos);
  // The fixed-date fields show this year's day of it.
  int day = OrdinalMemoDay(year, 5, 'l', 'M');
  EXPECT_NE(Select(page, "day").find("<option value=\"" + std::to_string(day) + "\" selected>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"checkbox\" NAME=\"off\" VALUE=\"on\" CHECKED>祝日"), std::string::npos);

  // An ordinal given as a digit is still a weekday memo, not a fixed date.
  serial = AddMemo(admin, "memo103W", "第三水曜");
  // Here the ordinal is the digit '3' rather than 'l', and the key must still read as month 10,
  // third Wednesday. Without the flag, no "on" box is checked.
  page = Render("schedule_memoedit", admin, {{"memodate", "memo103W"}, {"serial", serial}});
  EXPECT_NE(page.find("VALUE=\"ordinal\" CHECKED>"), std::string::npos) << page;
  EXPECT_NE(Select(page, "month-ordinal").find("<option value=\"10\" selected>"), std::string::npos);
  EXPECT_NE(Select(page, "week").find("<option value=\"3\" selected>第3</option>"), std::string::npos);
  EXPECT_NE(Select(page, "weekday").find("<option value=\"W\" selected>水</option>"), std::string::npos);
  EXPECT_EQ(page.find("VALUE=\"on\" CHECKED>"), std::string::npos);
}

TEST_F(MemoPagesTest, OnlyTheUsersOwnReadableMemoIsEdited) {
  std::string serial = AddMemo(admin, "memo0101", "元日");
  // Each query must fail for taro: the administrator's memo, a serial that does not exist, a key
  // with a path, a key that is not a memo date, no serial, and no query at all. Each time the
  // error shows and no form is drawn.
  for (const Query& query : {Query{{"memodate", "memo0101"}, {"serial", serial}},  // the administrator's
                             Query{{"memodate", "memo0101"}, {"serial", "5"}},
                             Query{{"memodate", "memo/../0"}, {"serial", "0"}},
                             Query{{"memodate", "20010101"}, {"serial", "0"}}, Query{{"memodate", "memo0101"}},
                             Query{}}) {
    std::string page = Render("schedule_memoedit", taro, query);
    EXPECT_NE(page.find("データが読み込めませんでした。"), std::string::npos);
    EXPECT_EQ(page.find("<FORM"), std::string::npos);
  }
}

// --- the memorial day page -------------------------------------------------------------------

TEST_F(MemoPagesTest, AMemorialDayIsShownReadOnly) {
  // The administrator's memo is flagged as a holiday and viewed by taro.
  std::string fixed = AddMemo(admin, "memo0505", "こどもの日", true);
  std::string page = Render("schedule_memoview", taro, {{"user", "0"}, {"memodate", "memo0505"}, {"serial", fixed}});
  EXPECT_NE(page.find("<B>記念日(全体)</B>"), std::string::npos) << page;
  EXPECT_NE(page.find(">5月5日(祝日)</FONT>"), std::string::npos);
  EXPECT_NE(page.find(">こどもの日</FONT>"), std::string::npos);
  EXPECT_NE(page.find(">&nbsp;</FONT>"), std::string::npos);  // no comment
  EXPECT_NE(page.find("<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"window.close()\">"), std::string::npos);
  // The page is read-only: its OK button closes the window and there is no form.
  EXPECT_EQ(page.find("<FORM"), std::string::npos);

  struct Case {
    std::string memoDate, words;
  } cases[] = {{"memo012M", " 第2月曜日 "}, {"memo05lF", " 最終金曜日 "}};
  for (const Case& c : cases) {
    // Each ordinal memo is shown with its day in the current year, followed by its week and
    // weekday in words. The contents are escaped, and without the holiday flag "(祝日)" is absent.
    std::string serial = AddMemo(admin, c.memoDate, "休み", false, "<注>");
    page = Render("schedule_memoview", taro, {{"user", "0"}, {"memodate", c.memoDate}, {"serial", serial}});
    // Characters 4 and 5 of the key are the month, character 6 the ordinal and character 7 the
    // weekday letter.
    int month = ParseNumber(c.memoDate.substr(4, 2));
    int day = OrdinalMemoDay(year, month, c.memoDate[6], c.memoDate[7]);
    EXPECT_NE(page.find(">" + std::to_string(month) + "月" + std::to_string(day) + "日" + c.words + "</FONT>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("(祝日)"), std::string::npos);
    EXPECT_NE(page.find(">&lt;注&gt;</FONT>"), std::string::npos);
  }
}

TEST_F(MemoPagesTest, OnlyMemorialDaysAreOpenToEverybody) {
  std::string serial = AddMemo(taro, "memo0505", "私用");
  // An ordinary user's memo is not viewable by others: naming taro, or naming no user, gives an
  // empty page even for the administrator.
  EXPECT_EQ(Render("schedule_memoview", admin, {{"user", taro}, {"memodate", "memo0505"}, {"serial", serial}}), "");
  EXPECT_EQ(Render("schedule_memoview", admin, {{"memodate", "memo0505"}, {"serial", serial}}), "");
  // With user 0 the view looks among the administrator's memos, where serial 0 of memo0505 does
  // not exist, so the error appears.
  EXPECT_NE(Render("schedule_memoview", taro, {{"user", "0"}, {"memodate", "memo0505"}, {"serial", serial}})
                .find("データが読み込めませんでした。"),
            std::string::npos);
}

// --- the administrator's list ------------------------------------------------------------------

TEST_F(MemoPagesTest, TheListIsTheAdministratorsAlone) {
  // Anyone but the administrator gets only this message.
  EXPECT_EQ(Render("schedule_memolist", taro, {}), "<P>管理者以外は登録できません。</P>\n");
  AddMemo(admin, "memo0101", "元日", true);
  AddMemo(admin, "memo0103", "仕事始め");
  AddMemo(admin, "memo011M", "第一月曜");
  std::string page = Render("schedule_memolist", admin, {});
  // All twelve months get a heading and a link that opens the new form for that month.
  for (int month = 1; month <= 12; ++month) {
    std::string m = std::to_string(month);
    EXPECT_NE(page.find("<B>" + m + "月:</B>"), std::string::npos) << month;
    EXPECT_NE(page.find("<A HREF=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/newmemo&month=" + m + "')\">"),
              std::string::npos)
        << month;
  }
  EXPECT_EQ(Count(page, "&nbsp;"), 11);  // every month but January is empty
  // Links from the list open the edit form and return to the list page afterwards.
  EXPECT_NE(page.find("1日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoedit&date=" +
                      std::to_string(year) + "0101&user=0&memodate=memo0101&serial=0&page=administration/schedule/"
                                             "memolist')\">元日</a>\n<br>\n"),
            std::string::npos)
      << page;
  // Within a month, memos come in day order, the 1st before the 3rd.
  EXPECT_LT(page.find(">元日</a>"), page.find(">仕事始め</a>"));
  // This is the first Monday of January in the current year; the weekday memo is listed once, on
  // that day.
  int first = OrdinalMemoDay(year, 1, '1', 'M');
  EXPECT_NE(page.find(std::to_string(first) + "日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/"
                                                "memoedit"),
            std::string::npos);
  EXPECT_EQ(Count(page, ">第一月曜</a>"), 1);
}

// --- through the real program ---------------------------------------------------------------------

class MemoRequestTest : public ::testing::Test {
 protected:
  // Installs each template these requests render: the day page, the three memo pop-ups and the
  // administrator's list.
  void SetUp() override {
    admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    for (const char* page : {"schedule/day.html", "schedule/newmemo.html", "schedule/memoedit.html",
                             "schedule/memoview.html", "administration/schedule/memolist.html"}) {
      testing::InstallTemplate(home, page);
    }
  }

  // A GET request as the given user, with no POST fields.
  testing::CgiResult Get(const std::string& query, const std::string& user) {
    return testing::Request(home, query, {}, user);
  }

  // The address the page's first form posts to.
  static std::string FormQuery(const std::string& page) {
    const std::string open = "<FORM ACTION=\"/cgi-bin/corvane.cgi?";
    size_t at = page.find(open);
    if (at == std::string::npos) return "";
    at += open.size();
    // The query ends at the ACTION attribute's closing quote, so posting to it repeats what a
    // browser would submit.
    return page.substr(at, page.find('"', at) - at);
  }

  // These are the fields of a last-Monday-of-May holiday memo. The fixed-date fields are sent as
  // well, matching the full set of fields the form carries.
  static std::vector<std::pair<std::string, std::string>> MemoFields(const std::string& title) {
    return {{"type", "ordinal"}, {"month", "5"},   {"day", "1"},  {"month-ordinal", "5"}, {"week", "l"},
            {"weekday", "M"},    {"title", title}, {"off", "on"}, {"contents", ""}};
  }

  testing::TestHome home;
  std::string admin, taro;
};

TEST_F(MemoRequestTest, AHolidayOfTheAdministratorGreysTheDayForEverybody) {
  // The administrator enters the last Monday of May as a holiday from his list.
  std::string list = Get("html=administration/schedule/memolist", admin).body;
  // The administrator opens his list, then the new form for May, and posts it.
  ASSERT_NE(list.find("html=schedule/newmemo&month=5"), std::string::npos) << list;
  EXPECT_EQ(list.find("[!&"), std::string::npos);
  std::string form = Get("html=schedule/newmemo&month=5", admin).body;
  EXPECT_NE(form.find("src=\"/corvane/images/corvane.js\""), std::string::npos);
  // Posting the form's fields to its action returns the list, now showing the memo.
  list = testing::Request(home, FormQuery(form), MemoFields("振替休日"), admin).body;
  EXPECT_NE(list.find(">振替休日</a>"), std::string::npos) << list;

  // 27 May 2024 is that Monday: grey for taro, and the memorial day links to
  // its read-only page. 20 May is an ordinary working Monday.
  std::string day = Get("html=schedule/day&date=20240527", taro).body;
  // On 27 May 2024 taro sees the memo linked to the read-only view of user 0, and the day is
  // greyed.
  EXPECT_NE(day.find("html=schedule/memoview&date=20240527&user=0&memodate=memo05lM&serial=0&page=schedule/day')\">"
                     "振替休日</a>"),
            std::string::npos)
      << day;
  EXPECT_NE(day.find("BGCOLOR=\"#C8C8C8\""), std::string::npos);
  // 20 May 2024 is neither greyed nor carries the memo.
  std::string working = Get("html=schedule/day&date=20240520", taro).body;
  EXPECT_EQ(working.find("BGCOLOR=\"#C8C8C8\""), std::string::npos);
  EXPECT_EQ(working.find("振替休日"), std::string::npos);

  // The read-only view names the rule in words and marks the day a holiday.
  std::string view = Get("html=schedule/memoview&user=0&memodate=memo05lM&serial=0", taro).body;
  EXPECT_NE(view.find("最終月曜日"), std::string::npos) << view;
  EXPECT_NE(view.find("(祝日)"), std::string::npos);
}

TEST_F(MemoRequestTest, AUsersOwnMemoIsEditedAndDeletedButNeverMakesAHoliday) {
  // taro's own form, opened from the day page for 3 June, has no holiday box.
  std::string form = Get("html=schedule/newmemo&month=6&day=3&page=schedule/day&date=20240603", taro).body;
  EXPECT_EQ(form.find("NAME=\"off\""), std::string::npos);
  std::vector<std::pair<std::string, std::string>> fields = {
      {"type", "normal"}, {"month", "6"},       {"day", "3"},        {"month-ordinal", "6"},
      {"week", "1"},      {"weekday", "M"},     {"title", "誕生日"}, {"contents", "花"},
      {"off", "on"}};  // sent by hand: the form has no such box for him
  // The post returns to the day page, where taro's own memo links to the edit form.
  std::string day = testing::Request(home, FormQuery(form), fields, taro).body;
  EXPECT_NE(day.find("html=schedule/memoedit&date=20240603&user=" + taro + "&memodate=memo0603&serial=0"),
            std::string::npos)
      << day;
  EXPECT_EQ(day.find("BGCOLOR=\"#C8C8C8\""), std::string::npos);  // 3 June 2024, a Monday, stays a working day

  // The edit form changes it ...
  std::string edit =
      Get("html=schedule/memoedit&date=20240603&user=" + taro + "&memodate=memo0603&serial=0&page=schedule/day", taro)
          .body;
  EXPECT_NE(edit.find("function submit1()"), std::string::npos);
  ASSERT_NE(edit.find("VALUE=\"誕生日\""), std::string::npos) << edit;
  // The edit form's first form expects these hidden fields along with the changed title.
  fields.push_back({"deldate", "memo0603"});
  fields.push_back({"serial", "0"});
  fields.push_back({"modify", "on"});
  for (auto& field : fields)
    if (field.first == "title") field.second = "誕生日会";
  day = testing::Request(home, FormQuery(edit), fields, taro).body;
  EXPECT_NE(day.find(">誕生日会</a>"), std::string::npos) << day;

  // ... and its second form deletes it.
  size_t second = edit.find("<FORM ACTION=\"/cgi-bin/corvane.cgi?", edit.find("</FORM>"));
  // The delete form is the first form after the end of the edit form.
  ASSERT_NE(second, std::string::npos);
  day = testing::Request(home, FormQuery(edit.substr(second)), {{"deldate", "memo0603"}, {"serial", "0"}, {"delete", "on"}},
                         taro)
            .body;
  // The deleted memo's title no longer appears, in either its old or its changed form.
  EXPECT_EQ(day.find("誕生日"), std::string::npos);
}

}  // namespace
}  // namespace corvane
