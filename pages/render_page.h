// Pages are template files copied line by line; "[!& name]" tags are replaced
// by generated HTML and "[!& ?...]" conditions keep or drop the rest of a line.
#ifndef CORVANE_PAGES_RENDER_PAGE_H_
#define CORVANE_PAGES_RENDER_PAGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// The template file name for a page name ("schedule/day" -> "schedule/day.html";
// a name ending in '_' is completed by the first posted button named "_X").
// nullopt when the name would leave the template directory.
std::optional<std::string> TemplateFileName(const RequestContext& ctx, std::string_view page);

// Evaluates the text after "[!& ?" up to (not including) its ']'.
bool EvaluateCondition(const RequestContext& ctx, std::string_view condition);

// Renders one template line (without its line feed) and writes it with a
// line feed. False when a tag lacks its ']' (pageMessage is set).
bool RenderLine(RequestContext& ctx, std::string_view line);

// Writes the page; false with ctx.pageMessage set when it cannot.
bool RenderPage(RequestContext& ctx, std::string_view page);

}  // namespace corvane

#endif  // CORVANE_PAGES_RENDER_PAGE_H_
