// Tags that belong to no module: access prefixes, the word table, the top
// page's frames, the login form, the today blocks and the month calendar.
#include "pages/global_tags.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/users.h"
#include "pages/fragments.h"
#include "pages/top_page.h"
#include "pages/words.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane {
namespace {

// Set as the data key in both fixtures before any record is written or read.
const DataKey kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// Counts overlapping occurrences: each search restarts one character after the last match.
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A context over a throw-away data tree; users are written straight through
// the storage layer, and the login user is set as ResolveLoginUser leaves it.
class TagTest : public ::testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp. All data subdirectories exist before
  // SetDataDirectories derives their paths from installPath.
  void SetUp() override {
    SetDataKey(kKey);
    char tmpl[] = "/tmp/corvane-tags-XXXXXX";
    // mkdtemp rewrites the X's in tmpl in place, so tmpl then holds the created path. If it fails,
    // ASSERT ends SetUp and the test does not run.
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    ctx.installPath = dir_;
    mkdir((dir_ + "/data").c_str(), 0755);
    for (const char* d : {"user", "group", "usersgroup", "groupsuser", "option", "schedule", "todo", "memo", "field",
                          "mail", "bookmark", "equip", "board", "address"}) {
      mkdir((dir_ + "/data/" + d).c_str(), 0755);
    }
    SetDataDirectories(ctx);
    ctx.scriptUrl = "/cgi-bin/corvane.cgi";
    ctx.scriptDir = "cgi-bin";
    ctx.imageUrl = "/corvane/images";
    ctx.browserClass = "NN4+";
    // The top page reads the pagetype cookie from HTTP_COOKIE. A value left by the shell or an
    // earlier test would change which frame opens, so it is removed here and again in TearDown.
    unsetenv("HTTP_COOKIE");
  }
  void TearDown() override {
    unsetenv("HTTP_COOKIE");
    RemoveDirectoryTree(dir_);
  }

  // Writes a user record and adds its id to the user directory's id list. It also writes an option
  // record whose show-selfinfo and show-schedule values default to "1"; tests pass "0" or "2" to
  // vary them.
  void AddUser(const std::string& id, const std::string& name, const char* selfinfo = "1", const char* schedule = "1") {
    Record user;
    user.Set("account", "u" + id);
    user.Set("name", name);
    user.Set("furigana", name);
    // ASSERT in a void helper returns only from AddUser: the test is marked failed but keeps
    // running.
    ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord(id, user));
    ASSERT_TRUE(AppendId(RecordDir(ctx.userDir), id));
    Record options;
    options.Set("show-selfinfo", selfinfo);
    options.Set("show-memorialday", "1");
    options.Set("show-todo", "1");
    options.Set("show-schedule", schedule);
    ASSERT_TRUE(RecordDir(ctx.optionDir).WriteRecord(id, options));
  }
  // Marks the login as already resolved, so tags use loginUser directly. std::nullopt stands for
  // nobody logged in.
  void LoginAs(std::optional<std::string> id) {
    ctx.loginResolved = true;
    ctx.loginUser = std::move(id);
  }
  // Only the body is cleared, so headers written by earlier tags stay visible to the test.
  std::string Tag(std::string_view name) {
    ctx.out.body().clear();
    RenderTag(ctx, name);
    return ctx.out.body();
  }

  RequestContext ctx;
  std::string dir_;
};

TEST(WordTableTest, LooksUpKeyAndIndex) {
  struct Case {
    const char* tag;
    const char* word;
  };
  const Case cases[] = {
      {"todo:2", "完了"},
      {"todo:0", "TO DO"},
      {"todo:9", kWordError},
      {"todo:5", kWordError},
      {"todo:-1", kWordError},
      {"todo:", kWordError},
      {"todo", kWordError},
      {"todo:x", kWordError},
      {"nosuch:0", kWordError},
      {":0", kWordError},
      {"today:5", "■ corvane office 用のパスワードを入力してください。"},
      {"mail:33", "新規アドレス作成"},
      {"schedule:3", "1ヶ月表示"},
      {"board:29", "検索"},
      {"address:6", "名前・ふりがな・会社名・ふりがな (社名)・E-mail・Tel"},
      {"bookmark:27", "移動するURLを選んでください："},
      {"memo:7", "メモ作成"},
      {"field:0", "行き先案内板"},
      {"facilities:18", "新規施設登録"},
      {"user:13", "名前・ふりがな・パスワード・E-mail・連絡先・外出時連絡先"},
      {"group:18", "新規グループ登録"},
      {"group:19", kWordError},
  };
  for (const Case& c : cases) EXPECT_EQ(WordOfTag(c.tag), c.word) << c.tag;
}

// For each key the last valid index is count-1 and count itself must fail, which pins the exact
// number of rows in the table.
TEST(WordTableTest, RowCountsOfEveryKey) {
  const std::pair<const char*, int> rows[] = {
      {"today", 6},     {"mail", 34}, {"schedule", 9}, {"todo", 5},        {"board", 30}, {"address", 21},
      {"bookmark", 28}, {"memo", 8},  {"field", 4},    {"facilities", 19}, {"user", 22},  {"group", 19},
  };
  for (const auto& [key, count] : rows) {
    EXPECT_NE(WordOf(key, count - 1), kWordError) << key;
    EXPECT_EQ(WordOf(key, count), kWordError) << key;
  }
}

TEST_F(TagTest, WordTagWritesTheWord) {
  EXPECT_EQ(Tag("word:todo:2"), "完了");
  // An unknown word is written as the error text itself rather than an empty string.
  EXPECT_EQ(Tag("word:todo:9"), "Error at wordDecode() in ReplaceTag");
}

// The admin: prefix renders the rest of the name only when user "0" is logged in, and it may be
// repeated. For any other user, or nobody, it writes nothing, while the bare tag works for
// everyone.
TEST_F(TagTest, AdminPrefixKeepsTheRestForTheAdministratorOnly) {
  AddUser("0", "管理者");
  AddUser("5", "山田");
  struct Case {
    std::optional<std::string> login;
    const char* tag;
    const char* out;
  };
  const Case cases[] = {
      {"0", "admin:version", "v1.2"}, {"0", "admin:admin:version", "v1.2"}, {"0", "admin:userid", "0"},
      {"5", "admin:version", ""},     {"5", "admin:admin:version", ""},     {std::nullopt, "admin:version", ""},
      {"5", "version", "v1.2"},
  };
  for (const Case& c : cases) {
    LoginAs(c.login);
    EXPECT_EQ(Tag(c.tag), c.out) << c.login.value_or("-") << " " << c.tag;
  }
}

// The prefix is only a gate: for user 0 the module tag's output is unchanged, and for others it is
// empty, even though the bare tag writes a list.
TEST_F(TagTest, AdminPrefixBeforeAModuleTag) {
  AddUser("0", "管理者");
  AddUser("5", "山田");
  AddUser("6", "佐藤");
  LoginAs("0");
  std::string plain = Tag("userlist");
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(Tag("admin:userlist"), plain);
  EXPECT_EQ(Tag("admin:admin:userlist"), plain);
  LoginAs("5");
  EXPECT_FALSE(Tag("userlist").empty());
  EXPECT_EQ(Tag("admin:userlist"), "");
}

// Each module tag must give exactly what calling the module's handler directly gives.
TEST_F(TagTest, ModuleTagsGoToTheirModules) {
  AddUser("5", "山田");
  LoginAs("5");
  for (const char* tag : {"userlist", "grouplist", "optionlist"}) {
    // The direct context shares the install path, data directories, script URL and login, so any
    // difference can only come from how the name is dispatched.
    RequestContext direct;
    direct.installPath = ctx.installPath;
    SetDataDirectories(direct);
    direct.scriptUrl = ctx.scriptUrl;
    direct.loginResolved = true;
    direct.loginUser = "5";
    std::string name(tag);
    if (name.rfind("user", 0) == 0) UserTag(direct, tag);
    if (name.rfind("group", 0) == 0) GroupTag(direct, tag);
    if (name.rfind("option", 0) == 0) OptionTag(direct, tag);
    EXPECT_EQ(Tag(tag), direct.out.body()) << tag;
  }
  // Modules that are not built yet, and names that match nothing, write nothing.
  for (const char* tag : {"board_list", "todo_top", "address_list", "nosuchtag", "imode_menu"}) {
    EXPECT_EQ(Tag(tag), "") << tag;
  }
}

TEST_F(TagTest, OwnerPrefixNeedsABookmarkTagAndTheOwner) {
  AddUser("5", "山田");
  AddUser("6", "佐藤");
  // The rest of the name is rendered as a tag of its own: here "version...".
  struct Case {
    std::optional<std::string> login;
    const char* query;
    const char* tag;
    const char* out;
  };
  // Output appears only when the query's id equals the logged-in user. A different id, a missing
  // id, or no login all give nothing, as does a name without the bookmark part.
  const Case cases[] = {
      {"5", "5", "owner:version:bookmark:", "v1.2"},
      {"5", "6", "owner:version:bookmark:", ""},
      {"5", nullptr, "owner:version:bookmark:", ""},
      {std::nullopt, "5", "owner:version:bookmark:", ""},
      {"5", "5", "owner:version", ""},
  };
  for (const Case& c : cases) {
    LoginAs(c.login);
    // The query is cleared so that the id from one case does not carry into the next.
    ctx.query.Clear();
    if (c.query) ctx.query.Set("id", c.query);
    EXPECT_EQ(Tag(c.tag), c.out) << c.login.value_or("-") << " " << (c.query ? c.query : "-") << " " << c.tag;
  }
}

// userid writes the login id, or "-1" when nobody is logged in.
TEST_F(TagTest, UserIdOfTheBrowserOrTheHandset) {
  AddUser("5", "山田");
  LoginAs("5");
  EXPECT_EQ(Tag("userid"), "5");
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("userid"), "-1");
  // With the handset browser class and no id in the query, the result is still "-1".
  ctx.browserClass = "DoCoMo/1.0/N502i";
  EXPECT_EQ(Tag("userid"), "-1");
  ctx.query.Set("id", "HPIAABCD");
  // With an id in the query, that id is written back as it is.
  EXPECT_EQ(Tag("userid"), "HPIAABCD");
  ctx.query.Set("id", "\"><script>");
  // The echoed query value is HTML-escaped, so quotes and angle brackets cannot end the
  // surrounding attribute or tag.
  EXPECT_EQ(Tag("userid"), "&quot;&gt;&lt;script&gt;");
}

TEST_F(TagTest, SimpleTags) {
  ctx.actionMessage = "login 5";
  EXPECT_EQ(Tag("rootpath"), "/corvane");
  EXPECT_EQ(Tag("imagepath"), "/corvane/images");
  EXPECT_EQ(Tag("cginame"), "/cgi-bin/corvane.cgi");
  EXPECT_EQ(Tag("font"), "ＭＳ Ｐゴシック, Osaka, sans-serif");
  EXPECT_EQ(Tag("version"), "v1.2");
  // actionresult writes the action message followed by a newline.
  EXPECT_EQ(Tag("actionresult"), "login 5\n");
  DateInfo today = Today();
  EXPECT_EQ(Tag("todaysdate"), "今日は " + std::to_string(today.month) + "月" + std::to_string(today.day) + "日 (" +
                                   today.weekdayName + ") です");
}

// relay_<name> writes a hidden input carrying <name>. The posted value wins over the query value,
// even when it is empty. Values are escaped, and with neither value nothing is written.
TEST_F(TagTest, RelayPrefersThePostedValue) {
  struct Case {
    const char* posted;
    const char* query;
    const char* out;
  };
  const Case cases[] = {
      {"p", "q", "<input type=hidden name=\"mode\" value=\"p\">"},
      {nullptr, "q", "<input type=hidden name=\"mode\" value=\"q\">"},
      {"", "q", "<input type=hidden name=\"mode\" value=\"\">"},
      {"a\"b", nullptr, "<input type=hidden name=\"mode\" value=\"a&quot;b\">"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Both sources are cleared each round, because a value set in one case would otherwise stay
    // for the next.
    ctx.post.Clear();
    ctx.query.Clear();
    if (c.posted) ctx.post.Set("mode", c.posted);
    if (c.query) ctx.query.Set("mode", c.query);
    EXPECT_EQ(Tag("relay_mode"), c.out);
  }
}

// Without siteUrl, the site links and help links write nothing. With it, each link is siteUrl plus
// a fixed path.
TEST_F(TagTest, SiteLinksOnlyWithASite) {
  EXPECT_EQ(Tag("faq"), "");
  EXPECT_EQ(Tag("about"), "");
  EXPECT_EQ(Tag("contactus"), "");
  EXPECT_EQ(Tag("help:today"), "");
  ctx.config.siteUrl = "http://www.example.jp/";
  EXPECT_EQ(Tag("faq"), "<a href=\"http://www.example.jp/faq/index.html\" target=\"NEW\">FAQ</a>");
  EXPECT_EQ(Tag("about"), "<a href=\"http://www.example.jp/about/index.html\" target=\"NEW\">about corvane</a>");
  EXPECT_EQ(Tag("contactus"), "<a href=\"http://www.example.jp/contact/index.html\" target=\"NEW\">contact us</a>");
  // Unlike the other site links, the help link ends with a newline, as HelpLink writes it.
  EXPECT_EQ(Tag("help:schedule"),
            "<a href=\"http://www.example.jp/manual/Riruvo12/calendar/index.html\" target=\"NEW\">ヘルプ</a>\n");
}

// The layer is written only when adUrl is set. It is a fixed script block opened and closed by
// comment markers that differ in case.
TEST_F(TagTest, AdvertisingLayerOnlyWithAnAdvertisingServer) {
  EXPECT_EQ(Tag("ValueClick"), "");
  ctx.config.adUrl = "http://ad.example.jp/";
  std::string layer = Tag("ValueClick");
  EXPECT_EQ(layer.rfind("<!-- VC layer -->\n", 0), 0u);
  EXPECT_TRUE(Has(layer, "ValueBanner + '&t=html"));
  EXPECT_TRUE(Has(layer, "clip.width=' + IWidth + '; clip.height=' + IHeight"));
  EXPECT_EQ(layer.substr(layer.size() - 18), "<!-- vc layer -->\n");
}

// The tag puts a META Set-Cookie into the page and adds a real Set-Cookie header. Both carry the
// LoginToken of the page name and a path built from scriptDir; the header also adds HttpOnly and
// SameSite=Lax.
TEST_F(TagTest, PagetypeSetsTheCookieInThePageAndTheHeader) {
  std::string out = Tag("pagetype:schedule");
  std::string token = LoginToken("schedule");
  EXPECT_EQ(out, "<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"pagetype=" + token + ";path=/cgi-bin/;\">\n");
  bool header = false;
  // The headers are scanned rather than indexed, since only the presence of the cookie header
  // matters.
  for (const std::string& h : ctx.out.headers()) {
    header |= h == "Set-Cookie: pagetype=" + token + "; Path=/cgi-bin/; HttpOnly; SameSite=Lax";
  }
  EXPECT_TRUE(header);
}

// The SRC of the frame `name` in a frameset, without the script URL.
std::string FramePage(const std::string& frames, const std::string& name) {
  std::string start = "<FRAME NAME=\"" + name + "\" SRC=\"/cgi-bin/corvane.cgi?html=";
  size_t at = frames.find(start);
  if (at == std::string::npos) return "";
  at += start.size();
  return frames.substr(at, frames.find('"', at) - at);
}

// With nobody logged in, every frame loads a login/ page. The head frame sits above a column
// frameset holding nav and a row frameset of main and foot.
TEST_F(TagTest, TopPageForNobody) {
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("toppage"),
            "<FRAME NAME=\"head\" SRC=\"/cgi-bin/corvane.cgi?html=login/head\" SCROLLING=\"NO\" "
            "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" FRAMEBORDER=\"0\" NORESIZE>\n"
            "<FRAMESET COLS=\"111,*\" FRAMEBORDER=\"0\" BORDER=\"0\" FRAMESPACING=\"0\">\n"
            "<FRAME NAME=\"nav\" SRC=\"/cgi-bin/corvane.cgi?html=login/nav\" SCROLLING=\"NO\" "
            "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" FRAMEBORDER=\"0\" NORESIZE>\n"
            "<FRAMESET ROWS=\"*,17\" FRAMEBORDER=\"0\" BORDER=\"0\" FRAMESPACING=\"0\">\n"
            "<FRAME NAME=\"main\" SRC=\"/cgi-bin/corvane.cgi?html=login/index\" SCROLLING=\"AUTO\" "
            "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" FRAMEBORDER=\"0\" NORESIZE>\n"
            "<FRAME NAME=\"foot\" SRC=\"/cgi-bin/corvane.cgi?html=login/foot\" SCROLLING=\"NO\" "
            "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" FRAMEBORDER=\"0\" NORESIZE>\n"
            "</FRAMESET>\n</FRAMESET>\n");
  // A failed login returns with its action: the login page says so.
  ctx.query.Set("action", "login");
  // A query action of "login" adds incorrect=on to the main page. "logout" and no action leave it
  // plain.
  EXPECT_EQ(FramePage(Tag("toppage"), "main"), "login/index&incorrect=on");
  ctx.query.Set("action", "logout");
  EXPECT_EQ(FramePage(Tag("toppage"), "main"), "login/index");
}

TEST_F(TagTest, TopPageForTheAdministrator) {
  AddUser("0", "管理者");
  LoginAs("0");
  // A pagetype cookie is set to show that it has no effect on the administrator's frames.
  setenv("HTTP_COOKIE", ("pagetype=" + LoginToken("memo")).c_str(), 1);
  std::string frames = Tag("toppage");
  EXPECT_EQ(FramePage(frames, "head"), "administration/head");
  EXPECT_EQ(FramePage(frames, "nav"), "administration/nav");
  EXPECT_EQ(FramePage(frames, "main"), "administration/option/user_list_set");
  EXPECT_EQ(FramePage(frames, "foot"), "administration/foot");
}

// For a user, only the main frame follows the pagetype cookie. A missing or unknown page type
// opens today/index, and head, nav and foot stay fixed.
TEST_F(TagTest, TopPageOfAUserFollowsThePagetypeCookie) {
  AddUser("5", "山田");
  LoginAs("5");
  struct Case {
    const char* pagetype;  // nullptr: no cookie
    const char* main;
  };
  const Case cases[] = {
      {nullptr, "today/index"},
      {"today", "today/index"},
      {"option", "option/index"},
      {"schedule", "schedule/day"},
      {"todo", "todo/todo_list"},
      {"board", "board/list"},
      {"address", "address/address_list"},
      {"memo", "memo/memo_list"},
      {"bookmark", "bookmark/list"},
      {"nonsense", "today/index"},
  };
  for (const Case& c : cases) {
    if (c.pagetype) {
      // The userid entry sits beside pagetype to show that other cookies do not disturb the
      // lookup. The login itself comes from LoginAs, not from the cookie.
      setenv("HTTP_COOKIE", ("userid=x; pagetype=" + LoginToken(c.pagetype)).c_str(), 1);
    } else {
      unsetenv("HTTP_COOKIE");
    }
    std::string frames = Tag("toppage");
    EXPECT_EQ(FramePage(frames, "main"), c.main) << (c.pagetype ? c.pagetype : "-");
    EXPECT_EQ(FramePage(frames, "head"), "head");
    EXPECT_EQ(FramePage(frames, "nav"), "nav");
    EXPECT_EQ(FramePage(frames, "foot"), "foot");
    EXPECT_EQ(Count(frames, "<FRAME "), 4u);
  }
  // A cookie that is not a token at all counts as no cookie.
  setenv("HTTP_COOKIE", "pagetype=memo", 1);
  EXPECT_EQ(FramePage(Tag("toppage"), "main"), "today/index");
}

// Both mail page types end with a ten-character date value. The list page's value must be all
// digits.
TEST(MainPageTest, MailPagesCarryAStamp) {
  std::string index = MainPageOfPagetype("mailindex");
  ASSERT_EQ(index.size(), std::string("mail/index&date=").size() + 10);
  EXPECT_EQ(index.rfind("mail/index&date=", 0), 0u);
  std::string list = MainPageOfPagetype("maillist");
  const std::string prefix = "mail/mail_list&folder=1&action=mailsendreceive&date=";
  ASSERT_EQ(list.size(), prefix.size() + 10);
  EXPECT_EQ(list.rfind(prefix, 0), 0u);
  EXPECT_EQ(list.find_first_not_of("0123456789", prefix.size()), std::string::npos);
}

// The form posts the login action to the top window, with account and password fields limited to
// 20 and 10 characters.
TEST_F(TagTest, LoginFormPostsToTheTopWindow) {
  std::string form = Tag("loginform");
  EXPECT_TRUE(Has(form,
                  "<form method=\"POST\" action=\"/cgi-bin/corvane.cgi?html=index&action=login\" "
                  "target=\"_top\">\n"));
  EXPECT_TRUE(Has(form,
                  "Name:</FONT></TD>\n<TD><INPUT TYPE=\"TEXT\" SIZE=\"25\" NAME=\"account\" VALUE=\"\" "
                  "MAXLENGTH=\"20\">"));
  EXPECT_TRUE(Has(form,
                  "Password:</FONT></TD>\n<TD><INPUT TYPE=\"PASSWORD\" SIZE=\"15\" NAME=\"password\" "
                  "VALUE=\"\" MAXLENGTH=\"10\">"));
  EXPECT_TRUE(Has(form, "FACE=\"Arial, Helvetica, sans-serif\""));
  EXPECT_TRUE(Has(form, "VALUE=\"ログイン\""));
  EXPECT_TRUE(Has(form, "VALUE=\"クリア\""));
  EXPECT_FALSE(Has(form, "※パスワードが違います"));
  EXPECT_EQ(form.substr(form.size() - 17), "</FORM>\n</TABLE>\n");
  // With incorrect=on, the warning is added after the form closes and before the table closes.
  ctx.query.Set("incorrect", "on");
  form = Tag("loginform");
  EXPECT_TRUE(Has(form, "<FONT SIZE=\"1\" COLOR=\"#ff3300\">※パスワードが違います</FONT>"));
  EXPECT_LT(form.find("</FORM>"), form.find("※パスワードが違います"));
  EXPECT_EQ(form.substr(form.size() - 9), "</TABLE>\n");
}

// The bar appears for show-selfinfo "1" and "2" but not for "0". It links to the user edit page,
// logoff and the away page, and ends with a spacer row.
TEST_F(TagTest, UserBarFollowsTheOption) {
  AddUser("5", "山田", "1");
  AddUser("6", "佐藤", "0");
  AddUser("7", "鈴木", "2");
  LoginAs("5");
  std::string bar = Tag("myinfo");
  EXPECT_TRUE(Has(bar, "<TR BGCOLOR=\"#ACC1FF\">"));
  EXPECT_TRUE(Has(bar, "■ <A HREF=\"/cgi-bin/corvane.cgi?html=option/user_edit\">"));
  EXPECT_TRUE(Has(bar, "山田"));
  EXPECT_TRUE(Has(bar, "<A HREF=\"/cgi-bin/corvane.cgi?html=index&action=logout\" TARGET=\"_top\">【ログオフ】</A>"));
  EXPECT_TRUE(Has(bar, "<A HREF=\"/cgi-bin/corvane.cgi?html=field/field_regist\">【外出】</A>"));
  const std::string spacer = "<TR><TD>&nbsp;</TD></TR>\n";
  EXPECT_EQ(bar.substr(bar.size() - spacer.size()), spacer);
  LoginAs("6");
  EXPECT_EQ(Tag("myinfo"), "");
  LoginAs("7");
  EXPECT_TRUE(Has(Tag("myinfo"), "鈴木"));
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("myinfo"), "");
  // A user without an option record sees no bar.
  ASSERT_EQ(RecordDir(ctx.optionDir).DeleteRecordFile("5"), 0);
  LoginAs("5");
  EXPECT_EQ(Tag("myinfo"), "");
}

// The tag's visible effect checked here is on the query: it sets scheduletop=on only when the
// logged-in user's show-schedule is "1".
TEST_F(TagTest, TopCalendarAsksForTheTopPageScheduleOnlyWhenSwitchedOn) {
  AddUser("5", "山田", "1", "1");
  AddUser("6", "佐藤", "1", "0");
  LoginAs("6");
  Tag("topcalendar");
  EXPECT_FALSE(ctx.query.Has("scheduletop"));
  LoginAs(std::nullopt);
  Tag("topcalendar");
  EXPECT_FALSE(ctx.query.Has("scheduletop"));
  LoginAs("5");
  Tag("topcalendar");
  EXPECT_EQ(ctx.query.GetOr("scheduletop"), "on");
}

TEST_F(TagTest, MemorialDaysNeedALoginUser) {
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("mdays"), "");
}

// myname and header write nothing without a login.
TEST_F(TagTest, MyNameAndHeader) {
  AddUser("5", "山田");
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("myname"), "");
  EXPECT_EQ(Tag("header:today:0"), "");
  LoginAs("5");
  EXPECT_EQ(Tag("myname"), "山田");

  // With a second key:index pair, the title shows the second word set between hyphens after the
  // first, as in "今日の動き-オプション-".
  std::string header = Tag("header:today:0:today:2");
  EXPECT_TRUE(Has(header, "<B>今日の動き-オプション-</B>"));
  EXPECT_TRUE(Has(header, "<FONT COLOR=\"#0023A3\">山田</FONT>"));
  DateInfo today = Today();
  EXPECT_TRUE(Has(header, "今日は" + DateText(today.year, today.month, today.day, today.weekdayName) + "です"));
  EXPECT_TRUE(Has(header, "ALT=\"Corvane office\""));
  // No advertising server and no site: no banner, no counter, no site link.
  EXPECT_FALSE(Has(header, "ad0"));
  EXPECT_FALSE(Has(header, "1pix.gif"));
  EXPECT_FALSE(Has(header, "TARGET=\"new\""));
  EXPECT_TRUE(Has(Tag("header:today:0"), "<B>今日の動き</B>"));
  // A bad index puts the word-table error text in the title instead of dropping the header.
  EXPECT_TRUE(Has(Tag("header:today:9"), "<B>Error at wordDecode() in ReplaceTag</B>"));

  ctx.config.adUrl = "http://ad.example.jp/";
  ctx.config.siteUrl = "http://www.example.jp/";
  // With both servers set, the header gets a counter pixel from the ad server, a banner and a logo
  // link to the site.
  header = Tag("header:schedule:0");
  EXPECT_TRUE(Has(header, "<IMG SRC=\"http://ad.example.jp/vi12/1pix.gif\""));
  const std::string link = "<A HREF=\"http://ad.example.jp/of12/ad";
  size_t banner = header.find(link);
  ASSERT_NE(banner, std::string::npos);
  // The three characters after "ad" are the banner number. The image name repeats that number
  // zero-padded to three digits, e.g. 7 gives "ad007.gif".
  int number = std::atoi(header.substr(banner + link.size(), 3).c_str());
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 50);
  char image[64];
  std::snprintf(image, sizeof image, "of12/images/ad%.3d.gif\" WIDTH=\"468\" HEIGHT=\"60\" ALT=\"AD\"", number);
  EXPECT_TRUE(Has(header, image));
  EXPECT_TRUE(Has(header,
                  "<A HREF=\"http://www.example.jp/\" TARGET=\"new\"><IMG SRC=\"/corvane/images/"
                  "logo_corvane_office.gif\""));
}

// The header and day rows of a navigation calendar.
struct Calendar {
  std::string text;
  // Returns the (n+1)th row with the week-row background, up to its </TR>. The search starts at
  // offset 1, and an empty string means there are fewer rows.
  std::string Row(size_t n) const {
    size_t at = 0;
    for (size_t i = 0; i <= n; i++) {
      at = text.find("<TR BGCOLOR=\"#0023A5\">", at + 1);
      if (at == std::string::npos) return "";
    }
    return text.substr(at, text.find("</TR>", at) - at);
  }
  size_t Rows() const { return Count(text, "<TR BGCOLOR=\"#0023A5\">"); }
};

// Back and forward arrows move by one month and roll the year over at December. The title links to
// the month view, and each day links to its day view in the main frame.
TEST_F(TagTest, NavigationCalendarPagesThroughTheMonths) {
  AddUser("5", "山田");
  LoginAs("5");
  ctx.query.Set("year", "2001");
  ctx.query.Set("month", "12");
  Calendar dec{Tag("todayscalendar")};
  EXPECT_TRUE(Has(dec.text,
                  "<A HREF=\"/cgi-bin/corvane.cgi?html=nav&year=2002&month=1\" TARGET=\"nav\">"
                  "<IMG SRC=\"/corvane/images/forward.gif\" BORDER=\"0\" ALT=\"2002/1\"></A>"));
  EXPECT_TRUE(Has(dec.text,
                  "<A HREF=\"/cgi-bin/corvane.cgi?html=nav&year=2001&month=11\" TARGET=\"nav\">"
                  "<IMG SRC=\"/corvane/images/back.gif\" BORDER=\"0\" ALT=\"2001/11\"></A>"));
  EXPECT_TRUE(Has(dec.text, ">2001/12<"));
  EXPECT_TRUE(Has(dec.text, "html=schedule/month&date=200112"));
  EXPECT_TRUE(Has(dec.text, "<TABLE WIDTH=\"104\""));
  EXPECT_TRUE(Has(dec.text, "<TR BGCOLOR=\"#FFFFFF\">"));
  // 1 December 2001 was a Saturday: the first row shows 25 to 30 November.
  EXPECT_EQ(dec.Rows(), 6u);
  // Weeks start on Sunday. The six light cells are 25 to 30 November, before Saturday 1 December.
  EXPECT_EQ(Count(dec.Row(0), "COLOR=\"#ACC1FF\""), 6u);
  EXPECT_TRUE(Has(dec.Row(0), ">25</FONT>"));
  EXPECT_TRUE(Has(dec.Row(0), "<A HREF=\"/cgi-bin/corvane.cgi?html=schedule/day&date=20011201\" TARGET=\"main\">"));
  EXPECT_TRUE(Has(dec.Row(5), "date=20011231"));
  // The last row holds 30 and 31 December, then 1 to 5 January in the light color.
  EXPECT_EQ(Count(dec.Row(5), "COLOR=\"#ACC1FF\""), 5u);
  EXPECT_FALSE(Has(dec.text, "#F99900"));  // not the current month

  ctx.query.Set("year", "2002");
  ctx.query.Set("month", "1");
  // January's back arrow goes to December of the year before.
  EXPECT_TRUE(Has(Tag("todayscalendar"), "html=nav&year=2001&month=12\""));

  // February 2009 starts on a Sunday and ends on a Saturday: four rows.
  ctx.query.Set("year", "2009");
  ctx.query.Set("month", "2");
  Calendar feb{Tag("todayscalendar")};
  EXPECT_EQ(feb.Rows(), 4u);
  // No light cells: February 2009 has no days of other months in its rows.
  EXPECT_FALSE(Has(feb.text, "#ACC1FF"));
}

// Only years 1980 to 2037 and months 1 to 12 are shown. Anything else, including non-numbers and
// an empty month, writes nothing.
TEST_F(TagTest, NavigationCalendarRefusesYearsOutOfRange) {
  AddUser("5", "山田");
  LoginAs("5");
  struct Case {
    const char* year;
    const char* month;
    bool writes;
  };
  const Case cases[] = {
      {"1979", "12", false}, {"1980", "1", true},   {"2037", "12", true}, {"2038", "1", false},
      {"2001", "0", false},  {"2001", "13", false}, {"x", "1", false},    {"2001", "", false},
  };
  for (const Case& c : cases) {
    ctx.query.Set("year", c.year);
    ctx.query.Set("month", c.month);
    EXPECT_EQ(!Tag("todayscalendar").empty(), c.writes) << c.year << "/" << c.month;
  }
  // Only one of the two: the current month.
  ctx.query.Clear();
  ctx.query.Set("year", "1979");
  DateInfo today = Today();
  Calendar now{Tag("todayscalendar")};
  EXPECT_TRUE(Has(now.text, ">" + std::to_string(today.year) + "/" + std::to_string(today.month) + "<"));
  // Exactly one cell, today's, carries the highlight color.
  EXPECT_EQ(Count(now.text, "BGCOLOR=\"#F99900\""), 1u);
  char link[64];
  // %.4d%.2d%.2d zero-pads the date, e.g. year 2001, month 1, day 5 gives "20010105".
  std::snprintf(link, sizeof link, "date=%.4d%.2d%.2d\" TARGET=\"main\"><FONT SIZE=\"1\" COLOR=\"#FFFFFF\">%d<",
                today.year, today.month, today.day, today.day);
  EXPECT_TRUE(Has(now.text, std::string("<TD ALIGN=\"CENTER\" BGCOLOR=\"#F99900\"><A HREF=\"/cgi-bin/corvane.cgi?"
                                        "html=schedule/day&") +
                                link));
  // Without a login the calendar is empty even for the current month.
  LoginAs(std::nullopt);
  EXPECT_EQ(Tag("todayscalendar"), "");
}

// The real program: the top page through the request flow.
class TopPageRequestTest : public ::testing::Test {
 protected:
  // The top.html template wraps the toppage tag, so a request for html=top goes through the whole
  // CGI flow.
  void SetUp() override {
    SetDataKey(kKey);
    home.AddTemplate("top.html", "<FRAMESET ROWS=\"56,*\">\n[!& toppage]\n</FRAMESET>\n");
    RequestContext ctx;
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    Record user;
    user.Set("account", "yamada");
    user.Set("password", "secret");
    user.Set("name", "山田");
    user.Set("furigana", "やまだ");
    for (const char* id : {"0", "1"}) {
      ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord(id, user));
      ASSERT_TRUE(AppendId(RecordDir(ctx.userDir), id));
      // The account is changed after the first write, so id 0 is stored as "yamada" and id 1 as
      // "tanaka", both with the same password.
      user.Set("account", "tanaka");
    }
  }
  testing::TestHome home;
};

TEST_F(TopPageRequestTest, FramesFollowTheLogin) {
  auto env = home.Env("html=top");
  EXPECT_TRUE(Has(testing::RunCgi(env).body, "?html=login/index\" SCROLLING=\"AUTO\""));

  // Here the token wraps the bare id "1", and the stored record has no loginkey field.
  env["HTTP_COOKIE"] = "userid=" + LoginToken("1") + "; pagetype=" + LoginToken("memo");
  std::string body = testing::RunCgi(env).body;
  EXPECT_TRUE(Has(body, "<FRAME NAME=\"main\" SRC=\"/cgi-bin/corvane.cgi?html=memo/memo_list\""));
  EXPECT_TRUE(Has(body, "<FRAME NAME=\"nav\" SRC=\"/cgi-bin/corvane.cgi?html=nav\""));

  // Id 0 without a pagetype cookie opens the administrator's main page.
  env["HTTP_COOKIE"] = "userid=" + LoginToken("0");
  EXPECT_TRUE(Has(testing::RunCgi(env).body, "?html=administration/option/user_list_set\""));

  // A cookie of a user who is not listed opens the login page.
  env["HTTP_COOKIE"] = "userid=" + LoginToken("7");
  EXPECT_TRUE(Has(testing::RunCgi(env).body, "?html=login/index\""));
}

TEST_F(TopPageRequestTest, AFailedLoginShowsTheLoginPageWithItsMessage) {
  // The login request is a form POST to the top page, so the outcome shows in the frames and
  // headers.
  auto env = home.Env("html=top&action=login");
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  std::string body = "account=tanaka&password=wrong";
  // The body is read by CONTENT_LENGTH, so the length is reset whenever the body changes.
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  testing::CgiResult r = testing::RunCgi(env, body);
  EXPECT_TRUE(Has(r.body, "<FRAME NAME=\"main\" SRC=\"/cgi-bin/corvane.cgi?html=login/index&incorrect=on\""));
  // A failed login sets no cookie at all.
  EXPECT_FALSE(Has(r.headers, "Set-Cookie"));

  body = "account=tanaka&password=secret";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  r = testing::RunCgi(env, body);
  EXPECT_TRUE(Has(r.body, "<FRAME NAME=\"main\" SRC=\"/cgi-bin/corvane.cgi?html=today/index\""));
  // The cookie carries the id and the login key the user got at this login.
  std::string key = RecordDir(home.dir() + "/data/user/").ReadRecord("1")->GetOr("loginkey");
  ASSERT_EQ(key.size(), 16u);
  EXPECT_TRUE(Has(r.headers, "Set-Cookie: userid=" + LoginToken("1." + key)));
}

}  // namespace
}  // namespace corvane
