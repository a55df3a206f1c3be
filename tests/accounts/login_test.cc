// Login tokens, cookies, the resolution of the login user and passwords.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane {
namespace {

// Set by each test before making tokens; a token only deciphers under the key it was made with.
const DataKey kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// The token bytes as the token's reader must see them: each pair of
// characters (c1, c2) stands for ((c1 + 3) * 16 + c2) mod 256.
std::vector<uint8_t> PairsToBytes(const std::string& token) {
  std::vector<uint8_t> bytes;
  // The loop reads whole pairs only, so a lone last character of an odd-length token is dropped.
  for (size_t i = 0; i + 1 < token.size(); i += 2) {
    // Worked example: "HP" is ((72 + 3) * 16 + 80) % 256 = 1280 % 256 = 0, so "HP" stands for
    // 0x00.
    bytes.push_back(static_cast<uint8_t>(((token[i] + 3) * 16 + token[i + 1]) % 256));
  }
  return bytes;
}

// A byte b written as characters: s = b taken signed, x = s + 127, then
// 'A' + x / 16 and 'A' + x % 16 with division truncated toward zero.
std::string BytePair(uint8_t b) {
  // Worked examples: 0x80 gives s = -128 and x = -1; -1 / 16 is 0 and -1 % 16 is -1, giving 'A'
  // and '@'. 0xff gives x = 126, giving 'H' (7) and 'O' (14).
  int x = static_cast<int8_t>(b) + 127;
  return {static_cast<char>('A' + x / 16), static_cast<char>('A' + x % 16)};
}

TEST(LoginTokenTest, BytePairsCoverTheSignedRange) {
  // Covers both ends of the range and the steps from 0x8f to 0x90 and from 0xff to 0x00, where the
  // first character changes.
  const std::pair<uint8_t, const char*> cases[] = {
      {0x80, "A@"}, {0x81, "AA"}, {0x8f, "AO"}, {0x90, "AP"}, {0xff, "HO"},
      {0x00, "HP"}, {0x01, "IA"}, {0x7f, "PO"},
  };
  for (const auto& [byte, pair] : cases) {
    EXPECT_EQ(BytePair(byte), pair) << int(byte);
    EXPECT_EQ(PairsToBytes(pair), std::vector<uint8_t>{byte}) << pair;
  }
}

TEST(LoginTokenTest, RoundTripsEveryLengthFrom0To20) {
  SetDataKey(kKey);
  for (size_t length = 0; length <= 20; length++) {
    std::string value;
    // The bytes vary with both index and length, and values above 127 appear, so signed bytes go
    // through the round trip.
    for (size_t i = 0; i < length; i++) value.push_back(static_cast<char>((i * 37 + length * 11) % 256));
    std::string token = LoginToken(value);
    // Whole 8-byte blocks plus one more, even when the length is a multiple of eight: 0 and 7 give
    // 16 characters, 8 gives 32, 20 gives 48.
    EXPECT_EQ(token.size(), 2 * (8 * (length / 8) + 8)) << length;
    std::optional<std::string> back = DecipherToken(token);
    ASSERT_TRUE(back) << length;
    EXPECT_EQ(*back, value) << length;

    // The token is the enciphered padded value: value, filler, count byte.
    std::vector<uint8_t> bytes = PairsToBytes(token);
    // Deciphers the byte blocks in place, so what remains is the padded plain value.
    DecipherBlocks(bytes.data(), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + length), value);
    // The last byte holds length % 8: 13 gives 5, and 8 and 16 give 0.
    EXPECT_EQ(bytes.back(), length % 8);
  }
}

TEST(LoginTokenTest, LengthsOfOneAndEightByteIds) {
  SetDataKey(kKey);
  EXPECT_EQ(LoginToken("0").size(), 16u);
  EXPECT_EQ(LoginToken("1234567").size(), 16u);
  EXPECT_EQ(LoginToken("12345678").size(), 32u);
}

TEST(LoginTokenTest, EveryPairIsTheSignedByteEncodingIncludingAAt) {
  SetDataKey(kKey);
  bool sawAAt = false;
  // Enough ids to produce enciphered bytes of 0x80, the one byte whose pair falls outside A..P;
  // the final check fails if none turned up.
  for (int n = 0; n < 3000; n++) {
    std::string token = LoginToken(std::to_string(n));
    std::vector<uint8_t> bytes = PairsToBytes(token);
    for (size_t i = 0; i < bytes.size(); i++) {
      std::string pair = token.substr(2 * i, 2);
      ASSERT_EQ(BytePair(bytes[i]), pair) << n;
      // "A@" is the only pair with '@', and the reader must still accept the token that holds it.
      if (pair == "A@") {
        sawAAt = true;
        EXPECT_EQ(bytes[i], 0x80);
        EXPECT_EQ(DecipherToken(token), std::to_string(n));
      } else {
        // Every other byte gives two letters from 'A' to 'P'.
        EXPECT_TRUE(pair[0] >= 'A' && pair[0] <= 'P' && pair[1] >= 'A' && pair[1] <= 'P') << token;
      }
    }
  }
  EXPECT_TRUE(sawAAt) << "no enciphered byte 0x80 among the tokens tried";
}

TEST(LoginTokenTest, RefusesTextNoTokenCanBe) {
  SetDataKey(kKey);
  std::string good = LoginToken("7");
  std::string countTooBig;
  {
    // A block whose count byte says 9: deciphers, but names no valid length.
    uint8_t block[8] = {'7', 0, 0, 0, 0, 0, 0, 9};
    // Enciphers in place, so the block turned into pairs is a well-formed token that still holds
    // count byte 9.
    EncipherBlocks(block, 8);
    for (uint8_t b : block) countTooBig += BytePair(b);
  }
  // Refused in turn: empty text; 15 and 14 characters, which are no whole block; 18 characters; a
  // character beyond 'P'; '@' first in a pair; a lowercase letter; '@' after a letter other than
  // 'A'; and a count byte that is too large.
  const std::string cases[] = {
      "",
      good.substr(0, 15),
      good.substr(0, 14),
      good + "AB",
      good.substr(0, 15) + "Q",
      "@A" + good.substr(2),
      "a" + good.substr(1),
      good.substr(0, 2) + "B@" + good.substr(4),
      countTooBig,
  };
  for (const std::string& token : cases) EXPECT_FALSE(DecipherToken(token)) << token;
}

TEST(CookiePathTest, FirstDirectoryOfTheScript) {
  // Only the first directory is kept, backslashes count as separators, and an empty script
  // directory gives "/".
  const std::pair<const char*, const char*> cases[] = {
      {"scripts/office", "/scripts/"},
      {"cgi-bin", "/cgi-bin/"},
      {"a\\b\\c", "/a/"},
      {"", "/"},
  };
  for (const auto& [scriptDir, path] : cases) {
    RequestContext ctx;
    ctx.scriptDir = scriptDir;
    EXPECT_EQ(CookiePath(ctx), path) << scriptDir;
  }
}

TEST(CookieValueTest, FindsTheFirstCookieOfThatWholeName) {
  struct Case {
    const char* header;
    std::optional<std::string> value;
  };
  // A name matches only as a whole cookie name, with or without a space after ';'.
  // "prefs=userid=5" holds the name inside a value and is skipped. The first match wins, an empty
  // value counts as present, and a name without '=' does not count.
  const Case cases[] = {
      {"userid=ABC", "ABC"},
      {"a=1; userid=ABC; b=2", "ABC"},
      {"a=1;userid=ABC", "ABC"},
      {"xuserid=XYZ; userid=ABC", "ABC"},
      {"prefs=userid=5; userid=ABC", "ABC"},
      {"userid=A; userid=B", "A"},
      {"userid=", ""},
      {"useridx=1", std::nullopt},
      {"userid", std::nullopt},
      {"xuserid=XYZ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, "userid"), c.value) << c.header;
}

// Unit tests that touch HTTP_COOKIE restore it, so the order of tests does
// not matter.
class LoginContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared first so a cookie left in the process environment does not reach GetCookie or the
    // resolution of the user.
    unsetenv("HTTP_COOKIE");
    SetDataKey(kKey);
    ctx.installPath = home.dir();
    // Fills the data directories from installPath; AddUser and StoredPassword read ctx.userDir
    // from them.
    SetDataDirectories(ctx);
    // Gives the cookie path /cgi-bin/ used by the expectations below.
    ctx.scriptDir = "cgi-bin";
  }
  void TearDown() override { unsetenv("HTTP_COOKIE"); }

  std::string AddUser(const std::string& account, const std::string& password) {
    Record r;
    r.Set("account", account);
    r.Set("password", password);
    r.Set("name", account);
    return *CreateItem(RecordDir(ctx.userDir), r);
  }
  std::string StoredPassword(const std::string& id) {
    return RecordDir(ctx.userDir).ReadRecord(id)->GetOr("password");
  }
  // A fresh context of the same installation: nothing resolved yet.
  RequestContext Fresh() {
    // A new context is needed because ResolveLoginUser keeps its result in the context, as
    // ResolvesOnceFromCookieOrPostedLogin shows.
    RequestContext c;
    c.installPath = ctx.installPath;
    SetDataDirectories(c);
    c.scriptDir = ctx.scriptDir;
    return c;
  }

  testing::TestHome home;
  RequestContext ctx;
};

TEST_F(LoginContextTest, GetCookieDeciphersTheValue) {
  // With no HTTP_COOKIE the result is empty.
  EXPECT_FALSE(GetCookie(ctx, "userid"));
  setenv("HTTP_COOKIE", ("pagetype=" + LoginToken("memo") + "; userid=" + LoginToken("12")).c_str(), 1);
  EXPECT_EQ(GetCookie(ctx, "userid"), "12");
  EXPECT_EQ(GetCookie(ctx, "pagetype"), "memo");
  EXPECT_FALSE(GetCookie(ctx, "other"));
  // A value that does not decipher is treated like a missing cookie.
  setenv("HTTP_COOKIE", "userid=garbage", 1);
  EXPECT_FALSE(GetCookie(ctx, "userid"));
}

TEST_F(LoginContextTest, SetCookieWritesMetaLineAndHeader) {
  ctx.scriptDir = "scripts/office";
  SetCookie(ctx, "userid", "3");
  std::string token = LoginToken("3");
  // The path comes from the first directory of "scripts/office".
  EXPECT_EQ(ctx.out.body(), "<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"userid=" + token + ";path=/scripts/;\">\n");
  ASSERT_EQ(ctx.out.headers().size(), 1u);
  EXPECT_EQ(ctx.out.headers()[0], "Set-Cookie: userid=" + token + "; Path=/scripts/; HttpOnly; SameSite=Lax");
}

TEST_F(LoginContextTest, ClearCookiesExpiresEachPieceAsReceived) {
  // With no HTTP_COOKIE nothing is written at all.
  ClearCookies(ctx);
  EXPECT_EQ(ctx.out.body(), "");
  EXPECT_TRUE(ctx.out.headers().empty());

  // Pieces are split at ';' and kept as received: the second keeps its leading space and the third
  // has none. Quotes and angle brackets are escaped in the META line, while the header uses only
  // the name.
  setenv("HTTP_COOKIE", "userid=AAAA; pagetype=BBBB;x=\"><b>", 1);
  ClearCookies(ctx);
  const std::string meta = "<META HTTP-EQUIV=\"Set-Cookie\" CONTENT=\"";
  const std::string tail = ";expires=Thu, 1-Jan-1980 00:00:00 GMT;path=/cgi-bin/;\">\n";
  EXPECT_EQ(ctx.out.body(), meta + "userid=AAAA" + tail + meta + " pagetype=BBBB" + tail + meta +
                                "x=&quot;&gt;&lt;b&gt;" + tail);
  const std::string expire = "=; Path=/cgi-bin/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Lax";
  EXPECT_EQ(ctx.out.headers(),
            (std::vector<std::string>{"Set-Cookie: userid" + expire, "Set-Cookie: pagetype" + expire,
                                      "Set-Cookie: x" + expire}));
}

TEST_F(LoginContextTest, PasswordHashesAreSaltedAndChecked) {
  std::string hash = HashPassword("secret");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  // Salted: the same password hashes differently each time.
  EXPECT_NE(HashPassword("secret"), hash);
  EXPECT_TRUE(IsPasswordHash(hash));
  EXPECT_TRUE(CheckPassword(hash, "secret"));
  EXPECT_FALSE(CheckPassword(hash, "Secret"));
  EXPECT_FALSE(CheckPassword(hash, ""));
  // The hash string itself is not accepted as the password.
  EXPECT_FALSE(CheckPassword(hash, hash));

  // Anything that does not parse as a hash is a plain password of old data.
  const std::string plain[] = {"secret", "", "$argon2id$", "$argon2id$v=19$m=65536,t=2,p=1$broken"};
  for (const std::string& p : plain) {
    EXPECT_FALSE(IsPasswordHash(p)) << p;
    EXPECT_TRUE(CheckPassword(p, p)) << p;
  }
  EXPECT_FALSE(CheckPassword("secret", "Secret"));
  EXPECT_FALSE(CheckPassword("secret", "secre"));
  EXPECT_FALSE(CheckPassword("secret", "secret "));
}

TEST_F(LoginContextTest, PlainPasswordIsReplacedByItsHashOnFirstLogin) {
  AddUser("admin", HashPassword("rootpw"));
  std::string taro = AddUser("taro", "pw1");
  std::string hana = AddUser("hana", "pw2");

  // A wrong letter case is a failure, and nothing is written.
  EXPECT_FALSE(FindUserByLogin(ctx, "taro", "PW1"));
  EXPECT_EQ(StoredPassword(taro), "pw1");  // a failed attempt changes nothing

  EXPECT_EQ(FindUserByLogin(ctx, "taro", "pw1"), taro);
  std::string stored = StoredPassword(taro);
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_TRUE(CheckPassword(stored, "pw1"));
  // Only the password field is rewritten.
  EXPECT_EQ(RecordDir(ctx.userDir).ReadRecord(taro)->GetOr("name"), "taro");  // the rest stays

  EXPECT_EQ(FindUserByLogin(ctx, "taro", "pw1"), taro);  // and works from the hash
  EXPECT_EQ(StoredPassword(taro), stored);
  EXPECT_EQ(FindUserByLogin(ctx, "admin", "rootpw"), "0");
  // hana has not logged in, so her plain password is untouched.
  EXPECT_EQ(StoredPassword(hana), "pw2");
}

TEST_F(LoginContextTest, LoginSearchSkipsUnusableEntries) {
  AddUser("admin", "rootpw");
  RecordDir users(ctx.userDir);
  Record noPassword;
  noPassword.Set("account", "nopass");
  CreateItem(users, noPassword);
  std::string ghost = AddUser("ghost", "pw");
  users.DeleteRecordFile(ghost);  // listed, but the record is gone
  std::string taro = AddUser("taro", "pw");
  // AppendId adds a raw entry to the list; "../0" must not lead to admin's record.
  AppendId(users, "../0");  // a list entry that is no id

  const struct {
    const char* account;
    const char* password;
    std::optional<std::string> id;
  } cases[] = {
      {"taro", "pw", taro}, {"TARO", "pw", std::nullopt}, {"ghost", "pw", std::nullopt},
      {"nopass", "", std::nullopt}, {"admin", "rootpw", "0"}, {"admin", "rootpw ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindUserByLogin(ctx, c.account, c.password), c.id) << c.account;
}

TEST_F(LoginContextTest, CookieCountsOnlyForAnExistingUser) {
  AddUser("admin", "a");
  std::string taro = AddUser("taro", "t");
  std::string gone = AddUser("gone", "g");
  std::string unlisted = AddUser("unlisted", "u");
  RecordDir users(ctx.userDir);
  users.DeleteRecordFile(gone);
  Record list;
  // Rewrites the list with "unlisted" left out and the deleted "gone" still in it.
  list.Set("serialno", "0," + taro + "," + gone);
  users.WriteRecord("serial", list, "def");

  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"userid=" + LoginToken(taro), taro},
      {"userid=" + LoginToken("0"), "0"},
      {"userid=" + LoginToken(gone), std::nullopt},
      {"userid=" + LoginToken(unlisted), std::nullopt},
      {"userid=" + LoginToken("../user/0"), std::nullopt},
      {"userid=" + LoginToken(" 1"), std::nullopt},
      {"userid=HPHPHPHPHPHPHPHP", std::nullopt},
      {"userid=nonsense", std::nullopt},
      {"xuserid=" + LoginToken(taro), std::nullopt},
  };
  for (const auto& [cookie, user] : cases) {
    setenv("HTTP_COOKIE", cookie.c_str(), 1);
    RequestContext c = Fresh();
    EXPECT_EQ(ResolveLoginUser(c), user) << cookie;
    // The context is marked resolved even when nobody is found.
    EXPECT_TRUE(c.loginResolved);
    // Only id "0" is the administrator.
    EXPECT_EQ(IsAdministrator(c), user == "0") << cookie;
  }
}

TEST_F(LoginContextTest, ResolvesOnceFromCookieOrPostedLogin) {
  AddUser("admin", "a");
  std::string taro = AddUser("taro", "t");

  setenv("HTTP_COOKIE", ("userid=" + LoginToken(taro)).c_str(), 1);
  RequestContext c = Fresh();
  EXPECT_EQ(ResolveLoginUser(c), taro);
  unsetenv("HTTP_COOKIE");
  // Unsetting the cookie changes nothing here, because the first result was kept in c.
  EXPECT_EQ(ResolveLoginUser(c), taro);  // kept for the whole request

  // A logout request never has a user, whatever it carries.
  setenv("HTTP_COOKIE", ("userid=" + LoginToken(taro)).c_str(), 1);
  RequestContext out = Fresh();
  // The logout action is read from the query, not the posted fields.
  out.query.Set("action", "logout");
  EXPECT_FALSE(ResolveLoginUser(out));
  unsetenv("HTTP_COOKIE");

  // Without a cookie, the account and password just posted.
  RequestContext posted = Fresh();
  // With no cookie, the posted account and password are checked.
  posted.post.Set("account", "taro");
  posted.post.Set("password", "t");
  EXPECT_EQ(ResolveLoginUser(posted), taro);
  RequestContext wrong = Fresh();
  wrong.post.Set("account", "taro");
  wrong.post.Set("password", "x");
  EXPECT_FALSE(ResolveLoginUser(wrong));
  RequestContext none = Fresh();
  EXPECT_FALSE(ResolveLoginUser(none));
  EXPECT_FALSE(IsAdministrator(none));
}

TEST_F(LoginContextTest, HandsetTokenResolvesLikeACookie) {
  AddUser("admin", "a");
  std::string taro = AddUser("taro", "t");
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {LoginToken(taro), taro}, {LoginToken("9"), std::nullopt}, {"ABCD", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const auto& [token, user] : cases) {
    RequestContext c = Fresh();
    // The handset token arrives as the query field "id"; without that field nobody is resolved.
    if (token) c.query.Set("id", *token);
    EXPECT_EQ(ResolveMobileUser(c), user) << token.value_or("(none)");
  }
}

}  // namespace
}  // namespace corvane
