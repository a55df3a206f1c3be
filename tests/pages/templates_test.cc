// The page templates of the frames and the top page: they render through the
// real program, and their links lead to pages that exist.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "accounts/login.h"
#include "cgi/request_context.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Passed to SetDataKey in SetUp before any record is written.
const DataKey kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
// Each page here is link-checked, installed into the test home and rendered.
const char* const kPages[] = {
    "index",
    "login/head",
    "login/nav",
    "login/index",
    "login/foot",
    "head",
    "nav",
    "foot",
    "today/index",
    "option/index",
    "notyet",
    "administration/head",
    "administration/nav",
    "administration/foot",
};

// CORVANE_SOURCE_DIR points at the source tree, so the test reads the templates as kept there.
std::string Templates() { return std::string(CORVANE_SOURCE_DIR) + "/templates/"; }

// A missing file gives an empty string, which the callers assert against.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Templates are kept in UTF-8 and installed in Shift_JIS.
std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // The buffer is sized with room to spare for a single iconv call, and the unused tail is trimmed
  // afterwards.
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // A failed conversion is reported, but the converted prefix is still returned.
  EXPECT_NE(r, static_cast<size_t>(-1));
  out.resize(out.size() - outLeft);
  return out;
}

TEST(TemplatesTest, LinksAndFramesLeadToPagesThatExist) {
  // The character class stops at the first "&" or quote, so only the page name of a link is
  // captured.
  std::regex link("html=([A-Za-z0-9_/]+)");
  for (const char* page : kPages) {
    std::string text = ReadFile(Templates() + page + ".html");
    ASSERT_FALSE(text.empty()) << page;
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      std::string target = (*it)[1];
      EXPECT_TRUE(fs::exists(Templates() + target + ".html")) << page << " links to " << target;
    }
  }
  // The pages the top page's frames open.
  for (const char* frame :
       {"login/head", "login/nav", "login/index", "login/foot", "head", "nav", "foot", "today/index", "option/index",
        "administration/head", "administration/nav", "administration/foot"}) {
    EXPECT_TRUE(fs::exists(Templates() + frame + ".html")) << frame;
  }
}

TEST(TemplatesTest, PagesIncludeTheSharedScriptThatExists) {
  EXPECT_TRUE(fs::exists(Templates() + "images/corvane.js"));
  std::string script = ReadFile(Templates() + "images/corvane.js");
  for (const char* function : {"winopen", "winopen2", "submitButton", "okButton", "closeWin", "closeWindow"}) {
    // Each helper must be assigned as a property of window.
    EXPECT_NE(script.find(std::string("window.") + function + " = function"), std::string::npos) << function;
  }
  EXPECT_NE(script.find("\"subWin\" + n"), std::string::npos);
  // Served as it is to Shift_JIS pages: nothing but ASCII.
  for (char c : script) ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0);
}

class TemplateRenderTest : public ::testing::Test {
 protected:
  // Templates are installed in CP932, matching how they are served. Two users with display options
  // are then created in the data directories.
  void SetUp() override {
    SetDataKey(kKey);
    for (const char* page : kPages) {
      home.AddTemplate(std::string(page) + ".html", ToCp932(ReadFile(Templates() + page + ".html")));
    }
    RequestContext ctx;
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    for (const char* id : {"0", "1"}) {
      Record user;
      user.Set("account", std::string("user") + id);
      // User "0" is the administrator, as the render test below relies on.
      user.Set("name", id == std::string("0") ? "管理者" : "山田太郎");
      user.Set("furigana", "やまだ");
      ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord(id, user));
      // AppendId adds the user to the id list as well as writing the record.
      ASSERT_TRUE(AppendId(RecordDir(ctx.userDir), id));
      Record options;
      options.Set("show-selfinfo", "1");
      options.Set("show-memorialday", "1");
      ASSERT_TRUE(RecordDir(ctx.optionDir).WriteRecord(id, options));
    }
  }
  std::string Render(const std::string& page, const std::string& cookie) {
    auto env = home.Env("html=" + page);
    // The cookie header is set only when a cookie is given, so the empty string means nobody is
    // logged in.
    if (!cookie.empty()) env["HTTP_COOKIE"] = cookie;
    return testing::RunCgi(env).body;
  }
  testing::TestHome home;
};

TEST_F(TemplateRenderTest, EveryPageRendersForNobodyAUserAndTheAdministrator) {
  // The pages are rendered with no cookie, as user 1, and as user 0.
  for (const std::string& cookie : {std::string(), "userid=" + LoginToken("1"), "userid=" + LoginToken("0")}) {
    for (const char* page : kPages) {
      std::string body = Render(page, cookie);
      // A finished page must show no "Error:0", leave no unexpanded tag, and reach "</html>".
      EXPECT_EQ(body.find("Error:0"), std::string::npos) << page << " " << cookie << "\n" << body;
      EXPECT_EQ(body.find("[!&"), std::string::npos) << page;
      EXPECT_NE(body.find("</html>"), std::string::npos) << page;
    }
  }
}

TEST_F(TemplateRenderTest, TheTodayPageShowsTheUserBar) {
  std::string body = Render("today/index", "userid=" + LoginToken("1"));
  EXPECT_NE(body.find("山田太郎"), std::string::npos);
  EXPECT_NE(body.find("【ログオフ】"), std::string::npos);
  // The page type is set as a cookie through a META tag carrying a login token.
  EXPECT_NE(body.find("<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"pagetype=" + LoginToken("today")), std::string::npos);
  EXPECT_NE(body.find("<script type=\"text/javascript\" src=\"/corvane/images/corvane.js\"></script>"),
            std::string::npos);
  // The navigation frame carries the month calendar of a logged-in user only.
  EXPECT_NE(Render("nav", "userid=" + LoginToken("1")).find("<TABLE WIDTH=\"104\""), std::string::npos);
  EXPECT_EQ(Render("nav", "").find("<TABLE WIDTH=\"104\""), std::string::npos);
}

TEST_F(TemplateRenderTest, TheLoginPageCarriesTheForm) {
  std::string body = Render("login/index", "");
  EXPECT_NE(body.find("<form method=\"POST\" action=\"/cgi-bin/corvane.cgi?html=index&action=login\" target=\"_top\">"),
            std::string::npos);
  EXPECT_NE(body.find("■ corvane office 用のパスワードを入力してください。"), std::string::npos);
  EXPECT_EQ(body.find("※パスワードが違います"), std::string::npos);
  // The "incorrect=on" query adds the wrong-password notice to the same page.
  auto env = home.Env("html=login/index&incorrect=on");
  EXPECT_NE(testing::RunCgi(env).body.find("※パスワードが違います"), std::string::npos);
}

}  // namespace
}  // namespace corvane
