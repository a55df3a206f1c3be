// The options tab of the calendar: the settings form shows the stored
// options or their defaults and posts what the option action takes; the
// memo table lists the viewer's memos and the memorial days month by month.
// The week, month and option pages are also requested from the real program
// with the delivered templates.
#include "schedule/options_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "schedule/schedule.h"
#include "schedule/store.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Counts non-overlapping occurrences, resuming the search just past each match. The needle must be
// non-empty, or the search never advances.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The text of the SELECT named `name`.
std::string Select(const std::string& page, const std::string& name) {
  // Returns the text from the SELECT's opening tag up to its closing tag. It returns an empty
  // string when no SELECT has that name, so any search inside it then fails.
  size_t at = page.find("<SELECT NAME=\"" + name + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</SELECT>", at) - at);
}

// How many weekday boxes are marked.
int DaysOffMarked(const std::string& page) {
  int n = 0;
  // The boxes are named week0 to week6 with Sunday as 0, so the result ranges from 0 to 7.
  for (int d = 0; d < 7; ++d) n += Count(page, "NAME=\"week" + std::to_string(d) + "\" VALUE=\"true\" CHECKED>");
  return n;
}

// The row of a month in the memo table.
std::string MonthRow(const std::string& page, int month) {
  // A row runs from the month's label to the next row close. It is empty when the label is
  // missing.
  size_t at = page.find(">" + std::to_string(month) + "月:</FONT>");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</TR>", at) - at);
}

ScheduleEntry Memo(std::string title, bool off = false) {
  ScheduleEntry e;
  e.memo = true;
  e.off = off;
  e.title = std::move(title);
  return e;
}

class OptionsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    ASSERT_EQ(admin, "0");
    // Memos the administrator stores appear to other users with user=0, so the first account must
    // get that id.
    for (const std::string& id : {admin, taro}) ASSERT_TRUE(CreateMemberDirectory(home.ctx, id));
  }

  void Add(const std::string& member, const std::string& date, const ScheduleEntry& e) {
    ASSERT_TRUE(ScheduleStore(home.ctx).AddEntry(member, date, e).has_value());
  }

  // Builds a record from the pairs and writes it as taro's options, whichever user later renders
  // the page.
  void SetOptions(std::initializer_list<std::pair<const char*, std::string>> fields) {
    Record r;
    for (const auto& [name, value] : fields) r.Set(name, value);
    ASSERT_TRUE(ScheduleStore(home.ctx).WriteOptions(taro, r));
  }

  // Starts a new request and logs in before setting the query, then runs the option tag and
  // returns the body it wrote.
  std::string Render(const std::string& user, std::initializer_list<std::pair<const char*, std::string>> query) {
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, "schedule_option");
    return home.Body();
  }

  AccountsHome home;
  std::string admin, taro;
};

TEST_F(OptionsPageTest, AUserWithoutOptionsSeesTheDefaults) {
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("<B>オプション</B>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"ampm\" VALUE=\"false\">24時間表示(0-12 13-24)"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"ampm\" VALUE=\"true\" CHECKED>12時間表示(0am-12pm 1pm-12am)"),
            std::string::npos);
  // The time selects count half hours, so the defaults 16 and 40 mean 8:00 and 20:00. Only one
  // option in the begin list is selected.
  EXPECT_NE(Select(page, "begin").find("<OPTION VALUE=\"16\" SELECTED>"), std::string::npos);
  EXPECT_NE(Select(page, "end").find("<OPTION VALUE=\"40\" SELECTED>"), std::string::npos);
  EXPECT_EQ(Count(Select(page, "begin"), "SELECTED"), 1);
  const char* names[] = {"日", "月", "火", "水", "木", "金", "土"};
  // Without stored options, Sunday (week0) and Saturday (week6) are the checked days off.
  for (int d = 0; d < 7; ++d) {
    bool off = d == 0 || d == 6;
    EXPECT_NE(page.find("<INPUT TYPE=\"checkbox\" NAME=\"week" + std::to_string(d) + "\" VALUE=\"true\"" +
                        (off ? " CHECKED" : "") + ">" + names[d]),
              std::string::npos)
        << d;
  }
  // Monday first, Sunday last.
  EXPECT_LT(page.find("NAME=\"week6\""), page.find("NAME=\"week0\""));
  EXPECT_LT(page.find("NAME=\"week1\""), page.find("NAME=\"week2\""));
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"table\" VALUE=\"true\" CHECKED>テーブル表示"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"radio\" NAME=\"table\" VALUE=\"false\">リスト表示"), std::string::npos);
  for (const char* label : {">時間表示<", ">稼働時間設定:<", ">休日設定（週休）<", ">1日画面の表示方法:<"}) {
    EXPECT_NE(page.find(label), std::string::npos) << label;
  }
  EXPECT_NE(page.find("<INPUT TYPE=\"submit\"  VALUE=\"OK\">"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"history.back()\">"), std::string::npos);
}

TEST_F(OptionsPageTest, StoredOptionsAreShown) {
  // Stored times are hhmmss text: 090000 shows as slot 18 and 183000 as slot 37. The off value
  // lists weekday digits, here Monday 1 and Friday 5.
  SetOptions({{"ampm", "false"}, {"begin", "090000"}, {"end", "183000"}, {"off", "15"}, {"table", "false"}});
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("VALUE=\"false\" CHECKED>24時間表示"), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"true\">12時間表示"), std::string::npos);
  EXPECT_NE(Select(page, "begin").find("<OPTION VALUE=\"18\" SELECTED>"), std::string::npos);
  EXPECT_NE(Select(page, "end").find("<OPTION VALUE=\"37\" SELECTED>"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"week1\" VALUE=\"true\" CHECKED>"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"week5\" VALUE=\"true\" CHECKED>"), std::string::npos);
  EXPECT_EQ(DaysOffMarked(page), 2) << "Monday and Friday only";
  EXPECT_NE(page.find("VALUE=\"false\" CHECKED>リスト表示"), std::string::npos);
  // The text "none" stores no day off, so no weekday box is checked.
  SetOptions({{"off", "none"}});
  EXPECT_EQ(DaysOffMarked(Render(taro, {})), 0);
}

TEST_F(OptionsPageTest, TheFormReturnsToThePageItCameFrom) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> query;
    const char* action;
  } cases[] = {
      {{{"date", "20010410"}}, "?action=schedule_option&html=schedule/day&date=20010410\""},
      {{{"date", "20010410"}, {"page", "schedule/week"}, {"disp", "2"}},
       "?action=schedule_option&html=schedule/week&date=20010410&disp=2\""},
      {{{"date", "20010410"}, {"page", "schedule/day')\"><script>"}, {"disp", "2'"}},
       "?action=schedule_option&html=schedule/day&date=20010410\""},
  };
  // A page or disp outside the known values is dropped. The form falls back to the day page
  // without disp, and none of the injected text reaches the page.
  for (const Case& c : cases) {
    home.NewRequest();
    home.LoginAs(taro);
    for (const auto& [name, value] : c.query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, "schedule_option");
    std::string page = home.Body();
    EXPECT_NE(page.find(std::string("<form method=\"POST\" action=\"/cgi-bin/corvane.cgi") + c.action + ">\n"),
              std::string::npos)
        << c.action;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
  }
}

TEST_F(OptionsPageTest, TheMemoTableListsOwnMemosAndMemorialDaysByMonth) {
  // Memo dates carry no year, so the table resolves them in the current year, and the expected
  // links are built for that year too.
  int year = Today().year;
  Add(taro, FixedMemoDate(5, 5), Memo("子供の日の約束"));
  Add(admin, FixedMemoDate(5, 3), Memo("憲法記念日", true));
  // 'l' and 'M' pick the last Monday of May; its memodate key becomes memo05lM.
  Add(admin, OrdinalMemoDate(5, 'l', 'M'), Memo("最終月曜"));
  Add(taro, FixedMemoDate(2, 29), Memo("閏日"));
  std::string page = Render(taro, {{"date", "20010410"}});
  EXPECT_NE(page.find("<B>記念日設定</B>"), std::string::npos);
  // Each of the twelve rows must carry a link to add a new memo in that month.
  for (int m = 1; m <= 12; ++m) {
    std::string row = MonthRow(page, m);
    ASSERT_FALSE(row.empty()) << m;
    EXPECT_NE(row.find("<A HREF=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/newmemo&month=" +
                       std::to_string(m) + "')\">"),
              std::string::npos)
        << m;
  }
  std::string may = MonthRow(page, 5);
  // The viewer's own memo links to the edit page with the viewer's id. The administrator's
  // memorial day links to the view page with user=0. The memodate key holds the month and day,
  // such as 0505.
  size_t own = may.find(
      "5日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoedit&date=" + DateText8(year, 5, 5) +
      "&user=" + taro + "&memodate=memo0505&serial=0&page=schedule/option')\">子供の日の約束</a>\n<br>\n");
  size_t memorial = may.find(
      "3日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/memoview&date=" + DateText8(year, 5, 3) +
      "&user=0&memodate=memo0503&serial=0&page=schedule/option')\">憲法記念日</a>");
  // Steps back from 31 May to the last day whose weekday is 1, Monday, since weekdays count from
  // Sunday as 0.
  int lastMonday = 31;
  while (WeekdayOf(year, 5, lastMonday) != 1) --lastMonday;
  size_t ordinal = may.find(std::to_string(lastMonday) +
                            "日<a href=\"javascript:winopen('/cgi-bin/corvane.cgi?"
                            "html=schedule/memoview&date=" +
                            DateText8(year, 5, lastMonday) + "&user=0&memodate=memo05lM&");
  ASSERT_NE(own, std::string::npos) << may;
  ASSERT_NE(memorial, std::string::npos) << may;
  ASSERT_NE(ordinal, std::string::npos) << may;
  EXPECT_LT(own, memorial) << "own memos in the first cell";
  EXPECT_LT(memorial, ordinal) << "memorial days by day";
  // The ordinal memo resolves to one date and is listed only once.
  EXPECT_EQ(Count(page, "最終月曜"), 1);
  // 29 February is listed only in a leap year.
  EXPECT_EQ(MonthRow(page, 2).find("閏日") != std::string::npos, DaysInMonth(year, 2) == 29);
  // A month without memorial days.
  EXPECT_NE(MonthRow(page, 6).find("<FONT SIZE=\"2\">&nbsp;</FONT></TD>"), std::string::npos);
}

TEST_F(OptionsPageTest, TheAdministratorsMemosAreListedOnceToEdit) {
  Add(admin, FixedMemoDate(5, 3), Memo("憲法記念日", true));
  std::string page = Render(admin, {});
  // For the administrator the memorial days are its own memos. Each is listed once, with an edit
  // link and no view link.
  EXPECT_EQ(Count(page, "憲法記念日"), 1);
  EXPECT_NE(page.find("html=schedule/memoedit&date="), std::string::npos);
  EXPECT_EQ(page.find("html=schedule/memoview"), std::string::npos);
}

// --- through the real program ---------------------------------------------------------------

class ViewRequestTest : public ::testing::Test {
 protected:
  // These tests run full requests, so each page's template must be installed in the home first.
  void SetUp() override {
    admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    for (const char* page :
         {"schedule/day.html", "schedule/week.html", "schedule/month.html", "schedule/option.html"}) {
      testing::InstallTemplate(home, page);
    }
  }

  // Sends a request as taro with no posted fields.
  testing::CgiResult Get(const std::string& query) { return testing::Request(home, query, {}, taro); }

  // Reads the stored options from the home's data directories through a fresh context, apart from
  // any request.
  std::optional<Record> Options() {
    RequestContext ctx;
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    return ScheduleStore(ctx).ReadOptions(taro);
  }

  testing::TestHome home;
  std::string admin, taro;
};

TEST_F(ViewRequestTest, TheWeekMonthAndOptionPagesRenderWithTheirScripts) {
  struct Case {
    const char* query;
    const char* content;
  } cases[] = {
      {"html=schedule/week&date=20010410", "<B>2001年4月9日 (月) - 2001年4月15日 (日)</B>"},
      {"html=schedule/month&date=20010410", "<B>2001年4月</B>"},
      {"html=schedule/option&date=20010410", "<B>記念日設定</B>"},
  };
  // Each page must render without an error marker or an unreplaced [!& placeholder, end with the
  // html close and load the script. Without a login it shows the login notice instead of its
  // content.
  for (const Case& c : cases) {
    std::string body = Get(c.query).body;
    EXPECT_EQ(body.find("Error:0"), std::string::npos) << c.query << "\n" << body;
    EXPECT_EQ(body.find("[!&"), std::string::npos) << c.query;
    EXPECT_NE(body.find("</html>"), std::string::npos) << c.query;
    EXPECT_NE(body.find(c.content), std::string::npos) << c.query;
    EXPECT_NE(body.find("<script type=\"text/javascript\" src=\"/corvane/images/corvane.js\"></script>"),
              std::string::npos)
        << c.query;
    std::string nobody = testing::Request(home, c.query, {}, std::nullopt).body;
    EXPECT_NE(nobody.find("<p>※カレンダーを見るにはログインが必要です。</p>"), std::string::npos) << c.query;
    EXPECT_EQ(nobody.find(c.content), std::string::npos) << c.query;
  }
}

TEST_F(ViewRequestTest, TheColumnMapOfTheWeekChangesTheList) {
  std::string week = Get("html=schedule/week&date=20010410&disp=0").body;
  // The area at these coordinates carries the week's Sunday and a list naming taro twice.
  std::string area = "<AREA SHAPE=\"RECT\" COORDS=\"0,11,9,20\" HREF=\"/cgi-bin/corvane.cgi?";
  size_t at = week.find(area);
  ASSERT_NE(at, std::string::npos);
  at += area.size();
  std::string query = week.substr(at, week.find('"', at) - at);
  EXPECT_EQ(query, "html=schedule/week&date=20010415&disp=0&action=schedule_change&list=" + taro + "," + taro);
  // Following that link shows the same week with two columns, each with its own view-select link.
  std::string twice = Get(query).body;
  EXPECT_EQ(Count(twice, "html=schedule/viewselect&page=schedule/week"), 2) << twice;
  EXPECT_NE(twice.find("<B>2001年4月9日 (月) - 2001年4月15日 (日)</B>"), std::string::npos);
}

TEST_F(ViewRequestTest, TheOptionsFormSavesWhatItShows) {
  auto post = [&](std::vector<std::pair<std::string, std::string>> fields) {
    return testing::Request(home, "action=schedule_option&html=schedule/option&date=20010410", fields, taro);
  };
  // Posted times are half-hour slots saved as hhmmss: 18 becomes 090000 and 36 becomes 180000.
  // Checked weekdays 1 and 3 become off "13", and the page shown after saving reflects these
  // values.
  std::string saved =
      post(
          {{"ampm", "false"}, {"begin", "18"}, {"end", "36"}, {"week1", "true"}, {"week3", "true"}, {"table", "false"}})
          .body;
  std::optional<Record> options = Options();
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->GetOr("begin"), "090000");
  EXPECT_EQ(options->GetOr("end"), "180000");
  EXPECT_EQ(options->GetOr("off"), "13");
  EXPECT_EQ(options->GetOr("ampm"), "false");
  EXPECT_EQ(options->GetOr("table"), "false");
  EXPECT_NE(saved.find("VALUE=\"false\" CHECKED>24時間表示"), std::string::npos);
  EXPECT_NE(Select(saved, "begin").find("<OPTION VALUE=\"18\" SELECTED>"), std::string::npos);
  EXPECT_NE(saved.find("NAME=\"week3\" VALUE=\"true\" CHECKED>水"), std::string::npos);
  EXPECT_NE(saved.find("NAME=\"week6\" VALUE=\"true\">土"), std::string::npos);

  // Beginning after the end is refused and the stored options stay.
  std::string refused = post({{"ampm", "true"}, {"begin", "36"}, {"end", "18"}}).body;
  EXPECT_NE(refused.find("時間指定が無効です。"), std::string::npos);
  // The refused post changes nothing: begin stays 090000 and ampm stays false, although the post
  // asked for true.
  EXPECT_EQ(Options()->GetOr("begin"), "090000");
  EXPECT_EQ(Options()->GetOr("ampm"), "false");

  // No weekday marked: no day off at all, and the week shows none grey.
  post({{"ampm", "true"}, {"begin", "16"}, {"end", "40"}});
  // A post without any weekday box stores "none". Neither the option form nor the week page then
  // shows a day off.
  EXPECT_EQ(Options()->GetOr("off"), "none");
  EXPECT_EQ(DaysOffMarked(Get("html=schedule/option&date=20010410").body), 0);
  EXPECT_EQ(Get("html=schedule/week&date=20010410").body.find("#C8C8C8"), std::string::npos);
}

}  // namespace
}  // namespace corvane
