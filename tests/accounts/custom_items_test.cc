// Custom information items: definitions, the item actions and pages, and
// the items inside the forms and detail pages of their kind.
#include "accounts/custom_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/groups.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Each test starts with three users made in this order, so "0" is admin, "1" taro and "2" hanako.
// The helpers log in as "0" unless told otherwise.
class CustomItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.AddUser("admin", "管理者", "かんりしゃ");
    home_.AddUser("taro", "山田太郎", "やまだたろう");
    home_.AddUser("hanako", "佐藤花子", "さとうはなこ");
  }

  // Each call starts a new request, so actionMessage and the output reflect this call alone.
  // Posted fields go straight into ctx.post.
  bool Post(const std::string& action, std::vector<std::pair<std::string, std::string>> fields,
            std::optional<std::string> login = "0") {
    home_.NewRequest();
    home_.LoginAs(login);
    for (const auto& [name, value] : fields) home_.ctx.post.Set(name, value);
    return CustomItemAction(home_.ctx, UserItemKind(home_.ctx), action);
  }
  // Set up as Post does, but renders the tag and returns only the body it wrote.
  std::string Tag(const std::string& tag, std::vector<std::pair<std::string, std::string>> fields = {},
                  std::optional<std::string> login = "0") {
    home_.NewRequest();
    home_.LoginAs(login);
    for (const auto& [name, value] : fields) home_.ctx.post.Set(name, value);
    CustomItemTag(home_.ctx, UserItemKind(home_.ctx), tag);
    return home_.Body();
  }
  // Writes info.def in the user directory directly, replacing earlier definitions, so tests can
  // set definitions that the actions would never write.
  void WriteDefinitions(std::vector<std::pair<std::string, std::string>> fields) {
    Record defs;
    for (const auto& [name, value] : fields) defs.Set(name, value);
    RecordDir(home_.ctx.userDir).WriteRecord("info", defs, "def");
  }
  std::string Def(const std::string& field) { return home_.Field(home_.ctx.userDir, "info", field, "def"); }

  AccountsHome home_;
};

TEST_F(CustomItemsTest, DefinitionsAreReadInFileOrder) {
  WriteDefinitions({{"info3", "内線,0,0"},
                    {"info0", "ホーム,ページ,1,3"},  // a comma inside the name
                    {"info07", "x,0,0"},             // not a number this system writes
                    {"info50", "x,0,0"},
                    {"infox", "x,0,0"},
                    {"info1", "no flags"},
                    {"info2", "メモ,1,1"},
                    {"info4", "変,1,9"}});  // unknown type: one line
  // Only four survive. "info07" and "info50" give no accepted number, "infox" has no number, and
  // "info1" lacks the two trailing flags. The last two comma fields are the flags and the rest is
  // the name, so "ホーム,ページ" keeps its comma; the unknown type 9 reads as 0.
  std::vector<CustomItem> items = ReadCustomItems(home_.ctx.userDir);
  ASSERT_EQ(items.size(), 4u);
  struct Expected {
    int number;
    const char* field;
    const char* name;
    bool required;
    int type;
  } expected[] = {{3, "info3", "内線", false, 0},
                  {0, "info0", "ホーム,ページ", true, 3},
                  {2, "info2", "メモ", true, 1},
                  {4, "info4", "変", true, 0}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].number, expected[i].number);
    EXPECT_EQ(items[i].field, expected[i].field);
    EXPECT_EQ(items[i].name, expected[i].name);
    EXPECT_EQ(items[i].required, expected[i].required);
    EXPECT_EQ(items[i].type, expected[i].type);
  }
  // Lookup goes by the number's text: "07" names no item, and "1" is absent because its definition
  // was not read.
  EXPECT_EQ(FindCustomItem(home_.ctx.userDir, "2")->name, "メモ");
  EXPECT_FALSE(FindCustomItem(home_.ctx.userDir, "07"));
  EXPECT_FALSE(FindCustomItem(home_.ctx.userDir, "1"));
  // A directory without info.def has no items.
  EXPECT_TRUE(ReadCustomItems(home_.ctx.groupDir).empty());
}

TEST_F(CustomItemsTest, RegisterTakesTheFirstFreeNumber) {
  // opt0 "on" makes the item required and opt1 gives the type; the first definition takes number
  // 0.
  ASSERT_TRUE(Post("userinforegist", {{"infoname", "ホームページ"}, {"opt0", "on"}, {"opt1", "3"}}));
  EXPECT_EQ(Def("info0"), "ホームページ,1,3");
  ASSERT_TRUE(Post("userinforegist", {{"infoname", "内線"}}));
  EXPECT_EQ(Def("info1"), "内線,0,0");
  // The unknown type 7 is stored as 0.
  ASSERT_TRUE(Post("userinforegist", {{"infoname", "趣味"}, {"opt1", "7"}}));
  EXPECT_EQ(Def("info2"), "趣味,0,0");
  // Deleting 1 frees the lowest number, so the next register reuses it.
  ASSERT_TRUE(Post("userinfodelete", {{"infoid", "1"}}));
  // The expected name is the escaped tag (9 bytes) followed by 41 of the 60 x's, 50 bytes in all;
  // type 1 without opt0 stores ",0,1".
  ASSERT_TRUE(Post("userinforegist", {{"infoname", "<b>" + std::string(60, 'x')}, {"opt1", "1"}}));
  EXPECT_EQ(Def("info1"), "&lt;b&gt;" + std::string(41, 'x') + ",0,1");
}

TEST_F(CustomItemsTest, RegisterNeedsANameAndAFreeNumber) {
  // A missing name and an empty name give the same message, and no info.def is created.
  for (auto fields : {std::vector<std::pair<std::string, std::string>>{},
                      std::vector<std::pair<std::string, std::string>>{{"infoname", ""}}}) {
    EXPECT_FALSE(Post("userinforegist", fields));
    EXPECT_EQ(home_.ctx.actionMessage, "項目名を入力してください");
  }
  EXPECT_EQ(home_.Read(home_.ctx.userDir, "info", "def"), std::nullopt);
  std::vector<std::pair<std::string, std::string>> all;
  // info0 to info49 take every number, so one more is refused.
  for (int n = 0; n < 50; ++n) all.push_back({"info" + std::to_string(n), "x,0,0"});
  WriteDefinitions(all);
  EXPECT_FALSE(Post("userinforegist", {{"infoname", "もう一つ"}}));
  EXPECT_EQ(home_.ctx.actionMessage, "これ以上登録数を増やせません。");
}

TEST_F(CustomItemsTest, ModifyRewritesAKnownItemOnlyWithYes) {
  WriteDefinitions({{"info0", "内線,0,0"}});
  // Without "yes" the action reports success but leaves the definition unchanged.
  ASSERT_TRUE(Post("userinfomodify", {{"infoid", "0"}, {"infoname", "直通"}, {"opt0", "on"}, {"opt1", "2"}}));
  EXPECT_EQ(Def("info0"), "内線,0,0");
  ASSERT_TRUE(Post("userinfomodify",
                   {{"infoid", "0"}, {"infoname", "直通"}, {"opt0", "on"}, {"opt1", "2"}, {"yes", "OK"}}));
  EXPECT_EQ(Def("info0"), "直通,1,2");

  // A missing, non-numeric or undefined id, and an empty name, all give the same message and write
  // nothing.
  for (auto fields : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"infoname", "a"}},                   // no id
           {{"infoid", "0"}, {"infoname", ""}},   // empty name
           {{"infoid", "5"}, {"infoname", "a"}},  // not defined
           {{"infoid", "x"}, {"infoname", "a"}}}) {
    fields.push_back({"yes", "OK"});
    EXPECT_FALSE(Post("userinfomodify", fields));
    EXPECT_EQ(home_.ctx.actionMessage, "Info ID が不明です。");
  }
  EXPECT_EQ(Def("info5"), "<none>");
  EXPECT_EQ(Def("infox"), "<none>");
}

TEST_F(CustomItemsTest, DeleteRemovesTheValuesFromEveryRecord) {
  WriteDefinitions({{"info0", "内線,0,0"}, {"info1", "趣味,0,0"}});
  RecordDir users(home_.ctx.userDir);
  // Users 1 and 2 get values for both items, to show that the delete strips only its own field.
  for (const char* id : {"1", "2"}) {
    Record user = *users.ReadRecord(id);
    user.Set("info0", std::string("内線") + id);
    user.Set("info1", "読書");
    users.WriteRecord(id, user);
  }
  ASSERT_TRUE(Post("userinfodelete", {{"infoid", "0"}}));
  EXPECT_EQ(Def("info0"), "<none>");
  EXPECT_EQ(Def("info1"), "趣味,0,0");
  for (const char* id : {"1", "2"}) {
    // info0 goes from each user record, while info1 and other fields such as account stay.
    EXPECT_EQ(home_.Field(home_.ctx.userDir, id, "info0"), "<none>") << id;
    EXPECT_EQ(home_.Field(home_.ctx.userDir, id, "info1"), "読書") << id;
    EXPECT_EQ(home_.Field(home_.ctx.userDir, id, "account"), id == std::string("1") ? "taro" : "hanako");
  }
  // A second delete of the same id fails, and so does a delete without an id.
  EXPECT_FALSE(Post("userinfodelete", {{"infoid", "0"}}));
  EXPECT_EQ(home_.ctx.actionMessage, "Info ID が不明です。");
  EXPECT_FALSE(Post("userinfodelete", {}));
  EXPECT_EQ(home_.ctx.actionMessage, "Info ID が不明です。");
}

TEST_F(CustomItemsTest, OnlyTheAdministratorChangesDefinitions) {
  WriteDefinitions({{"info0", "内線,0,0"}});
  // The delete message uses upper-case P tags, unlike the others.
  const std::pair<const char*, const char*> cases[] = {
      {"userinforegist", "<p>※登録には、管理者権限が必要です。</p>"},
      {"userinfomodify", "<p>※編集には、管理者権限が必要です。</p>"},
      {"userinfodelete", "<P>※削除には、管理者権限が必要です。</P>"},
  };
  for (const auto& [action, message] : cases) {
    // Logged in as taro ("1"). Every field an action might read is posted, so only the rights
    // check can refuse it.
    EXPECT_FALSE(Post(action, {{"infoid", "0"}, {"infoname", "x"}, {"yes", "OK"}}, "1")) << action;
    EXPECT_EQ(home_.ctx.actionMessage, message);
  }
  EXPECT_EQ(Def("info0"), "内線,0,0");
  EXPECT_EQ(Def("info1"), "<none>");
}

TEST_F(CustomItemsTest, UserVariantIsRecognisedByName) {
  // Names are matched whole for the user kind: "userinfo" and the group names are not user item
  // actions or tags.
  CustomItemKind kind = UserItemKind(home_.ctx);
  for (const char* name : {"userinforegist", "userinfomodify", "userinfodelete"})
    EXPECT_TRUE(IsCustomItemAction(kind, name)) << name;
  for (const char* name : {"userregist", "userinfo", "groupinforegist"})
    EXPECT_FALSE(IsCustomItemAction(kind, name)) << name;
  for (const char* name : {"userinfolist", "userinforegistform", "userinfoeditform", "userinfodeleteform"})
    EXPECT_TRUE(IsCustomItemTag(kind, name)) << name;
  for (const char* name : {"userinformation", "userlist", "groupinfolist"})
    EXPECT_FALSE(IsCustomItemTag(kind, name)) << name;

  home_.NewRequest();
  home_.LoginAs("0");
  home_.ctx.post.Set("infoname", "内線");
  bool ok = false;
  // UserInfoAction returns whether it handled the name, and reports the action's own result
  // through ok.
  EXPECT_TRUE(UserInfoAction(home_.ctx, "userinforegist", &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Def("info0"), "内線,0,0");
  EXPECT_FALSE(UserInfoAction(home_.ctx, "userregist", &ok));
  EXPECT_FALSE(UserInfoTag(home_.ctx, "userinformation"));
  // The definition registered just above appears in the list.
  EXPECT_TRUE(UserInfoTag(home_.ctx, "userinfolist"));
  EXPECT_EQ(home_.Body(), "<option value=\"0\">内線\n");
}

TEST_F(CustomItemsTest, ListShowsTypeAndRequiredFlag) {
  WriteDefinitions({{"info2", "内線,0,0"},
                    {"info0", "プロフィール,0,1"},
                    {"info1", "携帯メール,1,2"},
                    {"info3", "ホームページ,1,3"}});
  // The order is the file's, not the numbers'. Type 0 adds no suffix, and the required flag adds
  // 必須 before the type name.
  EXPECT_EQ(Tag("userinfolist"),
            "<option value=\"2\">内線\n"
            "<option value=\"0\">プロフィール(複数行型)\n"
            "<option value=\"1\">携帯メール(必須,E-Mail 型)\n"
            "<option value=\"3\">ホームページ(必須,URL 型)\n");
  // With nobody logged in the list is empty.
  EXPECT_EQ(Tag("userinfolist", {}, std::nullopt), "");
}

TEST_F(CustomItemsTest, RegisterFormOffersNumbersZeroToFourteen) {
  // A fresh form has an empty name, type 0 checked and the required box unchecked.
  std::string form = Tag("userinforegistform");
  EXPECT_NE(form.find("ACTION=\"/cgi-bin/corvane.cgi?html=administration/option/user_form&action=userinforegist\""),
            std::string::npos);
  EXPECT_NE(form.find("NAME=\"infoname\" SIZE=\"30\" MAXLENGTH=\"30\" VALUE=\"\"> (30字以内)"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt1\" VALUE=\"0\" CHECKED>基本型項目"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt1\" VALUE=\"1\">複数行型項目"), std::string::npos);
  EXPECT_NE(form.find("アドレス型項目 "), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt1\" VALUE=\"2\">E-mail"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt1\" VALUE=\"3\">URL"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt0\" VALUE=\"on\">"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"yes\" VALUE=\"OK\""), std::string::npos);

  std::vector<std::pair<std::string, std::string>> defs;
  // Fifteen definitions, info0 to info14, are enough for the form to refuse, although the action
  // accepts numbers up to 49, as an earlier test shows.
  for (int n = 0; n < 15; ++n) defs.push_back({"info" + std::to_string(n), "x,0,0"});
  WriteDefinitions(defs);
  form = Tag("userinforegistform");
  EXPECT_NE(form.find("※これ以上、データ項目を増やせません。"), std::string::npos);
  EXPECT_EQ(form.find("infoname"), std::string::npos);
}

TEST_F(CustomItemsTest, EditAndDeleteFormsNameTheItem) {
  // The name holds a space and double quotes, to show how each page writes it.
  WriteDefinitions({{"info4", "携帯 \"mail\",1,2"}});
  std::string form = Tag("userinfoeditform", {{"infoid", "4"}});
  EXPECT_NE(form.find("action=userinfomodify\""), std::string::npos);
  EXPECT_NE(form.find("NAME=\"infoid\" VALUE=\"4\""), std::string::npos);
  // The edit form escapes the quotes inside VALUE and checks the stored type 2 and the required
  // box.
  EXPECT_NE(form.find("VALUE=\"携帯 &quot;mail&quot;\""), std::string::npos);
  EXPECT_NE(form.find("VALUE=\"2\" CHECKED>E-mail"), std::string::npos);
  EXPECT_NE(form.find("VALUE=\"0\">基本型項目"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"opt0\" VALUE=\"on\" CHECKED>"), std::string::npos);

  // The confirmation posts infoid 4 to userinfodelete on the same page.
  std::string confirm = Tag("userinfodeleteform", {{"infoid", "4"}});
  EXPECT_NE(confirm.find("全員のデータから、この項目データが消去されます。<br>\"携帯 \"mail\"\" "
                         "の項目を削除してよろしいですか？"),
            std::string::npos);
  EXPECT_NE(confirm.find("?html=administration/option/user_form&action=userinfodelete\">"), std::string::npos);
  EXPECT_NE(confirm.find("NAME=\"infoid\" VALUE=\"4\""), std::string::npos);

  // Each case is a tag, the posted infoid (empty means none), the login and the expected message.
  // Refusal pages never offer the yes button or a name input.
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"userinforegistform", "", "1", "※追加には、管理者権限が必要です。"},
      {"userinfoeditform", "4", "1", "※編集には、管理者権限が必要です。"},
      {"userinfoeditform", "", "0", "※編集するデータが不明です。"},
      {"userinfoeditform", "9", "0", "※編集するデータが不明です。"},
      {"userinfodeleteform", "4", "1", "※削除には、管理者権限が必要です。"},
      {"userinfodeleteform", "9", "0", "削除するデータが読み取れません。"},
      {"userinfodeleteform", "", "0", "削除するデータが読み取れません。"},
  };
  for (const auto& [tag, id, login, message] : cases) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (*id) fields.push_back({"infoid", id});
    std::string page = Tag(tag, fields, std::string(login));
    EXPECT_NE(page.find(message), std::string::npos) << tag << id << login;
    EXPECT_EQ(page.find("name=\"yes\""), std::string::npos) << tag << id << login;
    EXPECT_EQ(page.find("infoname"), std::string::npos) << tag << id << login;
  }
}

TEST_F(CustomItemsTest, ApplyChecksRequiredItemsAndCutsValues) {
  // The items are given directly, with no definitions on disk; the third is optional and never
  // posted.
  std::vector<CustomItem> items = {{0, "info0", "内線", true, kItemLine},
                                   {1, "info1", "メモ", false, kItemMultiLine},
                                   {2, "info2", "URL", false, kItemUrl}};
  FormData post;
  Record record;
  record.Set("name", "x");
  std::string message;
  // With nothing posted, the first required item stops the run with its message.
  EXPECT_FALSE(ApplyCustomItems(items, post, record, &message));
  EXPECT_EQ(message, "内線の項目は必須です。");
  post.Set("info0", "");
  post.Set("info1", "a");
  // An empty required value also fails, and the record keeps only its name: nothing is written on
  // failure, not even the valid info1.
  EXPECT_FALSE(ApplyCustomItems(items, post, record, &message));
  EXPECT_EQ(record.Count(), 1u);

  std::string kana;
  for (int i = 0; i < 60; ++i) kana += "あ";
  std::string lines;
  for (int i = 0; i < 2500; ++i) lines += "あ";
  // The expected 99 bytes fit a 100-byte limit. "x" takes one byte and each later byte of 0x80 or
  // more is counted in pairs, so 49 pairs fit and the next pair would end past the limit.
  post.Set("info0", "x" + kana);  // the cut falls in the middle of a character
  post.Set("info1", lines + "<i>");
  ASSERT_TRUE(ApplyCustomItems(items, post, record, &message));
  EXPECT_EQ(record.GetOr("info0"), "x" + kana.substr(0, 98));
  // The multi-line item keeps 4900 bytes, so the "<i>" after 2500 kana is cut off entirely.
  EXPECT_EQ(record.GetOr("info1"), lines.substr(0, 4900));
  // An item absent from the post is not set.
  EXPECT_FALSE(record.Has("info2"));
  post.Set("info1", "<i>");
  ASSERT_TRUE(ApplyCustomItems(items, post, record, &message));
  // Values are escaped when they are stored.
  EXPECT_EQ(record.GetOr("info1"), "&lt;i&gt;");
}

TEST_F(CustomItemsTest, InputsFollowTheType) {
  std::vector<CustomItem> items = {{0, "info0", "内線", true, kItemLine},
                                   {1, "info1", "メモ", false, kItemMultiLine},
                                   {2, "info2", "メール", false, kItemEmail},
                                   {3, "info3", "ホームページ", true, kItemUrl}};
  Record values;
  values.Set("info0", "12\"3");
  values.Set("info1", "a</TEXTAREA><script>");
  home_.NewRequest();
  WriteCustomItemInputs(home_.ctx, items, &values);
  std::string page = home_.Body();
  EXPECT_NE(page.find("内線(必須):"), std::string::npos);
  // The required marker follows the name, and the value is escaped inside the attribute.
  EXPECT_NE(page.find("<INPUT TYPE=\"text\" NAME=\"info0\" SIZE=\"30\" MAXLENGTH=\"100\" VALUE=\"12&quot;3\">"),
            std::string::npos);
  // A closing tag inside the value is escaped so that it cannot end the textarea.
  EXPECT_NE(page.find("<TEXTAREA NAME=\"info1\" ROWS=\"3\" COLS=\"50\">a&lt;/TEXTAREA&gt;&lt;script&gt;</TEXTAREA>"),
            std::string::npos);
  // E-mail and URL inputs carry their type label after the field; a missing value gives an empty
  // VALUE.
  EXPECT_NE(page.find("NAME=\"info2\" SIZE=\"30\" MAXLENGTH=\"100\" VALUE=\"\">(E-Mail 型)"), std::string::npos);
  EXPECT_NE(page.find("ホームページ(必須):"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"info3\" SIZE=\"30\" MAXLENGTH=\"100\" VALUE=\"\">(URL 型)"), std::string::npos);
}

TEST_F(CustomItemsTest, LinkTargetsNeverRunScript) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"http://example.com/", "http://example.com/"},
      {"HTTPS://example.com/", "HTTPS://example.com/"},
      {"ftp://example.com/f", "ftp://example.com/f"},
      {"www.example.com/a", "http://www.example.com/a"},
      {"//example.com", "http://example.com"},
      {"/corvane/x.html", "/corvane/x.html"},
      {"javascript:alert(1)", std::nullopt},
      {" JavaScript:alert(1)", std::nullopt},
      {"java\tscript:alert(1)", std::nullopt},
      {"java\nscript:alert(1)", std::nullopt},
      {"data:text/html,x", std::nullopt},
      {"vbscript:x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(SafeLinkTarget(url), expected) << url;
}

TEST_F(CustomItemsTest, GroupVariantNeedsYesAndUsesTheGroupDirectory) {
  home_.NewRequest();
  home_.LoginAs("0");
  home_.ctx.post.Set("infoname", "所在地");
  // Without "yes" the group action returns true but writes nothing.
  ASSERT_TRUE(GroupAction(home_.ctx, "groupinforegist"));
  EXPECT_EQ(home_.Read(home_.ctx.groupDir, "info", "def"), std::nullopt);
  home_.ctx.post.Set("yes", "OK");
  ASSERT_TRUE(GroupAction(home_.ctx, "groupinforegist"));
  // The definition lands in the group directory, and the user directory gets none.
  EXPECT_EQ(home_.Field(home_.ctx.groupDir, "info", "info0", "def"), "所在地,0,0");
  EXPECT_EQ(home_.Read(home_.ctx.userDir, "info", "def"), std::nullopt);

  // Clearing the output leaves only the edit form in the body; the post still holds infoid 0.
  home_.ctx.out = Response();
  home_.ctx.post.Set("infoid", "0");
  GroupTag(home_.ctx, "groupinfoeditform");
  EXPECT_NE(home_.Body().find("?html=administration/option/group_form&action=groupinfomodify\""),
            std::string::npos);
}

// --- Through the program -----------------------------------------------------

TEST(CustomItemRequestTest, UserItemsAreDefinedAndRequiredThroughThePages) {
  // Runs the real program over a TestHome: users are made through storage, and requests carry a
  // login cookie.
  testing::TestHome home;
  testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
  testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
  home.AddTemplate("result.html", "[!& actionresult]");
  RecordDir users(home.dir() + "/data/user/");

  // taro's request is refused with Error:03 and the rights message, and no info.def appears.
  testing::CgiResult r = testing::Request(home, "html=result&action=userinforegist",
                                          {{"infoname", "ホームページ"}, {"opt0", "on"}, {"opt1", "3"}}, "1");
  EXPECT_NE(r.body.find("Error:03"), std::string::npos);
  EXPECT_NE(r.body.find("<p>※登録には、管理者権限が必要です。</p>"), std::string::npos);
  EXPECT_EQ(users.ReadRecord("info", "def"), std::nullopt);

  // As admin the same post succeeds and writes info0.
  r = testing::Request(home, "html=result&action=userinforegist",
                       {{"infoname", "ホームページ"}, {"opt0", "on"}, {"opt1", "3"}}, "0");
  EXPECT_EQ(r.body.find("Error:"), std::string::npos) << r.body;
  EXPECT_EQ(users.ReadRecord("info", "def")->GetOr("info0"), "ホームページ,1,3");

  // The item now belongs to every user form, and saving without it fails.
  r = testing::Request(home, "html=result&action=userselfmodify",
                       {{"name", "山田太郎"}, {"furigana", "やまだたろう"}, {"pass1", ""}, {"pass2", ""}}, "1");
  EXPECT_NE(r.body.find("ホームページの項目は必須です。"), std::string::npos) << r.body;

  // The register form tag also renders through a template and posts to userinforegist.
  home.AddTemplate("form.html", "[!& userinforegistform]");
  r = testing::Request(home, "html=form", {}, "0");
  EXPECT_NE(r.body.find("action=userinforegist"), std::string::npos) << r.body;
}

}  // namespace
}  // namespace corvane
