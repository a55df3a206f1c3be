// The display-list pop-ups (column chooser, save, delete, rename), written by
// their tags in-process, and the whole round of a list through the real
// program: page, form, action, view.
#include "schedule/display_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "schedule/schedule.h"
#include "schedule/store.h"
#include "storage/record.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;
using Query = std::vector<std::pair<const char*, std::string>>;

// Counts non-overlapping occurrences: each search resumes just past the previous match, so "aaaa"
// holds "aa" twice, not three times.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Each test gets a fresh home with four users, one group and one facility, each with a kanji name
// and a kana furigana, so that the chooser's ordering and the name summaries can be checked
// against known text.
class DisplayListPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The furigana かんりしゃ puts the administrator between あおき and すずき when the chooser sorts users
    // by reading.
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    ichiro = home.AddUser("ichiro", "青木一郎", "あおきいちろう");
    group = home.AddGroup("営業部", "えいぎょうぶ");
    // The facility goes into the equipment directory, and its id from CreateItem is what lists
    // refer to as "e" + facility.
    Record room;
    room.Set("name", "第一会議室");
    room.Set("furigana", "だいいちかいぎしつ");
    facility = CreateItem(RecordDir(home.ctx.equipDir), room).value();
  }

  // A new store is built over the shared context on each call, so reads see whatever earlier
  // helpers or actions wrote.
  ScheduleStore Store() { return ScheduleStore(home.ctx); }

  // Read-modify-write of the user's working-list record: other numbers already stored stay as they
  // are, and a user with no record starts from an empty one.
  void SetWorking(const std::string& number, const std::string& list) {
    Record r = Store().ReadDisplayLists(taro).value_or(Record());
    r.Set("displist" + number, list);
    ASSERT_TRUE(Store().WriteDisplayLists(taro, r));
  }
  // Saved lists live in the options record, apart from the working lists, as displistN with their
  // member ids and dispnameN with their name. The save page shows the working list but takes the
  // name from here.
  void SetSaved(const std::string& number, const std::string& name, const std::string& list) {
    Record r = Store().ReadOptions(taro).value_or(Record());
    r.Set("displist" + number, list);
    r.Set("dispname" + number, name);
    ASSERT_TRUE(Store().WriteOptions(taro, r));
  }

  // Starts a new request, logs in as taro unless another user is given, copies the query fields
  // in, runs the tag and returns only the body it wrote.
  std::string Render(const char* tag, const Query& query, const std::string* user = nullptr) {
    home.NewRequest();
    home.LoginAs(user ? *user : taro);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, tag);
    return home.Body();
  }

  AccountsHome home;
  std::string admin, taro, hanako, ichiro, group, facility;
};

// --- pieces ----------------------------------------------------------------------

TEST_F(DisplayListPagesTest, MemberNamesKeepTheirColumnsEvenWhenGone) {
  // Each id in the list becomes " [name] " in the same order. An id that resolves to nothing still
  // gives empty brackets, so the summary keeps one entry per column.
  ScheduleStore store = Store();
  struct Case {
    std::string list, names;
  } cases[] = {
      {taro + ",g" + group + ",e" + facility, " [山田太郎]  [営業部]  [第一会議室] "},
      {hanako + ",99," + taro, " [鈴木花子]  []  [山田太郎] "},  // 99: a user since deleted
      {"x/..," + taro, " []  [山田太郎] "},                      // never a path
      {"", ""},
  };
  // The failing list is printed with the mismatch so each case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(ListMemberNames(store, c.list), c.names) << c.list;
}

TEST_F(DisplayListPagesTest, TheWorkingListIsWhatTheViewsShow) {
  ScheduleStore store = Store();
  // Numbers with nothing stored fall back the same way, as the "3" check below shows.
  EXPECT_EQ(WorkingList(store, taro, "0"), taro);  // no record: the user alone
  SetWorking("0", "");
  EXPECT_EQ(WorkingList(store, taro, "0"), taro);  // empty counts as none
  SetWorking("0", hanako + "," + taro);
  EXPECT_EQ(WorkingList(store, taro, "0"), hanako + "," + taro);
  EXPECT_EQ(WorkingList(store, taro, "3"), taro);
}

// Only the letters u, g and e survive, each at most once, and they come out in the fixed order u,
// g, e whatever order they were asked in. For example, "egu" gives "uge", "gxg" gives "g", and
// everything but the e is dropped from the quoted junk.
TEST(OpenFoldersTest, OnlyTheThreeLettersInTheirOrder) {
  struct Case {
    const char* asked;
    const char* open;
  } cases[] = {{"", ""}, {"u", "u"}, {"eu", "ue"}, {"gxg", "g"}, {"'\");e", "e"}, {"egu", "uge"}};
  for (const Case& c : cases) EXPECT_EQ(OpenFolders(c.asked), c.open) << c.asked;
}

// --- the column chooser -------------------------------------------------------------

TEST_F(DisplayListPagesTest, TheChooserStartsWithThreeClosedFolders) {
  // With no open parameter, all three folders are closed.
  std::string page =
      Render("schedule_viewselect", {{"page", "schedule/week"}, {"date", "20010410"}, {"disp", "0"}, {"col", "0"}});
  // The chooser's own address; each folder link repeats it and adds an open value.
  std::string self = "/cgi-bin/corvane.cgi?html=schedule/viewselect&page=schedule/week&date=20010410&disp=0&col=0";
  // A closed folder shows the plus image and links to itself opened. The users and facilities
  // images come from the shared image directory, the groups image from the schedule one.
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=u\"><IMG SRC=\"/corvane/images/i_folder_p.gif\" WIDTH=\"32\" "
                      "HEIGHT=\"14\""),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=g\"><IMG SRC=\"/corvane/images/schedule/i_folder_p.gif\""),
            std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=e\"><IMG SRC=\"/corvane/images/i_folder_p.gif\""),
            std::string::npos);
  // The headings come in the order users, groups, facilities.
  EXPECT_LT(page.find("<B>ユーザ</B>"), page.find("<B>グループ</B>"));
  EXPECT_LT(page.find("<B>グループ</B>"), page.find("<B>施設</B>"));
  // While every folder is closed there are no member links and no name header.
  EXPECT_EQ(page.find("action=schedule_change"), std::string::npos);
  EXPECT_EQ(page.find("氏名"), std::string::npos);
}

TEST_F(DisplayListPagesTest, AnOpenFolderListsItsMembersByFuriganaEachReplacingTheColumn) {
  // List 2 has taro in columns 0 and 2. Column 1 is the one each member link replaces, so every
  // link below keeps taro on both sides.
  SetWorking("2", taro + "," + hanako + "," + taro);
  std::string page = Render("schedule_viewselect",
                            {{"page", "schedule/day"}, {"date", "20010410"}, {"disp", "2"}, {"col", "1"}, {"open", "eu"}});
  std::string self = "/cgi-bin/corvane.cgi?html=schedule/viewselect&page=schedule/day&date=20010410&disp=2&col=1";
  // Open folders close again; the closed one opens with its letter added.
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=e\"><IMG SRC=\"/corvane/images/schedule/i_folder_m.gif\""),
            std::string::npos)
      << page;
  // The closed groups folder adds g to the open "eu", and the result is reordered to "uge", the
  // same normalisation the OpenFolders cases check.
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=u\"><IMG SRC=\"/corvane/images/schedule/i_folder_m.gif\""),
            std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"" + self + "&open=uge\"><IMG SRC=\"/corvane/images/schedule/i_folder_p.gif\""),
            std::string::npos);
  // The name header appears once per open folder: users and facilities here.
  EXPECT_EQ(Count(page, "氏名"), 2);

  // Each member link reopens the chosen view with the working list rewritten and the
  // schedule_change action; only the middle entry differs between links.
  std::string choose = "<A HREF=\"javascript:winopen('/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&disp=2&list=";
  // あおき, かんりしゃ, すずき, やまだ: kana order, the administrator included.
  size_t aoki = page.find(choose + taro + "," + ichiro + "," + taro + "&action=schedule_change')\">");
  size_t kanri = page.find(choose + taro + "," + admin + "," + taro + "&action=schedule_change')\">");
  size_t suzuki = page.find(choose + taro + "," + hanako + "," + taro + "&action=schedule_change')\">");
  size_t yamada = page.find(choose + taro + "," + taro + "," + taro + "&action=schedule_change')\">");
  // Only the first and last are asserted. A missing middle link makes one of the ordering checks
  // fail anyway, because npos compares greater than every found position.
  ASSERT_NE(aoki, std::string::npos) << page;
  ASSERT_NE(yamada, std::string::npos);
  EXPECT_LT(aoki, kanri);
  EXPECT_LT(kanri, suzuki);
  EXPECT_LT(suzuki, yamada);
  // The ALT text carries the furigana and the link text the name.
  EXPECT_NE(page.find("i_user.gif\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"あおきいちろう\">青木一郎</A>"),
            std::string::npos);
  // A facility takes the column as "e" + id, with the building image.
  EXPECT_NE(page.find(choose + taro + ",e" + facility + "," + taro + "&action=schedule_change')\"><IMG SRC=\"/corvane/"
                      "images/schedule/i_bldg.gif\""),
            std::string::npos);
  EXPECT_NE(page.find(">第一会議室</A>"), std::string::npos);
  EXPECT_EQ(page.find(">営業部</A>"), std::string::npos);  // groups stay closed

  // A group replaces the column as "g" + id; a column past the end is the last.
  page = Render("schedule_viewselect", {{"date", "20010410"}, {"disp", "2"}, {"col", "7"}, {"open", "g"}});
  EXPECT_NE(page.find(choose + taro + "," + hanako + ",g" + group + "&action=schedule_change')\"><IMG SRC=\"/corvane/"
                      "images/schedule/i_group.gif\""),
            std::string::npos)
      << page;
}

TEST_F(DisplayListPagesTest, TheChooserTakesOnlySoundParameters) {
  // Every field is valid here. Each loop below breaks exactly one field and expects the tag to
  // write nothing at all.
  Query sound = {{"page", "schedule/month"}, {"date", "20010410"}, {"disp", "0"}, {"col", "0"}, {"open", "u"}};
  ASSERT_NE(Render("schedule_viewselect", sound).find("html=schedule/month&date=20010410&disp=0&list="),
            std::string::npos);
  // Dropping date, disp or col leaves an empty body; page alone may be missing.
  for (const char* missing : {"date", "disp", "col"}) {
    Query query;
    for (const auto& field : sound)
      if (std::string(field.first) != missing) query.push_back(field);
    EXPECT_EQ(Render("schedule_viewselect", query), "") << missing;
  }
  // An impossible date (April 31), a disp carrying script, and a negative column are each refused
  // the same way as a missing field.
  for (const auto& [name, value] : Query{{"date", "20010431"}, {"disp", "1');alert(1"}, {"col", "-1"}}) {
    Query query = sound;
    for (auto& field : query)
      if (std::string(field.first) == name) field.second = value;
    EXPECT_EQ(Render("schedule_viewselect", query), "") << name;
  }
  // A page name that could break out of the link falls back to the day view.
  Query odd = sound;
  // odd[0] is the page field, because page comes first in sound.
  odd[0].second = "schedule/day');alert('x";
  std::string page = Render("schedule_viewselect", odd);
  EXPECT_EQ(page.find("alert"), std::string::npos);
  EXPECT_NE(page.find("html=schedule/day&date=20010410&disp=0&list="), std::string::npos);
}

TEST_F(DisplayListPagesTest, StoredNamesAreNeverMarkup) {
  // Hanako's stored record gets markup in her name and a quote-breaking furigana, written straight
  // to the user directory.
  Record user = home.Read(home.ctx.userDir, hanako).value();
  user.Set("name", "<b>花子</b>");
  user.Set("furigana", "\"onmouseover=\"x");
  ASSERT_TRUE(RecordDir(home.ctx.userDir).WriteRecord(hanako, user));
  std::string page = Render("schedule_viewselect", {{"date", "20010410"}, {"disp", "0"}, {"col", "0"}, {"open", "u"}});
  // The name is escaped as link text, and the furigana is escaped inside the ALT attribute.
  EXPECT_NE(page.find("&lt;b&gt;花子&lt;/b&gt;</A>"), std::string::npos);
  EXPECT_NE(page.find("ALT=\"&quot;onmouseover=&quot;x\""), std::string::npos);
  SetWorking("0", hanako);
  // The save page's member summary escapes the same name.
  EXPECT_NE(Render("schedule_viewsave", {{"disp", "0"}}).find(" [&lt;b&gt;花子&lt;/b&gt;] "), std::string::npos);
}

// --- save, delete, rename ----------------------------------------------------------------

TEST_F(DisplayListPagesTest, TheSavePageNamesTheWorkingList) {
  SetWorking("0", taro + "," + hanako);
  std::string page = Render("schedule_viewsave", {{"page", "schedule/week"}, {"date", "20010410"}, {"disp", "0"}});
  // The form posts back to the calling page with the viewsave action, targets the main frame, and
  // carries disp again as a hidden field.
  EXPECT_NE(page.find("<FORM ACTION=\"/cgi-bin/corvane.cgi?html=schedule/week&date=20010410&disp=0&action=schedule_"
                      "viewsave\" METHOD=\"POST\" TARGET=\"main\">\n<INPUT TYPE=\"hidden\" NAME=\"disp\" VALUE=\"0\">"),
            std::string::npos)
      << page;
  // With no saved name for list 0, the name field starts empty.
  EXPECT_NE(page.find("以下の内容で表示設定を保存します"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"text\" NAME=\"dispname\" SIZE=\"30\">"), std::string::npos);
  EXPECT_NE(page.find(" [山田太郎]  [鈴木花子] "), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"button\" NAME=\"button\" VALUE=\"  OK  \" onClick=\"submitButton()\">"),
            std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">"), std::string::npos);

  // A saved list offers its name, so that OK saves it over; quotes stay inside.
  SetSaved("1", "営業\"一課", hanako);
  SetWorking("1", hanako + "," + ichiro);
  // The disp "001" is read as list 1, as the form address written with disp=1 shows.
  page = Render("schedule_viewsave", {{"date", "20010410"}, {"disp", "001"}});
  EXPECT_NE(page.find("<INPUT TYPE=\"text\" NAME=\"dispname\" SIZE=\"30\" value=\"営業&quot;一課\">"),
            std::string::npos)
      << page;
  // The summary comes from working list 1, while the offered name comes from saved list 1.
  EXPECT_NE(page.find(" [鈴木花子]  [青木一郎] "), std::string::npos);  // the working list, not the saved one
  EXPECT_NE(page.find("html=schedule/day&date=20010410&disp=1&action=schedule_viewsave"), std::string::npos);
}

TEST_F(DisplayListPagesTest, DeleteAndRenameOnlyForASavedList) {
  SetSaved("2", "二人", taro + "," + hanako);
  struct Case {
    const char* tag;
    const char* refusal;
    const char* action;
    const char* question;
  } cases[] = {
      {"schedule_viewdelete", "表示設定を削除できません。", "schedule_deletedisp", "表示設定を削除してよろしいですか？"},
      {"schedule_viewmodify", "表示設定を変更できません。", "schedule_modifydisp", "新しい表示設定名を入力してください"},
  };
  for (const Case& c : cases) {
    // Three disps are refused: 0 (the unnamed working list), 1 (nothing saved there) and x (not a
    // number). Each refusal gets only a close button and no form.
    for (const char* disp : {"0", "1", "x"}) {
      std::string page = Render(c.tag, {{"date", "20010410"}, {"disp", disp}});
      EXPECT_NE(page.find(c.refusal), std::string::npos) << c.tag << " " << disp;
      EXPECT_NE(page.find("<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"window.close()\">"), std::string::npos);
      EXPECT_EQ(page.find("<FORM"), std::string::npos);
    }
    // A saved disp gets a confirming form that posts back to the calling page, showing the saved
    // name and its members.
    std::string page = Render(c.tag, {{"page", "schedule/month"}, {"date", "20010410"}, {"disp", "2"}});
    EXPECT_NE(page.find(std::string("html=schedule/month&date=20010410&disp=2&action=") + c.action +
                        "\" METHOD=\"POST\" TARGET=\"main\">\n<INPUT TYPE=\"hidden\" NAME=\"disp\" VALUE=\"2\">"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(c.question), std::string::npos);
    EXPECT_NE(page.find(">二人</FONT>"), std::string::npos);
    EXPECT_NE(page.find(" [山田太郎]  [鈴木花子] "), std::string::npos);
    EXPECT_EQ(page.find(c.refusal), std::string::npos);
  }
  // The rename page shows the old name and an empty field for the new one.
  std::string rename = Render("schedule_viewmodify", {{"disp", "2"}});
  EXPECT_NE(rename.find(">元の名前</FONT>"), std::string::npos);
  EXPECT_NE(rename.find(">新しい名前</FONT>"), std::string::npos);
  EXPECT_NE(rename.find("<INPUT TYPE=\"text\" NAME=\"dispname\" SIZE=\"30\">"), std::string::npos);
}

TEST_F(DisplayListPagesTest, WithoutADispTheLastChosenListIsMeant) {
  SetSaved("3", "三番", taro);
  Record options = Store().ReadOptions(taro).value();
  // The options field Disp records the last chosen list; with no disp in the query, the delete
  // page reads this one.
  options.Set("Disp", "3");
  ASSERT_TRUE(Store().WriteOptions(taro, options));
  EXPECT_NE(Render("schedule_viewdelete", {}).find(">三番</FONT>"), std::string::npos);
}

// --- the actions behind the pages ------------------------------------------------------------

TEST_F(DisplayListPagesTest, SavingAListTheViewShowsAsTheUserAloneSavesHim) {
  // After switching back to the unnamed list the view shows the user alone:
  // that is what the save page offers, and what is saved.
  home.NewRequest();
  // Taro has no working-list record yet, so working list 0 falls back to taro alone, and that is
  // what gets saved.
  home.LoginAs(taro);
  home.ctx.post.Set("disp", "0");
  home.ctx.post.Set("dispname", "自分");
  ASSERT_TRUE(ScheduleAction(home.ctx, "schedule_viewsave")) << home.ctx.actionMessage;
  Record options = Store().ReadOptions(taro).value();
  // The first free saved slot is 1. The same list is also copied into working list 1, so the view
  // can switch to it at once.
  EXPECT_EQ(options.GetOr("displist1"), taro);
  EXPECT_EQ(options.GetOr("dispname1"), "自分");
  EXPECT_EQ(Store().ReadDisplayLists(taro)->GetOr("displist1"), taro);
}

TEST_F(DisplayListPagesTest, AnEmptyNameAddsNobody) {
  Record nameless;
  nameless.Set("furigana", "ななし");
  // A user with furigana but no name, which an empty search name could otherwise match.
  ASSERT_TRUE(CreateItem(RecordDir(home.ctx.userDir), nameless).has_value());
  SetWorking("0", taro);
  home.NewRequest();
  home.LoginAs(taro);
  home.ctx.post.Set("disp", "0");
  home.ctx.post.Set("addmembername", "");
  ASSERT_TRUE(ScheduleAction(home.ctx, "schedule_addmember"));
  // Working list 0 is unchanged: the empty name added no one, not even the nameless user.
  EXPECT_EQ(Store().ReadDisplayLists(taro)->GetOr("displist0"), taro);
}

// --- through the real program ---------------------------------------------------------------------

class DisplayListRequestTest : public ::testing::Test {
 protected:
  // These tests run the real program through CGI requests against an installed home, so every page
  // they render needs its template copied in first.
  void SetUp() override {
    admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    hanako = testing::AddHomeUser(home, "hanako", "鈴木花子", "すずきはなこ");
    for (const char* page : {"schedule/day.html", "schedule/viewselect.html", "schedule/view_save.html",
                             "schedule/view_delete.html", "schedule/view_modify.html"}) {
      testing::InstallTemplate(home, page);
    }
  }

  // A GET request as taro, with no posted fields.
  testing::CgiResult Get(const std::string& query) { return testing::Request(home, query, {}, taro); }

  // The address a page's first form posts to, as the browser reads it.
  static std::string FormQuery(const std::string& page) {
    // Returns an empty string when the page has no form; the search for the closing quote always
    // starts after the ACTION prefix.
    const std::string open = "<FORM ACTION=\"/cgi-bin/corvane.cgi?";
    size_t at = page.find(open);
    if (at == std::string::npos) return "";
    at += open.size();
    // If no closing quote follows, find gives npos and substr simply takes the rest of the page.
    return page.substr(at, page.find('"', at) - at);
  }

  // Reads one of taro's schedule records straight from disk: "disp" holds the working lists and
  // "option" the saved ones. A missing record reads as empty, so GetOr gives its default.
  Record Read(const std::string& name) {
    return RecordDir(home.dir() + "/data/schedule/" + taro + "/").ReadRecord(name).value_or(Record());
  }

  testing::TestHome home;
  std::string admin, taro, hanako;
};

TEST_F(DisplayListRequestTest, AListIsChosenSavedSwitchedRenamedAndDeleted) {
  // The day view starts the working list with taro alone.
  std::string day = Get("html=schedule/day&date=20010410").body;
  // The day view's chooser link starts at list 0, column 0.
  ASSERT_NE(day.find("html=schedule/viewselect&page=schedule/day&date=20010410&disp=0&col=0"), std::string::npos);

  // The chooser, users folder open: doubling the column, then changing the
  // double into hanako, is what its link asks for.
  ASSERT_TRUE(Get("html=schedule/day&date=20010410&disp=0&action=schedule_change&list=" + taro + "," + taro)
                  .body.find("</html>") != std::string::npos);
  // Column 1 of the doubled list taro,taro is the one the users folder offers to replace.
  std::string chooser = Get("html=schedule/viewselect&page=schedule/day&date=20010410&disp=0&col=1&open=u").body;
  EXPECT_EQ(chooser.find("[!&"), std::string::npos);
  // The member links call winopen, so the page must define it.
  EXPECT_NE(chooser.find("window.winopen = function (url)"), std::string::npos);
  std::string link = "html=schedule/day&date=20010410&disp=0&list=" + taro + "," + hanako + "&action=schedule_change";
  ASSERT_NE(chooser.find("winopen('/cgi-bin/corvane.cgi?" + link + "')"), std::string::npos) << chooser;
  // Following the link as a browser would makes hanako the second column, both on screen and in
  // the stored working list.
  day = Get(link).body;
  EXPECT_NE(day.find(">鈴木花子</A>"), std::string::npos);
  EXPECT_EQ(Read("disp").GetOr("displist0"), taro + "," + hanako);

  // Saved under a name: the view then shows that list selected.
  std::string save = Get("html=schedule/view_save&date=20010410&disp=0&page=schedule/day").body;
  EXPECT_NE(save.find(" [山田太郎]  [鈴木花子] "), std::string::npos);
  // Posting the save form with a name returns the day view, with the new saved list 1 selected in
  // the selector.
  day = testing::Request(home, FormQuery(save), {{"disp", "0"}, {"dispname", "二人"}}, taro).body;
  EXPECT_NE(day.find("<OPTION VALUE=\"1\" SELECTED>二人</OPTION>"), std::string::npos) << day;
  EXPECT_EQ(Read("option").GetOr("displist1"), taro + "," + hanako);

  // Renamed.
  std::string modify = Get("html=schedule/view_modify&date=20010410&disp=1").body;
  ASSERT_NE(modify.find(">二人</FONT>"), std::string::npos) << modify;
  // Renaming keeps slot 1 selected under the new name.
  day = testing::Request(home, FormQuery(modify), {{"disp", "1"}, {"dispname", "ペア"}}, taro).body;
  EXPECT_NE(day.find("<OPTION VALUE=\"1\" SELECTED>ペア</OPTION>"), std::string::npos);

  // Deleted: the list leaves the selector.
  std::string remove = Get("html=schedule/view_delete&date=20010410&disp=1").body;
  ASSERT_NE(remove.find("表示設定を削除してよろしいですか？"), std::string::npos);
  // Deleting removes the name from the selector and the dispname1 field from the options record.
  day = testing::Request(home, FormQuery(remove), {{"disp", "1"}}, taro).body;
  EXPECT_EQ(day.find("ペア</OPTION>"), std::string::npos);
  EXPECT_FALSE(Read("option").Has("dispname1"));
  // Once deleted, list 1 is refused like any unsaved list.
  EXPECT_NE(Get("html=schedule/view_delete&date=20010410&disp=1").body.find("表示設定を削除できません。"),
            std::string::npos);
}

TEST_F(DisplayListRequestTest, EightColumnsAreTheMost) {
  std::string eight = taro;
  // Taro plus seven copies of hanako makes eight entries, the full width.
  for (int i = 1; i < 8; ++i) eight += "," + hanako;
  Get("html=schedule/day&date=20010410&disp=0&action=schedule_change&list=" + eight);
  ASSERT_EQ(Read("disp").GetOr("displist0"), eight);
  // A ninth by name, or a list of nine by address, changes nothing.
  testing::Request(home, "html=schedule/day&date=20010410&disp=0&action=schedule_addmember",
                   {{"disp", "0"}, {"addmembername", "taro"}}, taro);
  // Nine entries in the address are refused whole rather than cut to eight, so the stored list
  // stays the same.
  Get("html=schedule/day&date=20010410&disp=0&action=schedule_change&list=" + eight + "," + taro);
  EXPECT_EQ(Read("disp").GetOr("displist0"), eight);
  // The doubling area of a full list leaves it as it is.
  std::string day = Get("html=schedule/day&date=20010410&disp=0").body;
  // On a full list, the area that would double a column links to the same eight entries unchanged.
  EXPECT_NE(day.find("COORDS=\"0,11,9,20\" HREF=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&disp=0&action="
                     "schedule_change&list=" + eight + "\""),
            std::string::npos);
}

}  // namespace
}  // namespace corvane
