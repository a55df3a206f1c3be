// Login, logout and action routing through the real program.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane::testing {
namespace {

// SetUp passes this to SetDataKey before any user or token exists, so tokens built here with
// LoginToken decipher in the program that RunCgi starts. The forged-cookie test switches to
// another key briefly and must restore this one before making further tokens.
const DataKey kHomeKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};  // TestHome's key
// User agent sent with handset requests. With it, the login result travels in the page as a hidden
// id field instead of in cookies, as HandsetLoginCarriesTheTokenInId checks.
const char kDocomo[] = "DoCoMo/2.0 P903i(c100;TB;W24H12)";

// Splits at newlines with getline, so a trailing newline adds no empty last line. A carriage
// return before a newline stays at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps, in order, the header lines that start with the name followed directly by a colon. Because
// rfind at position 0 can only match at the start, "X-Set-Cookie:" is not counted, and the match
// is case-sensitive.
std::vector<std::string> HeadersNamed(const CgiResult& r, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(r.headers)) {
    if (line.rfind(name + ":", 0) == 0) found.push_back(line);
  }
  return found;
}

// Counts overlapping matches too, since each search resumes one character after the last hit:
// Count("aaa", "aa") is 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Each test gets a fresh TestHome holding three users and three templates. Ids come from creation
// order, and several expectations depend on that order.
class LoginRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataKey(kHomeKey);
    // The same user directory the program reads accounts from, so users added here can log in
    // through RunCgi.
    users = std::make_unique<RecordDir>(home.dir() + "/data/user/");
    // Created first so it gets id "0", which LoginTakesOverFromAnotherUsersCookie expects to see
    // as "login 0".
    AddUser("admin", HashPassword("kanri"));
    taro = AddUser("taro", HashPassword("Pass1"));
    // Stored unhashed, so OldPlainPasswordLogsInAndIsHashed can watch the first login replace it.
    hana = AddUser("hana", "oldplain");  // a password from older data
    // Prints the action result, then the resolved user id, then the retry field on its own line. A
    // tag with nothing to show prints nothing, which gives bodies like "result=\nuser=-1\n\n" when
    // nobody is logged in.
    home.AddTemplate("who.html", "result=[!& actionresult]user=[!& userid]\n[!& relay_retry]\n");
    home.AddTemplate("index.html", "top user=[!& userid]\n");
    // The page a failed handset login is sent to, whichever page the request named.
    home.AddTemplate("imode/index.html", "imode menu [!& relay_retry]\n");
  }

  // Returns the id CreateItem hands out. ADeletedUsersCookieDoesNotLogInTheNextUserOfHisId shows
  // that a freed id is handed out again.
  std::string AddUser(const std::string& account, const std::string& password) {
    Record r;
    r.Set("account", account);
    r.Set("password", password);
    r.Set("name", account);
    r.Set("furigana", account);
    return *CreateItem(*users, r);
  }

  // The token a login hands out: the id and the login key the user was
  // given at his first login.
  std::string TokenOf(const std::string& id) {
    // GetOr yields a default when the field is missing, so for a user who never logged in the size
    // check fails and the token is built with an empty key.
    std::string key = users->ReadRecord(id)->GetOr("loginkey");
    EXPECT_EQ(key.size(), 16u) << "no login key for " << id;
    // The cookie value enciphers "id.key". The key ties the cookie to this record, so a later user
    // given the same id is not matched by it.
    return LoginToken(id + "." + key);
  }

  CgiResult Post(const std::string& query, const std::string& body, const std::string& cookie = "",
                 const std::string& agent = "") {
    // The body goes to RunCgi with CONTENT_LENGTH set to its byte count and a form content type,
    // so the program parses it as posted fields.
    auto env = home.Env(query);
    env["REQUEST_METHOD"] = "POST";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    // An empty cookie or agent leaves the variable out entirely, so the program sees a request
    // with no cookies rather than an empty one.
    if (!cookie.empty()) env["HTTP_COOKIE"] = cookie;
    if (!agent.empty()) env["HTTP_USER_AGENT"] = agent;
    return RunCgi(env, body);
  }
  CgiResult Get(const std::string& query, const std::string& cookie = "", const std::string& agent = "") {
    auto env = home.Env(query);
    if (!cookie.empty()) env["HTTP_COOKIE"] = cookie;
    if (!agent.empty()) env["HTTP_USER_AGENT"] = agent;
    return RunCgi(env);
  }

  TestHome home;
  std::unique_ptr<RecordDir> users;
  std::string taro, hana;
};

TEST_F(LoginRequestTest, GoodLoginSetsTheCookieAndShowsTheUser) {
  CgiResult r = Post("html=who&action=login", "account=taro&password=Pass1");
  EXPECT_EQ(r.status, 0);
  std::string token = TokenOf(taro);
  // Exactly one header, with the path taken from the script directory and HttpOnly and SameSite
  // appended.
  EXPECT_EQ(HeadersNamed(r, "Set-Cookie"),
            std::vector<std::string>{"Set-Cookie: userid=" + token + "; Path=/cgi-bin/; HttpOnly; SameSite=Lax"});
  // The same cookie is also written into the body as a META line ahead of the page, so the page
  // text follows it.
  EXPECT_EQ(r.body, "<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"userid=" + token + ";path=/cgi-bin/;\">\n" +
                        "result=login " + taro + "\nuser=" + taro + "\n\n");

  // Later requests are that user through the cookie alone.
  r = Get("html=who", "userid=" + token);
  // With no action the result tag is empty; the user comes from the cookie alone, and no new
  // cookie is issued.
  EXPECT_EQ(r.body, "result=\nuser=" + taro + "\n\n");
  EXPECT_TRUE(HeadersNamed(r, "Set-Cookie").empty());
}

TEST_F(LoginRequestTest, FailedLoginsStillRenderThePageWithRetry) {
  struct Case {
    const char* body;
    const char* retry;
  };
  // "fail" when both fields are filled but no account matches, with account and password compared
  // case-sensitively. "-" when either field is empty or missing, so no login was tried.
  const Case cases[] = {
      {"account=taro&password=pass1", "fail"},   // letter case of the password
      {"account=Taro&password=Pass1", "fail"},   // letter case of the account
      {"account=taro&password=Pass", "fail"},
      {"account=nobody&password=Pass1", "fail"},
      {"account=taro&password=", "-"},
      {"account=&password=Pass1", "-"},
      {"password=Pass1", "-"},
      {"account=taro", "-"},
      {"", "-"},
  };
  for (const Case& c : cases) {
    CgiResult r = Post("html=who&action=login", c.body);
    // user=-1 means nobody was resolved, and the page is still rendered with the retry field.
    EXPECT_EQ(r.body, std::string("result=incorrect\nuser=-1\n<input type=hidden name=\"retry\" value=\"") + c.retry +
                          "\">\n")
        << c.body;
    EXPECT_TRUE(HeadersNamed(r, "Set-Cookie").empty()) << c.body;
  }
}

TEST_F(LoginRequestTest, NoUsersAtAllIsAWrongLogin) {
  // Deleting the serial list leaves the user records in place but lists none, so the account
  // search finds nothing and reports a wrong login with "fail".
  users->DeleteRecordFile("serial", "def");
  CgiResult r = Post("html=who&action=login", "account=taro&password=Pass1");
  EXPECT_NE(r.body.find("result=incorrect\n"), std::string::npos);
  EXPECT_NE(r.body.find("value=\"fail\""), std::string::npos);
}

TEST_F(LoginRequestTest, OldPlainPasswordLogsInAndIsHashed) {
  CgiResult r = Post("html=who&action=login", "account=hana&password=oldplain");
  EXPECT_NE(r.body.find("result=login " + hana + "\n"), std::string::npos);
  std::string stored = users->ReadRecord(hana)->GetOr("password");
  // After the first successful login the stored plain password has become a hash. The second login
  // passes by checking against that hash.
  EXPECT_TRUE(IsPasswordHash(stored));
  r = Post("html=who&action=login", "account=hana&password=oldplain");
  EXPECT_NE(r.body.find("result=login " + hana + "\n"), std::string::npos);
}

TEST_F(LoginRequestTest, LoginTakesOverFromAnotherUsersCookie) {
  // A correct account and password win over the cookie that names taro; "0" is admin's id.
  CgiResult r = Post("html=who&action=login", "account=admin&password=kanri", "userid=" + LoginToken(taro));
  EXPECT_NE(r.body.find("result=login 0\nuser=0\n"), std::string::npos);
  // A failed attempt leaves the request to the cookie it carried.
  r = Post("html=who&action=login", "account=admin&password=wrong", "userid=" + LoginToken(taro));
  // When the login fails, the cookie's user still counts, so the user line shows taro while the
  // result is incorrect.
  EXPECT_NE(r.body.find("result=incorrect\nuser=" + taro + "\n"), std::string::npos);
}

TEST_F(LoginRequestTest, LogoutExpiresEveryCookieAndResolvesNobody) {
  // Two enciphered cookies and one plain one; logout expires each by name, whatever its value.
  std::string cookie = "userid=" + LoginToken(taro) + "; pagetype=" + LoginToken("memo") + "; other=1";
  CgiResult r = Get("html=who&action=logout", cookie);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> expected;
  // Expected headers follow the order of the cookies in the request.
  for (const char* name : {"userid", "pagetype", "other"}) {
    expected.push_back(std::string("Set-Cookie: ") + name +
                       "=; Path=/cgi-bin/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Lax");
  }
  EXPECT_EQ(HeadersNamed(r, "Set-Cookie"), expected);
  // One META line per cookie.
  EXPECT_EQ(Count(r.body, "<META HTTP-EQUIV=\"Set-Cookie\""), 3u);
  // The META line keeps each piece as received, including the space after "; ", and uses a
  // different expiry date than the header.
  EXPECT_NE(r.body.find("<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\" other=1;expires=Thu, 1-Jan-1980 00:00:00 "
                        "GMT;path=/cgi-bin/;\">\n"),
            std::string::npos);
  // Logout resolves nobody, even though the request carried taro's cookie.
  EXPECT_NE(r.body.find("result=logout\nuser=-1\n"), std::string::npos);

  // Without cookies there is nothing to expire.
  r = Get("html=who&action=logout");
  // No cookies: no headers and no META lines, and the retry line stays empty.
  EXPECT_EQ(r.body, "result=logout\nuser=-1\n\n");
  EXPECT_TRUE(HeadersNamed(r, "Set-Cookie").empty());
}

TEST_F(LoginRequestTest, CookiesThatNameNoExistingUserAreLoggedOut) {
  std::string gone = AddUser("gone", "x");
  std::string unlisted = AddUser("unlisted", "x");
  // "gone" stays in the serial list but its record is removed.
  users->DeleteRecordFile(gone);
  std::string forgedUnderOtherKey;
  {
    // A token made under another key; the home key is restored at once so the LoginToken calls
    // below match the program's key.
    SetDataKey({9, 9, 9, 9, 9, 9, 9, 9});
    forgedUnderOtherKey = LoginToken("0");
    SetDataKey(kHomeKey);
  }
  // Takes "unlisted" out of the serial list while keeping its record, so the record exists but the
  // id is not listed.
  Record list = *users->ReadRecord("serial", "def");
  list.Set("serialno", ListRemove(list.GetOr("serialno"), unlisted));
  users->WriteRecord("serial", list, "def");

  // Each case must resolve nobody: wrong key, deleted record, unlisted id, a path-like id, text
  // that is no token, an empty value, a name without '=', and a longer name that ends in "userid".
  const std::string cookies[] = {
      "userid=" + forgedUnderOtherKey,
      "userid=" + LoginToken(gone),
      "userid=" + LoginToken(unlisted),
      "userid=" + LoginToken("../user/0"),
      "userid=ZZZZ",
      "userid=",
      "userid",
      "xuserid=" + LoginToken("0"),
  };
  for (const std::string& cookie : cookies) {
    CgiResult r = Get("html=who", cookie);
    EXPECT_EQ(r.body, "result=\nuser=-1\n\n") << cookie;
  }
  // The real cookie after a look-alike still counts.
  CgiResult r = Get("html=who", "xuserid=" + LoginToken("0") + "; userid=" + LoginToken(taro));
  EXPECT_EQ(r.body, "result=\nuser=" + taro + "\n\n");
}

TEST_F(LoginRequestTest, ADeletedUsersCookieDoesNotLogInTheNextUserOfHisId) {
  std::string id = AddUser("leaver", HashPassword("pw-1"));
  // The login gives leaver a login key, which TokenOf then puts into the cookie.
  CgiResult r = Post("html=who&action=login", "account=leaver&password=pw-1");
  std::string cookie = "userid=" + TokenOf(id);
  EXPECT_EQ(Get("html=who", cookie).body, "result=\nuser=" + id + "\n\n");

  // He is deleted; a new user gets his id back.
  ASSERT_EQ(RemoveItem(*users, id), 1);
  EXPECT_EQ(AddUser("newcomer", HashPassword("pw-2")), id);
  // The newcomer has the same id, but the old cookie carries leaver's key, so nobody is resolved.
  EXPECT_EQ(Get("html=who", cookie).body, "result=\nuser=-1\n\n");

  // Still nobody once the newcomer has logged in and got his own key; the
  // newcomer's own cookie works.
  r = Post("html=who&action=login", "account=newcomer&password=pw-2");
  EXPECT_EQ(Get("html=who", cookie).body, "result=\nuser=-1\n\n");
  EXPECT_EQ(Get("html=who", "userid=" + TokenOf(id)).body, "result=\nuser=" + id + "\n\n");
}

TEST_F(LoginRequestTest, HandsetLoginCarriesTheTokenInId) {
  // For handsets the userid tag prints the token rather than the bare id, and relay_id prints it
  // as a hidden id field.
  home.AddTemplate("imode/menu.html", "menu [!& relay_id] user=[!& userid] [!& actionresult]");
  CgiResult r = Post("html=imode/menu&action=login", "account=taro&password=Pass1", "", kDocomo);
  EXPECT_TRUE(HeadersNamed(r, "Set-Cookie").empty());
  EXPECT_EQ(Count(r.body, "<META"), 0u);
  std::string token = TokenOf(taro);
  EXPECT_EQ(r.body, "menu <input type=hidden name=\"id\" value=\"" + token + "\"> user=" + token + " login " + taro +
                        "\n\n");

  // A failed handset login is sent to the menu page with `retry`.
  r = Post("html=imode/menu&action=login", "account=taro&password=x", "", kDocomo);
  // The failed login renders imode/index.html instead of the requested menu page.
  EXPECT_EQ(r.body, "imode menu <input type=hidden name=\"retry\" value=\"fail\">\n");

  // A handset logout sets no cookies.
  r = Get("html=imode/menu&action=logout", "userid=" + token, kDocomo);
  EXPECT_TRUE(HeadersNamed(r, "Set-Cookie").empty());
  EXPECT_EQ(Count(r.body, "<META"), 0u);
  EXPECT_NE(r.body.find("logout"), std::string::npos);
}

TEST_F(LoginRequestTest, ActionsGoToTheModuleOfTheirPrefix) {
  // Nobody is logged in, so the users module refuses with its own text.
  CgiResult r = Post("html=who&action=userregist", "account=x");
  EXPECT_NE(r.body.find("Error:03"), std::string::npos);
  EXPECT_NE(r.body.find("<p>※登録には、管理者権限が必要です。</p>"), std::string::npos);

  // Modules not in this build, and names that belong to no module, do nothing.
  for (const char* action : {"xyz", "bookmarkx", "boardwrite", "todo_add", "memoregist", "logi"}) {
    r = Get(std::string("html=who&action=") + action);
    EXPECT_EQ(r.body, "result=\nuser=-1\n\n") << action;
  }
  // The calendar, whereabouts and mail modules answer for their prefixes: without a login
  // they refuse.
  for (const char* action : {"schedule_add", "mailsendreceive", "fieldregist"}) {
    r = Get(std::string("html=who&action=") + action);
    EXPECT_NE(r.body.find("Error:03"), std::string::npos) << action;
  }
  // Every name that begins with "login" or "logout" is the login or logout.
  r = Post("html=who&action=loginx", "account=taro&password=Pass1");
  EXPECT_NE(r.body.find("result=login " + taro + "\n"), std::string::npos);
  r = Get("html=who&action=logoutnow");
  EXPECT_NE(r.body.find("result=logout\n"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
