// corvane-data: the administrator's tool for data files.
//   corvane-data [--config PATH | --key HEX] cat FILE   plaintext to stdout
//   corvane-data [--config PATH | --key HEX] seal FILE  stdin enciphered into FILE
// Without --config or --key the key comes from $CORVANE_CONF.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/config.h"
#include "storage/data_file.h"

namespace corvane {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvane-data: %s\n", message.c_str());
  return 1;
}

int Usage() {
  return Fail("usage: corvane-data [--config PATH | --key HEX] cat|seal FILE");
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

int Seal(const std::string& path) {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) return Fail("cannot read standard input");
  if (!WriteDataFile(path, text)) return Fail("cannot write " + path);
  return 0;
}

int Main(int argc, char** argv) {
  std::string configPath, keyHex;
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if ((a == "--config" || a == "--key") && i + 1 < argc) {
      (a == "--config" ? configPath : keyHex) = argv[++i];
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) return Usage();

  DataKey key{};
  if (!keyHex.empty()) {
    if (!ParseHexKey(keyHex, &key)) return Fail("the key must be 16 hexadecimal digits (8 bytes)");
  } else {
    if (configPath.empty()) {
      const char* env = std::getenv("CORVANE_CONF");
      if (!env || !*env) return Fail("no key: give --config PATH, --key HEX or set CORVANE_CONF");
      configPath = env;
    }
    Config config;
    std::string error;
    if (!LoadConfig(configPath, &config, &error)) return Fail(error);
    key = config.dataKey;
  }
  SetDataKey(key);

  if (args[0] == "cat") return Cat(args[1]);
  if (args[0] == "seal") return Seal(args[1]);
  return Usage();
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) { return corvane::Main(argc, argv); }
