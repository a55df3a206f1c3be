// corvane-data: the administrator's tool for data files.
//   corvane-data [--config PATH | --key HEX] cat FILE   plaintext to stdout
//   corvane-data [--config PATH | --key HEX] seal FILE  stdin enciphered into FILE
//   corvane-data init --home DIR [--admin-password-file F]
//       the data directories of the installation DIR and, while it has no
//       users, the administrator (user 0, account "admin")
//   corvane-data [--home DIR] passwd ACCOUNT            new password from stdin
// Without --config or --key the key comes from DIR/corvane.conf when --home
// is given, else from $CORVANE_CONF.
#include <errno.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "accounts/users.h"
#include "cgi/request_context.h"
#include "storage/config.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"

namespace corvane {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvane-data: %s\n", message.c_str());
  return 1;
}

int Usage() {
  return Fail(
      "usage: corvane-data [--config PATH | --key HEX] cat|seal FILE | init --home DIR "
      "[--admin-password-file F] | [--home DIR] passwd ACCOUNT");
}

// Damaged files are refused rather than shown half-read.
bool g_damaged = false;
void NoteReadError(std::string_view) { g_damaged = true; }

int Cat(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail("cannot read " + path);
  if (st.st_size == 0 || st.st_size % 8 != 0) return Fail(path + " is not a data file (not whole 8-byte blocks)");
  SetReadErrorSink(NoteReadError);
  std::optional<std::string> text = ReadDataFile(path);
  if (!text) return Fail("cannot read " + path);
  if (g_damaged) return Fail(path + " is damaged or enciphered with another key");
  std::fwrite(text->data(), 1, text->size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
}

// Run as root, the tool writes files root owns; the web server reads them as
// its own user, the owner of the data directories. A written file is handed
// to the owner of its directory so the program can still read it.
void GiveToDirectoryOwner(const std::string& path) {
  if (geteuid() != 0) return;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return;
  if (chown(path.c_str(), st.st_uid, st.st_gid) != 0) {
    std::fprintf(stderr, "corvane-data: warning: cannot give %s to the owner of %s\n", path.c_str(), dir.c_str());
  }
}

int Seal(const std::string& path) {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) return Fail("cannot read standard input");
  if (!WriteDataFile(path, text)) return Fail("cannot write " + path);
  GiveToDirectoryOwner(path);
  return 0;
}

// The first line of a stream, without its line end.
bool ReadFirstLine(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Readable yet hard to guess; look-alike characters (0/O, 1/l/I) are left out
// because the password is read off a terminal and typed in by hand.
std::string RandomPassword(size_t length) {
  static const char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string password;
  for (size_t i = 0; i < length; i++) password.push_back(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
  return password;
}

bool MakeDirectory(const std::string& path, mode_t mode) {
  return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

RequestContext ContextFor(const std::string& home) {
  RequestContext ctx;
  ctx.installPath = home;
  SetDataDirectories(ctx);
  return ctx;
}

int Init(const std::string& home, const std::string& passwordFile) {
  RequestContext ctx = ContextFor(home);
  // Closing data/ itself to other users keeps them out of every module below.
  if (!MakeDirectory(home + "/data", 0700)) return Fail("cannot create " + home + "/data");
  for (const std::string* dir : {&ctx.userDir, &ctx.groupDir, &ctx.usersGroupDir, &ctx.groupsUserDir,
                                 &ctx.boardDir, &ctx.addressDir, &ctx.scheduleDir, &ctx.todoDir,
                                 &ctx.memoDir, &ctx.fieldDir, &ctx.optionDir, &ctx.mailDir,
                                 &ctx.bookmarkDir, &ctx.equipDir}) {
    if (!MakeDirectory(*dir, 0755)) return Fail("cannot create " + *dir);
  }

  RecordDir users(ctx.userDir);
  // An installation that has users keeps them as they are: init runs on every
  // update of an installation.
  if (FileExists(users.PathOf("serial", "def"))) return 0;
  // The administrator must be user 0; a stray user file without its list is
  // damage for a person to look at, not something to build upon.
  if (FileExists(users.PathOf("0"))) {
    return Fail(users.PathOf("0") + " exists but " + users.PathOf("serial", "def") +
                " does not: repair the user list by hand");
  }

  std::string password;
  bool generated = passwordFile.empty();
  if (generated) {
    // Ten characters: the login form takes no more. Drawn from 56 symbols
    // that is about 58 bits, far out of reach of guessing through the slow
    // password check of every login.
    password = RandomPassword(10);
  } else {
    std::ifstream in(passwordFile, std::ios::binary);
    if (!in) return Fail("cannot read " + passwordFile);
    if (!ReadFirstLine(in, &password) || password.empty()) return Fail(passwordFile + " holds no password");
  }
  std::string hash = HashPassword(password);
  if (hash.empty()) return Fail("cannot hash the password");

  if (!CreateUserData(ctx, "0")) return Fail("cannot create the administrator's data below " + home + "/data");
  Record admin;
  admin.Set("account", "admin");
  admin.Set("password", hash);
  admin.Set("name", "管理者");
  admin.Set("furigana", "かんりしゃ");
  std::optional<std::string> id = CreateItem(users, admin);
  if (!id) return Fail("cannot write the administrator to " + ctx.userDir);
  if (*id != "0") return Fail("the administrator got id " + *id + " instead of 0");
  if (generated) std::printf("admin password: %s\n", password.c_str());
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
}

int Passwd(const std::string& home, const std::string& account) {
  std::string password;
  if (!ReadFirstLine(std::cin, &password) || password.empty()) {
    return Fail("no password: give the new password as the first line of standard input");
  }
  RequestContext ctx = ContextFor(home);
  RecordDir users(ctx.userDir);
  std::optional<Record> list = users.ReadRecord("serial", "def");
  if (!list) return Fail("cannot read " + users.PathOf("serial", "def"));
  for (const std::string& id : SplitList(list->GetOr("serialno"))) {
    if (!IsDecimalId(id)) continue;
    std::optional<Record> user = users.ReadRecord(id);
    if (!user || user->GetOr("account") != account) continue;
    std::string hash = HashPassword(password);
    if (hash.empty()) return Fail("cannot hash the password");
    user->Set("password", hash);
    // A new password also ends every session the old one opened.
    user->Remove("loginkey");
    if (!users.WriteRecord(id, *user)) return Fail("cannot write " + users.PathOf(id));
    GiveToDirectoryOwner(users.PathOf(id));
    return 0;
  }
  return Fail("no user has the account " + account);
}

int Main(int argc, char** argv) {
  std::string configPath, keyHex, home, passwordFile;
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if ((a == "--config" || a == "--key" || a == "--home" || a == "--admin-password-file") && i + 1 < argc) {
      std::string& target = a == "--config" ? configPath
                            : a == "--key"  ? keyHex
                            : a == "--home" ? home
                                            : passwordFile;
      target = argv[++i];
    } else {
      args.push_back(a);
    }
  }
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  bool known = ((command == "cat" || command == "seal" || command == "passwd") && args.size() == 2) ||
               (command == "init" && args.size() == 1);
  if (!known) return Usage();
  if (command == "init" && home.empty()) return Fail("init needs --home DIR");
  if (!passwordFile.empty() && command != "init") return Usage();
  if (configPath.empty() && !home.empty()) configPath = home + "/corvane.conf";

  DataKey key{};
  Config config;
  bool haveConfig = false;
  if (!keyHex.empty()) {
    if (!ParseHexKey(keyHex, &key)) return Fail("the key must be 16 hexadecimal digits (8 bytes)");
  }
  if (keyHex.empty() || (command == "passwd" && home.empty())) {
    if (configPath.empty()) {
      const char* env = std::getenv("CORVANE_CONF");
      if (!env || !*env) return Fail("no key: give --config PATH, --key HEX, --home DIR or set CORVANE_CONF");
      configPath = env;
    }
    std::string error;
    if (!LoadConfig(configPath, &config, &error)) return Fail(error);
    haveConfig = true;
    if (keyHex.empty()) key = config.dataKey;
  }
  SetDataKey(key);
  if (sodium_init() < 0) return Fail("cannot start libsodium");

  if (command == "cat") return Cat(args[1]);
  if (command == "seal") return Seal(args[1]);
  if (command == "init") return Init(home, passwordFile);
  return Passwd(haveConfig && home.empty() ? config.installPath : home, args[1]);
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) { return corvane::Main(argc, argv); }
