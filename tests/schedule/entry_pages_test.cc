// The entry form and the entry page, written by their tags in-process and
// requested from the real program with the delivered templates: what each
// viewer gets, and that what the forms post is what the actions take.
#include "schedule/entry_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/groups.h"
#include "schedule/schedule.h"
#include "schedule/store.h"
#include "tests/accounts/accounts_home.h"
// The runner's code is compiled into each test program that runs requests.
#include "tests/cgi/cgi_runner.cc"

namespace corvane {
namespace {

using testing::AccountsHome;

// The text of the SELECT named `name`.
std::string Select(const std::string& page, const std::string& name) {
  // Returns the text from the exact upper-case opening tag up to, but not including, the next
  // closing tag. It returns an empty string when the tag is absent, so later searches fail instead
  // of matching elsewhere on the page. If the closing tag is missing, the npos-based length makes
  // substr run to the end of the page.
  size_t at = page.find("<SELECT NAME=\"" + name + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</SELECT>", at) - at);
}

// Each test gets a fresh home with three users and one group whose only added member is taro.
// Facility record "3" is written straight into the facility directory, and the tests reach it as
// member "e3".
class EntryPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids that AddUser returns are what the tests pass as "member" values and log in with.
    admin = home.AddUser("admin", "管理者", "かんりしゃ");
    taro = home.AddUser("taro", "山田太郎", "やまだたろう");
    hanako = home.AddUser("hanako", "鈴木花子", "すずきはなこ");
    group = home.AddGroup("営業部", "えいぎょうぶ");
    // Taro's membership is what lets him write to the "g" + group calendar in WhoMayOpenTheForm,
    // while hanako, who is not added, is refused.
    ASSERT_TRUE(AddMembership(home.ctx, group, taro));
    Record room;
    room.Set("name", "第一会議室");
    room.Set("furigana", "だいいちかいぎしつ");
    // The record is written directly under id "3", so no administrator request is needed for the
    // facility to exist; the form tests look for this name.
    ASSERT_TRUE(RecordDir(home.ctx.equipDir).WriteRecord("3", room));
  }

  // Starts a new request so that no parameters carry over from an earlier call, then logs in and
  // copies the pairs into the request's query, not its post. It runs the named tag and returns
  // only what that tag wrote.
  std::string Render(const char* tag, const std::string& user,
                     const std::vector<std::pair<const char*, std::string>>& query) {
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [name, value] : query) home.ctx.query.Set(name, value);
    ScheduleTag(home.ctx, tag);
    return home.Body();
  }

  // Every entry-page test stores on and asks for 10 April 2001. The returned serial is what the
  // "serial" parameter must carry.
  std::string AddEntry(const std::string& member, ScheduleEntry e) {
    return ScheduleStore(home.ctx).AddEntry(member, "20010410", e).value();
  }

  AccountsHome home;
  std::string admin, taro, hanako, group;
};

// --- the entry form ---------------------------------------------------------------

TEST_F(EntryPagesTest, TheFormFromThe1400RowPreselects1400To1430) {
  // "begin" counts half-hour rows from midnight. 28 is the 14:00 row, so "from" preselects 2:00pm
  // and "to" defaults one row later, 29 or 2:30pm. "page" and "disp" are carried into the form's
  // action, so the POST lands back on the view it came from.
  std::string page =
      Render("schedule_add", taro,
             {{"member", taro}, {"date", "20010410"}, {"begin", "28"}, {"page", "schedule/day"}, {"disp", "0"}});
  // The action's query comes in the order html, date, disp, action, and the form targets the main
  // frame, not the pop-up.
  EXPECT_NE(page.find("<form action=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&disp=0&action=schedule_add\""
                      " method=\"POST\" target=\"main\">\n"),
            std::string::npos);
  EXPECT_NE(page.find("<input type=\"hidden\" name=\"member\" value=\"" + taro + "\">"), std::string::npos);
  EXPECT_NE(page.find("新しい予定を入力してください"), std::string::npos);
  EXPECT_NE(page.find("山田太郎"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"TEXT\" NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\">(必須)"), std::string::npos);
  // Both the start and end times come from the same half-hour numbering.
  std::string from = Select(page, "from"), to = Select(page, "to");
  EXPECT_NE(from.find("<OPTION VALUE=\"28\" SELECTED>2:00pm"), std::string::npos) << from;
  EXPECT_NE(to.find("<OPTION VALUE=\"29\" SELECTED>2:30pm"), std::string::npos) << to;
  // The first and last "SELECTED" are at the same place, so the start list marks exactly one
  // option.
  EXPECT_EQ(from.find("SELECTED"), from.rfind("SELECTED"));
  // A timed row gives the "time" kind checked and leaves "allday" unchecked.
  EXPECT_NE(page.find("VALUE=\"time\" CHECKED>一般"), std::string::npos);
  EXPECT_EQ(page.find("VALUE=\"allday\" CHECKED"), std::string::npos);

  // The date's year and the next two, none marked; month and day marked.
  std::string year = Select(page, "year");
  // The year list offers the entry's year and the next two, with none marked. Month and day are
  // marked, and the month label here is zero-padded ("04").
  EXPECT_NE(year.find("<OPTION VALUE=\"2001\">2001</OPTION>\n<OPTION VALUE=\"2002\">2002</OPTION>\n"
                      "<OPTION VALUE=\"2003\">2003</OPTION>"),
            std::string::npos);
  EXPECT_EQ(year.find("SELECTED"), std::string::npos);
  EXPECT_NE(Select(page, "month").find("<OPTION VALUE=\"4\" SELECTED>04</OPTION>"), std::string::npos);
  EXPECT_NE(Select(page, "day").find("<OPTION VALUE=\"10\" SELECTED>10</OPTION>"), std::string::npos);

  // A new entry has no category preselected. The list runs from value 0 to at least value 10.
  std::string category = Select(page, "category");
  EXPECT_NE(category.find("<OPTION VALUE=\"0\">仕事</OPTION>\n"), std::string::npos);
  EXPECT_NE(category.find("<OPTION VALUE=\"10\">その他</OPTION>\n"), std::string::npos);
  EXPECT_EQ(category.find("SELECTED"), std::string::npos);
  // New entries default to the public choice.
  EXPECT_NE(page.find("NAME=\"open\" VALUE=\"true\" CHECKED>公開"), std::string::npos);
  EXPECT_NE(page.find("<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\"></TEXTAREA>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"button\"  VALUE=\"  OK  \" onClick=\"submitButton()\">"), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"キャンセル\" onClick=\"window.close()\">"), std::string::npos);
}

TEST_F(EntryPagesTest, TheFormFromTheAllDayRowPreselectsAllDay) {
  // "allday=true", as sent from the all-day row, switches the checked kind. No "begin" or "page"
  // is given.
  std::string page = Render("schedule_add", taro, {{"member", taro}, {"date", "20010410"}, {"allday", "true"}});
  EXPECT_NE(page.find("VALUE=\"allday\" CHECKED>終日"), std::string::npos);
  EXPECT_EQ(page.find("VALUE=\"time\" CHECKED"), std::string::npos);
  // Without "begin" the time is 08:00 to 08:30; without "page" the day view.
  EXPECT_NE(Select(page, "from").find("<OPTION VALUE=\"16\" SELECTED>"), std::string::npos);
  EXPECT_NE(Select(page, "to").find("<OPTION VALUE=\"17\" SELECTED>"), std::string::npos);
  EXPECT_NE(page.find("action=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&action=schedule_add\""),
            std::string::npos);
}

// Write access depends on the kind of member: the user's own id, another user's id, "g" + a group
// id, or "e" + a facility id. Taro may write to all of these except hanako's calendar.
TEST_F(EntryPagesTest, WhoMayOpenTheForm) {
  struct Case {
    const char* what;
    std::string member;
    bool form;
  } cases[] = {
      {"own calendar", taro, true},
      {"a colleague's calendar", hanako, false},
      {"a group of his", "g" + group, true},
      {"a facility", "e3", true},
  };
  for (const Case& c : cases) {
    std::string page = Render("schedule_add", taro, {{"member", c.member}, {"date", "20010410"}});
    // The form's action appears exactly when writing is allowed, and the refusal text appears
    // exactly when it is not.
    EXPECT_EQ(page.find("action=schedule_add") != std::string::npos, c.form) << c.what;
    bool refused = page.find("書き込みが許可されていません。") != std::string::npos;
    EXPECT_EQ(refused, !c.form) << c.what;
    if (refused) {
      EXPECT_NE(page.find("ページが開けません。"), std::string::npos);
      // The refusal page keeps a close button, since the form is opened in a pop-up window.
      EXPECT_NE(page.find("onClick=\"window.close()\""), std::string::npos) << "the box closes the pop-up";
    }
  }
  // A facility's form shows the facility's name, read from record "3".
  EXPECT_NE(Render("schedule_add", taro, {{"member", "e3"}, {"date", "20010410"}}).find("第一会議室"),
            std::string::npos);
  // Hanako is not a member of the group, so the same "g" member is refused for her. Permission
  // follows membership, not the prefix.
  EXPECT_NE(Render("schedule_add", hanako, {{"member", "g" + group}, {"date", "20010410"}})
                .find("書き込みが許可されていません。"),
            std::string::npos);
}

// Both tags must write nothing at all for each case. The cases are a missing member or date, 31
// April, a seven-digit date, a user id with no record, a path-like member and a facility id with
// no record.
TEST_F(EntryPagesTest, MissingOrMalformedParametersGiveAnEmptyPage) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> query;
  };
  std::string t = taro;
  const Case cases[] = {
      {"no member", {{"date", "20010410"}}},
      {"no date", {{"member", t}}},
      {"impossible date", {{"member", t}, {"date", "20010431"}}},
      {"short date", {{"member", t}, {"date", "2001041"}}},
      {"member without record", {{"member", "77"}, {"date", "20010410"}}},
      {"member of no form", {{"member", "../" + t}, {"date", "20010410"}}},
      {"unknown facility", {{"member", "e9"}, {"date", "20010410"}}},
  };
  // The add tag and the show tag share the same parameter checks, so each case is run through
  // both.
  for (const Case& c : cases) {
    EXPECT_EQ(Render("schedule_add", taro, c.query), "") << c.what;
    EXPECT_EQ(Render("schedule_show", taro, c.query), "") << c.what;
  }
}

// The returning page and display list are copied into the action as given, for both the week view
// and the top page.
TEST_F(EntryPagesTest, TheFormReturnsToThePageItCameFrom) {
  std::string week =
      Render("schedule_add", taro, {{"member", taro}, {"date", "20010410"}, {"page", "schedule/week"}, {"disp", "3"}});
  EXPECT_NE(week.find("action=\"/cgi-bin/corvane.cgi?html=schedule/week&date=20010410&disp=3&action=schedule_add\""),
            std::string::npos);
  std::string top = Render("schedule_add", taro, {{"member", taro}, {"date", "20010410"}, {"page", "today/index"}});
  EXPECT_NE(top.find("?html=today/index&date=20010410&action=schedule_add\""), std::string::npos);
  // A page or display list of any other shape is not written into the form.
  std::string odd =
      Render("schedule_add", taro, {{"member", taro}, {"date", "20010410"}, {"page", "x\"><script>"}, {"disp", "1\""}});
  EXPECT_NE(odd.find("?html=schedule/day&date=20010410&action=schedule_add\""), std::string::npos);
  EXPECT_EQ(odd.find("<script>"), std::string::npos);
}

// --- the entry page ----------------------------------------------------------------------

TEST_F(EntryPagesTest, WritersGetTheEditFormFilledIn) {
  // The entry runs from row 20 to row 23, that is 10:00 to 11:30. It is private, has category 3, a
  // place and two lines of contents, and its title holds quotes so that attribute escaping can be
  // checked.
  ScheduleEntry e;
  e.begin = 20;
  e.end = 23;
  e.title = "定例\"会議\"";
  e.category = 3;
  e.open = false;
  e.place = "本社";
  e.contents = "議題1\n議題2";
  std::string serial = AddEntry(taro, e);
  // Taro asks for his own entry, so he is a writer and gets the filled edit form, not the
  // read-only page.
  std::string page =
      Render("schedule_show", taro, {{"member", taro}, {"date", "20010410"}, {"serial", serial}, {"disp", "0"}});
  // The edit form posts "schedule_edit" and returns to the day view with the same date and disp.
  EXPECT_NE(page.find("<form action=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&disp=0&action=schedule_edit"
                      "\" method=\"POST\" target=\"main\">\n"),
            std::string::npos);
  // "deldate" carries the stored date separately from the year, month and day selects. "serial"
  // names the entry, and "modify=true" marks the post as an edit.
  for (const std::string& hidden :
       {"name=\"member\" value=\"" + taro + "\"", std::string("name=\"deldate\" value=\"20010410\""),
        "name=\"serial\" value=\"" + serial + "\"", std::string("name=\"modify\" value=\"true\"")}) {
    EXPECT_NE(page.find("<input type=\"hidden\" " + hidden + ">"), std::string::npos) << hidden;
  }
  // Quotes in the title become &quot; inside the VALUE attribute.
  EXPECT_NE(page.find("NAME=\"title\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"定例&quot;会議&quot;\">(必須)"),
            std::string::npos);
  // This category list uses lower-case option markup, unlike the add form, so the search text must
  // match that case. Category 3 is marked.
  EXPECT_NE(Select(page, "category").find("<option value=\"3\" selected>外出</option>\n"), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"false\" CHECKED>非公開"), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"time\" CHECKED>一般"), std::string::npos);
  // The edit form's years start one before the entry's year and mark that year. The month label
  // here is not zero-padded.
  EXPECT_NE(Select(page, "year")
                .find("<OPTION VALUE=\"2000\">2000</OPTION>\n<OPTION VALUE=\"2001\" SELECTED>2001"
                      "</OPTION>\n<OPTION VALUE=\"2002\">2002</OPTION>"),
            std::string::npos);
  EXPECT_NE(Select(page, "month").find("<OPTION VALUE=\"4\" SELECTED>4</OPTION>"), std::string::npos);
  EXPECT_NE(Select(page, "from").find("<OPTION VALUE=\"20\" SELECTED>"), std::string::npos);
  EXPECT_NE(Select(page, "to").find("<OPTION VALUE=\"23\" SELECTED>"), std::string::npos);
  EXPECT_NE(page.find("NAME=\"place\" SIZE=\"30\" MAXLENGTH=\"50\" VALUE=\"本社\">"), std::string::npos);
  EXPECT_NE(page.find("<TEXTAREA NAME=\"contents\" ROWS=\"5\" COLS=\"50\">議題1\n議題2</TEXTAREA>"), std::string::npos);
  // The three buttons call three different scripts. The request test below posts "submittype=add"
  // for the 追加 path.
  for (const char* button : {"VALUE=\"変更\" onClick=\"submitButton()\"", "VALUE=\"追加\" onClick=\"submitButton3()\"",
                             "VALUE=\"削除\" onClick=\"submitButton2()\""}) {
    EXPECT_NE(page.find(button), std::string::npos) << button;
  }
  // The edit form ends with the empty "submittype" field that its buttons submit along with the
  // form.
  EXPECT_NE(page.find("<input type=\"hidden\" name=\"submittype\">\n</form>"), std::string::npos);
  // A separate delete form follows the edit form. Searching from its start makes sure the serial
  // found belongs to the delete form, not to the edit form.
  size_t del = page.find(
      "<form action=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20010410&disp=0&action=schedule_"
      "delete&delete=true\" method=\"POST\" target=\"main\">\n");
  ASSERT_NE(del, std::string::npos);
  EXPECT_NE(page.find("name=\"serial\" value=\"" + serial + "\"", del), std::string::npos);
}

// Hanako owns one public entry and a private copy of it, each with its own serial.
TEST_F(EntryPagesTest, OthersReadAPublicEntryAndNeverSeeAPrivateOne) {
  ScheduleEntry open;
  open.begin = 20;
  open.end = 22;
  open.title = "来客";
  open.category = 1;
  std::string openSerial = AddEntry(hanako, open);
  ScheduleEntry secret = open;
  secret.title = "内緒";
  secret.open = false;
  std::string secretSerial = AddEntry(hanako, secret);

  // Taro cannot write to hanako's calendar, so he gets a form with no action and text cells
  // instead of inputs.
  std::string page = Render("schedule_show", taro, {{"member", hanako}, {"date", "20010410"}, {"serial", openSerial}});
  EXPECT_NE(page.find("<form method=\"POST\">\n"), std::string::npos);
  EXPECT_NE(page.find(">来客</FONT>"), std::string::npos);
  // The category label comes with the public mark. Rows 20 to 22 show as 10:00am to 11:00am.
  EXPECT_NE(page.find(">会議 公開</FONT>"), std::string::npos);
  EXPECT_NE(page.find(">10:00am～11:00am</FONT>"), std::string::npos);
  // The date line is written with its weekday.
  EXPECT_NE(page.find(">2001年4月10日 (火)</FONT>"), std::string::npos);
  // The empty place cell is filled with &nbsp;.
  EXPECT_NE(page.find(">&nbsp;</FONT>"), std::string::npos);
  EXPECT_NE(page.find("<INPUT TYPE=\"button\"  VALUE=\"  OK  \" onClick=\"javascript:window.close()\">\n"),
            std::string::npos);
  // A reader's page has no edit or delete action and no text inputs.
  EXPECT_EQ(page.find("schedule_edit"), std::string::npos);
  EXPECT_EQ(page.find("schedule_delete"), std::string::npos);
  EXPECT_EQ(page.find("<INPUT TYPE=\"TEXT\""), std::string::npos);
  // The hidden "submittype" field is present even on the read-only page.
  EXPECT_NE(page.find("<input type=\"hidden\" name=\"submittype\">\n"), std::string::npos);

  // A private entry gives a reader an empty body, while its owner gets the edit form. An unknown
  // serial, or no serial at all, also gives nothing.
  EXPECT_EQ(Render("schedule_show", taro, {{"member", hanako}, {"date", "20010410"}, {"serial", secretSerial}}), "");
  EXPECT_NE(Render("schedule_show", hanako, {{"member", hanako}, {"date", "20010410"}, {"serial", secretSerial}})
                .find("VALUE=\"内緒\""),
            std::string::npos);
  EXPECT_EQ(Render("schedule_show", taro, {{"member", hanako}, {"date", "20010410"}, {"serial", "9"}}), "");
  EXPECT_EQ(Render("schedule_show", taro, {{"member", hanako}, {"date", "20010410"}}), "");
}

// The entry is all-day and has no times. Its contents hold a line break and markup characters.
TEST_F(EntryPagesTest, AllDayEntriesShowTheirKind) {
  ScheduleEntry e;
  e.allday = true;
  e.title = "研修";
  e.contents = "一行目\n<二行目>";
  std::string serial = AddEntry(hanako, e);
  // The owner sees the "allday" kind checked and the "time" kind not checked.
  std::string edit = Render("schedule_show", hanako, {{"member", hanako}, {"date", "20010410"}, {"serial", serial}});
  EXPECT_NE(edit.find("VALUE=\"allday\" CHECKED>終日"), std::string::npos);
  EXPECT_EQ(edit.find("VALUE=\"time\" CHECKED"), std::string::npos);
  // A reader sees the kind as text. Line breaks become <BR> followed by a newline, and angle
  // brackets are escaped.
  std::string read = Render("schedule_show", taro, {{"member", hanako}, {"date", "20010410"}, {"serial", serial}});
  EXPECT_NE(read.find(">終日</FONT>"), std::string::npos);
  EXPECT_NE(read.find(">一行目<BR>\n&lt;二行目&gt;</FONT>"), std::string::npos);
}

// --- through the real program ---------------------------------------------------------------

class EntryRequestTest : public ::testing::Test {
 protected:
  // The real program runs against a home with two users and only the four templates these requests
  // use.
  void SetUp() override {
    admin = testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    taro = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    for (const char* page : {"schedule/day.html", "schedule/add.html", "schedule/show.html", "today/index.html"}) {
      testing::InstallTemplate(home, page);
    }
  }

  // Sends a query with no post fields. A null user sends the request without a login.
  testing::CgiResult Get(const std::string& query, std::optional<std::string> user) {
    return testing::Request(home, query, {}, std::move(user));
  }

  // The entries of taro's 10 April 2001, as stored.
  ScheduleEntries Day() {
    // Reads straight from the store with a fresh context pointed at this home, so the checks see
    // what the requests actually wrote. The install path is set before the data directories.
    RequestContext ctx;
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    return ScheduleStore(ctx).ReadDay(taro, "20010410");
  }

  testing::TestHome home;
  std::string admin, taro;
};

TEST_F(EntryRequestTest, TheCalendarPagesRenderWithTheirScripts) {
  // A show page is also asked for with serial 0 before any entry exists, and it must still render
  // completely.
  for (const std::string& query :
       {std::string("html=schedule/day&date=20010410"), "html=schedule/add&member=" + taro + "&date=20010410",
        "html=schedule/show&member=" + taro + "&date=20010410&serial=0"}) {
    std::string body = Get(query, taro).body;
    // No "Error:0" marker and no leftover "[!&" template tags may appear, and the page must reach
    // its closing tag.
    EXPECT_EQ(body.find("Error:0"), std::string::npos) << query << "\n" << body;
    EXPECT_EQ(body.find("[!&"), std::string::npos) << query;
    EXPECT_NE(body.find("</html>"), std::string::npos) << query;
    EXPECT_NE(body.find("<script type=\"text/javascript\" src=\"/corvane/images/corvane.js\"></script>\n"
                        "<script type=\"text/javascript\" src=\"/corvane/images/schedule.js\"></script>"),
              std::string::npos)
        << query;
  }
  // The day view's heading is written with the weekday.
  std::string day = Get("html=schedule/day&date=20010410", taro).body;
  EXPECT_NE(day.find("<B>2001年4月10日 (火)</B>"), std::string::npos);
  // Without a login, the day view shows only the login notice and no date heading.
  std::string nobody = Get("html=schedule/day&date=20010410", std::nullopt).body;
  EXPECT_NE(nobody.find("<p>※カレンダーを見るにはログインが必要です。</p>"), std::string::npos);
  EXPECT_EQ(nobody.find("<B>2001年4月10日"), std::string::npos);
}

TEST_F(EntryRequestTest, WhatTheFormsPostIsWhatTheActionsTake) {
  // The entry form, as the browser sends it into the main frame.
  auto added = testing::Request(home, "html=schedule/day&date=20010410&disp=0&action=schedule_add",
                                {{"member", taro},
                                 {"title", "Kickoff"},
                                 {"category", "1"},
                                 {"open", "true"},
                                 {"year", "2001"},
                                 {"month", "4"},
                                 {"day", "10"},
                                 {"addtype", "time"},
                                 {"from", "28"},
                                 {"to", "30"},
                                 {"place", ""},
                                 {"contents", ""}},
                                taro);
  // The response is the day view drawn again. The first entry of the day gets serial 0, rows 28 to
  // 30 show as 2:00pm-3:00pm, and the link opens the show page with page=schedule/day.
  EXPECT_NE(added.body.find("2:00pm-3:00pm <a href=\"javascript:winopen2('/cgi-bin/corvane.cgi?html=schedule/show&"
                            "date=20010410&disp=0&member=" +
                            taro + "&serial=0&page=schedule/day')\">Kickoff</a>"),
            std::string::npos)
      << added.body;
  // Exactly one entry is stored, so the form's fields were taken as one entry.
  ASSERT_EQ(Day().size(), 1u);

  // The entry page's edit form sent by "追加": a copy is added, the entry stays.
  std::string show = Get("html=schedule/show&member=" + taro + "&date=20010410&serial=0&disp=0", taro).body;
  ASSERT_NE(show.find("action=schedule_edit"), std::string::npos);
  // An edit post with "submittype=add" adds a new entry from the fields and leaves the original
  // entry untouched.
  testing::Request(home, "html=schedule/day&date=20010410&disp=0&action=schedule_edit",
                   {{"member", taro},
                    {"deldate", "20010410"},
                    {"serial", "0"},
                    {"modify", "true"},
                    {"title", "Kickoff 2"},
                    {"category", "1"},
                    {"open", "true"},
                    {"year", "2001"},
                    {"month", "4"},
                    {"day", "10"},
                    {"addtype", "time"},
                    {"from", "30"},
                    {"to", "32"},
                    {"submittype", "add"}},
                   taro);
  // The original entry stays first with its title. The copy is stored second with serial 1.
  ScheduleEntries day = Day();
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day[0].title, "Kickoff");
  EXPECT_EQ(day[1].title, "Kickoff 2");
  EXPECT_EQ(day[1].serial, "1");

  // The delete form.
  auto deleted = testing::Request(home, "html=schedule/day&date=20010410&disp=0&action=schedule_delete&delete=true",
                                  {{"member", taro}, {"deldate", "20010410"}, {"serial", "0"}}, taro);
  EXPECT_EQ(deleted.body.find(">Kickoff</a>"), std::string::npos);
  EXPECT_NE(deleted.body.find(">Kickoff 2</a>"), std::string::npos);
}

TEST_F(EntryRequestTest, TheTopPageShowsTodaysSchedule) {
  // Taro's option record is written directly. "1" turns on the today's-schedule section of the top
  // page, and its links carry page=today/index so they return there.
  Record options;
  options.Set("show-schedule", "1");
  ASSERT_TRUE(RecordDir(home.dir() + "/data/option/").WriteRecord(taro, options));
  std::string body = Get("html=today/index", taro).body;
  EXPECT_NE(body.find("今日のスケジュール</A>"), std::string::npos) << body;
  EXPECT_NE(body.find("&page=today/index')"), std::string::npos);
  // With the option set to "0", the section is left out of the top page entirely.
  options.Set("show-schedule", "0");
  ASSERT_TRUE(RecordDir(home.dir() + "/data/option/").WriteRecord(taro, options));
  EXPECT_EQ(Get("html=today/index", taro).body.find("今日のスケジュール"), std::string::npos);
}

}  // namespace
}  // namespace corvane
