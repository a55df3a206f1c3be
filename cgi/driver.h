#ifndef CORVANE_CGI_DRIVER_H_
#define CORVANE_CGI_DRIVER_H_

#include "cgi/request_context.h"

namespace corvane {

// The browser class of a User-Agent: "MSIE", "NN4+", "NN40", or the text itself.
std::string BrowserClass(const char* userAgent);

// Runs the whole request into ctx.out from the CGI environment and standard input.
void HandleRequest(RequestContext& ctx);

// The program: handles the request, writes the response, returns the exit code.
int RunRequest();

}  // namespace corvane

#endif  // CORVANE_CGI_DRIVER_H_
