// A throw-away data directory and a request context over it, for running the
// group, custom-item and option handlers in-process: users and groups are
// made through the storage layer, the login user is set directly.
#ifndef CORVANE_TESTS_ACCOUNTS_ACCOUNTS_HOME_H_
#define CORVANE_TESTS_ACCOUNTS_ACCOUNTS_HOME_H_

#include <iconv.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "accounts/login.h"
#include "cgi/request_context.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane::testing {

class AccountsHome {
 public:
  AccountsHome() {
    char tmpl[] = "/tmp/corvane-accounts-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    SetDataKey({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
    ::mkdir((dir_ + "/data").c_str(), 0755);
    for (const char* d : {"user", "group", "usersgroup", "groupsuser", "board", "address", "schedule",
                          "todo", "memo", "field", "option", "mail", "bookmark", "equip"}) {
      ::mkdir((dir_ + "/data/" + d).c_str(), 0755);
    }
    NewRequest();
  }
  ~AccountsHome() { RemoveDirectoryTree(dir_); }
  AccountsHome(const AccountsHome&) = delete;
  AccountsHome& operator=(const AccountsHome&) = delete;

  // A fresh request: no parameters, no output, nobody logged in.
  void NewRequest() {
    ctx = RequestContext();
    ctx.installPath = dir_;
    ctx.scriptUrl = "/cgi-bin/corvane.cgi";
    ctx.imageUrl = "/corvane/images";
    SetDataDirectories(ctx);
    LoginAs(std::nullopt);
  }
  void LoginAs(std::optional<std::string> id) {
    ctx.loginResolved = true;
    ctx.loginUser = std::move(id);
  }

  std::string AddUser(const std::string& account, const std::string& name, const std::string& furigana) {
    Record r;
    r.Set("account", account);
    r.Set("password", "pw");
    r.Set("name", name);
    r.Set("furigana", furigana);
    return CreateItem(RecordDir(ctx.userDir), r).value();
  }
  std::string AddGroup(const std::string& name, const std::string& furigana) {
    Record r;
    r.Set("name", name);
    r.Set("furigana", furigana);
    return CreateItem(RecordDir(ctx.groupDir), r).value();
  }

  std::optional<Record> Read(const std::string& dir, const std::string& name,
                             const std::string& ext = "dat") const {
    return RecordDir(dir).ReadRecord(name, ext);
  }
  // A field of a record, "<none>" without the field, "<no file>" without the record.
  std::string Field(const std::string& dir, const std::string& name, const std::string& field,
                    const std::string& ext = "dat") const {
    std::optional<Record> r = Read(dir, name, ext);
    if (!r) return "<no file>";
    return r->GetOr(field, "<none>");
  }
  std::string Body() { return ctx.out.body(); }
  const std::string& dir() const { return dir_; }

  RequestContext ctx;

 private:
  std::string dir_;
};

// --- Running the real program over a TestHome ------------------------------

// Users made through the storage layer of a TestHome (its key is set here).
inline std::string AddHomeUser(const TestHome& home, const std::string& account, const std::string& name,
                               const std::string& furigana) {
  SetDataKey({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
  Record r;
  r.Set("account", account);
  r.Set("password", "pw");
  r.Set("name", name);
  r.Set("furigana", furigana);
  return CreateItem(RecordDir(home.dir() + "/data/user/"), r).value();
}

inline std::string UrlEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A request of the logged-in user `userId` (none: nobody); with `fields`
// it is a URL-encoded POST.
inline CgiResult Request(const TestHome& home, const std::string& query,
                         const std::vector<std::pair<std::string, std::string>>& fields,
                         std::optional<std::string> userId) {
  std::map<std::string, std::string> env = home.Env(query);
  if (userId) env["HTTP_COOKIE"] = "userid=" + LoginToken(*userId);
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += UrlEncode(name) + "=" + UrlEncode(value);
  }
  if (!fields.empty()) {
    env["REQUEST_METHOD"] = "POST";
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
  }
  return RunCgi(env, body);
}

// Installs templates of the source tree as the installation does: in
// Shift_JIS (CP932).
inline void InstallTemplate(const TestHome& home, const std::string& name) {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/templates/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no template " + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string utf8 = text.str();
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv");
  std::string sjis(utf8.size() * 2 + 16, '\0');
  char* inPtr = utf8.data();
  size_t inLeft = utf8.size();
  char* outPtr = sjis.data();
  size_t outLeft = sjis.size();
  size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("template not in CP932: " + name);
  sjis.resize(sjis.size() - outLeft);
  home.AddTemplate(name, sjis);
}

}  // namespace corvane::testing

#endif  // CORVANE_TESTS_ACCOUNTS_ACCOUNTS_HOME_H_
