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
std::optional<std::string> DecipherToken(std::string_view token);

// The cookie path: "/" + scriptDir cut at its first slash + "/".
std::string CookiePath(const RequestContext& ctx);

// Browsers ignore cookies set by META elements, so each cookie goes out as a
// real Set-Cookie header (HttpOnly, SameSite=Lax) as well as the META line.
void SetCookie(RequestContext& ctx, std::string_view name, std::string_view value);
std::optional<std::string> GetCookie(const RequestContext& ctx, std::string_view name);
void ClearCookies(RequestContext& ctx);

// The user id of the request, or nullopt. Resolved once and kept in ctx.
// A cookie counts only when its id is listed in serial.def of userDir and
// that user's record exists.
std::optional<std::string> ResolveLoginUser(RequestContext& ctx);
std::optional<std::string> ResolveMobileUser(RequestContext& ctx);
bool IsAdministrator(RequestContext& ctx);

// The id of the user with this account and password, or nullopt. A password
// still stored readable (older data) is replaced by its hash on success.
std::optional<std::string> FindUserByLogin(RequestContext& ctx, std::string_view account,
                                           std::string_view password);

// Salted, deliberately slow one-way hash of a password (libsodium).
std::string HashPassword(std::string_view password);
bool IsPasswordHash(std::string_view stored);
bool CheckPassword(std::string_view stored, std::string_view given);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_LOGIN_H_
