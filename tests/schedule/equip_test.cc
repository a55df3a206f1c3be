// Facilities: the administrator's actions and forms, the item definitions of
// the facility variant, the information page every user may open, the
// facility's calendar directory and its bookings, and the pages through the
// real program.
#include "schedule/equip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/groups.h"
#include "schedule/day_view.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "storage/serial.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// True only when stat succeeds and the path is a directory, so a missing path gives false.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The users are made in the constructor, so no ASSERT is used there. Each test registers its own
// facilities.
class EquipTest : public ::testing::Test {
 protected:
  EquipTest() {
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
  }

  // Starts a new request and logs in; a null user means no login. Unless "yes" is false, it adds
  // yes=OK, the confirm button. It then copies the post fields and returns the action's result,
  // and the message stays in the context for Message().
  bool Run(const std::string& action, Fields post, std::optional<std::string> user, bool yes = true) {
    home.NewRequest();
    home.LoginAs(std::move(user));
    if (yes) post.emplace_back("yes", "OK");
    for (const auto& [name, value] : post) home.ctx.post.Set(name, value);
    return EquipAction(home.ctx, action);
  }
  // Like Run, but it draws a tag and adds no confirm field.
  std::string Render(const std::string& tag, const Fields& post, std::optional<std::string> user) {
    home.NewRequest();
    home.LoginAs(std::move(user));
    for (const auto& [name, value] : post) home.ctx.post.Set(name, value);
    EquipTag(home.ctx, tag);
    return home.Body();
  }
  const std::string& Message() const { return home.ctx.actionMessage; }

  // Registers as the administrator and takes the last listed id as the new facility's id. It
  // returns an empty string when the list is empty.
  std::string Register(const std::string& name, const std::string& furigana, Fields more = {}) {
    more.emplace_back("name", name);
    more.emplace_back("furigana", furigana);
    EXPECT_TRUE(Run("equipregist", more, admin)) << Message();
    std::vector<std::string> ids = ListedFacilityIds(home.ctx);
    return ids.empty() ? "" : ids.back();
  }
  std::string Field(const std::string& id, const std::string& field) {
    return home.Field(home.ctx.equipDir, id, field);
  }
  // A member name such as "e0" gives that facility's calendar directory.
  std::string ScheduleDir(const std::string& member) { return home.ctx.scheduleDir + member; }

  AccountsHome home;
  std::string admin, taro;
};

// --- registering, changing and deleting ---------------------------------------------

TEST_F(EquipTest, RegisteringMakesTheRecordTheListEntryAndTheCalendarDirectory) {
  // The first facility gets id "0", and its calendar directory is "e" + "0".
  ASSERT_TRUE(Run("equipregist", {{"name", "第一会議室"}, {"furigana", "だいいち"}}, admin));
  EXPECT_EQ(Message(), "施設「第一会議室」が登録されました。");
  ASSERT_EQ(ListedFacilityIds(home.ctx), std::vector<std::string>{"0"});
  EXPECT_EQ(Field("0", "name"), "第一会議室");
  EXPECT_EQ(Field("0", "furigana"), "だいいち");
  EXPECT_TRUE(IsDirectory(ScheduleDir("e0")));
}

TEST_F(EquipTest, OnlyTheAdministratorChangesFacilitiesAndOnlyWithTheOkButton) {
  // Each action is posted by taro, then anonymously, then by the administrator without the confirm
  // field. The checks after the loop show that none of these posts changed the list, the name or
  // the item definitions.
  std::string room = Register("会議室", "かいぎしつ");
  struct Case {
    const char* action;
    Fields post;
    const char* message;
  } cases[] = {
      {"equipregist", {{"name", "車"}, {"furigana", "くるま"}}, "※登録には、管理者権限が必要です。"},
      {"equipmodify", {{"equipid", room}, {"name", "x"}, {"furigana", "x"}}, "※登録には、管理者権限が必要です。"},
      {"equipdelete", {{"equipid", room}}, "※削除には、管理者権限が必要です。"},
      {"equipinforegist", {{"infoname", "定員"}}, "※登録には、管理者権限が必要です。"},
      {"equipinfodelete", {{"infoid", "0"}}, "※登録には、管理者権限が必要です。"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.action, c.post, taro)) << c.action;
    EXPECT_EQ(Message(), c.message) << c.action;
    EXPECT_FALSE(Run(c.action, c.post, std::nullopt)) << c.action << " without login";
    // Without "yes" the request only shows its page.
    EXPECT_TRUE(Run(c.action, c.post, admin, false)) << c.action;
  }
  EXPECT_EQ(ListedFacilityIds(home.ctx), std::vector<std::string>{room});
  EXPECT_EQ(Field(room, "name"), "会議室");
  // Read fails because no item-definition record was ever written.
  EXPECT_FALSE(home.Read(home.ctx.equipDir, "info", "def"));
}

TEST_F(EquipTest, TheFormIsCheckedBeforeAnythingIsWritten) {
  // Item 0 is defined with "opt0" on, which makes its value required on the registration form.
  ASSERT_TRUE(Run("equipinforegist", {{"infoname", "定員"}, {"opt0", "on"}, {"opt1", "0"}}, admin));
  struct Case {
    Fields post;
    const char* message;
  } cases[] = {
      {{{"furigana", "くるま"}, {"info0", "5"}}, "施設名とふりがなの項目は必須です。"},
      {{{"name", "車"}, {"furigana", ""}, {"info0", "5"}}, "施設名とふりがなの項目は必須です。"},
      {{{"name", "車"}, {"furigana", "くるま"}}, "定員の項目は必須です。"},
      {{{"name", "車"}, {"furigana", "くるま"}, {"info0", ""}}, "定員の項目は必須です。"},
  };
  // Each case fails with its own message. Nothing is created, because the form is checked before
  // any write.
  for (const Case& c : cases) {
    EXPECT_FALSE(Run("equipregist", c.post, admin));
    EXPECT_EQ(Message(), c.message);
  }
  EXPECT_TRUE(ListedFacilityIds(home.ctx).empty());
}

TEST_F(EquipTest, NamesAndValuesAreCutAndKeptFromMarkup) {
  // Item 0 is given type 1 and item 1 type 3, so their values are cut to different lengths below.
  ASSERT_TRUE(Run("equipinforegist", {{"infoname", "備考"}, {"opt1", "1"}}, admin));
  ASSERT_TRUE(Run("equipinforegist", {{"infoname", "URL"}, {"opt1", "3"}}, admin));
  // The name's 60 characters are cut to 50, and the furigana's markup is escaped. Item 0's 5000
  // characters keep 4900, and item 1's 150 keep 100.
  std::string room = Register(std::string(60, 'n'), "<b>ふ</b>",
                              {{"info0", std::string(5000, 'm')}, {"info1", std::string(150, 'u')}});
  EXPECT_EQ(Field(room, "name"), std::string(50, 'n'));
  EXPECT_EQ(Field(room, "furigana"), "&lt;b&gt;ふ&lt;/b&gt;");
  EXPECT_EQ(Field(room, "info0").size(), 4900u);
  EXPECT_EQ(Field(room, "info1").size(), 100u);
}

TEST_F(EquipTest, ModifyingNeedsAFacilityThatExists) {
  std::string room = Register("会議室", "かいぎしつ");
  // A missing id, an unknown id, a path-like id and a prefixed id all give the same message, and
  // no record "7" is created.
  for (const char* id : {"", "7", "../0", "e0"}) {
    Fields post = {{"name", "x"}, {"furigana", "x"}};
    if (*id) post.emplace_back("equipid", id);
    EXPECT_FALSE(Run("equipmodify", post, admin)) << id;
    EXPECT_EQ(Message(), "編集する施設の ID が読み取れません。") << id;
  }
  EXPECT_FALSE(home.Read(home.ctx.equipDir, "7"));
  ASSERT_TRUE(Run("equipmodify", {{"equipid", room}, {"name", "大会議室"}, {"furigana", "だいかいぎしつ"}}, admin));
  EXPECT_EQ(Field(room, "name"), "大会議室");
  EXPECT_EQ(ListedFacilityIds(home.ctx), std::vector<std::string>{room});
}

TEST_F(EquipTest, DeletingFacility3RemovesItsCalendarAndNothingElse) {
  // Facilities 0 to 3 are registered first. The groups are added so that a group calendar "g3" can
  // sit beside the facility calendar "e3".
  for (int i = 0; i < 4; ++i) Register("施設" + std::to_string(i), "し" + std::to_string(i));
  // Group 3's calendar sits beside the facility's.
  for (int i = 0; i < 4; ++i) home.AddGroup("g" + std::to_string(i), "g");
  ASSERT_TRUE(CreateMemberDirectory(home.ctx, "g3"));
  ScheduleStore store(home.ctx);
  ScheduleEntry e;
  e.title = "予約";
  e.begin = 20;
  e.end = 22;
  ASSERT_TRUE(store.AddEntry("e3", "20240105", e));
  ASSERT_TRUE(store.AddEntry("g3", "20240105", e));

  // Only "e3" and record 3 go. Facility 2's directory and group 3's entry stay.
  ASSERT_TRUE(Run("equipdelete", {{"equipid", "3"}}, admin)) << Message();
  EXPECT_FALSE(IsDirectory(ScheduleDir("e3")));
  EXPECT_FALSE(home.Read(home.ctx.equipDir, "3"));
  EXPECT_EQ(ListedFacilityIds(home.ctx), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_TRUE(IsDirectory(ScheduleDir("e2")));
  EXPECT_EQ(store.ReadDay("g3", "20240105").size(), 1u);

  // Nothing to delete: failure, nothing touched.
  for (const char* id : {"3", "", "../e2"}) EXPECT_FALSE(Run("equipdelete", {{"equipid", id}}, admin)) << id;
  EXPECT_TRUE(IsDirectory(ScheduleDir("e2")));
}

// Taro and the administrator book the same facility for the same rows. Both posts are accepted,
// since no conflict check rejects the second.
TEST_F(EquipTest, TwoUsersBookTheSameFacilityAtTheSameTime) {
  std::string room = Register("会議室", "かいぎしつ");
  for (const std::string& user : {taro, admin}) {
    home.NewRequest();
    home.LoginAs(user);
    for (auto [name, value] : Fields{{"member", "e" + room}, {"title", "会議"}, {"year", "2024"}, {"month", "1"},
                                     {"day", "5"}, {"from", "20"}, {"to", "22"}})
      home.ctx.post.Set(name, value);
    ASSERT_TRUE(ScheduleAction(home.ctx, "schedule_add")) << Message();
  }
  ScheduleEntries day = ScheduleStore(home.ctx).ReadDay("e" + room, "20240105");
  EXPECT_EQ(day.size(), 2u);
  // Side by side in the views: the facility's column is two wide that hour.
  EXPECT_EQ(ColumnWidth(day, 16, 40), 2);
}

// --- item definitions -------------------------------------------------------------------

TEST_F(EquipTest, ItemActionsSpeakTheirOwnWords) {
  // The cases run in order and share state. The first ones meet no items, the fifth defines item
  // 0, and the later ones act on it, so reordering them changes the outcomes.
  struct Case {
    const char* action;
    Fields post;
    bool ok;
    const char* message;
  } cases[] = {
      {"equipinforegist", {}, false, "項目名を入力してください"},
      {"equipinforegist", {{"infoname", ""}}, false, "項目名を入力してください"},
      {"equipinfomodify", {{"infoname", "x"}, {"infoid", "0"}}, false, "これ以上項目数を増やせません。"},
      {"equipinfodelete", {{"infoid", "0"}}, false, "ID が不明です"},
      {"equipinforegist", {{"infoname", "定員"}, {"opt0", "on"}, {"opt1", "2"}}, true, ""},
      {"equipinfomodify", {{"infoid", "0"}}, false, "項目名を入力してください"},
      {"equipinfomodify", {{"infoname", "x"}}, false, "これ以上項目数を増やせません。"},
      {"equipinfomodify", {{"infoname", "x"}, {"infoid", "5"}}, false, "これ以上項目数を増やせません。"},
      {"equipinfodelete", {}, false, "ID が不明です"},
      {"equipinfodelete", {{"infoid", "../0"}}, false, "ID が不明です"},
      {"equipinfomodify", {{"infoid", "0"}, {"infoname", "人数"}, {"opt1", "0"}}, true, ""},
  };
  // The message is only checked for the failing cases.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.action, c.post, admin), c.ok) << c.action << " " << c.message;
    if (!c.ok) EXPECT_EQ(Message(), c.message) << c.action;
  }
  // The stored definition is the name followed by two comma-separated numbers. With "opt0" absent
  // and "opt1" at 0, both numbers are 0.
  EXPECT_EQ(home.Field(home.ctx.equipDir, "info", "info0", "def"), "人数,0,0");
}

TEST_F(EquipTest, WhenAllFiftyItemsAreTakenRegistrationFails) {
  // Definitions info0 to info49 are written directly, filling every slot.
  RecordDir dir(home.ctx.equipDir);
  Record defs;
  for (int n = 0; n < 50; ++n) defs.Set("info" + std::to_string(n), "i,0,0");
  ASSERT_TRUE(dir.WriteRecord("info", defs, "def"));
  // With no slot free, registration fails with the generic error.
  EXPECT_FALSE(Run("equipinforegist", {{"infoname", "x"}}, admin));
  EXPECT_EQ(Message(), "予期せぬエラーが発生しました");
  // With info37 removed, the next item takes that freed number rather than 50.
  defs.Remove("info37");
  ASSERT_TRUE(dir.WriteRecord("info", defs, "def"));
  ASSERT_TRUE(Run("equipinforegist", {{"infoname", "x"}}, admin)) << Message();
  EXPECT_EQ(home.Field(home.ctx.equipDir, "info", "info37", "def"), "x,0,0");
}

TEST_F(EquipTest, DeletingItem2RemovesItsValueFromEveryFacility) {
  // Items 0, 1 and 2 are defined. Both facilities hold a value for item 2, and only the first
  // holds one for item 1.
  for (const char* name : {"定員", "場所", "備品"}) ASSERT_TRUE(Run("equipinforegist", {{"infoname", name}}, admin));
  std::string a = Register("会議室", "かいぎしつ", {{"info1", "3F"}, {"info2", "プロジェクタ"}});
  std::string b = Register("車", "くるま", {{"info2", "ETC"}});
  ASSERT_TRUE(Run("equipinfodelete", {{"infoid", "2"}}, admin)) << Message();
  EXPECT_EQ(Field(a, "info2"), "<none>");
  EXPECT_EQ(Field(b, "info2"), "<none>");
  EXPECT_EQ(Field(a, "info1"), "3F");
  EXPECT_EQ(home.Field(home.ctx.equipDir, "info", "info2", "def"), "<none>");
  EXPECT_EQ(home.Field(home.ctx.equipDir, "info", "info1", "def"), "場所,0,0");
}

// --- pages ------------------------------------------------------------------------------

TEST_F(EquipTest, TheListIsSortedByFuriganaForEveryUser) {
  // The car gets id 0 and the room id 1. The record created without furigana then gets id "2".
  Register("車", "くるま");
  Register("会議室", "かいぎしつ");
  // Written before the form required it: no furigana.
  Record odd;
  odd.Set("name", "倉庫");
  ASSERT_EQ(CreateItem(RecordDir(home.ctx.equipDir), odd), "2");
  // The room comes before the car because they are ordered by furigana, not by id. The record
  // without furigana is listed by its name alone.
  std::string list = Render("equiplist", {}, taro);
  size_t room = list.find("<option value=\"1\">会議室(かいぎしつ)\n");
  size_t car = list.find("<option value=\"0\">車(くるま)\n");
  ASSERT_NE(room, std::string::npos) << list;
  ASSERT_NE(car, std::string::npos) << list;
  EXPECT_LT(room, car);
  EXPECT_NE(list.find("<option value=\"2\">倉庫\n"), std::string::npos) << list;
  // Without a login the list tag writes nothing.
  EXPECT_EQ(Render("equiplist", {}, std::nullopt), "");
}

TEST_F(EquipTest, TheRegistrationFormClosesAfterAHundredAndOneFacilities) {
  // 100 facilities are created directly, and the form is still offered with its name field and
  // form-editing link.
  RecordDir dir(home.ctx.equipDir);
  for (int i = 0; i < 100; ++i) {
    Record r;
    r.Set("name", "f");
    r.Set("furigana", "f");
    ASSERT_TRUE(CreateItem(dir, r));
  }
  std::string form = Render("equipregistform", {}, admin);
  EXPECT_NE(form.find("action=equipregist"), std::string::npos);
  EXPECT_NE(form.find("NAME=\"name\" SIZE=\"20\" MAXLENGTH=\"30\""), std::string::npos);
  EXPECT_NE(form.find("html=administration/option/equip_form\">フォーム編集</A>"), std::string::npos);
  Record r;
  r.Set("name", "f");
  // After one more facility the form is replaced by the limit message and no action is written.
  ASSERT_TRUE(CreateItem(dir, r));
  form = Render("equipregistform", {}, admin);
  EXPECT_NE(form.find("これ以上施設を追加できません"), std::string::npos);
  EXPECT_EQ(form.find("action=equipregist"), std::string::npos);
}

TEST_F(EquipTest, AdministratorFormsRefuseOthersAndMissingChoices) {
  // The facility name holds a quote, so the form pages can be checked for how they write it.
  std::string room = Register("会議室\"x", "かいぎしつ");
  struct Case {
    const char* tag;
    Fields post;
    std::optional<std::string> user;
    const char* expected;
  } cases[] = {
      {"equipregistform", {}, taro, "※登録には、管理者権限が必要です。"},
      {"equipmodifyform", {{"equipid", room}}, taro, "※編集には、管理者権限が必要です。"},
      {"equipmodifyform", {}, admin, "編集するグループを選んでください"},
      {"equipmodifyform", {{"equipid", "9"}}, admin, "グループ情報が読み取れません。"},
      {"equipmodifyform", {{"equipid", room}}, admin, "VALUE=\"会議室&quot;x\""},
      {"equipdeleteform", {{"equipid", room}}, taro, "※削除には、管理者権限が必要です。"},
      {"equipdeleteform", {}, admin, "削除する施設を選んで下さい"},
      {"equipdeleteform", {{"equipid", room}}, admin, "\"会議室\"x\" を削除してよろしいですか？"},
      {"equipdeleteform", {{"equipid", room}}, admin, "html=administration/option/equip_list_set&action=equipdelete\">"},
      {"equipinformation", {}, taro, "表示する施設を選んでください"},
      {"equipinformation", {{"equipid", "9"}}, taro, "グループ情報が読み取れません。"},
      {"equipinforegistform", {}, taro, "※追加には、管理者権限が必要です。"},
      {"equipinforegistform", {}, admin, "html=administration/option/equip_form&action=equipinforegist"},
      {"equipinfoeditform", {}, admin, "※編集するデータが不明です。"},
      {"equipregistform", {}, std::nullopt, "<p>※以下の操作にはログインが必要です。</p>"},
  };
  // Each case only checks that its expected text appears somewhere in the page.
  for (const Case& c : cases) {
    std::string page = Render(c.tag, c.post, c.user);
    EXPECT_NE(page.find(c.expected), std::string::npos) << c.tag << " / " << c.expected << "\n" << page;
  }
  // Taro's refused delete form must not carry the delete action anywhere.
  EXPECT_EQ(Render("equipdeleteform", {{"equipid", room}}, taro).find("action=equipdelete"), std::string::npos);
}

TEST_F(EquipTest, TheInformationPageShowsItemsByTheirTypeToEveryUser) {
  // The four items are given types 1, 2, 3 and 0. The last item is left empty, so it should get no
  // row on the page.
  for (auto [name, type] : {std::pair{"説明", "1"}, {"係", "2"}, {"予約表", "3"}, {"空き", "0"}})
    ASSERT_TRUE(Run("equipinforegist", {{"infoname", name}, {"opt1", type}}, admin));
  std::string room = Register("会議室", "かいぎしつ",
                              {{"info0", "一行目\n二行目"}, {"info1", "desk@example.jp"},
                               {"info2", "http://rooms.example.jp/"}, {"info3", ""}});
  // An ordinary user opens the page. Line breaks become <br>, the E-Mail item becomes a mailto
  // link and the URL item opens in a new window.
  std::string page = Render("equipinformation", {{"equipid", room}}, taro);
  EXPECT_NE(page.find("会議室"), std::string::npos);
  EXPECT_NE(page.find("一行目<br>\n二行目"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"mailto:desk@example.jp\">desk@example.jp</A>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"http://rooms.example.jp/\" TARGET=\"NEW\""), std::string::npos);
  EXPECT_EQ(page.find("空き"), std::string::npos) << "an empty item has no row";
  // The navigation links lead to the ordinary user's list pages. The administrator instead gets a
  // link to the administration list.
  EXPECT_NE(page.find("html=option/group_list\">グループリスト</A>"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"submit6\" VALUE=\"施設リストへ\""), std::string::npos);
  EXPECT_NE(page.find("html=option/equip_list\""), std::string::npos);
  EXPECT_NE(Render("equipinformation", {{"equipid", room}}, admin).find("html=administration/option/equip_list_set\""),
            std::string::npos);
  // The item list labels each item with its type. Item 1 shows as the E-Mail type and item 0 as
  // the multi-line type.
  std::string items = Render("equipinfolist", {}, admin);
  EXPECT_NE(items.find("<option value=\"1\">係(E-Mail 型)\n"), std::string::npos) << items;
  EXPECT_NE(items.find("<option value=\"0\">説明(複数行型)\n"), std::string::npos) << items;
}

// --- through the real program -------------------------------------------------------------

TEST(EquipRequestTest, TheAdministratorRegistersAFacilityThatEveryUserCanOpen) {
  // The real program runs against a home with two users and the administration and user templates
  // for facilities.
  testing::TestHome home;
  std::string admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
  std::string taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
  for (const char* page : {"administration/option/equip_list_set.html", "administration/option/equip_regist.html",
                           "administration/option/equip_info.html", "administration/option/equip_modify.html",
                           "administration/option/equip_delete.html", "administration/option/equip_form.html",
                           "administration/option/equip_form_regist.html", "option/equip_list.html",
                           "option/equip_info.html"}) {
    testing::InstallTemplate(home, page);
  }
  // The registration post carries yes=OK, and its response is the administration list drawn again
  // with the new facility.
  auto added = testing::Request(home, "html=administration/option/equip_list_set&action=equipregist",
                                {{"name", "第一会議室"}, {"furigana", "だいいち"}, {"yes", "OK"}}, admin);
  ASSERT_NE(added.body.find("施設「第一会議室」が登録されました。"), std::string::npos) << added.body;
  EXPECT_NE(added.body.find("<option value=\"0\">第一会議室(だいいち)"), std::string::npos);
  EXPECT_TRUE(IsDirectory(home.dir() + "/data/schedule/e0"));

  // The list's buttons pick the page by their names.
  for (auto [button, text] : {std::pair{"_info", "施設リストへ"}, {"_modify", "action=equipmodify"},
                              {"_delete", "を削除してよろしいですか？"}}) {
    // The query names only the "equip_" prefix. The post field named after a button chooses which
    // page is drawn.
    auto page = testing::Request(home, "html=administration/option/equip_", {{"equipid", "0"}, {button, "x"}}, admin);
    EXPECT_NE(page.body.find(text), std::string::npos) << button << "\n" << page.body;
  }
  // An ordinary user reaches the information page and the user-side list the same way.
  auto info = testing::Request(home, "html=option/equip_", {{"equipid", "0"}, {"_info", "x"}}, taro);
  EXPECT_NE(info.body.find("第一会議室"), std::string::npos) << info.body;
  auto list = testing::Request(home, "html=option/equip_list", {}, taro);
  EXPECT_NE(list.body.find("<option value=\"0\">第一会議室"), std::string::npos) << list.body;

  // An ordinary user's post is refused and changes nothing.
  auto refused = testing::Request(home, "html=administration/option/equip_list_set&action=equipdelete",
                                  {{"equipid", "0"}, {"yes", "OK"}}, taro);
  EXPECT_NE(refused.body.find("※削除には、管理者権限が必要です。"), std::string::npos) << refused.body;
  EXPECT_TRUE(IsDirectory(home.dir() + "/data/schedule/e0"));
  auto deleted = testing::Request(home, "html=administration/option/equip_list_set&action=equipdelete",
                                  {{"equipid", "0"}, {"yes", "OK"}}, admin);
  EXPECT_EQ(deleted.body.find("<option value=\"0\">"), std::string::npos) << deleted.body;
  EXPECT_FALSE(IsDirectory(home.dir() + "/data/schedule/e0"));
}

}  // namespace
}  // namespace corvane
