#include "accounts/login.h"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pages/html.h"
#include "storage/data_file.h"
#include "storage/record.h"

namespace corvane {
namespace {

constexpr std::string_view kMetaCookie = "<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// User ids run from 0 to 9999; nothing else may name a user's file.
bool IsUserIdText(std::string_view id) {
  if (id.empty() || id.size() > 4) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A header line carries only what a cookie name may hold; anything else
// (a control byte could end the header block) keeps the cookie out of the
// headers, and the META line alone still names it.
bool IsCookieName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7f || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  return true;
}

bool IsHeaderSafe(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == ';') return false;
  }
  return true;
}

const char* CookieHeaderText() { return std::getenv("HTTP_COOKIE"); }

// The ids listed in serial.def of userDir.
std::vector<std::string> ListedUsers(const RequestContext& ctx) {
  std::optional<Record> list = RecordDir(ctx.userDir).ReadRecord("serial", "def");
  if (!list) return {};
  const std::string* ids = list->Get("serialno");
  return ids ? SplitList(*ids) : std::vector<std::string>{};
}

// A user id counts only while the user exists: listed and with a record.
// The user a deciphered login value names: "<id>.<login key>", or a bare id
// for a user who has never logged in since keys were given out. Ids of
// deleted users are handed out again; the key, new for every user, keeps a
// deleted user's cookie from logging in whoever gets his id next.
std::optional<std::string> UserOfLoginValue(const RequestContext& ctx, std::string_view value) {
  size_t dot = value.find('.');
  std::string_view id = value.substr(0, dot);
  std::string_view key = dot == std::string_view::npos ? std::string_view() : value.substr(dot + 1);
  if (!IsUserIdText(id)) return std::nullopt;
  if (ListIndex(ListedUsers(ctx), id) < 0) return std::nullopt;
  std::optional<Record> record = RecordDir(ctx.userDir).ReadRecord(id);
  if (!record) return std::nullopt;
  if (record->GetOr("loginkey") != key) return std::nullopt;
  return std::string(id);
}

std::optional<std::string> UserFromCookie(const RequestContext& ctx) {
  std::optional<std::string> value = GetCookie(ctx, "userid");
  if (!value) return std::nullopt;
  return UserOfLoginValue(ctx, *value);
}

// The value a login token carries for `id`, giving the user his login key
// at his first login.
std::string LoginValueOf(const RequestContext& ctx, const std::string& id) {
  RecordDir users(ctx.userDir);
  std::optional<Record> record = users.ReadRecord(id);
  if (!record) return id;
  std::string key = record->GetOr("loginkey");
  if (key.empty()) {
    uint8_t bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t b : bytes) {
      key += kHex[b >> 4];
      key += kHex[b & 15];
    }
    record->Set("loginkey", key);
    // Without the key on disk the login still works, by the bare id.
    if (!users.WriteRecord(id, *record)) return id;
  }
  return id + "." + key;
}

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The hash functions read a NUL-terminated buffer of crypto_pwhash_STRBYTES.
bool CopyHash(std::string_view stored, char (&buffer)[crypto_pwhash_STRBYTES]) {
  if (stored.size() >= sizeof buffer) return false;
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, stored.data(), stored.size());
  return true;
}

}  // namespace

std::string LoginToken(std::string_view value) {
  size_t padded = value.size() / 8 * 8 + 8;
  std::vector<uint8_t> bytes(padded, 0);
  std::memcpy(bytes.data(), value.data(), value.size());
  bytes[padded - 1] = static_cast<uint8_t>(value.size() % 8);
  EncipherBlocks(bytes.data(), bytes.size());
  std::string token;
  token.reserve(padded * 2);
  for (uint8_t b : bytes) {
    // The signed byte shifted by 127 runs from -1 to 254; -1 gives "A@".
    int x = static_cast<int8_t>(b) + 127;
    token.push_back(static_cast<char>('A' + x / 16));
    token.push_back(static_cast<char>('A' + x % 16));
  }
  return token;
}

std::optional<std::string> DecipherToken(std::string_view token) {
  // Only what LoginToken can write is taken: whole blocks of letter pairs.
  if (token.empty() || token.size() % 16 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(token.size() / 2);
  for (size_t i = 0; i < bytes.size(); i++) {
    char hi = token[2 * i], lo = token[2 * i + 1];
    bool pair = hi >= 'A' && hi <= 'P' && lo >= 'A' && lo <= 'P';
    if (!pair && !(hi == 'A' && lo == '@')) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(((hi + 3) * 16 + lo) % 256);
  }
  DecipherBlocks(bytes.data(), bytes.size());
  size_t count = bytes.back();
  if (count >= 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 8 + count);
}

std::string CookiePath(const RequestContext& ctx) {
  std::string_view dir = ctx.scriptDir;
  size_t cut = dir.find_first_of("/\\");
  if (cut != std::string_view::npos) dir = dir.substr(0, cut);
  // A program at the top of the site has no directory: the whole site.
  if (dir.empty()) return "/";
  return "/" + std::string(dir) + "/";
}

void SetCookie(RequestContext& ctx, std::string_view name, std::string_view value) {
  std::string token = LoginToken(value);
  std::string path = CookiePath(ctx);
  std::string meta(kMetaCookie);
  meta.append(name).append("=").append(token).append(";");
  meta.append("path=" + EscapeAttribute(path) + ";\">\n");
  ctx.out.Write(meta);
  if (!IsCookieName(name)) return;
  if (!IsHeaderSafe(path)) path = "/";
  ctx.out.AddHeader("Set-Cookie: " + std::string(name) + "=" + token + "; Path=" + path +
                    "; HttpOnly; SameSite=Lax");
}

std::optional<std::string> CookieValue(std::string_view header, std::string_view name) {
  // Whole names only: a cookie "xuserid" must not stand in for "userid".
  size_t start = 0;
  while (start <= header.size()) {
    size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view piece = TrimSpaces(header.substr(start, end - start));
    size_t eq = piece.find('=');
    if (eq != std::string_view::npos && TrimSpaces(piece.substr(0, eq)) == name) {
      return std::string(TrimSpaces(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> GetCookie(const RequestContext&, std::string_view name) {
  const char* header = CookieHeaderText();
  if (!header) return std::nullopt;
  std::optional<std::string> raw = CookieValue(header, name);
  if (!raw) return std::nullopt;
  return DecipherToken(*raw);
}

void ClearCookies(RequestContext& ctx) {
  const char* header = CookieHeaderText();
  if (!header) return;
  std::string path = CookiePath(ctx);
  std::string headerPath = IsHeaderSafe(path) ? path : "/";
  for (const std::string& piece : SplitList(header, ';')) {
    if (TrimSpaces(piece).empty()) continue;
    // The piece comes from the client as it is: it must not become markup.
    ctx.out.Write(std::string(kMetaCookie) + EscapeHtml(piece) + ";expires=Thu, 1-Jan-1980 00:00:00 GMT;path=" +
                  EscapeAttribute(path) + ";\">\n");
    std::string_view name = TrimSpaces(std::string_view(piece).substr(0, piece.find('=')));
    if (!IsCookieName(name)) continue;
    ctx.out.AddHeader("Set-Cookie: " + std::string(name) + "=; Path=" + headerPath +
                      "; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Lax");
  }
}

std::optional<std::string> ResolveLoginUser(RequestContext& ctx) {
  if (ctx.loginResolved) return ctx.loginUser;
  std::optional<std::string> user;
  if (StartsWith(ctx.query.GetOr("action"), "logout")) {
    user = std::nullopt;
  } else if (std::optional<std::string> fromCookie = UserFromCookie(ctx)) {
    user = fromCookie;
  } else {
    // The login request itself: the account and password just posted.
    const std::string* account = ctx.post.Get("account");
    const std::string* password = ctx.post.Get("password");
    if (account && password && !account->empty() && !password->empty()) {
      user = FindUserByLogin(ctx, *account, *password);
    }
  }
  ctx.loginResolved = true;
  ctx.loginUser = user;
  return user;
}

std::optional<std::string> ResolveMobileUser(RequestContext& ctx) {
  const std::string* token = ctx.query.Get("id");
  if (!token) return std::nullopt;
  std::optional<std::string> value = DecipherToken(*token);
  if (!value) return std::nullopt;
  return UserOfLoginValue(ctx, *value);
}

bool IsAdministrator(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  return user && *user == "0";
}

std::optional<std::string> FindUserByLogin(RequestContext& ctx, std::string_view account,
                                           std::string_view password) {
  RecordDir users(ctx.userDir);
  for (const std::string& id : ListedUsers(ctx)) {
    if (!IsUserIdText(id)) continue;
    std::optional<Record> record = users.ReadRecord(id);
    if (!record) continue;
    const std::string* storedAccount = record->Get("account");
    const std::string* storedPassword = record->Get("password");
    if (!storedAccount || !storedPassword || *storedAccount != account) continue;
    if (!CheckPassword(*storedPassword, password)) continue;
    if (!IsPasswordHash(*storedPassword)) {
      // A password kept readable by older data is replaced by its hash at
      // the first login that proves it; should the write fail, the login
      // still stands and the next one tries again.
      std::string hash = HashPassword(password);
      if (!hash.empty()) {
        record->Set("password", hash);
        users.WriteRecord(id, *record);
      }
    }
    return id;
  }
  return std::nullopt;
}

std::string HashPassword(std::string_view password) {
  if (!SodiumReady()) return "";
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return "";
  }
  return out;
}

bool IsPasswordHash(std::string_view stored) {
  if (!StartsWith(stored, "$argon2id$") && !StartsWith(stored, "$argon2i$")) return false;
  if (!SodiumReady()) return false;
  char buffer[crypto_pwhash_STRBYTES];
  if (!CopyHash(stored, buffer)) return false;
  // Parses the whole text: a plain password that merely starts like a hash
  // ("$argon2id$" fits in ten characters) is still a plain password.
  return crypto_pwhash_str_needs_rehash(buffer, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

bool CheckPassword(std::string_view stored, std::string_view given) {
  if (IsPasswordHash(stored)) {
    char buffer[crypto_pwhash_STRBYTES];
    if (!CopyHash(stored, buffer)) return false;
    return crypto_pwhash_str_verify(buffer, given.data(), given.size()) == 0;
  }
  return stored.size() == given.size() && sodium_memcmp(stored.data(), given.data(), given.size()) == 0;
}

bool LoginAction(RequestContext& ctx, std::string_view) {
  const std::string* account = ctx.post.Get("account");
  const std::string* password = ctx.post.Get("password");
  if (!account || !password || account->empty() || password->empty()) {
    ctx.actionMessage = "incorrect";
    ctx.query.Set("retry", "-");
    return true;
  }
  std::optional<std::string> id = FindUserByLogin(ctx, *account, *password);
  if (!id) {
    ctx.actionMessage = "incorrect";
    ctx.query.Set("retry", "fail");
    // The page sees whoever the request's own cookie names, as it would
    // without the attempt; the slow password check is not run again.
    ctx.loginResolved = true;
    ctx.loginUser = UserFromCookie(ctx);
    return true;
  }
  if (IsMobile(ctx)) {
    ctx.query.Set("id", LoginToken(LoginValueOf(ctx, *id)));
  } else {
    SetCookie(ctx, "userid", LoginValueOf(ctx, *id));
  }
  // The page of this request belongs to the user who just logged in, even
  // when the browser still carried another user's cookie.
  ctx.loginResolved = true;
  ctx.loginUser = *id;
  ctx.actionMessage = "login " + *id;
  return true;
}

bool LogoutAction(RequestContext& ctx, std::string_view) {
  ctx.actionMessage = "logout";
  if (!IsMobile(ctx)) ClearCookies(ctx);
  ctx.loginResolved = true;
  ctx.loginUser = std::nullopt;
  return true;
}

}  // namespace corvane
