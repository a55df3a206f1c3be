#include "cgi/dispatch.h"

namespace corvane {

bool DispatchAction(RequestContext& ctx, std::string_view action) {
  ctx.actionMessage.clear();
  if (action.empty()) return true;
  // No module handlers are part of this build yet: an unknown action does
  // nothing and the page is rendered.
  return true;
}

}  // namespace corvane
