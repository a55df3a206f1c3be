/*
 * Finds, reads and parses the installation's settings file into a Config. LoadConfig reads the
 * whole file and hands the text to ParseConfig, which trims each line, skips blanks, comment lines
 * and lines without '=', and fills the four known names. Parsing fails unless install_path ended
 * non-empty and data_key parsed; the error comes back as a message, and LoadConfig appends the
 * path to it.
 */
#include "storage/config.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

std::string Trim(const std::string& s) {
  // Strips spaces, tabs and carriage returns, so files with CRLF line ends parse too.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ConfigPath() {
  const char* env = std::getenv("CORVANE_CONF");
  if (env && *env) return env;
  char buf[4096];
  // readlink does not terminate the buffer, so one byte is held back and the returned length n
  // builds the string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "corvane.conf";
  std::string exe(buf, n);
  size_t slash = exe.rfind('/');
  // With no slash, rfind gives npos and npos + 1 wraps to 0, leaving just "corvane.conf".
  return exe.substr(0, slash + 1) + "corvane.conf";
}

bool ParseHexKey(const std::string& hex, DataKey* key) {
  if (hex.size() != 16) return false;
  for (size_t i = 0; i < 8; i++) {
    // Pairs are read high nibble first, so "1f" becomes 1 * 16 + 15 = 31.
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*key)[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

bool ParseConfig(const std::string& text, Config* out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  bool haveKey = false, havePath = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first '=', so a value may itself contain '='; a later line with the same name
    // overwrites an earlier one, and unknown names are ignored.
    std::string name = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
    if (name == "install_path") {
      out->installPath = value;
      // A later, empty install_path clears an earlier one.
      havePath = !value.empty();
    } else if (name == "data_key") {
      // A malformed data_key fails at once, without reading the remaining lines.
      if (!ParseHexKey(value, &out->dataKey)) {
        *error = "data_key must be 16 hexadecimal digits";
        return false;
      }
      haveKey = true;
    } else if (name == "site_url") {
      out->siteUrl = value;
    } else if (name == "ad_url") {
      out->adUrl = value;
    }
  }
  if (!havePath) {
    *error = "install_path is not set";
    return false;
  }
  if (!haveKey) {
    *error = "data_key is not set";
    return false;
  }
  return true;
}

bool LoadConfig(const std::string& path, Config* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot read the configuration file " + path;
    return false;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  if (!ParseConfig(ss.str(), out, error)) {
    *error += " (" + path + ")";
    return false;
  }
  return true;
}

}  // namespace corvane
