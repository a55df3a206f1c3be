// Request parameters: the query string and the body (URL-encoded or
// multipart), decoded and converted to Shift_JIS.
#ifndef CORVANE_CGI_CGI_INPUT_H_
#define CORVANE_CGI_CGI_INPUT_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Limits of a request body.
constexpr long kMaxUrlEncodedBody = 19999;
constexpr long kMaxMultipartBody = 1999999;

// '+' is a space, %XX an escape, an escaped CR LF one line feed; without
// keepAngles a decoded '<' or '>' becomes "&lt;" / "&gt;".
std::string UrlDecode(std::string_view text, bool keepAngles);

// name=value&... into `target`.
void ParseUrlEncoded(std::string_view text, FormData& target);

// A multipart/form-data body into ctx.post and ctx.upload.
void ParseMultipart(std::string_view body, std::string_view contentType, RequestContext& ctx);

// Reads QUERY_STRING; 0 (1 only if memory runs out).
int ReadQueryString(RequestContext& ctx);
// Reads the body from standard input; 0 or an error code (-1, -2, -4, -12, -14).
int ReadBody(RequestContext& ctx);

}  // namespace corvane

#endif  // CORVANE_CGI_CGI_INPUT_H_
