// The response is assembled in memory and written once at the end, so that
// actions and tags running late (a login setting its cookie) can still add
// header lines. Header-only, so that every module library can use it.
#ifndef CORVANE_CGI_RESPONSE_H_
#define CORVANE_CGI_RESPONSE_H_

#include <strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Response {
 public:
  // One header line without its line feed, e.g. "Cache-Control: no-cache".
  void AddHeader(std::string_view line) { headers_.emplace_back(line); }
  // Drops every header line whose name (text before ':') matches, ignoring case.
  void RemoveHeader(std::string_view name) {
    std::erase_if(headers_, [&](const std::string& h) {
      return h.size() > name.size() && h[name.size()] == ':' &&
             strncasecmp(h.data(), name.data(), name.size()) == 0;
    });
  }
  const std::vector<std::string>& headers() const { return headers_; }

  void Write(std::string_view text) { body_.append(text); }
  std::string& body() { return body_; }

  // Header lines, a blank line, then the body bytes unchanged.
  std::string Serialize() const {
    std::string out;
    size_t size = body_.size() + 2;
    for (const auto& h : headers_) size += h.size() + 1;
    out.reserve(size);
    for (const auto& h : headers_) {
      out += h;
      out += '\n';
    }
    out += '\n';
    out += body_;
    return out;
  }

 private:
  std::vector<std::string> headers_;
  std::string body_;
};

}  // namespace corvane

#endif  // CORVANE_CGI_RESPONSE_H_
