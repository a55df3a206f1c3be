#ifndef CORVANE_CGI_ERROR_PAGE_H_
#define CORVANE_CGI_ERROR_PAGE_H_

#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Writes the error page ("Error:%.2d" and the message) into the response
// body; the caller has set the Content-type header.
void ShowErrorPage(RequestContext& ctx, int number, std::string_view message);

}  // namespace corvane

#endif  // CORVANE_CGI_ERROR_PAGE_H_
