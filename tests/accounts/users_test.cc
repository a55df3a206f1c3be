// User accounts through the real program: registration, edits by the
// administrator and by the user himself, deletion, the user list and its
// repair, the registration limit, and stored names on every page.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/users.h"
#include "cgi/request_context.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane {
namespace {

using testing::CgiResult;
using testing::RunCgi;
using testing::TestHome;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The data key is set in SetUp before any record is written.
const DataKey kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// Keeps only ASCII letters and digits; every other byte, including each byte of multibyte text,
// becomes "%" followed by two uppercase hex digits. For example, a space becomes "%20" and "-"
// becomes "%2D".
std::string UrlEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      // Four bytes hold '%', two hex digits and the terminating NUL.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Joins the pairs as name=value with '&' between them, in the given order; repeated names are
// kept.
std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += UrlEncode(name) + "=" + UrlEncode(value);
  }
  return body;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Returns false both when the path is missing and when it is not a directory.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A complete registration form; tests change or drop single fields.
Fields NewUserForm(const std::string& account) {
  return {{"account", account}, {"pass1", "secret1"}, {"pass2", "secret1"}, {"name", "山田太郎"},
          {"furigana", "やまだたろう"}, {"email", "yamada@example.com"}, {"tel1", "03-1234-5678"},
          {"tel2", "090-1111-2222"}, {"yes", "OK"}};
}

// Takes the form by value, so the caller's form is unchanged; every field with that name is
// removed.
Fields Without(Fields fields, const std::string& name) {
  std::erase_if(fields, [&](const auto& f) { return f.first == name; });
  return fields;
}

// Replaces only the first field with that name, keeping its place, and appends the field at the
// end when it is absent.
Fields With(Fields fields, const std::string& name, const std::string& value) {
  for (auto& f : fields) {
    if (f.first == name) {
      f.second = value;
      return fields;
    }
  }
  fields.emplace_back(name, value);
  return fields;
}

class UsersTest : public ::testing::Test {
 protected:
  // The data key and the data directories must be set before the first record is written. The
  // administrator is added first so that he is id "0", and the second user becomes "1".
  void SetUp() override {
    SetDataKey(kKey);
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    admin = AddUser("admin", "管理者", "かんりしゃ");
    hanako = AddUser("hanako", "鈴木花子", "すずきはなこ");
    // The admin page shows the action result inside RESULT[...] followed by the user list, and the
    // user page shows only the result. The "t/" pages each render one tag for Tag().
    home.AddTemplate("administration/option/user_list_set.html",
                     "RESULT[[!& actionresult]]\n<select>[!& userlist]</select>\n");
    home.AddTemplate("option/user_list.html", "RESULT[[!& actionresult]]\n");
    for (const char* tag : {"userlist", "userregistform", "usermodifyform", "userdeleteform",
                            "userinformation", "userselfmodify"}) {
      home.AddTemplate(std::string("t/") + tag + ".html", std::string("[!& ") + tag + "]\n");
    }
  }

  // A user written straight through the storage layer, with a readable
  // password as older data has it.
  std::string AddUser(const std::string& account, const std::string& name, const std::string& furigana) {
    Record r;
    r.Set("account", account);
    r.Set("password", "pw-" + account);
    r.Set("name", name);
    r.Set("furigana", furigana);
    // CreateItem assigns the next id and lists it in the serial record; on failure EXPECT_TRUE
    // records it and an empty id is returned.
    std::optional<std::string> id = CreateItem(RecordDir(ctx.userDir), r);
    EXPECT_TRUE(id);
    return id.value_or("");
  }

  std::string AddGroup(const std::string& name, const std::string& furigana) {
    Record r;
    r.Set("name", name);
    r.Set("furigana", furigana);
    std::optional<std::string> id = CreateItem(RecordDir(ctx.groupDir), r);
    EXPECT_TRUE(id);
    return id.value_or("");
  }

  // An empty user means no cookie, so the request runs without a login.
  std::map<std::string, std::string> EnvAs(const std::string& query, const std::string& user) {
    auto env = home.Env(query);
    if (!user.empty()) env["HTTP_COOKIE"] = "userid=" + LoginToken(user);
    return env;
  }

  CgiResult Get(const std::string& query, const std::string& user) { return RunCgi(EnvAs(query, user)); }

  // Sends the fields as a urlencoded POST body whose length header matches the encoded body.
  CgiResult Post(const std::string& query, const Fields& fields, const std::string& user) {
    auto env = EnvAs(query, user);
    std::string body = FormBody(fields);
    env["REQUEST_METHOD"] = "POST";
    env["CONTENT_LENGTH"] = std::to_string(body.size());
    env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    return RunCgi(env, body);
  }

  CgiResult Regist(const Fields& fields, const std::string& user) {
    return Post("html=administration/option/user_list_set&action=userregist", fields, user);
  }
  CgiResult Modify(const Fields& fields, const std::string& user) {
    return Post("html=administration/option/user_list_set&action=usermodify", fields, user);
  }
  CgiResult SelfModify(const Fields& fields, const std::string& user) {
    return Post("html=option/user_list&action=userselfmodify", fields, user);
  }
  // The delete form confirms with "はい", not "OK".
  CgiResult Delete(const std::string& id, const std::string& user) {
    return Post("html=administration/option/user_list_set&action=userdelete", {{"userid", id}, {"yes", "はい"}},
                user);
  }
  CgiResult Tag(const std::string& tag, const std::string& query, const std::string& user) {
    return Get("html=t/" + tag + (query.empty() ? "" : "&" + query), user);
  }

  std::optional<Record> User(const std::string& id) { return RecordDir(ctx.userDir).ReadRecord(id); }
  // Returns the comma-separated id list of the "serial" record, or "" when there is none.
  std::string Listed() {
    return RecordDir(ctx.userDir).ReadRecord("serial", "def").value_or(Record()).GetOr("serialno");
  }

  TestHome home;
  RequestContext ctx;
  std::string admin, hanako;
};

// A failed action shows the error page with its message.
void ExpectError(const CgiResult& r, const std::string& message) {
  // A failed action shows the error page, which carries "Error:03" and the message.
  EXPECT_TRUE(Contains(r.body, "Error:03")) << r.body;
  EXPECT_TRUE(Contains(r.body, message)) << r.body;
}

TEST_F(UsersTest, RegistrationWritesTheUserAndHisDataAndJoinsCheckedGroups) {
  std::string sales = AddGroup("営業部", "えいぎょうぶ");
  std::string dev = AddGroup("開発部", "かいはつぶ");
  Fields form = NewUserForm("a.b-c_1");
  form.emplace_back("groupcheck" + dev, "on");
  form.emplace_back("groupcheck" + sales, "on");
  // Group 77 does not exist, so registration must create no member file for it.
  form.emplace_back("groupcheck77", "on");  // no such group
  form.emplace_back("firstgroup", sales);
  CgiResult r = Regist(form, admin);
  // "actionresult" ends its text with a line feed.
  EXPECT_EQ(r.body.substr(0, r.body.find('\n')), "RESULT[\"山田太郎\" 登録されました。");

  // The administrator is "0" and the second user is "1", so the new user gets "2" and is appended
  // to the list.
  EXPECT_EQ(Listed(), "0,1,2");
  std::optional<Record> user = User("2");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetOr("account"), "a.b-c_1");
  EXPECT_EQ(user->GetOr("name"), "山田太郎");
  EXPECT_EQ(user->GetOr("furigana"), "やまだたろう");
  EXPECT_EQ(user->GetOr("email"), "yamada@example.com");
  EXPECT_EQ(user->GetOr("tel1"), "03-1234-5678");
  EXPECT_EQ(user->GetOr("tel2"), "090-1111-2222");
  // Never the password itself.
  EXPECT_TRUE(IsPasswordHash(user->GetOr("password")));
  EXPECT_TRUE(CheckPassword(user->GetOr("password"), "secret1"));
  EXPECT_FALSE(Contains(user->GetOr("password"), "secret1"));

  EXPECT_EQ(GroupsOfUser(ctx, "2"), (std::vector<std::string>{dev, sales}));
  EXPECT_EQ(MembersOfGroup(ctx, sales), std::vector<std::string>{"2"});
  EXPECT_FALSE(FileExists(ctx.groupsUserDir + "77.dat"));

  // Registration also creates the option record, with the posted representative group, plus the
  // user's schedule, mail and bookmark directories.
  std::optional<Record> options = ReadOptions(ctx, "2");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->GetOr("show-fintodo"), "0");
  EXPECT_EQ(options->GetOr("maxfields"), "10");
  EXPECT_EQ(options->GetOr("firstgroup"), sales);
  EXPECT_TRUE(IsDirectory(ctx.scheduleDir + "2"));
  EXPECT_TRUE(IsDirectory(ctx.mailDir + "2"));
  EXPECT_TRUE(IsDirectory(ctx.bookmarkDir + "2/option"));

  // The new account logs in with its password.
  CgiResult login = Post("html=t/userlist&action=login", {{"account", "a.b-c_1"}, {"password", "secret1"}}, "");
  // A successful login answers with a userid cookie header.
  EXPECT_TRUE(Contains(login.headers, "Set-Cookie: userid=")) << login.headers;
}

TEST_F(UsersTest, RegistrationValidationMessagesWriteNothing) {
  Record items;
  // This definition makes the extra item "info0" a required field of the form, as the last two
  // cases show.
  items.Set("info0", "社員番号,1,0");
  ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord("info", items, "def"));
  const Fields good = With(NewUserForm("taro"), "info0", "A-100");
  // A stored account of exactly 20 bytes ("hanako" plus 14 x's) exists, so a posted account of 22
  // bytes, cut to 20 bytes, clashes with it.
  AddUser("hanako" + std::string(14, 'x'), "長い", "ながい");
  const std::pair<Fields, std::string> cases[] = {
      {Without(good, "account"), "アカウント名・パスワード・名前・ふりがなの項目は必須です。"},
      {With(good, "pass1", ""), "アカウント名・パスワード・名前・ふりがなの項目は必須です。"},
      {Without(good, "pass2"), "アカウント名・パスワード・名前・ふりがなの項目は必須です。"},
      {With(good, "name", ""), "アカウント名・パスワード・名前・ふりがなの項目は必須です。"},
      {Without(good, "furigana"), "アカウント名・パスワード・名前・ふりがなの項目は必須です。"},
      {With(good, "account", "_abc"), "アカウント名の先頭文字は、[a-z],[A-Z],[0-9] のいずれかでなくてはいけません。"},
      {With(good, "account", ".abc"), "アカウント名の先頭文字は、[a-z],[A-Z],[0-9] のいずれかでなくてはいけません。"},
      {With(good, "account", "ab c"), "アカウント名に使用できる文字は、[a-z],[A-Z],[0-9],\"-\",\".\",\"_\" のいずれかです。"},
      {With(good, "account", "ab/c"), "アカウント名に使用できる文字は、[a-z],[A-Z],[0-9],\"-\",\".\",\"_\" のいずれかです。"},
      {With(good, "account", "a山田"), "アカウント名に使用できる文字は、[a-z],[A-Z],[0-9],\"-\",\".\",\"_\" のいずれかです。"},
      {With(good, "account", "hanako"), "そのアカウント名のユーザはすでに存在します"},
      // The account is cut to 20 bytes before it is compared.
      {With(good, "account", "hanako" + std::string(14, 'x') + "yy"), "そのアカウント名のユーザはすでに存在します"},
      {With(good, "pass2", "secret2"), "二つのパスワードが一致していません"},
      {Without(good, "info0"), "社員番号の項目は必須です。"},
      {With(good, "info0", ""), "社員番号の項目は必須です。"},
  };
  // Ids "0", "1" and "2" are taken, so a wrongly accepted form would create user "3"; every case
  // must leave both the list and "3.dat" unchanged.
  const std::string listed = Listed();
  for (const auto& [form, message] : cases) {
    ExpectError(Regist(form, admin), message);
    EXPECT_EQ(Listed(), listed) << message;
    EXPECT_FALSE(FileExists(ctx.userDir + "3.dat")) << message;
  }
  CgiResult r = Regist(good, admin);
  EXPECT_TRUE(Contains(r.body, "登録されました。")) << r.body;
  // After all the refusals the good form creates user "3" and stores the extra item with him.
  EXPECT_EQ(User("3").value_or(Record()).GetOr("info0"), "A-100");
}

TEST_F(UsersTest, AdministratorActionsRefuseEverybodyElse) {
  const std::string listed = Listed();
  const std::string before = User(hanako)->GetOr("name");
  // Both a plain user and a request without a login are refused for registration, edit and delete;
  // the delete message uses uppercase <P> tags.
  for (const std::string& who : {hanako, std::string()}) {
    ExpectError(Regist(NewUserForm("taro"), who), "<p>※登録には、管理者権限が必要です。</p>");
    ExpectError(Modify(With(NewUserForm("hanako"), "selecteduserid", hanako), who),
                "<p>※編集には、管理者権限が必要です。</p>");
    ExpectError(Delete(hanako, who), "<P>※削除には、管理者権限が必要です。</P>");
  }
  EXPECT_EQ(Listed(), listed);
  EXPECT_EQ(User(hanako)->GetOr("name"), before);
  EXPECT_TRUE(User(hanako));
}

TEST_F(UsersTest, ModifyWithEmptyPasswordsKeepsTheStoredOne) {
  std::string sales = AddGroup("営業部", "えいぎょうぶ");
  std::string dev = AddGroup("開発部", "かいはつぶ");
  ASSERT_TRUE(AddMembership(ctx, sales, hanako));
  ASSERT_TRUE(CreateDefaultOptions(ctx, hanako));
  // Both password fields are empty and "tel1" is not posted. Sales is not checked, but it is
  // posted as the representative group.
  Fields form = {{"selecteduserid", hanako}, {"account", "hanako2"}, {"pass1", ""}, {"pass2", ""},
                 {"name", "佐藤花子"}, {"furigana", "さとうはなこ"}, {"email", "h@example.com"},
                 {"groupcheck" + dev, "on"}, {"firstgroup", sales}, {"yes", "OK"}};
  CgiResult r = Modify(form, admin);
  EXPECT_FALSE(Contains(r.body, "Error:")) << r.body;
  std::optional<Record> user = User(hanako);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetOr("account"), "hanako2");
  // Empty password fields keep the stored value exactly, here the plain "pw-hanako".
  EXPECT_EQ(user->GetOr("password"), "pw-hanako");
  EXPECT_EQ(user->GetOr("name"), "佐藤花子");
  EXPECT_EQ(user->GetOr("email"), "h@example.com");
  EXPECT_FALSE(user->Has("tel1"));
  // Exactly the checked groups; the representative group must be one of them.
  EXPECT_EQ(GroupsOfUser(ctx, hanako), std::vector<std::string>{dev});
  EXPECT_TRUE(MembersOfGroup(ctx, sales).empty());
  // Sales is no longer among his groups, so the representative group falls back to dev, his only
  // group.
  EXPECT_EQ(ReadOptions(ctx, hanako)->GetOr("firstgroup"), dev);

  // Keeping his own account is no clash; a new password is stored hashed.
  r = Modify(With(With(With(form, "account", "hanako2"), "pass1", "newpass"), "pass2", "newpass"), admin);
  // Posting the same account the user already has is no clash.
  EXPECT_FALSE(Contains(r.body, "Error:")) << r.body;
  EXPECT_TRUE(CheckPassword(User(hanako)->GetOr("password"), "newpass"));
}

TEST_F(UsersTest, ModifyValidationMessages) {
  std::string taro = AddUser("taro", "田中太郎", "たなかたろう");
  // The valid base form keeps the stored account and leaves both passwords empty.
  const Fields form = {{"selecteduserid", hanako}, {"account", "hanako"}, {"pass1", ""}, {"pass2", ""},
                       {"name", "鈴木花子"}, {"furigana", "すずきはなこ"}};
  // For an edit, a missing userid, an unknown id or a path all give one message. A missing "pass2"
  // gives only the generic "エラー", and unlike registration the password may be empty.
  const std::pair<Fields, std::string> cases[] = {
      {Without(form, "selecteduserid"), "userid が不明です。"},
      {With(form, "selecteduserid", "9"), "userid が不明です。"},
      {With(form, "selecteduserid", "../user/1"), "userid が不明です。"},
      {With(form, "account", ""), "アカウント名・名前・ふりがなの項目は必須です。"},
      {Without(form, "furigana"), "アカウント名・名前・ふりがなの項目は必須です。"},
      {Without(form, "pass2"), "エラー"},
      {With(form, "account", "-x"), "アカウント名の先頭文字は、[a-z],[A-Z],[0-9] のいずれかでなくてはいけません。"},
      {With(form, "account", "x!"), "アカウント名に使用できる文字は、[a-z],[A-Z],[0-9],\"-\",\".\",\"_\" のいずれかです。"},
      {With(form, "account", "taro"), "そのアカウント名のユーザはすでに存在します"},
      {With(form, "pass1", "abc"), "二つのパスワードが一致していません"},
  };
  for (const auto& [fields, message] : cases) {
    ExpectError(Modify(fields, admin), message);
    // No case may change the stored password or account.
    EXPECT_EQ(User(hanako)->GetOr("password"), "pw-hanako") << message;
    EXPECT_EQ(User(hanako)->GetOr("account"), "hanako") << message;
  }
  // An edit of an unknown id must not create its record.
  EXPECT_FALSE(FileExists(ctx.userDir + "9.dat"));
  EXPECT_EQ(User(taro)->GetOr("account"), "taro");
}

TEST_F(UsersTest, SelfModifyChangesOnlyTheLoginUsersOwnData) {
  std::string taro = AddUser("taro", "田中太郎", "たなかたろう");
  // The form posts another account and another user's id; self-edit ignores both and changes only
  // the logged-in user.
  Fields form = {{"account", "stolen"}, {"selecteduserid", taro}, {"name", "鈴木花子"},
                 {"furigana", "すずきはなこ"}, {"pass1", "mine12"}, {"pass2", "mine12"},
                 {"email", "hanako@example.com"}, {"tel1", "内線 12"}, {"yes", "OK"}};
  CgiResult r = SelfModify(form, hanako);
  // On success the action result is empty, so the page starts with just the line feed inside
  // RESULT[ ].
  EXPECT_EQ(r.body.substr(0, 9), "RESULT[\n]") << r.body;
  std::optional<Record> user = User(hanako);
  EXPECT_EQ(user->GetOr("account"), "hanako");
  EXPECT_TRUE(CheckPassword(user->GetOr("password"), "mine12"));
  EXPECT_EQ(user->GetOr("email"), "hanako@example.com");
  EXPECT_EQ(user->GetOr("tel1"), "内線 12");
  EXPECT_EQ(User(taro)->GetOr("password"), "pw-taro");
  EXPECT_FALSE(User(taro)->Has("email"));

  // Both password fields empty keep the password just set.
  std::string hash = user->GetOr("password");
  r = SelfModify(With(With(form, "pass1", ""), "pass2", ""), hanako);
  EXPECT_EQ(User(hanako)->GetOr("password"), hash);

  // The administrator edits himself through the same form: no account field.
  r = SelfModify({{"name", "管理者"}, {"furigana", "かんりしゃ"}, {"pass1", ""}, {"pass2", ""}}, admin);
  EXPECT_FALSE(Contains(r.body, "Error:")) << r.body;
  EXPECT_EQ(User(admin)->GetOr("account"), "admin");

  const std::pair<Fields, std::string> cases[] = {
      {With(form, "name", ""), "名前・ふりがなの項目は必須です。"},
      {Without(form, "furigana"), "名前・ふりがなの項目は必須です。"},
      {Without(form, "pass1"), "エラー"},
      {With(form, "pass2", "other"), "二つのパスワードが一致していません"},
  };
  // Each refusal must keep the hash set above; a missing "pass1" gives only the generic "エラー".
  for (const auto& [fields, message] : cases) {
    ExpectError(SelfModify(fields, hanako), message);
    EXPECT_EQ(User(hanako)->GetOr("password"), hash) << message;
  }
  // Without a login the self-edit is refused.
  ExpectError(SelfModify(form, ""), "エラー");
}

TEST_F(UsersTest, DeleteRemovesTheUserHisGroupsAndHisData) {
  std::string sales = AddGroup("営業部", "えいぎょうぶ");
  std::string dev = AddGroup("開発部", "かいはつぶ");
  std::string taro = AddUser("taro", "田中太郎", "たなかたろう");
  ASSERT_TRUE(AddMembership(ctx, sales, hanako));
  ASSERT_TRUE(AddMembership(ctx, dev, hanako));
  ASSERT_TRUE(AddMembership(ctx, dev, taro));
  ASSERT_TRUE(CreateUserData(ctx, hanako));
  ASSERT_TRUE(CreateUserData(ctx, taro));
  for (const std::string& dir : {ctx.todoDir, ctx.memoDir}) {
    mkdir((dir + hanako).c_str(), 0755);
    std::ofstream(dir + hanako + "/1.dat") << "x";
  }
  std::ofstream(ctx.scheduleDir + hanako + "/note.dat") << "x";

  CgiResult r = Delete(hanako, admin);
  EXPECT_FALSE(Contains(r.body, "Error:")) << r.body;
  // Only the deleted id leaves the list; the administrator and the other user stay.
  EXPECT_EQ(Listed(), "0," + taro);
  EXPECT_FALSE(User(hanako));
  EXPECT_TRUE(MembersOfGroup(ctx, sales).empty());
  // The deleted user leaves both groups, while the other member of dev stays.
  EXPECT_EQ(MembersOfGroup(ctx, dev), std::vector<std::string>{taro});
  EXPECT_FALSE(FileExists(ctx.usersGroupDir + hanako + ".dat"));
  EXPECT_FALSE(ReadOptions(ctx, hanako));
  for (const std::string& dir : {ctx.scheduleDir, ctx.mailDir, ctx.bookmarkDir, ctx.todoDir, ctx.memoDir})
    EXPECT_FALSE(IsDirectory(dir + hanako)) << dir;
  // Nobody else's data is touched.
  EXPECT_TRUE(IsDirectory(ctx.scheduleDir + taro));
  EXPECT_TRUE(ReadOptions(ctx, taro));
}

TEST_F(UsersTest, DeleteRefusesTheAdministratorAndUnknownUsers) {
  // Id "0" is refused with its own message and its record stays.
  ExpectError(Delete("0", admin), "管理者は削除できません。");
  EXPECT_TRUE(User("0"));
  // An unknown id, a path and an id with a trailing slash all fail.
  for (const std::string& id : {std::string("9"), std::string("../user/1"), std::string("1/")}) {
    CgiResult r = Delete(id, admin);
    EXPECT_TRUE(Contains(r.body, "Error:03")) << id;
  }
  CgiResult r = Post("html=administration/option/user_list_set&action=userdelete", {{"yes", "はい"}}, admin);
  EXPECT_TRUE(Contains(r.body, "Error:03"));
  // A link carrying the user in its query string deletes nothing.
  r = Get("html=administration/option/user_list_set&action=userdelete&userid=" + hanako, admin);
  EXPECT_TRUE(User(hanako));
  EXPECT_EQ(Listed(), "0," + hanako);
}

TEST_F(UsersTest, RegistrationClosesAbove300ListedUsers) {
  // The limit counts the ids in the list; records are not needed for it.
  auto listIds = [&](int count) {
    Record list;
    std::string ids;
    for (int i = 0; i < count; i++) ids += (i ? "," : "") + std::to_string(i);
    list.Set("serialno", ids);
    ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord("serial", list, "def"));
  };
  // With 300 listed ids the registration form is still shown.
  listIds(300);
  CgiResult r = Tag("userregistform", "", admin);
  EXPECT_TRUE(Contains(r.body, "NAME=\"account\"")) << r.body;
  EXPECT_FALSE(Contains(r.body, "これ以上ユーザを追加できません。"));

  // With 301 ids the form is replaced by the limit message, and a posted registration is refused
  // with the same message.
  listIds(301);
  r = Tag("userregistform", "", admin);
  EXPECT_TRUE(Contains(r.body, "これ以上ユーザを追加できません。"));
  EXPECT_TRUE(Contains(r.body, "ページが開けません。"));
  EXPECT_FALSE(Contains(r.body, "<FORM METHOD=\"POST\""));
  ExpectError(Regist(NewUserForm("taro"), admin), "これ以上ユーザを追加できません。");
}

TEST_F(UsersTest, UserListIsSortedByFuriganaWithoutTheAdministrator) {
  std::string taro = AddUser("taro", "田中太郎", "たなかたろう");
  std::string ai = AddUser("ai", "青木愛", "あおきあい");
  std::string dev = AddGroup("開発部", "かいはつぶ");
  ASSERT_TRUE(AddMembership(ctx, dev, taro));
  // The administrator is made a member of dev to show that he is left out of the group list too.
  ASSERT_TRUE(AddMembership(ctx, dev, "0"));
  // Ordered by furigana あおきあい, すずきはなこ, たなかたろう. Each option ends with a line feed, and the template
  // adds the last one.
  const std::string all = "<option value=\"" + ai + "\">青木愛(あおきあい)\n<option value=\"" + hanako +
                          "\">鈴木花子(すずきはなこ)\n<option value=\"" + taro + "\">田中太郎(たなかたろう)\n\n";
  EXPECT_EQ(Tag("userlist", "", hanako).body, all);
  // "groupid=all" gives the same list as no group.
  EXPECT_EQ(Tag("userlist", "groupid=all", hanako).body, all);
  EXPECT_EQ(Tag("userlist", "groupid=" + dev, hanako).body,
            "<option value=\"" + taro + "\">田中太郎(たなかたろう)\n\n");
  // An unknown group lists nobody, leaving only the template's line feed.
  EXPECT_EQ(Tag("userlist", "groupid=99", hanako).body, "\n");
}

TEST_F(UsersTest, UserListRepairPutsBackGroupMembersWithARecord) {
  std::string taro = AddUser("taro", "田中太郎", "たなかたろう");
  std::string dev = AddGroup("開発部", "かいはつぶ");
  std::string sales = AddGroup("営業部", "えいぎょうぶ");
  // taro dropped out of the list but is in two groups (once twice); 7 has no record.
  Record members;
  members.Set("user", taro + "," + taro + ",7");
  ASSERT_TRUE(RecordDir(ctx.groupsUserDir).WriteRecord(dev, members));
  members.Set("user", taro);
  ASSERT_TRUE(RecordDir(ctx.groupsUserDir).WriteRecord(sales, members));
  Record list;
  list.Set("serialno", "0," + hanako);
  ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord("serial", list, "def"));

  // Only the administrator's list repairs.
  EXPECT_FALSE(Contains(Tag("userlist", "", hanako).body, "田中太郎"));
  EXPECT_EQ(Listed(), "0," + hanako);

  CgiResult r = Tag("userlist", "", admin);
  EXPECT_TRUE(Contains(r.body, "<option value=\"" + taro + "\">田中太郎(たなかたろう)")) << r.body;
  // The administrator's list appends taro only once and does not add 7, which has no record.
  EXPECT_EQ(Listed(), "0," + hanako + "," + taro);
  // A second repair finds nothing to add.
  Tag("userlist", "", admin);
  EXPECT_EQ(Listed(), "0," + hanako + "," + taro);
}

TEST_F(UsersTest, TagsNeedALoginUser) {
  // Without a login every tag shows the login notice and none of the selected user's data.
  for (const char* tag : {"userlist", "userregistform", "usermodifyform", "userdeleteform", "userinformation",
                          "userselfmodify"}) {
    CgiResult r = Tag(tag, "selecteduserid=" + hanako, "");
    EXPECT_TRUE(Contains(r.body, "※以下の操作にはログインが必要です。")) << tag;
    EXPECT_FALSE(Contains(r.body, "鈴木花子")) << tag;
  }
}

TEST_F(UsersTest, FormsAndPagesExplainWhatIsMissing) {
  const struct {
    const char* tag;
    std::string query;
    std::string user;
    std::string expected;
  } cases[] = {
      {"userregistform", "", hanako, "※登録には、管理者権限が必要です。"},
      {"usermodifyform", "selecteduserid=" + hanako, hanako, "※編集には、管理者権限が必要です。"},
      {"usermodifyform", "", admin, "編集するユーザを選んでください"},
      {"usermodifyform", "selecteduserid=9", admin, "ユーザ情報が読み取れません。"},
      {"userdeleteform", "selecteduserid=" + hanako, hanako, "※削除には、管理者権限が必要です。"},
      {"userdeleteform", "", admin, "削除するユーザを選んで下さい。"},
      {"userdeleteform", "selecteduserid=0", admin, "※管理者は管理者なので削除できません。"},
      {"userinformation", "", hanako, "表示するユーザが不明です。"},
      {"userinformation", "selecteduserid=9", hanako, "ユーザ情報が読めません。"},
  };
  for (const auto& c : cases) {
    CgiResult r = Tag(c.tag, c.query, c.user);
    EXPECT_TRUE(Contains(r.body, c.expected)) << c.tag << " " << c.query << "\n" << r.body;
    // None of these pages may carry a form that posts to a user action.
    EXPECT_FALSE(Contains(r.body, "action=user")) << c.tag << " " << c.query;
  }
}

TEST_F(UsersTest, FormsPostToTheirActions) {
  std::string dev = AddGroup("開発部", "かいはつぶ");
  ASSERT_TRUE(AddMembership(ctx, dev, hanako));
  CgiResult r = Tag("userregistform", "", admin);
  EXPECT_TRUE(Contains(r.body, "ACTION=\"/cgi-bin/corvane.cgi?html=administration/option/user_list_set&action=userregist\""));
  EXPECT_TRUE(Contains(r.body, "<INPUT TYPE=\"checkbox\" NAME=\"groupcheck" + dev + "\" VALUE=\"on\">開発部"));
  // The representative group select starts with "----", the choice that sets no group.
  EXPECT_TRUE(Contains(r.body, "<SELECT NAME=\"firstgroup\">\n<OPTION VALUE=\"----\">----\n"));
  EXPECT_TRUE(Contains(r.body, "NAME=\"pass1\" SIZE=\"10\" MAXLENGTH=\"10\""));

  r = Tag("usermodifyform", "selecteduserid=" + hanako, admin);
  EXPECT_TRUE(Contains(r.body, "action=usermodify\""));
  EXPECT_TRUE(Contains(r.body, "<INPUT TYPE=\"hidden\" NAME=\"selecteduserid\" VALUE=\"" + hanako + "\">"));
  // The modify form checks the boxes of the groups the user already belongs to.
  EXPECT_TRUE(Contains(r.body, "NAME=\"groupcheck" + dev + "\" VALUE=\"on\" CHECKED>"));
  EXPECT_TRUE(Contains(r.body, "VALUE=\"hanako\""));
  // The password never goes back into a page.
  EXPECT_FALSE(Contains(r.body, "pw-hanako"));

  r = Tag("userdeleteform", "selecteduserid=" + hanako, admin);
  EXPECT_TRUE(Contains(r.body, "\"鈴木花子\" を削除してよろしいですか？"));
  EXPECT_TRUE(Contains(r.body, "<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/corvane.cgi?html=administration/option/"
                               "user_list_set&action=userdelete\">"));
  EXPECT_TRUE(Contains(r.body, "<INPUT TYPE=\"hidden\" NAME=\"userid\" VALUE=\"" + hanako + "\">"));

  // The self-edit form has no account field and carries the furigana as a hidden field.
  r = Tag("userselfmodify", "", hanako);
  EXPECT_TRUE(Contains(r.body, "?html=option/user_list&action=userselfmodify\""));
  EXPECT_TRUE(Contains(r.body, "字以内・変更の場合のみ記入"));
  EXPECT_TRUE(Contains(r.body, "<INPUT TYPE=\"hidden\" NAME=\"furigana\" VALUE=\"すずきはなこ\">"));
  EXPECT_FALSE(Contains(r.body, "NAME=\"account\""));
  EXPECT_FALSE(Contains(r.body, "pw-hanako"));

  // An email address is stored so that the information page has to show it as a mailto link.
  Record update = *User(hanako);
  update.Set("email", "hana@example.com");
  ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord(hanako, update));
  r = Tag("userinformation", "selecteduserid=" + hanako, hanako);
  EXPECT_TRUE(Contains(r.body, "<A HREF=\"mailto:hana@example.com\">hana@example.com</A>"));
  EXPECT_TRUE(Contains(r.body, "開発部"));
  EXPECT_TRUE(Contains(r.body, "ユーザリストへ"));
  r = Tag("userinformation", "selecteduserid=0", hanako);
  // The administrator's information page shows him as account(name).
  EXPECT_TRUE(Contains(r.body, "admin(管理者)"));
}

// Names that try to leave an attribute or to become markup, stored as raw
// bytes (as data written by tools, or a form after "notgtlt", holds them).
TEST_F(UsersTest, StoredNamesNeverBecomeMarkup) {
  // Quotes and angle brackets are stored raw in the name, furigana, email, phone and a group's
  // name and furigana, so every page must escape them.
  const std::string evil = "x\" onmouseover=\"alert(1)";
  const std::string tag = "<script>alert(2)</script>";
  Record r = *User(hanako);
  r.Set("name", evil + tag);
  r.Set("furigana", evil);
  r.Set("email", "a\"onclick=\"alert(3)@x");
  r.Set("tel1", tag);
  ASSERT_TRUE(RecordDir(ctx.userDir).WriteRecord(hanako, r));
  std::string dev = AddGroup(tag, evil);
  ASSERT_TRUE(AddMembership(ctx, dev, hanako));

  const std::pair<std::string, std::string> pages[] = {
      {"userlist", ""},
      {"usermodifyform", "selecteduserid=" + hanako},
      {"userregistform", ""},
      {"userdeleteform", "selecteduserid=" + hanako},
      {"userinformation", "selecteduserid=" + hanako},
  };
  for (const auto& [page, query] : pages) {
    for (const std::string& who : {admin, hanako}) {
      // A plain user sees only the list and the information page; the other pages are checked as
      // the administrator.
      if (who == hanako && page != "userlist" && page != "userinformation") continue;
      std::string body = Tag(page, query, who).body;
      EXPECT_FALSE(Contains(body, "\" onmouseover=")) << page << "\n" << body;
      EXPECT_FALSE(Contains(body, "\"onclick=")) << page << "\n" << body;
      EXPECT_FALSE(Contains(body, "<script>")) << page << "\n" << body;
    }
  }
  std::string body = Tag("userselfmodify", "", hanako).body;
  EXPECT_FALSE(Contains(body, "\" onmouseover=")) << body;
  EXPECT_FALSE(Contains(body, "<script>")) << body;
  // The self-edit form writes the name into a hidden value escaped, with '"' as &quot; and '<' as
  // &lt;.
  EXPECT_TRUE(Contains(body, "x&quot; onmouseover=&quot;alert(1)&lt;script&gt;")) << body;

  // Through the form: the "notgtlt" switch lets angle brackets through the
  // input layer, so the success message must still escape them.
  CgiResult reg = Regist({{"notgtlt", "1"}, {"account", "evil"}, {"pass1", "p"}, {"pass2", "p"},
                          {"name", evil + tag}, {"furigana", "あ"}}, admin);
  // The name reaches the stored record with its brackets, and the success message must still
  // escape them.
  EXPECT_FALSE(Contains(reg.body, "<script>")) << reg.body;
  EXPECT_FALSE(Contains(reg.body, "\" onmouseover=")) << reg.body;
  EXPECT_TRUE(Contains(reg.body, "登録されました。")) << reg.body;
}

// The templates of the user pages, installed as the installation has them
// (Shift_JIS), render without error for the administrator.
std::string ToCp932(const std::string& utf8) {
  // Converts the UTF-8 text to CP932 with iconv and fails the test when a character has no CP932
  // form.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Each CP932 character takes at most two bytes and each UTF-8 character at least one, so twice
  // the input size leaves room for all output.
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  EXPECT_NE(rc, static_cast<size_t>(-1)) << "not convertible to CP932";
  iconv_close(cd);
  // Trims the buffer to the bytes iconv actually wrote.
  out.resize(out.size() - outLeft);
  return out;
}

TEST_F(UsersTest, InstalledTemplatesRender) {
  const std::pair<const char*, const char*> pages[] = {
      {"administration/option/user_list_set", "name=\"selecteduserid\""},
      {"administration/option/user_regist", "action=userregist"},
      {"administration/option/user_edit", "action=usermodify"},
      {"administration/option/user_delete", "action=userdelete"},
      {"administration/option/user_info", "ユーザリストへ"},
      {"option/user_edit", "action=userselfmodify"},
      {"option/user_list", "name=\"selecteduserid\""},
      {"option/user_info", "ユーザリストへ"},
  };
  for (const auto& [page, expected] : pages) {
    // The templates are read from the source tree and installed in CP932, as the installation has
    // them.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/templates/" + page + ".html", std::ios::binary);
    ASSERT_TRUE(in) << page;
    std::stringstream text;
    text << in.rdbuf();
    home.AddTemplate(std::string(page) + ".html", ToCp932(text.str()));
  }
  for (const auto& [page, expected] : pages) {
    // Pages under "option/" are the user's own pages and are rendered as the second user; the
    // others are rendered as the administrator. rfind with position 0 is a starts-with test.
    std::string who = std::string(page).rfind("option/", 0) == 0 ? hanako : admin;
    // Every page gets a selected user, so pages that need one render in full.
    CgiResult r = Post(std::string("html=") + page, {{"selecteduserid", hanako}}, who);
    EXPECT_FALSE(Contains(r.body, "Error:")) << page << "\n" << r.body;
    EXPECT_TRUE(Contains(r.body, expected)) << page << "\n" << r.body;
    // The closing </html> shows that each page rendered to the end.
    EXPECT_TRUE(Contains(r.body, "</html>")) << page;
  }
}

}  // namespace
}  // namespace corvane
