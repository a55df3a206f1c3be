// The pieces of the top page and its frames that belong to no module: the
// frameset, the login form, the page header, the user bar, the memorial days
// and the small month calendar of the navigation frame. RenderTag calls them.
#ifndef CORVANE_PAGES_TOP_PAGE_H_
#define CORVANE_PAGES_TOP_PAGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// "toppage": the frames of the top page, chosen by login state and, for a
// user, by the cookie "pagetype".
void WriteTopPageFrames(RequestContext& ctx);
// The page the main frame opens for a pagetype value ("today" when absent).
// An unknown value opens the today page too, so the frameset stays whole.
std::string MainPageOfPagetype(const std::optional<std::string>& pagetype);

// "loginform": the rows of the login form and the closing </TABLE>.
void WriteLoginForm(RequestContext& ctx);

// "header:a:b[:c:d]": banner, logo, the page title from the word table, the
// user's name and today's date. Only for a logged-in user.
void WritePageHeader(RequestContext& ctx, std::string_view words);

// "myinfo": the user bar of the today page, when the user's option
// show-selfinfo is on.
void WriteUserBar(RequestContext& ctx);

// "mdays": today's and tomorrow's memorial days, when show-memorialday is on.
void WriteMemorialDays(RequestContext& ctx);

// "todayscalendar": the month calendar of the navigation frame, for the
// current month or the query's year and month.
void WriteNavigationCalendar(RequestContext& ctx);

// The login user's option record and user record; nullopt without a login
// user or when the record cannot be read.
std::optional<Record> LoginUserOptions(RequestContext& ctx);
std::optional<Record> LoginUserRecord(RequestContext& ctx);
// The leading decimal number of an option value (0 when there is none).
long OptionNumber(const Record& options, std::string_view field);

}  // namespace corvane

#endif  // CORVANE_PAGES_TOP_PAGE_H_
