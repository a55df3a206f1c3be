// Helpers shared by the user actions and the user page tags.
#ifndef CORVANE_ACCOUNTS_USER_PAGES_H_
#define CORVANE_ACCOUNTS_USER_PAGES_H_

#include <string>
#include <string_view>

namespace corvane {

// Stored text written into a page, as element text or inside a double-quoted
// attribute: '<', '>' and '"' become entities. '&' stays, so that the
// "&lt;" the input layer stored reads as '<' and is not shown as "&lt;".
// Stored text can still hold raw '<' (a form field after "notgtlt", data
// written by tools), so it is never trusted to be markup-free.
std::string HtmlText(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_USER_PAGES_H_
