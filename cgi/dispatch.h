#ifndef CORVANE_CGI_DISPATCH_H_
#define CORVANE_CGI_DISPATCH_H_

#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Runs the action named `action` (may be empty: nothing to do). The result
// text is left in ctx.actionMessage; false means the error page follows.
bool DispatchAction(RequestContext& ctx, std::string_view action);

}  // namespace corvane

#endif  // CORVANE_CGI_DISPATCH_H_
