// Groups: the two membership indexes, the group actions and the group pages.
#include "accounts/groups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/options.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Ids = std::vector<std::string>;

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Drives the group actions and tags directly on an AccountsHome request context, without the CGI
// program.
class GroupsTest : public ::testing::Test {
 protected:
  // The tests use the literal ids "0" to "3" for these users, in the order they are added here,
  // and "0" as the administrator's login.
  void SetUp() override {
    admin_ = home_.AddUser("admin", "管理者", "かんりしゃ");
    taro_ = home_.AddUser("taro", "山田太郎", "やまだたろう");
    hanako_ = home_.AddUser("hanako", "佐藤花子", "さとうはなこ");
    jiro_ = home_.AddUser("jiro", "鈴木次郎", "すずきじろう");
  }

  // One posted group action of the administrator (or of `login`).
  bool Post(const std::string& action, std::vector<std::pair<std::string, std::string>> fields,
            std::optional<std::string> login = "0") {
    // Each Post starts a new request, so fields and messages of the previous call do not carry
    // over; the result of GroupAction is returned and its message stays in ctx.actionMessage.
    home_.NewRequest();
    home_.LoginAs(login);
    for (const auto& [name, value] : fields) home_.ctx.post.Set(name, value);
    return GroupAction(home_.ctx, action);
  }
  // Tag does not start a new request, so a groupid set on post or query before the call is seen by
  // the tag; only the response is cleared.
  std::string Tag(const std::string& tag, std::optional<std::string> login = "0") {
    home_.LoginAs(login);
    home_.ctx.out = Response();
    GroupTag(home_.ctx, tag);
    return home_.Body();
  }
  // Reads the "user" list that the groupsUser index keeps for the group; tests expect "<no file>"
  // when there is no record and "" when the list is empty.
  std::string Members(const std::string& gid) { return home_.Field(home_.ctx.groupsUserDir, gid, "user"); }
  void MakeGroups(int n) {
    // Groups are created in order, so MakeGroups(n) gives the ids 0 to n-1 that the tests then
    // use.
    for (int i = 0; i < n; ++i) home_.AddGroup("g" + std::to_string(i), "g");
  }
  // The other index: the "group" list that usersGroup keeps for the user.
  std::string GroupsOf(const std::string& uid) { return home_.Field(home_.ctx.usersGroupDir, uid, "group"); }

  AccountsHome home_;
  std::string admin_, taro_, hanako_, jiro_;
};

TEST_F(GroupsTest, MembershipIsKeptOnBothSides) {
  MakeGroups(5);
  const RequestContext& ctx = home_.ctx;
  // The arguments are group id then user id; each call writes both indexes.
  EXPECT_TRUE(AddMembership(ctx, "3", "1"));
  EXPECT_TRUE(AddMembership(ctx, "3", "2"));
  EXPECT_TRUE(AddMembership(ctx, "4", "1"));
  EXPECT_TRUE(AddMembership(ctx, "3", "1"));  // twice changes nothing
  // Lists are comma separated and kept in the order the members were added.
  EXPECT_EQ(Members("3"), "1,2");
  EXPECT_EQ(Members("4"), "1");
  EXPECT_EQ(GroupsOf("1"), "3,4");
  EXPECT_EQ(GroupsOf("2"), "3");
  EXPECT_EQ(GroupsOfUser(ctx, "1"), (Ids{"3", "4"}));
  EXPECT_EQ(MembersOfGroup(ctx, "3"), (Ids{"1", "2"}));

  EXPECT_TRUE(RemoveMembership(ctx, "3", "1"));
  EXPECT_EQ(Members("3"), "2");
  EXPECT_EQ(GroupsOf("1"), "4");
  // Neither side exists: an empty list, nothing to do, nothing created.
  EXPECT_TRUE(RemoveMembership(ctx, "8", "9"));
  EXPECT_EQ(Members("8"), "<no file>");
  EXPECT_EQ(GroupsOf("9"), "<no file>");
  EXPECT_TRUE(GroupsOfUser(ctx, "9").empty());
  // No such group: no membership on either side.
  EXPECT_FALSE(AddMembership(ctx, "5", "1"));
  EXPECT_EQ(Members("5"), "<no file>");
  EXPECT_EQ(GroupsOf("1"), "4");
}

TEST_F(GroupsTest, IdsThatAreNotDecimalIdsAreRefused) {
  const RequestContext& ctx = home_.ctx;
  // Empty, path-like, mixed, negative and named ids are refused, and so is "12345", so a number of
  // too many digits is refused as well as non-digits.
  for (const char* bad : {"", "../user/0", "1a", "12345", "-1", "serial"}) {
    EXPECT_FALSE(AddMembership(ctx, bad, "1")) << bad;
    EXPECT_FALSE(AddMembership(ctx, "1", bad)) << bad;
    EXPECT_FALSE(RemoveMembership(ctx, bad, "1")) << bad;
    EXPECT_TRUE(GroupsOfUser(ctx, bad).empty()) << bad;
    EXPECT_FALSE(ReadGroup(ctx, bad).has_value()) << bad;
  }
  // Even for the valid id "1", none of the refused calls wrote a record.
  EXPECT_EQ(Members("1"), "<no file>");
  EXPECT_EQ(GroupsOf("1"), "<no file>");
}

TEST_F(GroupsTest, SetUserGroupsJoinsAndLeaves) {
  MakeGroups(3);
  const RequestContext& ctx = home_.ctx;
  // SetUserGroups replaces the user's whole set: it leaves the groups that are not named and joins
  // the ones that are.
  SetUserGroups(ctx, "1", {"0", "1"});
  EXPECT_EQ(GroupsOf("1"), "0,1");
  // Group 7 does not exist, so it is dropped; group 0 is left with an empty member list rather
  // than losing its record.
  SetUserGroups(ctx, "1", {"1", "2", "7"});  // 7 is no group
  EXPECT_EQ(GroupsOf("1"), "1,2");
  EXPECT_EQ(Members("0"), "");
  EXPECT_EQ(Members("1"), "1");
  EXPECT_EQ(Members("2"), "1");
  // RemoveUserFromAllGroups empties both sides and keeps the records as empty lists.
  RemoveUserFromAllGroups(ctx, "1");
  EXPECT_EQ(GroupsOf("1"), "");
  EXPECT_EQ(Members("1"), "");
  EXPECT_EQ(Members("2"), "");
}

TEST_F(GroupsTest, LeavingTheRepresentativeGroupMovesItToTheNextGroup) {
  MakeGroups(8);
  const RequestContext& ctx = home_.ctx;
  // The option record has to exist before firstgroup can be set in it.
  CreateDefaultOptions(ctx, "1");
  SetUserGroups(ctx, "1", {"5", "6", "7"});
  Record options = *ReadOptions(ctx, "1");
  options.Set("firstgroup", "6");
  RecordDir(ctx.optionDir).WriteRecord("1", options);

  // Leaving a group that is not firstgroup leaves firstgroup alone.
  RemoveMembership(ctx, "5", "1");  // not his representative group
  EXPECT_EQ(home_.Field(ctx.optionDir, "1", "firstgroup"), "6");
  RemoveMembership(ctx, "6", "1");
  // With 6 gone, firstgroup moves to 7, the group still left.
  EXPECT_EQ(home_.Field(ctx.optionDir, "1", "firstgroup"), "7");
  RemoveMembership(ctx, "7", "1");
  // Once no group is left, firstgroup is removed, while the other options stay.
  EXPECT_EQ(home_.Field(ctx.optionDir, "1", "firstgroup"), "<none>");
  EXPECT_EQ(home_.Field(ctx.optionDir, "1", "show-todo"), "1");
}

TEST_F(GroupsTest, RegisterWritesTheGroupAndBothIndexesInFormOrder) {
  ASSERT_TRUE(Post("groupregist", {{"name", "営業部"},
                                   {"furigana", "えいぎょうぶ"},
                                   {"usercheck3", "on"},
                                   {"usercheck1", "on"},
                                   {"usercheck2", "off"},
                                   {"yes", "OK"},
                                   {"usercheck2x", "on"}}));
  // The message puts two spaces after the quoted name.
  EXPECT_EQ(home_.ctx.actionMessage, "\"営業部\"  が登録されました。");
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "0", "name"), "営業部");
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "0", "furigana"), "えいぎょうぶ");
  // The first group gets id 0, and the serial record follows it.
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "serial", "serialno", "def"), "0");
  // "usercheck2x" names user "2x": not a user, so not a member.
  EXPECT_EQ(Members("0"), "3,1");
  EXPECT_EQ(GroupsOf("3"), "0");
  EXPECT_EQ(GroupsOf("1"), "0");
  EXPECT_EQ(GroupsOf("2"), "<no file>");
  // Registering also creates the group's schedule directory, named "g" plus the id.
  EXPECT_TRUE(IsDirectory(home_.ctx.scheduleDir + "g0"));
}

TEST_F(GroupsTest, RegisterTakesOnlyListedUsersAsMembers) {
  ASSERT_TRUE(Post("groupregist", {{"name", "a"},
                                   {"furigana", "a"},
                                   {"usercheck9", "on"},
                                   {"usercheck../x", "on"},
                                   {"usercheck1", "on"},
                                   {"yes", "OK"}}));
  // Of the three boxes only user 1 exists; box names that name no user are skipped.
  EXPECT_EQ(Members("0"), "1");
  EXPECT_EQ(GroupsOf("9"), "<no file>");
}

TEST_F(GroupsTest, ActionsWithoutYesDoNothing) {
  std::string gid = home_.AddGroup("総務", "そうむ");
  AddMembership(home_.ctx, gid, "1");
  for (const char* action : {"groupregist", "groupmodify", "groupdelete", "groupinforegist"}) {
    // Without "yes", each action returns true but writes nothing and sets no message.
    EXPECT_TRUE(Post(action, {{"name", "x"}, {"furigana", "x"}, {"groupid", gid}, {"infoname", "x"}}))
        << action;
    EXPECT_EQ(home_.ctx.actionMessage, "") << action;
  }
  // The serial record still names the one group created, so no id was used up.
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "serial", "serialno", "def"), gid);
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, gid, "name"), "総務");
  EXPECT_EQ(Members(gid), "1");
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "info", "def"), std::nullopt);
}

TEST_F(GroupsTest, ActionsOfOtherUsersAreRefused) {
  std::string gid = home_.AddGroup("総務", "そうむ");
  const std::pair<const char*, const char*> cases[] = {
      {"groupregist", "※登録には、管理者権限が必要です。"},
      {"groupmodify", "※編集には、管理者権限が必要です。"},
      {"groupdelete", "※削除には、管理者権限が必要です。"},
      {"groupinforegist", "※登録には、管理者権限が必要です。"},
      {"groupinfomodify", "※編集には、管理者権限が必要です。"},
      {"groupinfodelete", "※削除には、管理者権限が必要です。"},
  };
  // The administrator rights check is run for user 1 and again for nobody logged in; both get the
  // same refusal for each action.
  for (std::optional<std::string> login : {std::optional<std::string>("1"), std::optional<std::string>()}) {
    for (const auto& [action, message] : cases) {
      EXPECT_FALSE(Post(action,
                        {{"name", "x"}, {"furigana", "x"}, {"groupid", gid}, {"infoname", "x"}, {"yes", "OK"}},
                        login))
          << action;
      EXPECT_EQ(home_.ctx.actionMessage, message) << action;
    }
  }
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "serial", "serialno", "def"), gid);
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, gid, "name"), "総務");
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "info", "def"), std::nullopt);
}

TEST_F(GroupsTest, ValidationFailuresWriteNothing) {
  // Item 0, "内線", is registered with opt0 set, so a group must now carry info0.
  home_.NewRequest();
  home_.LoginAs("0");
  home_.ctx.post.Set("infoname", "内線");
  home_.ctx.post.Set("opt0", "on");
  home_.ctx.post.Set("yes", "OK");
  ASSERT_TRUE(GroupAction(home_.ctx, "groupinforegist"));

  // The cases are: name missing, furigana empty, info0 missing and info0 empty; each gives its
  // message.
  const std::pair<std::vector<std::pair<std::string, std::string>>, const char*> cases[] = {
      {{{"furigana", "a"}, {"info0", "1"}}, "グループ名とふりがなの項目は必須です。"},
      {{{"name", "a"}, {"furigana", ""}, {"info0", "1"}}, "グループ名とふりがなの項目は必須です。"},
      {{{"name", "a"}, {"furigana", "a"}}, "内線の項目は必須です。"},
      {{{"name", "a"}, {"furigana", "a"}, {"info0", ""}}, "内線の項目は必須です。"},
  };
  for (const auto& [fields, message] : cases) {
    auto posted = fields;
    posted.push_back({"yes", "OK"});
    posted.push_back({"usercheck1", "on"});
    EXPECT_FALSE(Post("groupregist", posted));
    EXPECT_EQ(home_.ctx.actionMessage, message);
  }
  // No case wrote a group or the serial record, and user 1 joined nothing although usercheck1 was
  // posted.
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "serial", "def"), std::nullopt);
  EXPECT_EQ(GroupsOf("1"), "<no file>");
}

TEST_F(GroupsTest, RecordsAreCutAndMarkupIsDefused) {
  std::string longName(60, 'a');
  // 26 two-byte characters: the cut at 50 bytes must not split one.
  std::string longKana;
  for (int i = 0; i < 26; ++i) longKana += "あ";
  // As posted by a form that carried the "notgtlt" switch.
  ASSERT_TRUE(Post("groupregist", {{"name", "<b>" + longName}, {"furigana", longKana}, {"yes", "OK"}}));
  // Markup is escaped before the cut: "&lt;b&gt;" takes 9 bytes, and 41 of the 60 a's fill the
  // record up to 50 bytes.
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "0", "name"), "&lt;b&gt;" + longName.substr(0, 41));
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "0", "furigana"), longKana.substr(0, 50));
}

TEST_F(GroupsTest, ModifyRewritesTheRecordAndTheMembers) {
  std::string gid = home_.AddGroup("総務", "そうむ");
  AddMembership(home_.ctx, gid, taro_);
  AddMembership(home_.ctx, gid, hanako_);
  AddMembership(home_.ctx, gid, admin_);
  ASSERT_TRUE(Post("groupmodify", {{"groupid", gid},
                                   {"name", "総務部"},
                                   {"furigana", "そうむぶ"},
                                   {"usercheck" + hanako_, "on"},
                                   {"usercheck" + jiro_, "on"},
                                   {"yes", "OK"}}));
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, gid, "name"), "総務部");
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, gid, "id"), gid);
  // The administrator has no box in the form and stays a member.
  EXPECT_EQ(Members(gid), hanako_ + "," + admin_ + "," + jiro_);
  EXPECT_EQ(GroupsOf(taro_), "");
  EXPECT_EQ(GroupsOf(hanako_), gid);
  EXPECT_EQ(GroupsOf(jiro_), gid);
  EXPECT_EQ(GroupsOf(admin_), gid);
}

TEST_F(GroupsTest, ModifyNeedsAnExistingGroup) {
  // No groupid, an unknown id, a path and a non-number all give the same message, and nothing is
  // created.
  for (const char* id : {"", "7", "../user/1", "x"}) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"name", "a"}, {"furigana", "a"}, {"usercheck1", "on"}, {"yes", "OK"}};
    if (*id) fields.push_back({"groupid", id});
    EXPECT_FALSE(Post("groupmodify", fields)) << id;
    EXPECT_EQ(home_.ctx.actionMessage, "編集するグループのIDが読み取れません。") << id;
  }
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "7"), std::nullopt);
  EXPECT_EQ(GroupsOf("1"), "<no file>");
}

TEST_F(GroupsTest, DeleteLeavesNoMemberNamingTheGroup) {
  std::string keep = home_.AddGroup("総務", "そうむ");
  std::string gid = home_.AddGroup("営業", "えいぎょう");
  AddMembership(home_.ctx, keep, taro_);
  AddMembership(home_.ctx, gid, taro_);
  AddMembership(home_.ctx, gid, hanako_);
  // jiro's side names the group although the group's side lost him.
  Record stale;
  stale.Set("group", gid);
  RecordDir(home_.ctx.usersGroupDir).WriteRecord(jiro_, stale);
  CreateGroupData(home_.ctx, gid);
  CreateDefaultOptions(home_.ctx, hanako_);
  Record options = *ReadOptions(home_.ctx, hanako_);
  options.Set("firstgroup", gid);
  RecordDir(home_.ctx.optionDir).WriteRecord(hanako_, options);

  // The group was the last one created, so deleting it winds the serial back from gid to keep.
  ASSERT_TRUE(Post("groupdelete", {{"groupid", gid}, {"yes", "はい"}}));
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, gid), std::nullopt);
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "serial", "serialno", "def"), keep);
  EXPECT_EQ(GroupsOf(taro_), keep);
  EXPECT_EQ(GroupsOf(hanako_), "");
  EXPECT_EQ(GroupsOf(jiro_), "");
  EXPECT_EQ(Members(gid), "<no file>");
  EXPECT_EQ(Members(keep), taro_);
  // The group's schedule directory goes with it.
  EXPECT_FALSE(IsDirectory(home_.ctx.scheduleDir + "g" + gid));
  // hanako's firstgroup named the deleted group, so it is removed.
  EXPECT_EQ(home_.Field(home_.ctx.optionDir, hanako_, "firstgroup"), "<none>");

  // A new group takes the freed id and starts without members.
  ASSERT_TRUE(Post("groupregist", {{"name", "新"}, {"furigana", "しん"}, {"yes", "OK"}}));
  // The serial was wound back, so the new group takes gid again and does not inherit the old
  // members.
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, gid, "name"), "新");
  EXPECT_TRUE(MembersOfGroup(home_.ctx, gid).empty());
}

TEST_F(GroupsTest, DeleteOfAnUnknownGroupFails) {
  // Without a groupid the user is asked to choose a group; with an id that has no record, the
  // group cannot be read.
  EXPECT_FALSE(Post("groupdelete", {{"yes", "はい"}}));
  EXPECT_EQ(home_.ctx.actionMessage, "削除するグループを選んで下さい。");
  EXPECT_FALSE(Post("groupdelete", {{"groupid", "4"}, {"yes", "はい"}}));
  EXPECT_EQ(home_.ctx.actionMessage, "グループ情報が読み取れません。");
}

TEST_F(GroupsTest, FiftyOneGroupsCloseTheRegistration) {
  // Up to 50 groups the registration form is still offered.
  for (int i = 0; i < 50; ++i) home_.AddGroup("g" + std::to_string(i), "g");
  EXPECT_NE(Tag("groupregistform").find("groupregist"), std::string::npos);
  // AddGroup goes around the limit, so a 51st group exists; from then on the form is replaced by
  // the message and the action is refused.
  home_.AddGroup("g50", "g");
  std::string page = Tag("groupregistform");
  EXPECT_NE(page.find("これ以上グループを追加できません。"), std::string::npos);
  EXPECT_EQ(page.find("<FORM METHOD=\"POST\""), std::string::npos);
  EXPECT_FALSE(Post("groupregist", {{"name", "a"}, {"furigana", "a"}, {"yes", "OK"}}));
  EXPECT_EQ(home_.ctx.actionMessage, "これ以上グループを追加できません。");
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "51"), std::nullopt);
}

TEST_F(GroupsTest, GroupListIsSortedByFuriganaWithTheSelectedOne) {
  std::string b = home_.AddGroup("営業", "えいぎょう");
  std::string a = home_.AddGroup("開発", "かいはつ");
  // Sorting follows furigana, not name: あそうむ, えいぎょう, かいはつ. The posted groupid marks one entry as
  // selected.
  std::string c = home_.AddGroup("総務", "あそうむ");
  home_.ctx.post.Set("groupid", a);
  EXPECT_EQ(Tag("grouplist", "2"), "<option value=\"" + c + "\" >総務(あそうむ)\n" +
                                       "<option value=\"" + b + "\" >営業(えいぎょう)\n" +
                                       "<option value=\"" + a + "\" selected>開発(かいはつ)\n");
  // With nobody logged in the list is empty.
  EXPECT_EQ(Tag("grouplist", std::nullopt), "");
}

TEST_F(GroupsTest, RegisterFormListsUsersWithoutTheAdministrator) {
  std::string page = Tag("groupregistform");
  EXPECT_NE(page.find("ACTION=\"/cgi-bin/corvane.cgi?html=administration/option/group_list_set&action="
                      "groupregist\""),
            std::string::npos);
  EXPECT_NE(page.find("NAME=\"name\" SIZE=\"20\" MAXLENGTH=\"30\""), std::string::npos);
  EXPECT_NE(page.find("(30字以内・記入必須)"), std::string::npos);
  EXPECT_NE(page.find("?html=administration/option/group_form\""), std::string::npos);
  // The administrator gets no checkbox.
  EXPECT_EQ(page.find("usercheck0"), std::string::npos);
  // さとう, すずき, やまだ
  size_t h = page.find("usercheck" + hanako_), j = page.find("usercheck" + jiro_), t = page.find("usercheck" + taro_);
  ASSERT_NE(h, std::string::npos);
  EXPECT_LT(h, j);
  EXPECT_LT(j, t);
  EXPECT_NE(page.find("NAME=\"yes\" VALUE=\"OK\""), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"キャンセル\" onClick=\"history.back()\""), std::string::npos);
}

// The name holds both & and quotes, to show how the form escapes them.
TEST_F(GroupsTest, ModifyFormShowsValuesAndMembers) {
  std::string gid = home_.AddGroup("R&D \"lab\"", "あ");
  AddMembership(home_.ctx, gid, jiro_);
  home_.ctx.post.Set("groupid", gid);
  std::string page = Tag("groupmodifyform");
  EXPECT_NE(page.find("action=groupmodify\""), std::string::npos);
  EXPECT_NE(page.find("NAME=\"groupid\" VALUE=\"" + gid + "\""), std::string::npos);
  // Quotes become &quot; while & is left as it is.
  EXPECT_NE(page.find("VALUE=\"R&D &quot;lab&quot;\""), std::string::npos);
  // Members are shown with their boxes checked; everyone else gets an unchecked box.
  EXPECT_NE(page.find("usercheck" + jiro_ + "\" VALUE=\"on\" CHECKED"), std::string::npos);
  EXPECT_NE(page.find("usercheck" + taro_ + "\" VALUE=\"on\">"), std::string::npos);
}

TEST_F(GroupsTest, FormTagsExplainWhatIsMissing) {
  std::string gid = home_.AddGroup("総務", "そうむ");
  struct Case {
    const char* tag;
    const char* groupid;  // nullptr: none posted
    const char* login;    // nullptr: nobody
    const char* expected;
  } cases[] = {
      {"groupregistform", nullptr, "1", "※登録には、管理者権限が必要です。"},
      {"groupmodifyform", "0", "1", "※編集には、管理者権限が必要です。"},
      {"groupmodifyform", nullptr, "0", "編集するグループを選んでください"},
      {"groupmodifyform", "9", "0", "グループ情報が読み取れません。"},
      {"groupdeleteform", "0", "1", "※削除には、管理者権限が必要です。"},
      {"groupdeleteform", nullptr, "0", "削除するグループを選んで下さい。"},
      {"groupinformation", nullptr, "1", "表示するグループを選んでください"},
      {"groupinformation", "9", "1", "グループ情報が読み取れません。"},
      {"groupinformation", "0", nullptr, "※以下の操作にはログインが必要です。"},
      {"groupregistform", nullptr, nullptr, "※以下の操作にはログインが必要です。"},
  };
  for (const Case& c : cases) {
    home_.NewRequest();
    if (c.groupid) home_.ctx.post.Set("groupid", c.groupid);
    std::string page = Tag(c.tag, c.login ? std::optional<std::string>(c.login) : std::nullopt);
    EXPECT_NE(page.find(c.expected), std::string::npos) << c.tag << " " << page;
    // When a precondition fails, the page explains it and offers no submit button.
    EXPECT_EQ(page.find("<INPUT TYPE=\"submit\" name=\"yes\""), std::string::npos) << c.tag;
  }
}

TEST_F(GroupsTest, DeleteFormAsksAboutTheGroup) {
  std::string gid = home_.AddGroup("総務", "そうむ");
  // The delete form also reads groupid from the query string, not only from the post.
  home_.ctx.query.Set("groupid", gid);
  std::string page = Tag("groupdeleteform");
  EXPECT_NE(page.find("\"総務\" 削除してよろしいですか？"), std::string::npos);
  EXPECT_NE(page.find("<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/corvane.cgi?html=administration/option/"
                      "group_list_set&action=groupdelete\">"),
            std::string::npos);
  EXPECT_NE(page.find("NAME=\"groupid\" VALUE=\"" + gid + "\""), std::string::npos);
}

TEST_F(GroupsTest, InformationShowsItemsAndMembersSafely) {
  home_.NewRequest();
  home_.LoginAs("0");
  // Registered in this order they become items 0 to 3, which the info0 to info3 fields below fill;
  // opt1 sets each item's type.
  for (auto [name, type] : {std::pair{"web", "3"}, std::pair{"mail", "2"}, std::pair{"memo", "1"},
                            std::pair{"evil", "3"}}) {
    // The post is replaced for each item, so the fields of one registration do not reach the next.
    home_.ctx.post = FormData();
    home_.ctx.post.Set("infoname", name);
    home_.ctx.post.Set("opt1", type);
    home_.ctx.post.Set("yes", "OK");
    ASSERT_TRUE(GroupAction(home_.ctx, "groupinforegist"));
  }
  Record group;
  group.Set("name", "総務");
  group.Set("furigana", "そうむ");
  group.Set("info0", "http://example.com/a?b=\"c\"");
  group.Set("info1", "soumu@example.com");
  group.Set("info2", "一行目\n<script>");
  group.Set("info3", " JaVa\tScript:alert(1)");
  // The group is written with CreateItem and not through the action, so the raw values reach the
  // page unescaped and the tag has to make them safe.
  std::string gid = CreateItem(RecordDir(home_.ctx.groupDir), group).value();
  AddMembership(home_.ctx, gid, taro_);
  AddMembership(home_.ctx, gid, hanako_);

  home_.NewRequest();
  home_.ctx.post.Set("groupid", gid);
  std::string page = Tag("groupinformation", taro_);
  // Type "3" shows as a link with its quotes escaped, type "2" as a mailto link, and type "1" as
  // text with newlines turned into <br> and markup escaped.
  EXPECT_NE(page.find("<A HREF=\"http://example.com/a?b=&quot;c&quot;\" TARGET=\"NEW\""), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"mailto:soumu@example.com\">soumu@example.com</A>"), std::string::npos);
  EXPECT_NE(page.find("一行目<br>\n&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  // The fourth item is also of link type, but its value must not become an HREF.
  EXPECT_EQ(page.find("HREF=\" JaVa"), std::string::npos);
  // Members by furigana: さとう before やまだ.
  size_t h = page.find("佐藤花子"), t = page.find("山田太郎");
  ASSERT_NE(h, std::string::npos);
  EXPECT_LT(h, t);
  EXPECT_NE(page.find("?html=option/group_list\""), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"グループリストへ\""), std::string::npos);
}

// --- Through the program -----------------------------------------------------

class GroupRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::AddHomeUser(home_, "admin", "管理者", "かんりしゃ");
    testing::AddHomeUser(home_, "taro", "山田太郎", "やまだたろう");
    testing::AddHomeUser(home_, "hanako", "佐藤花子", "さとうはなこ");
    home_.AddTemplate("result.html", "[!& actionresult]");
  }
  std::string Field(const std::string& dir, const std::string& name, const std::string& field) {
    std::optional<Record> r = RecordDir(home_.dir() + "/data/" + dir + "/").ReadRecord(name);
    return r ? r->GetOr(field, "<none>") : "<no file>";
  }

  testing::TestHome home_;
};

TEST_F(GroupRequestTest, AdministratorRegistersAGroupWithMembers) {
  testing::CgiResult r = testing::Request(
      home_, "html=result&action=groupregist",
      {{"name", "営業部"}, {"furigana", "えいぎょうぶ"}, {"usercheck2", "on"}, {"usercheck1", "on"}, {"yes", "OK"}},
      "0");
  // The result template prints the action result followed by a blank line.
  EXPECT_EQ(r.body, "\"営業部\"  が登録されました。\n\n");
  EXPECT_EQ(Field("group", "0", "name"), "営業部");
  // Through the program too, members follow the order of the form's boxes.
  EXPECT_EQ(Field("groupsuser", "0", "user"), "2,1");
  EXPECT_EQ(Field("usersgroup", "1", "group"), "0");
  EXPECT_EQ(Field("usersgroup", "2", "group"), "0");
}

TEST_F(GroupRequestTest, OtherUsersGetTheErrorPage) {
  testing::CgiResult r = testing::Request(home_, "html=result&action=groupregist",
                                          {{"name", "営業部"}, {"furigana", "えいぎょうぶ"}, {"yes", "OK"}}, "1");
  // A refused action gives the program's error page, and no group is written.
  EXPECT_NE(r.body.find("Error:03"), std::string::npos);
  EXPECT_NE(r.body.find("※登録には、管理者権限が必要です。"), std::string::npos);
  EXPECT_EQ(Field("group", "0", "name"), "<no file>");
}

// The group pages as installed, walked the way the administrator's buttons
// and the users' list walk them.
TEST_F(GroupRequestTest, InstalledPagesRender) {
  for (const char* page : {"group_list_set", "group_regist", "group_modify", "group_delete", "group_info",
                           "group_form", "group_form_regist", "group_form_edit", "group_form_delete",
                           "user_form", "user_form_regist", "user_form_edit", "user_form_delete"}) {
    // Every administration page of groups and items, and the users' two pages, are installed from
    // the templates.
    testing::InstallTemplate(home_, std::string("administration/option/") + page + ".html");
  }
  testing::InstallTemplate(home_, "option/group_list.html");
  testing::InstallTemplate(home_, "option/group_info.html");
  // A required item and a group using it are created first, so the pages have real data to show.
  ASSERT_TRUE(testing::Request(home_, "html=result&action=groupinforegist",
                               {{"infoname", "所在地"}, {"opt0", "on"}, {"yes", "OK"}}, "0")
                  .body.size());
  ASSERT_TRUE(testing::Request(home_, "html=result&action=groupregist",
                               {{"name", "営業部"},
                                {"furigana", "えいぎょうぶ"},
                                {"info0", "東京"},
                                {"usercheck1", "on"},
                                {"yes", "OK"}},
                               "0")
                  .body.size());
  ASSERT_EQ(Field("group", "0", "info0"), "東京");

  struct Case {
    const char* query;
    std::vector<std::pair<std::string, std::string>> fields;
    const char* user;
    const char* expected;
  } cases[] = {
      {"html=administration/option/group_list_set", {}, "0", "<option value=\"0\" >営業部(えいぎょうぶ)"},
      {"html=administration/option/group_list_set", {}, "0", "action=\"/cgi-bin/corvane.cgi?html=administration/option/group_\""},
      {"html=administration/option/group_regist", {}, "0", "action=groupregist"},
      {"html=administration/option/group_", {{"groupid", "0"}, {"_modify", "x"}}, "0", "VALUE=\"営業部\""},
      {"html=administration/option/group_", {{"groupid", "0"}, {"_delete", "x"}}, "0", "\"営業部\" 削除してよろしいですか？"},
      {"html=administration/option/group_", {{"groupid", "0"}, {"_info", "x"}}, "0", "山田太郎"},
      {"html=administration/option/group_form", {}, "0", "<option value=\"0\">所在地(必須)"},
      {"html=administration/option/group_form_", {{"_regist", "x"}}, "0", "action=groupinforegist"},
      {"html=administration/option/group_form_", {{"infoid", "0"}, {"_edit", "x"}}, "0", "VALUE=\"所在地\""},
      {"html=administration/option/group_form_", {{"infoid", "0"}, {"_delete", "x"}}, "0", "action=groupinfodelete"},
      {"html=administration/option/user_form", {}, "0", "action=\"/cgi-bin/corvane.cgi?html=administration/option/user_form_\""},
      {"html=administration/option/user_form_", {{"_regist", "x"}}, "0", "action=userinforegist"},
      {"html=option/group_list", {}, "1", "<option value=\"0\" >営業部(えいぎょうぶ)"},
      {"html=option/group_", {{"groupid", "0"}, {"_info", "x"}}, "1", "東京"},
  };
  for (const Case& c : cases) {
    testing::CgiResult r = testing::Request(home_, c.query, c.fields, std::string(c.user));
    // Every page must render without an error and without a tag left unexpanded.
    EXPECT_EQ(r.body.find("Error:"), std::string::npos) << c.query << r.body;
    EXPECT_NE(r.body.find(c.expected), std::string::npos) << c.query << "\n" << r.body;
    EXPECT_EQ(r.body.find("[!&"), std::string::npos) << c.query;
  }
}

// Every link and form of the group and item pages leads to a page that is
// installed; a page family ("..._") to one page per button of its form.
TEST(GroupTemplatesTest, LinksLeadToPagesThatExist) {
  const std::string root = std::string(CORVANE_SOURCE_DIR) + "/templates/";
  std::vector<std::string> pages = {"option/group_list", "option/group_info"};
  for (const char* page : {"group_list_set", "group_regist", "group_modify", "group_delete", "group_info",
                           "group_form", "group_form_regist", "group_form_edit", "group_form_delete", "user_form",
                           "user_form_regist", "user_form_edit", "user_form_delete"}) {
    pages.push_back(std::string("administration/option/") + page);
  }
  // Links are html= targets; buttons are fields whose names start with "_".
  std::regex link("html=([A-Za-z0-9_/]+)");
  std::regex button("name=\"(_[a-z]+)\"");
  for (const std::string& page : pages) {
    std::ifstream in(root + page + ".html", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string html = text.str();
    ASSERT_FALSE(html.empty()) << page;
    // Every page must declare Shift_JIS.
    EXPECT_NE(html.find("charset=Shift_JIS"), std::string::npos) << page;
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
      std::string target = (*it)[1];
      // A target not ending in "_" must exist as a file of its own.
      if (target.back() != '_') {
        EXPECT_TRUE(std::filesystem::exists(root + target + ".html")) << page << " links to " << target;
        continue;
      }
      int buttons = 0;
      for (std::sregex_iterator b(html.begin(), html.end(), button); b != end; ++b, ++buttons) {
        // For a family link, each button name in the page without its "_" completes the file name:
        // "group_" and "_modify" give group_modify.html. Buttons are searched in the whole page.
        std::string file = target + std::string((*b)[1]).substr(1) + ".html";
        EXPECT_TRUE(std::filesystem::exists(root + file)) << page << " opens " << file;
      }
      // A family link in a page without any button would lead nowhere.
      EXPECT_GT(buttons, 0) << page;
    }
  }
}

}  // namespace
}  // namespace corvane
