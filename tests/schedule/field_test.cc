// The whereabouts board: the history of destinations, the board's time
// labels and pages, the update action, the board of the top page, the update
// form and the recent-destinations list, and the round trip through the real
// program.
#include "schedule/field.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/groups.h"
#include "accounts/options.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Counts non-overlapping occurrences: each search restarts just past the end of the previous
// match, so "aa" is found once in "aaa".
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// --- history, labels, pages ---------------------------------------------------------

std::vector<std::string> History(const Record& r) {
  // Reads record0 through record11 in slot order and skips missing slots, so the list comes out
  // newest first. Reading two slots past ten means an eleventh kept entry would show up and fail
  // the ten-entry cases.
  std::vector<std::string> list;
  for (int n = 0; n < 12; ++n) {
    const std::string* d = r.Get("record" + std::to_string(n));
    if (d) list.push_back(*d);
  }
  return list;
}

// Each case seeds the history, pushes one destination and compares the whole list. The pushed
// value goes to record0. An earlier copy of it is removed rather than kept twice, the rest shift
// down in order, and at most ten survive. Pushing "b" onto a, b, c gives b, a, c. Pushing "x" onto
// ten entries drops "9", the oldest.
TEST(PushDestinationTest, KeepsTenDistinctDestinationsNewestFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::string pushed;
    std::vector<std::string> after;
  } cases[] = {
      {"a first destination", {}, "a", {"a"}},
      {"a new one goes in front", {"a", "b"}, "c", {"c", "a", "b"}},
      {"the same again moves to the front", {"a", "b", "c"}, "b", {"b", "a", "c"}},
      {"the current one stays single", {"a", "b"}, "a", {"a", "b"}},
      {"the oldest of ten goes",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
       "x",
       {"x", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"the last of ten comes forward",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
       "9",
       {"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  for (const Case& c : cases) {
    Record r;
    // before[0] lands in record0, so the first element of each list is the newest destination.
    for (size_t i = 0; i < c.before.size(); ++i) r.Set("record" + std::to_string(i), c.before[i]);
    PushDestination(r, c.pushed);
    EXPECT_EQ(History(r), c.after) << c.what;
  }
}

// A slot is a half hour from midnight, so slot 18 is 9 hours, "09:00 am". Slot 24 is noon yet
// still reads "12:00 am". From slot 25 on, the hours count from noon and take "pm", so 25 is
// "00:30 pm" and 47 is "11:30 pm".
TEST(BoardTimeLabelTest, CountsFromNoonAfterTwelve) {
  struct Case {
    int slot;
    const char* label;
  } cases[] = {{0, "00:00 am"},  {1, "00:30 am"},  {18, "09:00 am"}, {24, "12:00 am"},
               {25, "00:30 pm"}, {26, "01:00 pm"}, {47, "11:30 pm"}};
  for (const Case& c : cases) EXPECT_EQ(BoardTimeLabel(c.slot), c.label) << c.slot;
}

// The page count is the user count divided by ten and rounded up, with at least one page: 0 users
// still make 1 page, 11 make 2 and 31 make 4.
TEST(BoardPageCountTest, TenUsersAPage) {
  struct Case {
    int users, pages;
  } cases[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {25, 3}, {30, 3}, {31, 4}};
  for (const Case& c : cases) EXPECT_EQ(BoardPageCount(c.users), c.pages) << c.users;
}

// --- in-process ---------------------------------------------------------------------------

class FieldTest : public ::testing::Test {
 protected:
  // Each user also gets the default options record, which holds the "show-field" switch that the
  // board tests below turn off to hide the board.
  FieldTest() {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    for (const std::string& id : {admin, taro, hanako}) CreateDefaultOptions(home.ctx, id);
  }

  // Runs the "fieldregist" action on a fresh request with the given POST fields; a nullopt user
  // means nobody is logged in. The return value is whether the action accepted the request.
  bool Run(const Fields& post, std::optional<std::string> user) {
    home.NewRequest();
    home.LoginAs(std::move(user));
    for (const auto& [name, value] : post) home.ctx.post.Set(name, value);
    return FieldAction(home.ctx, "fieldregist");
  }
  // Like Run, but fills both the query and the POST body and expands the template tag instead of
  // running the action, returning the page body the tag wrote.
  std::string Render(const std::string& tag, const Fields& query, const Fields& post, std::optional<std::string> user) {
    home.NewRequest();
    home.LoginAs(std::move(user));
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    for (const auto& [name, value] : post) home.ctx.post.Set(name, value);
    FieldTag(home.ctx, tag);
    return home.Body();
  }
  std::string Field(const std::string& user, const std::string& field) {
    return home.Field(home.ctx.fieldDir, user, field);
  }

  AccountsHome home;
  std::string admin, taro, hanako;
};

// hanako posts for taro, so the record written is the one named by "userid", not the logged-in
// user's. Place and contact are joined by a newline into the newest history slot, and slots 26 and
// 34 are the times 01:00 pm and 05:00 pm.
TEST_F(FieldTest, GoingOutStoresTheDestinationAndTheRest) {
  ASSERT_TRUE(Run({{"userid", taro}, {"place", "本社"}, {"contact", "03-1111"}, {"tel", "090-1"}, {"title", "携帯"},
                   {"begin", "26"}, {"end", "34"}, {"gohome", "on"}, {"yes", "外出"}},
                  hanako));
  EXPECT_EQ(Field(taro, "record0"), "本社\n03-1111");
  EXPECT_EQ(Field(taro, "tel"), "090-1");
  EXPECT_EQ(Field(taro, "title"), "携帯");
  EXPECT_EQ(Field(taro, "begin"), "26");
  EXPECT_EQ(Field(taro, "end"), "34");
  EXPECT_NE(Field(taro, "gohome"), "<none>");
  EXPECT_EQ(Field(taro, "return"), "<none>");

  // Back at the office: the destination stays in the history.
  ASSERT_TRUE(Run({{"userid", taro}, {"place", "本社"}, {"contact", "03-1111"}, {"title", ""}, {"return", "帰社"}},
                  taro));
  // Pressing the return button sets "return" and, because "gohome" is not posted, clears it. An
  // empty title is stored as a single space, and posting the same place and contact again keeps
  // the history at one entry.
  EXPECT_EQ(Field(taro, "return"), "on");
  EXPECT_EQ(Field(taro, "gohome"), "<none>");
  EXPECT_EQ(Field(taro, "title"), " ");
  EXPECT_EQ(Field(taro, "tel"), "090-1") << "absent fields keep their values";
  EXPECT_EQ(Field(taro, "record1"), "<none>");
}

// Every case must be refused: no login, no userid, a userid that is a path, and an id with no user
// behind it.
TEST_F(FieldTest, TheActionRefusesWhatItCannotStore) {
  struct Case {
    const char* what;
    Fields post;
    std::optional<std::string> user;
  } cases[] = {
      {"nobody logged in", {{"userid", "1"}, {"place", "x"}}, std::nullopt},
      {"no user", {{"place", "x"}}, "1"},
      {"a path", {{"userid", "../user/1"}, {"place", "x"}}, "1"},
      {"no such user", {{"userid", "77"}, {"place", "x"}}, "1"},
  };
  for (const Case& c : cases) EXPECT_FALSE(Run(c.post, c.user)) << c.what;
  // The refused request for "77" must not have created a record for that id.
  EXPECT_EQ(Field("77", "record0"), "<no file>");
  // The history button stores nothing and shows the list page.
  EXPECT_TRUE(Run({{"userid", taro}, {"place", "x"}, {"__field/field_record", "履歴から選択"}}, taro));
  // The history-button request succeeds so the list page can be shown, yet taro, who had no record
  // yet, still has none afterwards.
  EXPECT_EQ(Field(taro, "record0"), "<no file>");
}

TEST_F(FieldTest, PlacesAreCutAndCannotBreakThePair) {
  // The place is 72 characters with a newline at position 70. Only its first 50 characters are
  // kept, so the newline goes too and record0 still holds one place line and one contact line; the
  // contact is HTML-escaped. "x9" is no number and "940" is refused, so neither time is stored.
  ASSERT_TRUE(Run({{"userid", taro}, {"place", std::string(70, 'p') + "\n2"}, {"contact", "<b>"},
                   {"begin", "x9"}, {"end", "940"}},
                  taro));
  EXPECT_EQ(Field(taro, "record0"), std::string(50, 'p') + "\n&lt;b&gt;");
  EXPECT_EQ(Field(taro, "begin"), "<none>");
  EXPECT_EQ(Field(taro, "end"), "<none>");
}

TEST_F(FieldTest, TheBoardNeedsALoginAndTheSwitch) {
  // Without a login the tag writes nothing. With taro's switch set to "0" it writes nothing for
  // taro, while hanako, still on the defaults, sees the board heading.
  EXPECT_EQ(Render("fieldlist", {}, {}, std::nullopt), "");
  Record options = DefaultOptions();
  options.Set("show-field", "0");
  ASSERT_TRUE(RecordDir(home.ctx.optionDir).WriteRecord(taro, options));
  EXPECT_EQ(Render("fieldlist", {}, {}, taro), "");
  EXPECT_NE(Render("fieldlist", {}, {}, hanako).find("■行き先案内板"), std::string::npos);
}

TEST_F(FieldTest, AGroupOf25UsersTakesThreePagesAndTheAdministratorIsNeverListed) {
  // The administrator is a member of the group along with 25 users named u00 to u24, so the 25
  // listed users give three pages.
  std::string group = home.AddGroup("営業", "えいぎょう");
  ASSERT_TRUE(AddMembership(home.ctx, group, admin));
  char name[16];
  for (int i = 0; i < 25; ++i) {
    std::snprintf(name, sizeof name, "u%.2d", i);
    ASSERT_TRUE(AddMembership(home.ctx, group, home.AddUser(name, name, name)));
  }
  // "scope" is the zero-based page index, and the label shows it one-based. Users are counted by
  // their update links, and short pages are padded to ten rows with 16x13 spacer images, so page
  // three holds 5 users and 5 spacers.
  for (int scope = 0; scope < 3; ++scope) {
    std::string board = Render("fieldlist", {{"groupid", group}, {"scope", std::to_string(scope)}}, {}, taro);
    EXPECT_NE(board.find(" Page " + std::to_string(scope + 1) + "/3 "), std::string::npos) << board;
    int users = Count(board, "html=field/field_regist&userid=");
    int empty = Count(board, "WIDTH=\"16\" HEIGHT=\"13\"");
    EXPECT_EQ(users, scope < 2 ? 10 : 5) << scope;
    EXPECT_EQ(users + empty, 10) << scope;
    EXPECT_EQ(board.find("管理者"), std::string::npos);
    EXPECT_EQ(board.find("userid=" + admin + "&"), std::string::npos);
  }
  // Without a scope the first page is shown; it lists u00, links onward with scope=1 and keeps the
  // chosen group selected.
  std::string first = Render("fieldlist", {{"groupid", group}}, {}, taro);
  EXPECT_NE(first.find(">u00</A>"), std::string::npos);
  EXPECT_NE(first.find("html=today/index&groupid=" + group + "&scope=1\""), std::string::npos);
  EXPECT_NE(first.find("<OPTION VALUE=\"" + group + "\" SELECTED>営業"), std::string::npos);
  // Everybody, the administrator left out, and pages past the last.
  std::string all = Render("fieldlist", {{"scope", "-3"}}, {{"groupid", "all"}}, taro);
  // Here the group comes from the POST body. Everybody but the administrator is taro, hanako and
  // the 25 u-users, 27 in all, which is still three pages. A negative scope shows page 1, and a
  // scope past the end, such as 99, shows the last page.
  EXPECT_NE(all.find(" Page 1/3 "), std::string::npos);
  EXPECT_EQ(all.find("管理者"), std::string::npos);
  EXPECT_NE(Render("fieldlist", {{"scope", "99"}}, {}, taro).find(" Page 3/3 "), std::string::npos);
  // A group id that is no id shows everybody.
  EXPECT_NE(Render("fieldlist", {{"groupid", "\"><x"}}, {}, taro).find("<OPTION VALUE=\"all\" SELECTED>"),
            std::string::npos);
}

// taro goes out from slot 0 to 94; hanako is posted with both "gohome" and the return button.
TEST_F(FieldTest, TheBoardShowsDestinationsTimesAndTelephones) {
  ASSERT_TRUE(Run({{"userid", taro}, {"place", "横浜"}, {"contact", "045-1"}, {"tel", "090-2"}, {"title", "携帯"},
                   {"begin", "0"}, {"end", "94"}},
                  taro));
  ASSERT_TRUE(Run({{"userid", hanako}, {"place", "大阪"}, {"contact", ""}, {"gohome", "on"}, {"return", "帰社"}},
                  taro));
  std::string board = Render("fieldlist", {}, {}, taro);
  // The place carries its time range. Clicking it alerts the place and contact, and the telephone
  // icon alerts the name, title and number.
  EXPECT_NE(board.find("横浜(00:00 am\n-11:30 pm\n)"), std::string::npos) << board;
  EXPECT_NE(board.find("onClick=\"alert('横浜 : 045-1')\""), std::string::npos);
  EXPECT_NE(board.find("onClick=\"alert('山田太郎携帯:090-2')\""), std::string::npos);
  EXPECT_NE(board.find("/today/cellular.gif\" WIDTH=\"16\" HEIGHT=\"16\""), std::string::npos);
  // Back at the office: the name row only.
  EXPECT_NE(board.find(">鈴木花子</A>"), std::string::npos);
  // With "return" set, hanako's row shows only her name; the place is stored but stays hidden.
  EXPECT_EQ(board.find("大阪"), std::string::npos);

  // Posted again without the return button, "return" is cleared and the going-home flag puts
  // "(直帰)" after the place.
  ASSERT_TRUE(Run({{"userid", hanako}, {"place", "大阪"}, {"contact", ""}, {"gohome", "on"}}, taro));
  board = Render("fieldlist", {}, {}, taro);
  EXPECT_NE(board.find("大阪(直帰)"), std::string::npos) << board;
}

TEST_F(FieldTest, AlertTextsCannotEndTheirScript) {
  // taro's user record is rewritten with characters that could close the alert's quoted string or
  // its attribute.
  Record user = home.Read(home.ctx.userDir, taro).value();
  user.Set("name", "O'Neil&#39;\\");
  user.Set("tel2", "080\"1");
  ASSERT_TRUE(RecordDir(home.ctx.userDir).WriteRecord(taro, user));
  std::string board = Render("fieldlist", {}, {}, hanako);
  // The apostrophe gets a backslash, the backslash is doubled, "&" becomes "&amp;" and the double
  // quote becomes "&quot;". This keeps both the JavaScript string and the HTML attribute intact.
  EXPECT_NE(board.find("alert('O\\'Neil&amp;#39;\\\\ 外出時連絡先： 080&quot;1  ')"), std::string::npos) << board;
  // A Shift_JIS character whose second byte is a backslash stays whole.
  user.Set("name", "ソ");
  user.Set("tel2", "1");
  ASSERT_TRUE(RecordDir(home.ctx.userDir).WriteRecord(taro, user));
  // Escaping backslashes byte by byte would split this character; the expected alert shows it
  // unchanged.
  EXPECT_NE(Render("fieldlist", {}, {}, hanako).find("alert('ソ 外出時連絡先： 1  ')"), std::string::npos);
}

TEST_F(FieldTest, TheFormIsFilledFromTheRecordOrFromTheChosenHistoryEntry) {
  // Two posts go in. The first gives place, contact and times, and the second a new place with an
  // empty contact and a telephone. The record now holds the second place with the first post's
  // times.
  ASSERT_TRUE(Run({{"userid", taro}, {"place", "横浜"}, {"contact", "045"}, {"begin", "20"}, {"end", "30"}}, taro));
  ASSERT_TRUE(Run({{"userid", taro}, {"place", "本社"}, {"contact", ""}, {"tel", "090"}}, taro));
  std::string form = Render("fieldregistform", {{"userid", taro}, {"groupid", "all"}}, {}, hanako);
  EXPECT_NE(form.find("html=today/index_&action=fieldregist\" METHOD=\"POST\">"), std::string::npos) << form;
  EXPECT_NE(form.find("NAME=\"userid\" VALUE=\"" + taro + "\""), std::string::npos);
  EXPECT_NE(form.find("NAME=\"groupid\" VALUE=\"all\""), std::string::npos);
  EXPECT_NE(form.find(">山田太郎<"), std::string::npos);
  // The empty contact is shown as the "(連絡先)" prompt, and the title, never posted, shows "携帯２".
  EXPECT_NE(form.find("NAME=\"place\" SIZE=\"30\" MAXLENGTH=\"30\" VALUE=\"本社\""), std::string::npos);
  EXPECT_NE(form.find("NAME=\"contact\" SIZE=\"20\" MAXLENGTH=\"30\" VALUE=\"(連絡先)\""), std::string::npos);
  EXPECT_NE(form.find("NAME=\"title\" SIZE=\"10\" MAXLENGTH=\"10\" VALUE=\"携帯２\""), std::string::npos);
  EXPECT_NE(form.find("NAME=\"tel\" SIZE=\"20\" MAXLENGTH=\"20\" VALUE=\"090\""), std::string::npos);
  // Slot 20 is 05:00 am and 30 is 07:30 am, both kept from the first post. The begin and end lists
  // have 48 half-hour options each, 96 in all.
  EXPECT_NE(form.find("<OPTION VALUE=\"20\" SELECTED>05:00 am"), std::string::npos);
  EXPECT_NE(form.find("<OPTION VALUE=\"30\" SELECTED>07:30 am"), std::string::npos);
  EXPECT_EQ(Count(form, "<OPTION VALUE="), 96);
  EXPECT_NE(form.find("NAME=\"__field/field_record\" VALUE=\"履歴から選択\""), std::string::npos);

  // recordselect=on fills the form from history entry 1, which after the two posts is the first
  // place, 横浜, with its contact "045". The posted tel and begin override the record, and end, not
  // posted, is left unselected.
  std::string chosen = Render("fieldregistform", {{"recordselect", "on"}},
                              {{"userid", taro}, {"recordlist", "1"}, {"tel", "070"}, {"begin", "2"}}, hanako);
  EXPECT_NE(chosen.find("NAME=\"place\" SIZE=\"30\" MAXLENGTH=\"30\" VALUE=\"横浜\""), std::string::npos) << chosen;
  EXPECT_NE(chosen.find("VALUE=\"045\""), std::string::npos);
  EXPECT_NE(chosen.find("VALUE=\"070\""), std::string::npos);
  EXPECT_NE(chosen.find("<OPTION VALUE=\"2\" SELECTED>"), std::string::npos);
  EXPECT_EQ(chosen.find("<OPTION VALUE=\"30\" SELECTED>"), std::string::npos);

  // Without a userid the form is the logged-in user's own.
  EXPECT_NE(Render("fieldregistform", {}, {}, hanako).find(">鈴木花子<"), std::string::npos);
  // Each pair must be refused: no login, and a userid that is a path.
  for (auto [user, id] : {std::pair<std::optional<std::string>, std::string>{std::nullopt, taro}, {hanako, "../1"}})
    EXPECT_NE(Render("fieldregistform", {{"userid", id}}, {}, user).find("処理できません"), std::string::npos);
}

TEST_F(FieldTest, TheHistoryListOffersEveryDestinationAndPassesTheFormOn) {
  // Three posts leave the history c, b, a.
  for (const char* place : {"a", "b", "c"}) ASSERT_TRUE(Run({{"userid", taro}, {"place", place}, {"contact", "t"}}, taro));
  // The radio values are history indexes, with the newest, index 0, checked, and only three exist.
  // Every posted form field is carried on as an escaped hidden input so the update form can be
  // restored.
  std::string list = Render("fieldrecordlist", {}, {{"userid", taro}, {"tel", "0\"9"}, {"begin", "4"}}, hanako);
  EXPECT_NE(list.find("html=field/field_regist&recordselect=on\">"), std::string::npos) << list;
  EXPECT_NE(list.find("NAME=\"recordlist\" VALUE=\"0\" CHECKED>c(t)"), std::string::npos) << list;
  EXPECT_NE(list.find("NAME=\"recordlist\" VALUE=\"2\">a(t)"), std::string::npos);
  EXPECT_EQ(list.find("VALUE=\"3\""), std::string::npos);
  EXPECT_NE(list.find("<INPUT TYPE=\"HIDDEN\" NAME=\"tel\" VALUE=\"0&quot;9\">\n"), std::string::npos);
  EXPECT_NE(list.find("<INPUT TYPE=\"HIDDEN\" NAME=\"begin\" VALUE=\"4\">\n"), std::string::npos);
  // Without a userid in the POST body the list page shows the error message.
  EXPECT_NE(Render("fieldrecordlist", {}, {}, hanako).find("処理できません"), std::string::npos);
}

// --- through the real program ----------------------------------------------------------------

TEST(FieldRequestTest, GoingOutFromTheFormShowsOnTheTopPage) {
  // The same flow as above, driven through full requests against installed templates.
  testing::TestHome home;
  std::string admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
  std::string taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
  {
    // A throwaway context pointed at the test install creates taro's options before any board is
    // drawn.
    RequestContext ctx;
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    ASSERT_TRUE(CreateDefaultOptions(ctx, taro));
  }
  for (const char* page : {"today/index.html", "field/field_regist.html", "field/field_record.html"})
    testing::InstallTemplate(home, page);
  auto form = testing::Request(home, "html=field/field_regist", {}, taro);
  ASSERT_NE(form.body.find("action=fieldregist"), std::string::npos) << form.body;

  // "履歴から選択" goes to the list page and stores nothing.
  auto list = testing::Request(home, "html=today/index_&action=fieldregist",
                               {{"userid", taro}, {"place", "本社"}, {"__field/field_record", "履歴から選択"}}, taro);
  // The history button was posted to the top page's action, yet the reply is the history list,
  // carrying the place on as a hidden field.
  EXPECT_NE(list.body.find("recordselect=on"), std::string::npos) << list.body;
  EXPECT_NE(list.body.find("NAME=\"place\" VALUE=\"本社\""), std::string::npos);

  // A real going-out post lands back on the top page, whose board shows slots 36 and 48 as 09:00
  // am and 12:00 am.
  auto top = testing::Request(home, "html=today/index_&action=fieldregist",
                              {{"userid", taro}, {"place", "本社"}, {"contact", "内線1"}, {"begin", "36"},
                               {"end", "48"}, {"yes", "外出"}},
                              taro);
  EXPECT_NE(top.body.find("■行き先案内板"), std::string::npos) << top.body;
  EXPECT_NE(top.body.find("本社(09:00 am\n-12:00 am\n)"), std::string::npos) << top.body;
}

}  // namespace
}  // namespace corvane
