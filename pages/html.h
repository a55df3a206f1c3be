// Small helpers for writing values into HTML safely.
#ifndef CORVANE_PAGES_HTML_H_
#define CORVANE_PAGES_HTML_H_

#include <string>
#include <string_view>

namespace corvane {

// For a value inside a double-quoted attribute: '"' becomes "&quot;". Other
// bytes stay: stored values already carry "&lt;"/"&gt;" from the input layer.
std::string EscapeAttribute(std::string_view value);

// For text that must never become markup: & < > " are written as entities.
std::string EscapeHtml(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_PAGES_HTML_H_
