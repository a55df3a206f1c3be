/*
 * Defines header removal and response serialization. RemoveHeader matches the name up to the
 * colon, ignoring case, so "Content-type" removes "Content-Type: image/gif". Serialize joins the
 * headers, a blank line and the body.
 */
#include "cgi/response.h"

#include <strings.h>

#include <algorithm>

namespace corvane {

void Response::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [&](const std::string& h) {
    return h.size() > name.size() && h[name.size()] == ':' &&
           strncasecmp(h.data(), name.data(), name.size()) == 0;
  });
}

std::string Response::Serialize() const {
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

}  // namespace corvane
