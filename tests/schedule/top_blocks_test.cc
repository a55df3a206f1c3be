// The calendar's blocks of the top page: the memorial days of today and
// tomorrow and today's schedule, each behind its switch in the options.
#include "schedule/top_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "accounts/options.h"
#include "schedule/entry.h"
#include "schedule/store.h"
#include "storage/text.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Builds a memo entry, the kind the memorial-day blocks read; every other field keeps its default.
ScheduleEntry Memo(std::string title) {
  ScheduleEntry memo;
  memo.memo = true;
  memo.title = std::move(title);
  return memo;
}

// Only entries stored under exactly the given four-digit key come back, in the order added. Markup
// is escaped and an empty title reads (無題). A key of any other shape, or a user id with a path
// part, gives an empty list instead of reaching another file.
TEST(FixedDateMemoTitlesTest, ReadsOnlyTheFixedDateMemosOfTheKey) {
  AccountsHome home;
  std::string user = home.AddUser("taro", "山田太郎", "やまだ");
  ScheduleStore store(home.ctx);
  ASSERT_TRUE(store.AddEntry(user, "memo0505", Memo("こどもの日")));
  ASSERT_TRUE(store.AddEntry(user, "memo0505", Memo("<b>")));
  ASSERT_TRUE(store.AddEntry(user, "memo0505", Memo("")));
  ASSERT_TRUE(store.AddEntry(user, "memo052M", Memo("第二月曜")));
  EXPECT_EQ(FixedDateMemoTitles(home.ctx, user, "0505"),
            (std::vector<std::string>{"こどもの日", "&lt;b&gt;", "(無題)"}));
  for (const char* key : {"052M", "0506", "05", "../0505", "0505/x"})
    EXPECT_TRUE(FixedDateMemoTitles(home.ctx, user, key).empty()) << key;
  EXPECT_TRUE(FixedDateMemoTitles(home.ctx, "../" + user, "0505").empty());
}

// MakeDate takes a day past the month's end and rolls it into the next month, which is how
// tomorrow is found. 2023-12-32 becomes 1 January, and 2024-02-30 becomes 1 March because 2024 has
// a 29 February. 2023-02-29 rolls over as well.
TEST(FixedDateMemoTitlesTest, TomorrowOfTheYearsLastDayIsTheFirstOfJanuary) {
  struct Case {
    int year, month, day;
    const char* key;
  } cases[] = {{2023, 12, 32, "0101"}, {2024, 2, 30, "0301"}, {2023, 2, 29, "0301"}, {2024, 2, 29, "0229"},
               {2024, 4, 31, "0501"}};
  for (const Case& c : cases) {
    DateInfo d = MakeDate(c.year, c.month, c.day);
    char key[8];
    // The %.2d precision zero-pads month and day to two digits, so 1 January gives 0101, the same
    // shape as the memo keys.
    std::snprintf(key, sizeof key, "%.2d%.2d", d.month, d.day);
    EXPECT_STREQ(key, c.key) << c.year << "-" << c.month << "-" << c.day;
  }
}

// --- through the real program ----------------------------------------------------------

class TopBlocksRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    hanako = testing::AddHomeUser(home, "hanako", "鈴木花子", "すずきはなこ");
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    for (const std::string& id : {admin, taro, hanako}) ASSERT_TRUE(CreateDefaultOptions(ctx, id));
    testing::InstallTemplate(home, "today/index.html");
  }
  // Fetches the top page through the request path as the given user and keeps only the body text.
  std::string Top(const std::string& user) { return testing::Request(home, "html=today/index", {}, user).body; }
  // The fixed-date memo key of a date, the same key the page looks up for today and tomorrow.
  std::string Key(const DateInfo& d) { return FixedMemoDate(d.month, d.day); }

  testing::TestHome home;
  RequestContext ctx;
  std::string admin, taro, hanako;
};

TEST_F(TopBlocksRequestTest, MemorialDaysOfTheAdministratorReachEveryUserOwnMemosOnlyTheirOwner) {
  DateInfo today = Today();
  // MakeDate normalises day plus one, so this holds on a month's or a year's last day too.
  DateInfo tomorrow = MakeDate(today.year, today.month, today.day + 1);
  ScheduleStore store(ctx);
  // Entries under member "0" are seen by every user, as hanako's page below shows; taro's own
  // entries reach his page only.
  ASSERT_TRUE(store.AddEntry("0", Key(today), Memo("創立記念日")));
  ASSERT_TRUE(store.AddEntry("0", Key(tomorrow), Memo("祝日")));
  ASSERT_TRUE(store.AddEntry(taro, Key(today), Memo("結婚記念日")));
  ASSERT_TRUE(store.AddEntry(taro, Key(tomorrow), Memo("誕生日")));

  std::string page = Top(taro);
  // Each line ends with its day of the month in brackets; tomorrow's line carries its own number,
  // e.g. 1 after a 31st.
  std::string d1 = "(" + std::to_string(today.day) + "日)<br>\n";
  std::string d2 = "(" + std::to_string(tomorrow.day) + "日)<br>\n";
  size_t own = page.find("*今日は 結婚記念日" + d1);
  size_t memorial = page.find("*今日は 創立記念日" + d1);
  size_t ownTomorrow = page.find("*明日は 誕生日" + d2);
  size_t memorialTomorrow = page.find("*明日は 祝日" + d2);
  ASSERT_NE(own, std::string::npos) << page;
  ASSERT_NE(memorial, std::string::npos);
  ASSERT_NE(ownTomorrow, std::string::npos);
  ASSERT_NE(memorialTomorrow, std::string::npos);
  // Order on the page: today's own memo, then today's common one, then the same pair for tomorrow.
  EXPECT_LT(own, memorial);
  EXPECT_LT(memorial, ownTomorrow);
  EXPECT_LT(ownTomorrow, memorialTomorrow);

  std::string other = Top(hanako);
  EXPECT_NE(other.find("*今日は 創立記念日"), std::string::npos);
  EXPECT_EQ(other.find("結婚記念日"), std::string::npos);
  EXPECT_EQ(other.find("誕生日"), std::string::npos);

  // Switched off: nothing.
  Record options = DefaultOptions();
  // Saving a default record with only this switch off hides the memorial block for that one user.
  options.Set("show-memorialday", "0");
  ASSERT_TRUE(RecordDir(ctx.optionDir).WriteRecord(hanako, options));
  EXPECT_EQ(Top(hanako).find("創立記念日"), std::string::npos);
}

TEST_F(TopBlocksRequestTest, TodaysScheduleAndTheBoardFollowTheirSwitches) {
  std::string page = Top(taro);
  EXPECT_NE(page.find("今日のスケジュール"), std::string::npos) << page;
  EXPECT_NE(page.find("■行き先案内板"), std::string::npos);
  Record options = DefaultOptions();
  options.Set("show-schedule", "0");
  options.Set("show-field", "0");
  ASSERT_TRUE(RecordDir(ctx.optionDir).WriteRecord(taro, options));
  page = Top(taro);
  EXPECT_EQ(page.find("今日のスケジュール"), std::string::npos);
  EXPECT_EQ(page.find("■行き先案内板"), std::string::npos);
  // Nobody logged in: none of the blocks.
  page = testing::Request(home, "html=today/index", {}, std::nullopt).body;
  EXPECT_EQ(page.find("今日のスケジュール"), std::string::npos);
  EXPECT_EQ(page.find("■行き先案内板"), std::string::npos);
}

}  // namespace
}  // namespace corvane
