// The response is assembled in memory and written once at the end, so that
// actions and tags running late (a login setting its cookie) can still add
// header lines.
#ifndef CORVANE_CGI_RESPONSE_H_
#define CORVANE_CGI_RESPONSE_H_

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Response {
 public:
  // One header line without its line feed, e.g. "Cache-Control: no-cache".
  void AddHeader(std::string_view line) { headers_.emplace_back(line); }
  // Drops every header line whose name (text before ':') matches, ignoring case.
  void RemoveHeader(std::string_view name);
  const std::vector<std::string>& headers() const { return headers_; }

  void Write(std::string_view text) { body_.append(text); }
  std::string& body() { return body_; }

  // Header lines, a blank line, then the body bytes unchanged.
  std::string Serialize() const;

 private:
  std::vector<std::string> headers_;
  std::string body_;
};

}  // namespace corvane

#endif  // CORVANE_CGI_RESPONSE_H_
