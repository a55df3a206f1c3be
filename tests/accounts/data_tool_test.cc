// corvane-data init and passwd, run as the administrator runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "accounts/login.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/text.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane::testing {
namespace {

const DataKey kToolKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

struct ToolResult {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A new installation as install-home leaves it before the first data: the
// directory and its settings, nothing below data/.
class DataToolTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh temporary directory that holds only a settings file naming that
  // directory as install_path, so every tool run begins on an installation without data/.
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the template has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/corvane-tool-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
    // The temporary ofstream is flushed and closed at the end of this statement, so the settings
    // file is complete before any tool run reads it.
    std::ofstream(dir + "/corvane.conf") << "install_path = " << dir << "\ndata_key = 0123456789abcdef\n";
    // The test process reads and writes records itself through RecordDir, so it needs a key of its
    // own before any test body runs.
    SetDataKey(kToolKey);
  }
  // TearDown removes the whole tree, including the .in, .out and .err scratch files that Run
  // leaves in it.
  void TearDown() override { RemoveDirectoryTree(dir); }

  // Runs the tool with `args` (shell words without quotes), `input` on stdin.
  ToolResult Run(const std::string& args, const std::string& input = "") {
    // std::system offers no pipe, so stdin is fed from a file; an empty `input` gives the tool an
    // empty stdin.
    std::ofstream(dir + "/.in", std::ios::binary) << input;
    // env -u CORVANE_CONF drops that variable from the tool's environment, so a value set where
    // the tests run cannot change which settings the tool uses; only `args` decide.
    std::string command = std::string("env -u CORVANE_CONF ") + CORVANE_DATA_TOOL + " " + args + " <" + dir +
                          "/.in >" + dir + "/.out 2>" + dir + "/.err";
    // std::system returns a wait status, not an exit code; a tool killed by a signal is reported
    // as -1.
    int status = std::system(command.c_str());
    ToolResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir + "/.out");
    r.err = ReadFile(dir + "/.err");
    return r;
  }
  // User returns nullopt when data/user/ holds no record with that id, so tests can check that a
  // record was never written.
  std::optional<Record> User(const std::string& id) { return RecordDir(dir + "/data/user/").ReadRecord(id); }

  // Root of the installation under test, set by SetUp; it also holds the scratch files of Run and
  // the password files the tests write.
  std::string dir;
};

TEST_F(DataToolTest, InitLaysOutTheDataAndTheAdministrator) {
  // Without --admin-password-file, init makes up a password and prints it on stdout.
  ToolResult r = Run("init --home " + dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string prefix = "admin password: ";
  // rfind with position 0 only matches at the start, so this checks that stdout begins with the
  // prefix.
  ASSERT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
  ASSERT_EQ(r.out.back(), '\n');
  // The password is the text between the 16-byte prefix and the final newline: an output of 27
  // bytes gives 27 - 16 - 1 = 10.
  std::string password = r.out.substr(prefix.size(), r.out.size() - prefix.size() - 1);
  EXPECT_EQ(password.size(), 10u);  // what the login form takes

  for (const char* module : {"user", "group", "usersgroup", "groupsuser", "board", "address", "schedule", "todo",
                             "memo", "field", "option", "mail", "bookmark", "equip"}) {
    EXPECT_TRUE(IsDirectory(dir + "/data/" + module)) << module;
  }
  // After init, the serial record of the user list says 0, because the administrator is the only
  // user so far.
  std::optional<Record> list = RecordDir(dir + "/data/user/").ReadRecord("serial", "def");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetOr("serialno"), "0");
  std::optional<Record> admin = User("0");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->GetOr("account"), "admin");
  EXPECT_EQ(admin->GetOr("name"), "管理者");
  EXPECT_FALSE(admin->GetOr("furigana").empty());
  // The stored value must be a hash and not the plain text, yet it has to verify against the
  // password that was printed.
  EXPECT_TRUE(IsPasswordHash(admin->GetOr("password")));
  EXPECT_TRUE(CheckPassword(admin->GetOr("password"), password));
  EXPECT_TRUE(RecordDir(dir + "/data/option/").ReadRecord("0"));
  // Directories kept for each user must exist for user 0 as well.
  for (const char* d : {"schedule/0", "mail/0", "bookmark/0"}) EXPECT_TRUE(IsDirectory(dir + "/data/" + d)) << d;

  // Run again (every update of an installation does): nothing changes.
  std::string before = ReadFile(dir + "/data/user/0.dat");
  // A second init must print no new password and leave 0.dat byte for byte as it was, so init has
  // to skip an administrator that already exists.
  r = Run("init --home " + dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(dir + "/data/user/0.dat"), before);
}

TEST_F(DataToolTest, InitTakesThePasswordFromAFileAndTheProgramAcceptsIt) {
  // The file ends its first line with CRLF and holds a second line, and only "Kanri-2024" is
  // accepted afterwards, so init takes just the first line and drops the \r.
  std::ofstream(dir + "/pw") << "Kanri-2024\r\nsecond line\n";
  ToolResult r = Run("init --home " + dir + " --admin-password-file " + dir + "/pw");
  ASSERT_EQ(r.status, 0) << r.err;
  // When the password comes from a file, nothing is printed.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(CheckPassword(User("0")->GetOr("password"), "Kanri-2024"));

  // The program of that installation logs the administrator in.
  TestHome web;
  // This TestHome's settings point install_path at the directory the tool filled, so the CGI
  // program reads the administrator that init wrote.
  web.WriteConfig("install_path = " + dir + "\ndata_key = 0123456789abcdef\n");
  // The template prints only the action result, so the body is just the outcome of the login.
  web.AddTemplate("r.html", "[!& actionresult]");
  auto env = web.Env("html=r&action=login");
  std::string body = "account=admin&password=Kanri-2024";
  env["REQUEST_METHOD"] = "POST";
  env["CONTENT_LENGTH"] = std::to_string(body.size());
  env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
  // A successful login puts "login 0" in the action result, 0 being the administrator's id.
  EXPECT_NE(RunCgi(env, body).body.find("login 0\n"), std::string::npos);
}

TEST_F(DataToolTest, PasswdReplacesThePasswordOfAnAccount) {
  std::ofstream(dir + "/pw") << "first\n";
  ASSERT_EQ(Run("init --home " + dir + " --admin-password-file " + dir + "/pw").status, 0);

  // The global --home comes before the subcommand; the new password is read from stdin with its
  // trailing newline dropped.
  ToolResult r = Run("--home " + dir + " passwd admin", "second\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string stored = User("0")->GetOr("password");
  EXPECT_TRUE(CheckPassword(stored, "second"));
  EXPECT_FALSE(CheckPassword(stored, "first"));
  // The settings file may be named instead; the data lies at its install_path.
  r = Run("--config " + dir + "/corvane.conf passwd admin", "third");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(CheckPassword(User("0")->GetOr("password"), "third"));
}

TEST_F(DataToolTest, ANewPasswordEndsOldSessionsAndFilesStayWithTheWebServersUser) {
  std::ofstream(dir + "/pw") << "first\n";
  ASSERT_EQ(Run("init --home " + dir + " --admin-password-file " + dir + "/pw").status, 0);
  Record admin = *User("0");
  // A loginkey stands for a session that is still open; the tool must remove it when the password
  // changes.
  admin.Set("loginkey", "0011223344556677");
  ASSERT_TRUE(RecordDir(dir + "/data/user/").WriteRecord("0", admin));
  // As install-home leaves it when Apache runs as root: data owned by the
  // web server's user.
  const uid_t webUser = 65534;
  const bool root = geteuid() == 0;
  // chown needs root, so ownership is only set up and checked when the test runs as root.
  if (root) ASSERT_EQ(chown((dir + "/data/user").c_str(), webUser, webUser), 0);

  ToolResult r = Run("--home " + dir + " passwd admin", "second\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(User("0")->Has("loginkey"));
  // The seal subcommand, given a key and stdin, writes a new file into the directory that was
  // handed over to that uid.
  r = Run("--key 0123456789abcdef seal " + dir + "/data/user/9.dat", "id,9\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // Both the rewritten 0.dat and the new 9.dat must end up owned by that uid and not by root, the
  // user the tool ran as.
  if (root) {
    for (const char* file : {"/data/user/0.dat", "/data/user/9.dat"}) {
      struct stat st;
      ASSERT_EQ(stat((dir + file).c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, webUser) << file;
    }
  }
}

TEST_F(DataToolTest, MistakesEndWithOneLineAndStatus1) {
  std::ofstream(dir + "/pw") << "first\n";
  ASSERT_EQ(Run("init --home " + dir + " --admin-password-file " + dir + "/pw").status, 0);
  // After the newline is stripped this file holds an empty password.
  std::ofstream(dir + "/empty") << "\n";
  // Each case must exit with status 1 and write exactly one line to stderr that contains
  // `message`; options given to passwd that belong only to init give a usage line.
  const struct {
    std::string args, input, message;
  } cases[] = {
      {"init", "", "init needs --home DIR"},
      {"init --home " + dir + "/nowhere", "", "cannot read the configuration file"},
      {"--home " + dir + " passwd nobody", "pw\n", "no user has the account nobody"},
      {"--home " + dir + " passwd admin", "", "no password"},
      {"--home " + dir + " passwd admin", "\n", "no password"},
      {"--home " + dir + " passwd", "", "usage"},
      {"--home " + dir + " --admin-password-file " + dir + "/pw passwd admin", "x\n", "usage"},
  };
  for (const auto& c : cases) {
    ToolResult r = Run(c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  // None of the failed runs touched the stored password.
  EXPECT_TRUE(CheckPassword(User("0")->GetOr("password"), "first"));

  // A fresh installation given an empty password file gets no administrator.
  RemoveDirectoryTree(dir + "/data");
  ToolResult r = Run("init --home " + dir + " --admin-password-file " + dir + "/empty");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds no password"), std::string::npos) << r.err;
  // The refused init leaves no administrator record behind.
  EXPECT_FALSE(User("0"));
}

TEST_F(DataToolTest, InitLeavesAStrayAdministratorFileAlone) {
  // A data/user/0 record with another account stands in the way; init has to stop with status 1,
  // keep that record and print no password.
  mkdir((dir + "/data").c_str(), 0700);
  mkdir((dir + "/data/user").c_str(), 0755);
  Record stray;
  stray.Set("account", "someone");
  ASSERT_TRUE(RecordDir(dir + "/data/user/").WriteRecord("0", stray));
  ToolResult r = Run("init --home " + dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("repair the user list by hand"), std::string::npos) << r.err;
  EXPECT_EQ(User("0")->GetOr("account"), "someone");
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace corvane::testing
