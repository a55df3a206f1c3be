// Settings of an installation, read from corvane.conf ("name = value" lines).
// There is no built-in key or path: a missing setting is an error the caller
// shows to the user.
#ifndef CORVANE_STORAGE_CONFIG_H_
#define CORVANE_STORAGE_CONFIG_H_

#include <string>

#include "storage/data_file.h"

namespace corvane {

struct Config {
  std::string installPath;  // install_path
  DataKey dataKey{};        // data_key, 16 hex digits
  std::string siteUrl;      // site_url: the maker's web site (empty: no links)
  std::string adUrl;        // ad_url: the advertising server (empty: no banner)
};

// The config file: $CORVANE_CONF, else corvane.conf next to the executable.
std::string ConfigPath();

// Parses "name = value" lines ('#' starts a comment line). On failure returns
// false and leaves a message naming the problem in `error`.
bool ParseConfig(const std::string& text, Config* out, std::string* error);
bool LoadConfig(const std::string& path, Config* out, std::string* error);

// 16 hex digits -> 8 bytes; false for anything else.
bool ParseHexKey(const std::string& hex, DataKey* key);

}  // namespace corvane

#endif  // CORVANE_STORAGE_CONFIG_H_
