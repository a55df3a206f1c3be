// The program as the web server runs it: environment and body in, bytes out.
#include <gtest/gtest.h>

#include "tests/cgi/cgi_runner.h"

namespace corvane::testing {
namespace {

// Each test gets its own TestHome, so templates and config written in one test never reach
// another.
class RequestTest : public ::testing::Test {
 protected:
  TestHome home;
};

// The headers sent ahead of a rendered page; tests compare r.headers with this exactly.
const char kPageHeaders[] =
    "Cache-Control: no-cache\n"
    "Expires: Fri, 12 June 1998 01:02:03 GMT\n"
    "Content-type: text/html;charset=Shift_JIS";

// Without html the program renders index.html, and html=sub/page resolves to sub/page.html. The
// ?$get(x) condition drops the rest of its line when x is absent but keeps the line feed, and
// every rendered line ends in a line feed, hence the extra one after end.
TEST_F(RequestTest, RendersThePageNamedByHtmlWithPageHeaders) {
  home.AddTemplate("index.html", "<p>トップ</p>\n");
  home.AddTemplate("sub/page.html", "a[!& version]b\n[!& ?$get(x)]x is set\nend");
  CgiResult r = RunCgi(home.Env());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.headers, kPageHeaders);
  EXPECT_EQ(r.body, "<p>トップ</p>\n");

  r = RunCgi(home.Env("html=sub/page&x=1"));
  EXPECT_EQ(r.body, "av1.2b\nx is set\nend\n");
  r = RunCgi(home.Env("html=sub/page"));
  EXPECT_EQ(r.body, "av1.2b\n\nend\n");
}

// Removing any one of these variables must still exit 0, with a plain text/html header and the
// Error:02 message.
TEST_F(RequestTest, MissingEnvironmentGivesError02) {
  const char* required[] = {"SCRIPT_NAME", "HTTP_USER_AGENT", "DOCUMENT_ROOT"};
  for (const char* name : required) {
    auto env = home.Env();
    env.erase(name);
    CgiResult r = RunCgi(env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.headers, "Content-type: text/html") << name;
    EXPECT_NE(r.body.find("Error:02"), std::string::npos) << name;
    EXPECT_NE(r.body.find("環境変数が読み取れません。"), std::string::npos) << name;
  }
}

// Each config lacks or breaks one setting, and the error text must name that setting; the last
// case points CORVANE_CONF at a file that does not exist.
TEST_F(RequestTest, BadSettingsGiveError02NamingTheProblem) {
  home.AddTemplate("index.html", "ok\n");
  const std::pair<std::string, std::string> cases[] = {
      {"data_key = 0123456789abcdef\n", "install_path is not set"},
      {"install_path = " + home.dir() + "\n", "data_key is not set"},
      {"install_path = " + home.dir() + "\ndata_key = 0123\n", "data_key must be 16 hexadecimal digits"},
      {"install_path = " + home.dir() + "\ndata_key = 0123456789abcdeg\n", "data_key must be 16 hexadecimal digits"},
  };
  for (const auto& [config, message] : cases) {
    home.WriteConfig(config);
    CgiResult r = RunCgi(home.Env());
    EXPECT_NE(r.body.find("Error:02"), std::string::npos) << config;
    EXPECT_NE(r.body.find(message), std::string::npos) << config;
  }
  auto env = home.Env();
  env["CORVANE_CONF"] = home.dir() + "/nowhere.conf";
  CgiResult r = RunCgi(env);
  EXPECT_NE(r.body.find("Error:02"), std::string::npos);
  EXPECT_NE(r.body.find("cannot read the configuration file"), std::string::npos);
}

// A POST to a missing template: the error names the full template path, and the posted names
// appear as postdata lines at the very start of the body.
TEST_F(RequestTest, MissingTemplateGivesError04WithPathAndPostNames) {
  auto env = home.Env("html=nothing");
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_LENGTH"] = "7";
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  CgiResult r = RunCgi(env, "a=1&b=2");
  EXPECT_EQ(r.headers, kPageHeaders);
  EXPECT_NE(r.body.find("Error:04"), std::string::npos);
  EXPECT_NE(r.body.find("ファイルが開けません。 :: <br>\"" + home.templateDir() + "/nothing.html\""),
            std::string::npos);
  EXPECT_EQ(r.body.rfind("postdata[0] a<BR>\npostdata[1] b<BR>\n", 0), 0u);  // also written ahead of the page
}

// Each name tries to leave the template directory through parent references, absolute paths,
// encoded slashes or a drive prefix; all must count as missing, and index.html's text must never
// appear.
TEST_F(RequestTest, PageNamesThatLeaveTheTemplateDirectoryAreMissing) {
  home.AddTemplate("index.html", "secret\n");
  for (const char* page : {"../htdocs/corvane/index", "/etc/passwd", "sub/..%2Findex", "c:index", "%2Fetc%2Fhostname"}) {
    CgiResult r = RunCgi(home.Env(std::string("html=") + page));
    EXPECT_NE(r.body.find("Error:04"), std::string::npos) << page;
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << page;
  }
}

// An opening tag without its closing bracket: output up to the tag is kept, then the error
// replaces the rest of the page.
TEST_F(RequestTest, TagWithoutCloserStopsThePage) {
  home.AddTemplate("bad.html", "before\nx[!& version\nafter\n");
  CgiResult r = RunCgi(home.Env("html=bad"));
  EXPECT_EQ(r.body.rfind("before\nx", 0), 0u);
  EXPECT_NE(r.body.find("Error:04"), std::string::npos);
  EXPECT_NE(r.body.find("違法なタグが発見されました。"), std::string::npos);
  EXPECT_EQ(r.body.find("after"), std::string::npos);
}

// The body's mode=p overrides the query's mode=q, and each relay_ tag renders a hidden input
// holding the field's value.
TEST_F(RequestTest, UrlEncodedBodyReachesTheTags) {
  home.AddTemplate("echo.html", "[!& relay_name][!& relay_mode]\n");
  auto env = home.Env("html=echo&mode=q");
  env["REQUEST_METHOD"] = "POST";
  std::string body = "name=%93%FA%96%7B+%22x%22&mode=p";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  CgiResult r = RunCgi(env, body);
  // A posted value wins over the query's; double quotes cannot end the attribute.
  EXPECT_EQ(r.body,
            "<input type=hidden name=\"name\" value=\"日本 &quot;x&quot;\">"
            "<input type=hidden name=\"mode\" value=\"p\">\n");
}

TEST_F(RequestTest, MultipartUploadIsParsed) {
  home.AddTemplate("echo.html", "[!& relay_note]|[!& relay_after]\n");
  // 30 bytes including a NUL, so the length is explicit; the line resembling a delimiter must not
  // split the file.
  std::string file("GIF89a\r\n--not-the-boundary\r\n\x00\xff", 30);
  std::string body =
      "--b0und\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\n1+1 日本\r\n"
      "--b0und\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"a b.gif\"\r\n"
      "Content-Type: image/gif\r\n\r\n" +
      file +
      "\r\n--b0und\r\nContent-Disposition: form-data; name=\"after\"\r\n\r\nz\r\n--b0und--\r\n";
  auto env = home.Env("html=echo");
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_TYPE"] = "multipart/form-data; boundary=b0und";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  CgiResult r = RunCgi(env, body);
  // The field after the binary file still parses, so the file's bytes did not end the body early.
  EXPECT_EQ(r.body,
            "<input type=hidden name=\"note\" value=\"1+1 日本\">|"
            "<input type=hidden name=\"after\" value=\"z\">\n");
}

TEST_F(RequestTest, BodyErrorsGiveTheirNumbers) {
  home.AddTemplate("index.html", "ok\n");
  // One malformed-body case: server software string, content type, declared length, bytes actually
  // sent, and the error number expected.
  struct Case {
    const char* server;
    const char* type;
    long length;  // -1: no CONTENT_LENGTH
    size_t sent;
    const char* error;
  };
  // In order: a non-Apache server with no length, a 20000-byte url-encoded body, a url-encoded
  // body shorter than declared, a declared multipart length of 2000000, and a multipart body
  // shorter than declared.
  const Case cases[] = {
      {"Microsoft-IIS/5.0", nullptr, -1, 0, "Error:-01"},
      {"Apache", "application/x-www-form-urlencoded", 20000, 20000, "Error:-02"},
      {"Apache", "application/x-www-form-urlencoded", 100, 10, "Error:-04"},
      {"Apache", "multipart/form-data; boundary=x", 2000000, 0, "Error:-12"},
      {"Apache", "multipart/form-data; boundary=x", 100, 10, "Error:-14"},
  };
  for (const auto& c : cases) {
    auto env = home.Env();
    env["SERVER_SOFTWARE"] = c.server;
    env["PATH_TRANSLATED"] = home.dir() + "/htdocs";
    if (c.type) env["CONTENT_TYPE"] = c.type;
    if (c.length >= 0) env["CONTENT_LENGTH"] = std::to_string(c.length);
    CgiResult r = RunCgi(env, std::string(c.sent, 'a'));
    EXPECT_NE(r.body.find(c.error), std::string::npos) << c.error << "\n" << r.body.substr(0, 2000);
    EXPECT_NE(r.body.find("POST データが正常に読み取れません。"), std::string::npos) << c.error;
    // Body errors send only this charset header, not the full set of page headers.
    EXPECT_EQ(r.headers, "Content-type: text/html;charset=Shift_JIS") << c.error;
  }
  // Apache without CONTENT_LENGTH simply has no body.
  CgiResult r = RunCgi(home.Env());
  // The body read is skipped entirely, so the page renders normally.
  EXPECT_EQ(r.body, "ok\n");
}

// The error page markup is checked piece by piece; the second run uses a phone user agent, which
// gets a short text error with no error number.
TEST_F(RequestTest, ErrorPageLooksTheSameEverywhere) {
  CgiResult r = RunCgi(home.Env("html=missing"));
  EXPECT_NE(r.body.find("<TITLE>Caution</TITLE>"), std::string::npos);
  EXPECT_NE(r.body.find("/corvane/images/logo_corvane_office.gif"), std::string::npos);
  EXPECT_NE(r.body.find("/corvane/images/caution.gif"), std::string::npos);
  EXPECT_NE(r.body.find("BGCOLOR=\"#4266D3\""), std::string::npos);
  EXPECT_NE(r.body.find("VALUE=\"戻る\" onClick=\"history.back()\""), std::string::npos);
  EXPECT_EQ(r.body.substr(r.body.size() - 8), "</HTML>\n");

  auto env = home.Env("html=missing");
  env["HTTP_USER_AGENT"] = "DoCoMo/1.0/N502i";
  r = RunCgi(env);
  EXPECT_EQ(r.body.find("Error:04"), std::string::npos);
  EXPECT_NE(r.body.find("<CENTER>Corvane Error</CENTER>\n"), std::string::npos);
  EXPECT_NE(r.body.find("電話機の\n戻るボタン\nで戻って下さい"), std::string::npos);
}

// A phone user agent gets cginame as an absolute URL built from SERVER_NAME, SERVER_PORT and
// SCRIPT_NAME, with the port left out when it is 80, and is served imode/index.html; a desktop
// agent gets SCRIPT_NAME alone.
TEST_F(RequestTest, MobileRequestsLinkBackWithAbsoluteUrlAndGetTheirIndex) {
  home.AddTemplate("imode/index.html", "[!& cginame]\n");
  home.AddTemplate("index.html", "[!& cginame]\n");
  auto env = home.Env();
  env["HTTP_USER_AGENT"] = "DoCoMo/1.0/N502i";
  EXPECT_EQ(RunCgi(env).body, "http://127.0.0.1:8080/cgi-bin/corvane.cgi\n");
  env["SERVER_PORT"] = "80";
  EXPECT_EQ(RunCgi(env).body, "http://127.0.0.1/cgi-bin/corvane.cgi\n");
  EXPECT_EQ(RunCgi(home.Env()).body, "/cgi-bin/corvane.cgi\n");
}

// With task=0 the PATH_INFO extension picks the Content-type without regard to case (.JPG gives
// image/jpeg), while .csv and unknown extensions give octet-stream.
TEST_F(RequestTest, DownloadsAnswerWithTheirContentType) {
  home.AddTemplate("index.html", "page\n");
  const std::pair<const char*, const char*> cases[] = {
      {"/photo.JPG", "Content-type: image/jpeg"},
      {"/a/b.gif", "Content-type: image/gif"},
      {"/list/user.csv", "Content-type: application/octet-stream"},
      {"/file.bin", "Content-type: application/octet-stream"},
  };
  for (auto [pathInfo, header] : cases) {
    auto env = home.Env("task=0");
    env["PATH_INFO"] = pathInfo;
    CgiResult r = RunCgi(env);
    EXPECT_EQ(r.headers, header) << pathInfo;
  }
  // Another task number goes on as a page with well-formed page headers.
  auto env = home.Env("task=7");
  env["PATH_INFO"] = "/x.gif";
  CgiResult r = RunCgi(env);
  EXPECT_EQ(r.headers, kPageHeaders);
  EXPECT_EQ(r.body, "page\n");
}

// Cookie text is HTML-escaped, double quotes as well as angle brackets, and followed by <BR>.
TEST_F(RequestTest, CookieTagIsEscaped) {
  home.AddTemplate("c.html", "[!& cookie]\n");
  auto env = home.Env("html=c");
  env["HTTP_COOKIE"] = "userid=<script>alert(1)</script>; a=\"b\"";
  EXPECT_EQ(RunCgi(env).body, "userid=&lt;script&gt;alert(1)&lt;/script&gt;; a=&quot;b&quot;<BR>\n");
}

}  // namespace
}  // namespace corvane::testing
