// User options: defaults, the option form and its action, the
// representative group.
#include "accounts/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/groups.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// The seven display switches that saving the option form writes; each is saved as "1" only when
// posted as "on" and as "0" otherwise, and "show-user" is not among them.
constexpr const char* kSwitches[] = {"show-selfinfo", "show-memorialday", "show-todo", "show-red",
                                     "show-fintodo",  "show-field",       "show-schedule"};

// Each test starts from a fresh AccountsHome with three users added in this order; the tests treat
// them as ids "0", "1" and "2", with "0" acting as the administrator.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.AddUser("admin", "管理者", "かんりしゃ");
    home_.AddUser("taro", "山田太郎", "やまだたろう");
    home_.AddUser("hanako", "佐藤花子", "さとうはなこ");
  }
  // Starts a new request, logs in as `login` (no login when nullopt), sets every posted field,
  // then runs the "optionregist" action and returns its result.
  bool Post(std::vector<std::pair<std::string, std::string>> fields, std::optional<std::string> login) {
    home_.NewRequest();
    home_.LoginAs(login);
    for (const auto& [name, value] : fields) home_.ctx.post.Set(name, value);
    return OptionAction(home_.ctx, "optionregist");
  }
  std::string Option(const std::string& user, const std::string& field) {
    return home_.Field(home_.ctx.optionDir, user, field);
  }

  AccountsHome home_;
};

TEST_F(OptionsTest, NewUserGetsTheDefaults) {
  // A new record gets every switch on except "show-fintodo", ten fields, and no memorial days or
  // representative group.
  ASSERT_TRUE(CreateDefaultOptions(home_.ctx, "1"));
  const std::pair<const char*, const char*> expected[] = {
      {"show-user", "1"},  {"show-selfinfo", "1"}, {"show-memorialday", "1"}, {"show-todo", "1"},
      {"show-red", "1"},   {"show-fintodo", "0"},  {"show-field", "1"},       {"show-schedule", "1"},
      {"maxfields", "10"}, {"memorialdays", "<none>"}, {"firstgroup", "<none>"}, {"id", "1"},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(Option("1", field), value) << field;
  // An id that is a path is refused, so nothing is written outside the option directory.
  EXPECT_FALSE(CreateDefaultOptions(home_.ctx, "../user/1"));
}

// A field counts as on when it is present and not exactly "0": an empty value is on and a missing
// field is off.
TEST_F(OptionsTest, IsOnMeansPresentAndNotZero) {
  Record r;
  r.Set("a", "1");
  r.Set("b", "0");
  r.Set("c", "");
  r.Set("d", "2");
  EXPECT_TRUE(IsOn(r, "a"));
  EXPECT_FALSE(IsOn(r, "b"));
  EXPECT_TRUE(IsOn(r, "c"));
  EXPECT_TRUE(IsOn(r, "d"));
  EXPECT_FALSE(IsOn(r, "e"));
}

TEST_F(OptionsTest, SavingTheFormSetsEverySwitchAndKeepsOtherFields) {
  // The stored record gets two fields that the form does not post, to show that saving merges into
  // the record instead of replacing it.
  CreateDefaultOptions(home_.ctx, "1");
  Record options = *ReadOptions(home_.ctx, "1");
  options.Set("firstgroup", "3");
  options.Set("board_opennode", "2,5");
  RecordDir(home_.ctx.optionDir).WriteRecord("1", options);

  ASSERT_TRUE(Post({{"userid", "1"}, {"show-todo", "on"}, {"show-field", "yes"}, {"maxfields", "20"},
                    {"memorialdays", "<7>"}, {"yes", "OK"}},
                   "1"));
  for (const char* field : kSwitches)
    EXPECT_EQ(Option("1", field), std::string(field) == "show-todo" ? "1" : "0") << field;
  EXPECT_EQ(Option("1", "maxfields"), "20");
  // The memorial days value is saved with its angle brackets turned into entities, so "<7>" is
  // stored as "&lt;7&gt;".
  EXPECT_EQ(Option("1", "memorialdays"), "&lt;7&gt;");
  // "firstgroup" was not posted, so the stored group "3" stays.
  EXPECT_EQ(Option("1", "firstgroup"), "3");
  EXPECT_EQ(Option("1", "board_opennode"), "2,5");
}

TEST_F(OptionsTest, SavingWithoutARecordStartsFromTheDefaults) {
  // User "2" has no record, so the defaults are the base: the unposted "show-schedule" becomes "0"
  // and "maxfields" keeps its default of 10.
  ASSERT_TRUE(Post({{"userid", "2"}, {"show-selfinfo", "on"}, {"yes", "OK"}}, "2"));
  EXPECT_EQ(Option("2", "show-selfinfo"), "1");
  EXPECT_EQ(Option("2", "show-schedule"), "0");
  EXPECT_EQ(Option("2", "maxfields"), "10");
}

TEST_F(OptionsTest, OnlyTheUserOrTheAdministratorSaves) {
  CreateDefaultOptions(home_.ctx, "1");
  // A user may save only his own options; login "0" may save for anyone. Each refusal returns
  // false with the same message, including a missing userid, no login, a path as id, and an
  // unknown user.
  struct Case {
    const char* userid;  // nullptr: not posted
    std::optional<std::string> login;
    bool ok;
  } cases[] = {
      {"2", "1", false},         {nullptr, "1", false},  {"1", std::nullopt, false}, {"../user/1", "0", false},
      {"9", "0", false},  // no such user
      {"1", "0", true},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> fields = {{"yes", "OK"}};
    if (c.userid) fields.push_back({"userid", c.userid});
    // The test also checks the message: success must leave actionMessage empty.
    EXPECT_EQ(Post(fields, c.login), c.ok) << (c.userid ? c.userid : "-");
    EXPECT_EQ(home_.ctx.actionMessage, c.ok ? "" : "ユーザが不明です") << (c.userid ? c.userid : "-");
  }
  // Refused saves for users "2" and "9" must create no record.
  EXPECT_EQ(Option("2", "id"), "<no file>");
  EXPECT_EQ(Option("9", "id"), "<no file>");
  // The administrator posted only "yes", so every switch of user "1" was saved as "0".
  EXPECT_EQ(Option("1", "show-todo"), "0");  // saved by the administrator
}

TEST_F(OptionsTest, WithoutYesNothingIsSaved) {
  CreateDefaultOptions(home_.ctx, "1");
  EXPECT_TRUE(Post({{"userid", "1"}}, "1"));
  EXPECT_EQ(Option("1", "show-todo"), "1");
  // The userid check is skipped as well: a userid that does not match the login still returns
  // true.
  EXPECT_TRUE(Post({{"userid", "2"}}, "1"));  // not even checked
  // An unknown action name also returns true.
  EXPECT_TRUE(OptionAction(home_.ctx, "optionsomething"));
}

TEST_F(OptionsTest, RepresentativeGroupFollowsTheUsersGroups) {
  // Five groups are created so that ids "2", "4" and "9" can be told apart: user "1" belongs only
  // to "4" and "2", and "9" is not one of his groups.
  for (int i = 0; i < 5; ++i) home_.AddGroup("g", "g");
  SetUserGroups(home_.ctx, "1", {"4", "2"});
  struct Case {
    const char* posted;  // nullptr: not posted
    const char* before;  // nullptr: no field
    const char* user;
    const char* after;   // nullptr: no field
  } cases[] = {
      {nullptr, "2", "1", "2"}, {"", "2", "1", "2"},       {"----", "2", "1", nullptr},
      {"2", nullptr, "1", "2"}, {"9", nullptr, "1", "4"},  {"4", "2", "1", "4"},
      {"4", "4", "2", nullptr},  // user 2 is in no group
  };
  for (const Case& c : cases) {
    // Each case starts from fresh defaults so that no group carries over from the previous case.
    Record options = DefaultOptions();
    if (c.before) options.Set("firstgroup", c.before);
    // The posted value is copied into a local string so that a pointer can be passed; nullptr
    // stands for "not posted".
    std::string posted = c.posted ? c.posted : "";
    ApplyFirstGroup(home_.ctx, c.user, c.posted ? &posted : nullptr, options);
    const std::string* after = options.Get("firstgroup");
    if (c.after) {
      ASSERT_NE(after, nullptr) << (c.posted ? c.posted : "-");
      EXPECT_EQ(*after, c.after) << (c.posted ? c.posted : "-");
    } else {
      EXPECT_EQ(after, nullptr) << (c.posted ? c.posted : "-");
    }
  }
}

TEST_F(OptionsTest, ApplyFormOptionsWritesTheRepresentativeGroup) {
  for (int i = 0; i < 5; ++i) home_.AddGroup("g", "g");
  SetUserGroups(home_.ctx, "1", {"4", "2"});
  CreateDefaultOptions(home_.ctx, "1");
  home_.NewRequest();
  home_.ctx.post.Set("firstgroup", "2");
  ASSERT_TRUE(ApplyFormOptions(home_.ctx, "1"));
  EXPECT_EQ(Option("1", "firstgroup"), "2");
  EXPECT_EQ(Option("1", "show-todo"), "1");
  // No record yet: the defaults, with the chosen group.
  SetUserGroups(home_.ctx, "2", {"4"});
  // "7" is not a group of user "2", so his only group "4" is saved; he had no record, so the rest
  // are the defaults.
  home_.ctx.post.Set("firstgroup", "7");
  ASSERT_TRUE(ApplyFormOptions(home_.ctx, "2"));
  EXPECT_EQ(Option("2", "firstgroup"), "4");
  EXPECT_EQ(Option("2", "maxfields"), "10");
  // An id that is not a known user is refused.
  EXPECT_FALSE(ApplyFormOptions(home_.ctx, "x"));
}

TEST_F(OptionsTest, DeleteOptionsRemovesTheRecord) {
  CreateDefaultOptions(home_.ctx, "1");
  // Deleting removes only the option record, so the user record keeps its account; a second delete
  // and a path as id both return false.
  EXPECT_TRUE(DeleteOptions(home_.ctx, "1"));
  EXPECT_EQ(Option("1", "id"), "<no file>");
  EXPECT_FALSE(DeleteOptions(home_.ctx, "1"));
  EXPECT_FALSE(DeleteOptions(home_.ctx, "../user/1"));
  EXPECT_EQ(home_.Field(home_.ctx.userDir, "1", "account"), "taro");
}

TEST_F(OptionsTest, OptionListShowsTheSwitchesOfTheLoginUser) {
  home_.NewRequest();
  // Without a login the tag writes only the login notice paragraph.
  OptionTag(home_.ctx, "optionlist");
  EXPECT_EQ(home_.Body(), "<p>※以下の操作にはログインが必要です。</p>");

  CreateDefaultOptions(home_.ctx, "1");
  Record options = *ReadOptions(home_.ctx, "1");
  options.Set("show-todo", "0");
  RecordDir(home_.ctx.optionDir).WriteRecord("1", options);
  home_.NewRequest();
  home_.LoginAs("1");
  OptionTag(home_.ctx, "optionlist");
  std::string page = home_.Body();
  EXPECT_NE(page.find("<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/corvane.cgi?html=today/index&action=optionregist\">"),
            std::string::npos);
  EXPECT_NE(page.find("NAME=\"userid\" VALUE=\"1\""), std::string::npos);
  EXPECT_NE(page.find("表示項目"), std::string::npos);
  EXPECT_NE(page.find("ユーザ情報"), std::string::npos);
  const std::tuple<const char*, const char*, bool> boxes[] = {
      {"show-selfinfo", "個人情報", true},         {"show-memorialday", "記念日", true},
      {"show-todo", "■今週のToDo", false},         {"show-field", "行き先案内板", true},
      {"show-schedule", "今日のスケジュール", true},
  };
  // Tracks the position of the previous box, so that each box must come strictly after it and the
  // boxes keep this order.
  size_t last = 0;
  for (const auto& [field, label, checked] : boxes) {
    // Each box is matched together with its CHECKED state and its label, so a wrong state fails
    // the find.
    std::string box = std::string("NAME=\"") + field + "\" VALUE=\"on\"" + (checked ? " CHECKED" : "") + ">" + label;
    size_t at = page.find(box);
    EXPECT_NE(at, std::string::npos) << field;
    EXPECT_GT(at, last) << field;
    last = at;
  }
  // The "show-red" switch is never offered on the form, although saving still writes it.
  EXPECT_EQ(page.find("show-red"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"yes\" VALUE=\"OK\""), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"キャンセル\""), std::string::npos);
}

// --- Through the program -----------------------------------------------------

TEST(OptionRequestTest, TheOptionFormSavesTheLoginUsersSwitches) {
  // Runs the whole program against a test home whose index page holds only the optionlist tag.
  testing::TestHome home;
  testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
  testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
  testing::AddHomeUser(home, "hanako", "佐藤花子", "さとうはなこ");
  home.AddTemplate("today/index.html", "[!& optionlist]");
  // Reads the option records straight from data/option/ under the home directory, independent of
  // the program.
  RecordDir options(home.dir() + "/data/option/");

  testing::CgiResult r = testing::Request(home, "html=today/index", {}, "1");
  EXPECT_NE(r.body.find("<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/corvane.cgi?html=today/index&action=optionregist\">"),
            std::string::npos)
      << r.body;
  // No record yet: the form offers the defaults.
  EXPECT_NE(r.body.find("NAME=\"show-todo\" VALUE=\"on\" CHECKED>"), std::string::npos);

  // The save and the page that follows come from the same request, so the page must already show
  // the new values.
  r = testing::Request(home, "html=today/index&action=optionregist",
                       {{"userid", "1"}, {"show-todo", "on"}, {"yes", "OK"}}, "1");
  EXPECT_EQ(r.body.find("Error:"), std::string::npos) << r.body;
  std::optional<Record> saved = options.ReadRecord("1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetOr("show-todo"), "1");
  EXPECT_EQ(saved->GetOr("show-schedule"), "0");
  EXPECT_NE(r.body.find("NAME=\"show-todo\" VALUE=\"on\" CHECKED>"), std::string::npos);
  EXPECT_NE(r.body.find("NAME=\"show-schedule\" VALUE=\"on\">"), std::string::npos);

  // Saving another user's options while logged in as "1" fails with the error page and the
  // message, and no record is created for user "2".
  r = testing::Request(home, "html=today/index&action=optionregist", {{"userid", "2"}, {"yes", "OK"}}, "1");
  EXPECT_NE(r.body.find("Error:03"), std::string::npos);
  EXPECT_NE(r.body.find("ユーザが不明です"), std::string::npos);
  EXPECT_EQ(options.ReadRecord("2"), std::nullopt);
}

}  // namespace
}  // namespace corvane
