#ifndef CORVANE_PAGES_GLOBAL_TAGS_H_
#define CORVANE_PAGES_GLOBAL_TAGS_H_

#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Writes the output of one template tag: the tags that belong to no module
// are handled here, the others go to the module named by the tag's prefix.
void RenderTag(RequestContext& ctx, std::string_view name);

}  // namespace corvane

#endif  // CORVANE_PAGES_GLOBAL_TAGS_H_
