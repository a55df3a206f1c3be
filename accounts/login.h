// Logins without server-side sessions: a desktop browser carries its user id
// enciphered in the cookie "userid", a handset the same token in the query
// parameter "id".
#ifndef CORVANE_ACCOUNTS_LOGIN_H_
#define CORVANE_ACCOUNTS_LOGIN_H_

#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// The token text of a value (user id or pagetype) and back.
std::string LoginToken(std::string_view value);
// DecipherToken refuses (nullopt) any text LoginToken cannot have written.
std::optional<std::string> DecipherToken(std::string_view token);

// The cookie path: "/" + scriptDir cut at its first slash + "/".
std::string CookiePath(const RequestContext& ctx);

// Browsers ignore cookies set by META elements, so each cookie goes out as a
// real Set-Cookie header (HttpOnly, SameSite=Lax) as well as the META line.
void SetCookie(RequestContext& ctx, std::string_view name, std::string_view value);
// The deciphered value of the cookie `name` of this request (HTTP_COOKIE);
// nullopt when it is absent or is not a token.
std::optional<std::string> GetCookie(const RequestContext& ctx, std::string_view name);
// The raw value of the first cookie named exactly `name` in a Cookie header
// text ("a=1; b=2"); names are compared whole, so "xuserid" is not "userid".
std::optional<std::string> CookieValue(std::string_view header, std::string_view name);
// Expires every cookie the request carried (META line and header each).
void ClearCookies(RequestContext& ctx);

// The user id of the request, or nullopt. Resolved once and kept in ctx:
// nobody on a logout; else the cookie "userid"; else the account and
// password posted with the request. A successful login action settles it to
// the user who just logged in. A cookie (or a handset's `id`) counts only
// when its id is listed in serial.def of userDir and that user's record
// exists.
std::optional<std::string> ResolveLoginUser(RequestContext& ctx);
// A handset's user: the token in `id` of ctx.query.
std::optional<std::string> ResolveMobileUser(RequestContext& ctx);
bool IsAdministrator(RequestContext& ctx);

// The actions "login..." and "logout..." (both always succeed; the page
// that follows shows the outcome). Login leaves "login <id>" or "incorrect"
// in ctx.actionMessage and `retry` ("-" for empty fields, "fail" for no
// match) in ctx.query; on a handset the token goes into `id` of ctx.query
// instead of a cookie.
bool LoginAction(RequestContext& ctx, std::string_view action);
bool LogoutAction(RequestContext& ctx, std::string_view action);

// The id of the user with this account and password, or nullopt. A password
// still stored readable (older data) is replaced by its hash on success.
std::optional<std::string> FindUserByLogin(RequestContext& ctx, std::string_view account,
                                           std::string_view password);

// Salted, deliberately slow one-way hash of a password (libsodium); empty
// when it cannot be made (out of memory).
std::string HashPassword(std::string_view password);
bool IsPasswordHash(std::string_view stored);
bool CheckPassword(std::string_view stored, std::string_view given);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_LOGIN_H_
