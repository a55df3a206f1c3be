// The mail window's tags and templates: the folder tree, the folder dialogs,
// the paged and sorted list, the move pages, the message window, the HTML
// part, the attachment download and the settings form. Text from a message
// is the sender's: it must never become live markup in our pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/login.h"
#include "mail/mail.h"
#include "mail/store.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Parts: 0 preamble, 1 text, 2 data.bin (bytes 0..255), 3 the HTML
// alternative is not here (mixed): 3 evil-named attachment, 4 an enclosed
// message.
const char kMixed[] =
    "From: \"<img src=x onerror=alert(1)>\" <evil@example.jp>\n"
    "To: a@b.jp, \"<b>bold</b>\" <c@d.jp>\n"
    "Subject: <script>alert(1)</script>\n"
    "Date: Fri, 14 Dec 2001 10:20:30 +0900\n"
    "Content-Type: multipart/mixed; boundary=\"=_m\"\n"
    "\n"
    "--=_m\n"
    "Content-Type: text/plain\n"
    "\n"
    "</textarea><script>alert(2)</script>\n"
    "--=_m\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
    "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
    "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
    "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
    "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n"
    "--=_m\n"
    "Content-Type: application/octet-stream; name=x\"><script>y.js\n"
    "\n"
    "x\n"
    "--=_m\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "From: inner@x.jp\nSubject: inner\n\ninner body\n"
    "--=_m--\n";

const char kAlternative[] =
    "From: Taro <taro@example.jp>\n"
    "Subject: alt\n"
    "Content-Type: multipart/alternative; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "plain\n"
    "--b\n"
    "Content-Type: text/html; charset=ISO-2022-JP\n"
    "\n"
    "<html><body onload=\"steal()\"><script>evil()</script>x</body></html>\n"
    "--b--\n";

class MailPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.AddUser("admin", "管理者", "かんりしゃ");
    user = home.AddUser("taro", "山田太郎", "やまだたろう");
    // InitMailDirectory must succeed before UserMailBox is dereferenced on the next line; the
    // ASSERT ends SetUp here otherwise, so no test runs against an empty box.
    ASSERT_TRUE(InitMailDirectory(home.ctx, user));
    box = *UserMailBox(home.ctx, user);
  }

  // Renders one tag in a fresh request of the user.
  std::string Tag(const std::string& tag, const Fields& query = {}, const Fields& post = {}) {
    // Each call starts a new request, so query fields, posted fields and output from an earlier
    // Tag call never carry over. The returned body is only what this one tag wrote.
    Request(query, post);
    MailTag(home.ctx, tag);
    return home.ctx.out.body();
  }
  void Request(const Fields& query = {}, const Fields& post = {}) {
    // NewRequest comes first so the login and the fields belong to the fresh request. A test can
    // still call LoginAs(std::nullopt) afterwards to run the same query logged out, as the
    // download test does.
    home.NewRequest();
    home.LoginAs(user);
    for (const auto& [n, v] : query) home.ctx.query.Set(n, v);
    for (const auto& [n, v] : post) home.ctx.post.Set(n, v);
  }
  // Compares whole header lines exactly, so case and spacing must match, for example
  // "Content-length: 256".
  bool HasHeader(const std::string& line) {
    for (const std::string& h : home.ctx.out.headers()) {
      if (h == line) return true;
    }
    return false;
  }

  // Stores every text first and collects the ids in the same order, then files them all into the
  // folder with one call. Tests index the result by position, so ids[0] is the first text given.
  std::vector<std::string> File(int folder, const std::vector<std::string>& texts) {
    std::vector<std::string> ids;
    for (const std::string& t : texts) ids.push_back(*StoreMessage(box, t));
    AddToFolder(box, folder, ids);
    return ids;
  }
  std::vector<std::string> FileMany(int folder, int n) {
    std::vector<std::string> texts;
    // Message i gets the subject "m" followed by i, so n = 11 gives subjects m0 to m10, each with
    // a one-line body.
    for (int i = 0; i < n; ++i) texts.push_back("From: a@b.jp\nSubject: m" + std::to_string(i) + "\n\nbody\n");
    return File(folder, texts);
  }
  void SetOption(const Fields& fields) {
    // Merges rather than replaces: the stored option record, or an empty Record if none can be
    // read, keeps its other fields, and only the listed ones are overwritten. Settings from
    // CompleteAccount therefore survive a later SetOption call.
    Record option = ReadMailOption(box).value_or(Record());
    for (const auto& [n, v] : fields) option.Set(n, v);
    ASSERT_TRUE(WriteMailOption(box, option));
  }
  // A complete account whose POP3 server refuses connections at once.
  void CompleteAccount() {
    SetOption({{"popaddress", "127.0.0.1"}, {"popport", "1"}, {"smtpaddress", "127.0.0.1"},
               {"popname", "taro"}, {"poppassword", "pw"}});
  }
  // Loads the tree, takes a free id, hangs a node with the given name under parent and saves the
  // tree again. The new id is returned. Failures are only EXPECTs, so the test goes on and fails
  // later.
  int AddFolder(int parent, const std::string& name) {
    FolderTree tree;
    EXPECT_TRUE(LoadMailTree(box, tree));
    int id = FreeFolderId(tree);
    auto node = std::make_unique<TreeNode>();
    node->id = id;
    node->fields.Set("name", name);
    // FindNode must find the parent. The tests pass only kInboxFolder or a folder they have just
    // added.
    AddChild(tree.FindNode(parent), std::move(node));
    EXPECT_TRUE(SaveMailTree(box, tree));
    return id;
  }

  AccountsHome home;
  std::string user;
  MailBox box;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Message rows of a list: one delete box each.
size_t Rows(const std::string& out) {
  size_t rows = 0;
  // Each delete check box marks one message row. The search resumes one byte past the last hit, so
  // every occurrence of NAME="deleteid is counted exactly once.
  for (size_t at = out.find("NAME=\"deleteid"); at != std::string::npos; at = out.find("NAME=\"deleteid", at + 1)) ++rows;
  return rows;
}

// With nobody logged in, every tag gives exactly the login notice and nothing else, including a
// tag name the mail code does not know. folder=1 is set so that the login is the only thing the
// request lacks.
TEST_F(MailPagesTest, EveryTagAsksForALoginFirst) {
  for (const char* tag : {"mailtree", "maillist", "mailread", "mailhtmlread", "mail_move_to", "mailinforegistform",
                          "mailwritingform", "mailunknown"}) {
    home.NewRequest();
    home.LoginAs(std::nullopt);
    home.ctx.query.Set("folder", "1");
    MailTag(home.ctx, tag);
    EXPECT_EQ(home.ctx.out.body(), "<p>※メールを使用するためにはログインが必要です。</p>") << tag;
  }
}

TEST_F(MailPagesTest, TreeWithoutAccountOnlyAdvisesTheSettings) {
  // No account fields are set here, so the tree holds only the advice and a settings link that
  // calls subWin3(), with no folder names.
  std::string out = Tag("mailtree");
  EXPECT_TRUE(Contains(out, "Corvane メールを利用するためには、まずアカウントの設定をおこなってください。"));
  EXPECT_TRUE(Contains(out, "subWin3()"));
  EXPECT_FALSE(Contains(out, "受信フォルダ"));
}

TEST_F(MailPagesTest, TreeShowsExpandedFoldersWithTheirCounts) {
  CompleteAccount();
  // Two messages are filed into the inbox, which is where the count "(2)" beside it comes from.
  File(kInboxFolder, {"Subject: a\n\n1\n", "Subject: b\n\n2\n"});
  int sub = AddFolder(kInboxFolder, "仕事");
  std::string out = Tag("mailtree");
  EXPECT_TRUE(Contains(out, "folder=1&date="));
  EXPECT_TRUE(Contains(out, ">受信フォルダ</A> (2)"));
  EXPECT_TRUE(Contains(out, "action=mail_open&id=" + user + "&folder=2&"));
  EXPECT_FALSE(Contains(out, "未送信メール"));  // folder 2 is collapsed
  EXPECT_FALSE(Contains(out, "仕事"));
  EXPECT_TRUE(Contains(out, "新規メール作成"));
  EXPECT_TRUE(Contains(out, "i_mail_c.gif"));
  // No POP3 server answers: no receive link, and the page still comes.
  EXPECT_FALSE(Contains(out, "mailsendreceive"));

  // mailopennode lists open folder ids separated by commas. Opening 1 reveals the sub-folder under
  // the inbox, and opening 2 reveals the unsent folder. Folder 2's link also turns from mail_open
  // into mail_close.
  SetOption({{"mailopennode", "2,1"}});
  out = Tag("mailtree");
  EXPECT_TRUE(Contains(out, ">未送信メール</A> (0)"));
  EXPECT_TRUE(Contains(out, "i_mail_s.gif"));
  EXPECT_TRUE(Contains(out, ">仕事</A> (0)"));
  EXPECT_TRUE(Contains(out, "action=mail_close&id=" + user + "&folder=2&"));
  EXPECT_TRUE(Contains(out, "folder=" + std::to_string(sub) + "&"));
}

TEST_F(MailPagesTest, PickersListEveryFolderAndLeadToTheirNextPage) {
  // The name holds a quote and angle brackets, so each picker is checked for escaping the folder
  // name in both attribute and text positions.
  int sub = AddFolder(kInboxFolder, "a\"<b>");
  struct Case {
    const char* tag;
    const char* next;
  } cases[] = {
      {"mail_newfolder_entry", "mail/newfolder_regist"},
      {"mail_deletefolder_entry", "mail/deletefolder_confirm"},
      {"mail_renamefolder_entry", "mail/renamefolder_execute"},
      {"mail_movefolder_entry", "mail/movefolder_destination"},
      {"mail_move_entry", "mail/mail_move_select"},
  };
  for (const Case& c : cases) {
    std::string out = Tag(c.tag);
    // Each picker must offer every folder: the four fixed ones and the added sub-folder, each
    // linked to that picker's next page.
    for (int folder : {1, 2, 3, 4, sub}) {
      EXPECT_TRUE(Contains(out, std::string("?html=") + c.next + "&id=" + user + "&folder=" + std::to_string(folder) +
                                    "\">"))
          << c.tag << " " << folder;
    }
    EXPECT_TRUE(Contains(out, "a&quot;&lt;b&gt;")) << c.tag;
    EXPECT_FALSE(Contains(out, "<b>")) << c.tag;
  }
}

TEST_F(MailPagesTest, FixedFoldersCannotBeDeletedRenamedOrMoved) {
  int sub = AddFolder(kInboxFolder, "sub");
  struct Case {
    const char* tag;
    const char* refusal;
    const char* offer;
  } cases[] = {
      {"mail_deletefolder_confirm", "そのフォルダは削除できません。", "\"sub\" を削除しますか？"},
      {"mail_renamefolder_execute", "このフォルダ名は変更できません。", "新しい名前を入力してください："},
      {"mail_movefolder_destination", "そのフォルダは移動できません。", "移動先のフォルダを選んでください："},
  };
  for (const Case& c : cases) {
    // Every id below kFirstUserFolder counts as fixed. Each of the three pages must refuse every
    // one of them and must not put out a form.
    for (int fixed = 0; fixed < kFirstUserFolder; ++fixed) {
      std::string out = Tag(c.tag, {{"folder", std::to_string(fixed)}});
      EXPECT_TRUE(Contains(out, c.refusal)) << c.tag << " " << fixed;
      EXPECT_FALSE(Contains(out, "<FORM METHOD")) << c.tag << " " << fixed;
    }
    std::string out = Tag(c.tag, {{"folder", std::to_string(sub)}});
    EXPECT_TRUE(Contains(out, c.offer)) << c.tag;
    EXPECT_FALSE(Contains(out, c.refusal)) << c.tag;
    // Folder ids from the request are numbers or nothing happens.
    EXPECT_TRUE(Contains(Tag(c.tag, {{"folder", "../5"}}), "読み込み時にエラーが生じました。")) << c.tag;
    // Without any folder parameter the tag writes nothing at all, not even the read error.
    EXPECT_EQ(Tag(c.tag), "") << c.tag;
  }
  // The delete confirmation posts the mail_deletefolder action and carries the folder id in a
  // field named folder.
  std::string form = Tag("mail_deletefolder_confirm", {{"folder", std::to_string(sub)}});
  EXPECT_TRUE(Contains(form, "action=mail_deletefolder&id=" + user));
  EXPECT_TRUE(Contains(form, "NAME=\"folder\" VALUE=\"" + std::to_string(sub) + "\""));
}

TEST_F(MailPagesTest, AFolderCannotMoveBelowItself) {
  int a = AddFolder(kInboxFolder, "a");
  int b = AddFolder(a, "b");
  // The moved folder is a, and the destination is a itself or its own child b. Both count as
  // moving a folder below itself, and neither may offer the move link.
  for (int destination : {a, b}) {
    std::string out = Tag("mail_movefolder_confirm", {{"folder0", std::to_string(a)}, {"folder", std::to_string(destination)}});
    EXPECT_TRUE(Contains(out, "移動するフォルダが移動先のフォルダに存在しています。")) << destination;
    EXPECT_FALSE(Contains(out, "mail_movefolder&")) << destination;
  }
  // folder0 is the folder being moved and folder is the destination. The confirmation passes the
  // destination on as folder1 and shows both full paths, each ending in a slash.
  std::string out = Tag("mail_movefolder_confirm", {{"folder0", std::to_string(b)}, {"folder", "4"}});
  EXPECT_TRUE(Contains(out, "フォルダを移動してもよろしいですか?"));
  EXPECT_TRUE(Contains(out, "action=mail_movefolder&id=" + user));
  EXPECT_TRUE(Contains(out, "NAME=\"folder1\" VALUE=\"4\""));
  EXPECT_TRUE(Contains(out, "受信フォルダ/a/b/"));
  EXPECT_TRUE(Contains(out, "未送信/送信フォルダ/送信済メール/"));
}

// Ten rows fit on a page. 0 and 10 messages give one page and 11 give two. The back arrow stays
// grey on a first page, and a second page is reached by the link starting at mailidstart=10.
TEST_F(MailPagesTest, PagesCountFromTheFolderSize) {
  struct Case {
    int messages;
    const char* pages;
    bool forward;
  } cases[] = {{0, "Page 1/1", false}, {10, "Page 1/1", false}, {11, "Page 1/2", true}};
  for (const Case& c : cases) {
    // Each case gets a folder of its own, so messages filed by earlier cases do not add to its
    // count.
    std::string folder = std::to_string(AddFolder(kInboxFolder, "f"));
    FileMany(std::stoi(folder), c.messages);
    std::string out = Tag("maillist", {{"folder", folder}});
    EXPECT_TRUE(Contains(out, c.pages)) << c.messages;
    EXPECT_TRUE(Contains(out, "back_gry.gif")) << c.messages;
    EXPECT_EQ(Contains(out, "forward_gry.gif"), !c.forward) << c.messages;
    EXPECT_EQ(Contains(out, "mailidstart=10&sort=date&"), c.forward) << c.messages;
    EXPECT_EQ(Rows(out), static_cast<size_t>(std::min(c.messages, 10))) << c.messages;
  }
}

TEST_F(MailPagesTest, SecondPageAndItsBackArrow) {
  FileMany(kInboxFolder, 11);
  // mailidstart is a zero-based offset. With 11 messages an offset of 10 leaves one row on page 2,
  // and there is no page 3, so the forward arrow is grey.
  std::string out = Tag("maillist", {{"folder", "1"}, {"mailidstart", "10"}, {"sort", "subject"}, {"rev", "on"}});
  EXPECT_TRUE(Contains(out, "Page 2/2"));
  // The arrows keep the sort key but return to ascending order.
  EXPECT_TRUE(std::regex_search(out, std::regex("mailidstart=0&sort=subject&date=[0-9]+\"")));
  EXPECT_TRUE(Contains(out, "forward_gry.gif"));
  EXPECT_EQ(Rows(out), 1u);
}

TEST_F(MailPagesTest, TheCurrentColumnReversesWhileAscending) {
  FileMany(kInboxFolder, 11);
  // Finds the first header link for the column and reports whether the optional &rev=on group
  // matched. If no link matches at all, the EXPECT fails and the unmatched group yields false.
  auto revOn = [&](const std::string& out, const std::string& column) {
    std::regex link("folder=1&sort=" + column + "&date=[0-9]+(&rev=on)?\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(out, m, link)) << column;
    return m[1].matched;
  };
  // Without a sort key the list is by date, ascending, so only the date header offers the
  // reversal.
  std::string ascending = Tag("maillist", {{"folder", "1"}});  // sorted by date
  EXPECT_TRUE(revOn(ascending, "date"));
  EXPECT_FALSE(revOn(ascending, "subject"));
  EXPECT_FALSE(revOn(ascending, "from"));
  std::string bySubject = Tag("maillist", {{"folder", "1"}, {"sort", "subject"}});
  EXPECT_TRUE(revOn(bySubject, "subject"));
  EXPECT_FALSE(revOn(bySubject, "date"));
  std::string reversed = Tag("maillist", {{"folder", "1"}, {"sort", "subject"}, {"rev", "on"}});
  EXPECT_FALSE(revOn(reversed, "subject"));
  // A sort key from the request never leaves its URL parameter.
  std::string odd = Tag("maillist", {{"folder", "1"}, {"sort", "\"><script>"}});
  EXPECT_FALSE(Contains(odd, "<script>"));
  // Each character of the key is percent-encoded: the quote becomes %22, > becomes %3E and <
  // becomes %3C.
  EXPECT_TRUE(Contains(odd, "sort=%22%3E%3Cscript%3E&date="));
}

TEST_F(MailPagesTest, SentFolderShowsAndSortsByRecipient) {
  // The second message has two recipients. The list shows only the first, followed by "...", and
  // sorting by "from" in this folder orders by recipient, so aa@ comes before zz@.
  std::vector<std::string> ids = File(kSentFolder, {"To: zz@x.jp\nSubject: 1\n\n.\n", "To: aa@x.jp, bb@x.jp\nSubject: 2\n\n.\n"});
  std::string out = Tag("maillist", {{"folder", "4"}, {"sort", "from"}});
  EXPECT_TRUE(Contains(out, "宛先"));
  EXPECT_FALSE(Contains(out, "差出人"));
  size_t first = out.find("aa@x.jp...");
  size_t second = out.find("zz@x.jp");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // Messages opened from the sent folder carry sentfolder=on in their read link.
  EXPECT_TRUE(Contains(out, "mailid=" + ids[0] + "&sentfolder=on"));
  // The unsent folder opens its messages in the write window.
  std::vector<std::string> unsent = File(kUnsentFolder, {"To: q@x.jp\nSubject: draft\n\n.\n"});
  EXPECT_TRUE(Contains(Tag("maillist", {{"folder", "3"}}), "subWin1('/cgi-bin/corvane.cgi?html=mail/mail_write&mailid=" + unsent[0]));
}

TEST_F(MailPagesTest, ListRowsAreEscapedCutAndNamedWhenUntitled) {
  // kMixed supplies a sender and a subject that are markup, the second message has no Subject line
  // at all, and the third has a 40-character subject.
  File(kInboxFolder, {kMixed, "From: a@b.jp\n\nno subject\n",
                      "From: a@b.jp\nSubject: 0123456789012345678901234567890123456789\n\n.\n"});
  std::string out = Tag("maillist", {{"folder", "1"}});
  EXPECT_FALSE(Contains(out, "<img src=x"));
  EXPECT_FALSE(Contains(out, "<script>"));
  EXPECT_TRUE(Contains(out, "&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_TRUE(Contains(out, "&lt;script&gt;alert(1)&lt;/sc"));
  EXPECT_TRUE(Contains(out, "(無題)"));
  // The 40-character subject shows only its first 30 characters.
  EXPECT_TRUE(Contains(out, ">012345678901234567890123456789</A>"));
  // The list shows the Date header's own time in year/month/day and hour:minute:second form.
  EXPECT_TRUE(Contains(out, "2001/12/14 10:20:30"));
  EXPECT_TRUE(Contains(out, "i_mail_c.gif"));
}

TEST_F(MailPagesTest, ListNeedsAFolderThatExists) {
  // With no folder the tag writes nothing. An unknown id or a path-like value gives the read error
  // followed by a line feed.
  EXPECT_EQ(Tag("maillist"), "");
  EXPECT_EQ(Tag("maillist", {{"folder", "77"}}), "読み込み時にエラーが生じました。\n");
  EXPECT_EQ(Tag("maillist", {{"folder", "1/../../2"}}), "読み込み時にエラーが生じました。\n");
}

TEST_F(MailPagesTest, ReadingShowsTheSenderAsTextOnly) {
  std::vector<std::string> ids = File(kInboxFolder, {kMixed});
  const std::string& id = ids[0];
  std::string out = Tag("mailread", {{"mailid", id}, {"folder", "1"}});
  EXPECT_TRUE(Contains(out, "<TITLE>Subject: &lt;script&gt;alert(1)&lt;/script&gt;</TITLE>"));
  EXPECT_TRUE(Contains(out, "&lt;img src=x onerror=alert(1)&gt; &lt;evil@example.jp&gt;"));
  EXPECT_TRUE(Contains(out, "&lt;b&gt;bold&lt;/b&gt; &lt;c@d.jp&gt;"));
  // The body sits inside a TEXTAREA, so its own </textarea> is escaped as well; otherwise it would
  // close the element early.
  EXPECT_TRUE(Contains(out, "&lt;/textarea&gt;&lt;script&gt;alert(2)&lt;/script&gt;\n</TEXTAREA>"));
  EXPECT_FALSE(Contains(out, "<script>"));
  EXPECT_FALSE(Contains(out, "<img src"));
  EXPECT_TRUE(Contains(out, "i_quick.gif"));
  EXPECT_TRUE(Contains(out, "action=mailreadmove&mailid=" + id + "&html=mail/mail_move_to&folder=1"));
  // The reply link addresses the whole message with part=-1.
  EXPECT_TRUE(Contains(out, "html=mail/mail_write&res=" + id + "&part=-1"));
  // Attachments: the download path carries the name, URL-encoded.
  EXPECT_TRUE(Contains(out, "/cgi-bin/corvane.cgi/data.bin?task=0&mailid=" + id + "&part=2\""));
  // The attachment name goes into the download path percent-encoded, and into the link text
  // HTML-escaped, so neither form can break out of the tag.
  EXPECT_TRUE(Contains(out, "/cgi-bin/corvane.cgi/x%22%3E%3Cscript%3Ey.js?task=0&mailid=" + id + "&part=3\""));
  EXPECT_TRUE(Contains(out, ">x&quot;&gt;&lt;script&gt;y.js</A>"));
  // The enclosed message part gets a link to mail_read for that part, opening in a new window and
  // titled by its inner subject.
  EXPECT_TRUE(Contains(out, "?html=mail/mail_read&mailid=" + id + "&part=4\" TARGET=\"NEW\">inner</A>"));
  // Displaying marks the message read.
  EXPECT_EQ(ReadMessageRecord(box, id)->GetOr("opened"), "yes");
  EXPECT_TRUE(Contains(Tag("maillist", {{"folder", "1"}}), "i_mail_o.gif"));
}

TEST_F(MailPagesTest, ReadingFromTheSentFolderOffersNoQuickList) {
  std::vector<std::string> ids = File(kSentFolder, {"To: a@b.jp\nSubject: s\n\nbody\n"});
  // sentfolder=on takes the place of a folder, and the page's links point to folder 4.
  std::string out = Tag("mailread", {{"mailid", ids[0]}, {"sentfolder", "on"}});
  EXPECT_FALSE(Contains(out, "i_quick.gif"));
  EXPECT_TRUE(Contains(out, "&folder=4\""));
}

TEST_F(MailPagesTest, ReadingAnEnclosedMessageOrNothing) {
  std::vector<std::string> ids = File(kInboxFolder, {kMixed});
  // part=4 is the message/rfc822 part of kMixed, which renders as a message of its own with its
  // own subject, sender and body.
  std::string out = Tag("mailread", {{"mailid", ids[0]}, {"part", "4"}});
  EXPECT_TRUE(Contains(out, "<TITLE>Subject: inner</TITLE>"));
  EXPECT_TRUE(Contains(out, "inner@x.jp"));
  EXPECT_TRUE(Contains(out, ">inner body\n</TEXTAREA>"));
  // An unknown id, a path-like id, a part number past the last part, a non-numeric part, and an
  // empty query each give empty output.
  for (const Fields& query : std::vector<Fields>{{{"mailid", "99"}}, {{"mailid", "../" + ids[0]}},
                                                 {{"mailid", ids[0]}, {"part", "7"}},
                                                 {{"mailid", ids[0]}, {"part", "x"}}, {}}) {
    EXPECT_EQ(Tag("mailread", query), "");
  }
}

TEST_F(MailPagesTest, TheHtmlPartGoesOutSandboxed) {
  std::vector<std::string> ids = File(kInboxFolder, {kAlternative});
  std::string window = Tag("mailread", {{"mailid", ids[0]}});
  // The read window links the HTML alternative, part 2, to the mail_htmlread page.
  EXPECT_TRUE(Contains(window, "html=mail/mail_htmlread&mailid=" + ids[0] + "&part=2"));
  EXPECT_TRUE(Contains(window, "本文の HTML"));

  std::string out = Tag("mailhtmlread", {{"mailid", ids[0]}, {"part", "2"}});
  // The HTML part is written unescaped and byte for byte, and a Content-Security-Policy: sandbox
  // header goes with it.
  EXPECT_EQ(out, "<html><body onload=\"steal()\"><script>evil()</script>x</body></html>\n");
  EXPECT_TRUE(HasHeader("Content-Security-Policy: sandbox"));
  // A part in ISO-2022-JP comes converted to the page's Shift_JIS.
  std::string jis = kAlternative;
  // Replaces the one-byte "x" in the body with an ISO-2022-JP escape sequence. The expected output
  // that follows is the converted text.
  jis.replace(jis.find("x</body>"), 1, "\x1b$B%F%9%H\x1b(B");
  std::vector<std::string> jisIds = File(kInboxFolder, {jis});
  EXPECT_EQ(Tag("mailhtmlread", {{"mailid", jisIds[0]}, {"part", "2"}}),
            "<html><body onload=\"steal()\"><script>evil()</script>テスト</body></html>\n");
  // Nothing without both numbers.
  EXPECT_EQ(Tag("mailhtmlread", {{"mailid", ids[0]}}), "");
  EXPECT_EQ(Tag("mailhtmlread", {{"mailid", ids[0]}, {"part", "9"}}), "");
}

TEST_F(MailPagesTest, DownloadWritesThePartBytesExactly) {
  std::vector<std::string> ids = File(kInboxFolder, {kMixed});
  Request({{"mailid", ids[0]}, {"part", "2"}, {"task", "0"}});
  ServeAttachment(home.ctx);
  // The base64 part decodes to exactly the 256 bytes that AllBytes builds, and the length header
  // matches that count.
  EXPECT_EQ(home.ctx.out.body(), AllBytes());
  EXPECT_TRUE(HasHeader("Content-length: 256"));
  EXPECT_TRUE(HasHeader("X-Content-Type-Options: nosniff"));

  // The cases are a part past the end, no part, no mailid, a path-like id, and part -1, which the
  // read page uses for replies. Each must produce neither a body nor any header.
  for (const Fields& query : std::vector<Fields>{{{"mailid", ids[0]}, {"part", "7"}},
                                                 {{"mailid", ids[0]}},
                                                 {{"part", "2"}},
                                                 {{"mailid", "../" + ids[0]}, {"part", "2"}},
                                                 {{"mailid", ids[0]}, {"part", "-1"}}}) {
    Request(query);
    ServeAttachment(home.ctx);
    EXPECT_EQ(home.ctx.out.body(), "");
    EXPECT_TRUE(home.ctx.out.headers().empty());
  }
  // The query is valid, but LoginAs(std::nullopt) replaces the login that Request set up, so the
  // request runs logged out.
  Request({{"mailid", ids[0]}, {"part", "2"}});
  home.LoginAs(std::nullopt);
  ServeAttachment(home.ctx);
  EXPECT_EQ(home.ctx.out.body(), "");
}

TEST_F(MailPagesTest, DeleteConfirmationRepeatsTheTickedIds) {
  // Only deleteid fields whose suffix is a message number are repeated, each as a hidden field
  // whose value is the id. "deleteid../x" and the unrelated "other" field are dropped.
  std::string out = Tag("maildeleteform", {}, {{"folder", "1"}, {"deleteid3", "on"}, {"deleteid12", "on"},
                                               {"deleteid../x", "on"}, {"other", "1"}});
  EXPECT_TRUE(Contains(out, "これらのメールを削除してよろしいですか？"));
  EXPECT_TRUE(Contains(out, "?html=mail/mail_list&folder=1&action=maildelete&date="));
  EXPECT_TRUE(Contains(out, "NAME=\"deleteid3\" VALUE=\"3\""));
  EXPECT_TRUE(Contains(out, "NAME=\"deleteid12\" VALUE=\"12\""));
  EXPECT_FALSE(Contains(out, "../x"));
  // Without a folder the page shows an error and offers no maildelete action.
  std::string missing = Tag("maildeleteform", {}, {{"deleteid3", "on"}});
  EXPECT_TRUE(Contains(missing, "Error"));
  EXPECT_FALSE(Contains(missing, "maildelete"));
}

TEST_F(MailPagesTest, MovePagesCarryTheSourceFolder) {
  // The sender's display name is cut at 12 bytes, so "Hanako Yamada-Suzuki" shows as "Hanako
  // Yamad". The subject is cut at 20 bytes, which drops its last three characters.
  std::vector<std::string> ids = File(kInboxFolder, {"From: Hanako Yamada-Suzuki <h@x.jp>\nSubject: 0123456789abcdefghijXYZ\n\n.\n"});
  std::string select = Tag("mail_move_select", {{"folder", "1"}});
  EXPECT_TRUE(Contains(select, "html=mail/mail_move_to&action=mailtempmove"));
  EXPECT_TRUE(Contains(select, "NAME=\"moveid" + ids[0] + "\""));
  EXPECT_TRUE(Contains(select, " Hanako Yamad</FONT>"));  // 12 bytes
  EXPECT_TRUE(Contains(select, ">0123456789abcdefghij</FONT>"));  // 20 bytes
  EXPECT_TRUE(Contains(select, "html=mail/mail_move_select&folder=1&sort=date&rev=on\""));

  // The move-destination page needs a numeric source folder. A missing folder and "x" both give
  // the unknown-source message.
  EXPECT_TRUE(Contains(Tag("mail_move_to"), "移動元フォルダが不明です"));
  EXPECT_TRUE(Contains(Tag("mail_move_to", {{"folder", "x"}}), "移動元フォルダが不明です"));
  std::string to = Tag("mail_move_to", {{"folder", "3"}}, {{"folder", "1"}});  // the posted one wins
  EXPECT_TRUE(Contains(to, "移動先のフォルダを選んで下さい"));
  // The destination links submit the mailmove action with the source folder as fromfolder. There
  // is one link per destination, and folder 4 is among them.
  EXPECT_TRUE(Contains(to, "javascript:submitButton('/cgi-bin/corvane.cgi?html=mail/mail_list&action=mailmove"
                           "&fromfolder=1&date="));
  EXPECT_TRUE(Contains(to, "&id=" + user + "&folder=4');"));
}

TEST_F(MailPagesTest, SettingsFormOfANewUser) {
  // For a new user, the name comes from the account's display name, the address is empty, 10
  // messages per page is selected, popndel is checked, the ports are 25 and 110, and the password
  // field is empty.
  std::string out = Tag("mailinforegistform");
  EXPECT_TRUE(Contains(out, "action=mailinforegist&date="));
  EXPECT_TRUE(Contains(out, "NAME=\"myname\" SIZE=\"30\" VALUE=\"山田太郎\""));
  EXPECT_TRUE(Contains(out, "NAME=\"myaddress\" SIZE=\"30\" VALUE=\"\""));
  EXPECT_TRUE(Contains(out, "<OPTION VALUE=\"10\" SELECTED>"));
  EXPECT_TRUE(Contains(out, "NAME=\"popndel\" CHECKED"));
  EXPECT_TRUE(Contains(out, "NAME=\"smtpport\" SIZE=\"4\" VALUE=\"25\""));
  EXPECT_TRUE(Contains(out, "NAME=\"popport\" SIZE=\"4\" VALUE=\"110\""));
  EXPECT_TRUE(Contains(out, "NAME=\"poppassword\" SIZE=\"30\" VALUE=\"\""));

  SetOption({{"myname", "a\"b"}, {"myaddress", "t@x.jp"}, {"messagenum", "30"}, {"popndel", "0"},
             {"poppassword", "secret"}, {"popport", ""}, {"signature", "-- \n</textarea>"}});
  out = Tag("mailinforegistform");
  EXPECT_TRUE(Contains(out, "VALUE=\"a&quot;b\""));
  EXPECT_TRUE(Contains(out, "<OPTION VALUE=\"30\" SELECTED>"));
  EXPECT_FALSE(Contains(out, "CHECKED"));
  // An empty stored popport falls back to 110 in the form.
  EXPECT_TRUE(Contains(out, "NAME=\"popport\" SIZE=\"4\" VALUE=\"110\""));
  // The stored password does not appear anywhere in the page.
  EXPECT_FALSE(Contains(out, "secret"));
  EXPECT_TRUE(Contains(out, "&lt;/textarea&gt;</TEXTAREA>"));
}

// --- Through the real program ----------------------------------------------------

std::string Templates() { return std::string(CORVANE_SOURCE_DIR) + "/templates/"; }

// The pages the mail tags and templates link to; the write window and the
// address pages belong to the sending side.
std::set<std::string> SendingSidePages() {
  // These targets are excluded from the existence check below.
  return {"mail/mail_write", "mail/mail_address_list", "mail/mail_address_regist2"};
}

TEST(MailTemplatesTest, LinksLeadToPagesThatExist) {
  // The target stops at the first character outside the class, so "html=mail/mail_list&folder=1"
  // yields "mail/mail_list".
  std::regex link("html=([A-Za-z0-9_/]+)");
  std::set<std::string> targets;
  // Reads only the direct entries of the mail template directory, not its subdirectories.
  for (const auto& entry : std::filesystem::directory_iterator(Templates() + "mail")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    for (std::sregex_iterator it(body.begin(), body.end(), link), end; it != end; ++it) targets.insert((*it)[1]);
  }
  // And what the tags themselves link to.
  for (const char* page : {"mail/index", "mail/mail_list", "mail/mail_delete", "mail/newfolder", "mail/deletefolder",
                           "mail/renamefolder", "mail/movefolder", "mail/newfolder_regist",
                           "mail/deletefolder_confirm", "mail/renamefolder_execute", "mail/movefolder_destination",
                           "mail/movefolder_confirm", "mail/mail_move", "mail/mail_move_select", "mail/mail_move_to",
                           "mail/mail_read", "mail/mail_htmlread", "mail/mail_info"}) {
    targets.insert(page);
  }
  // Every collected target except the sending-side pages must have a matching .html file under the
  // templates directory.
  for (const std::string& target : targets) {
    if (SendingSidePages().count(target)) continue;
    EXPECT_TRUE(std::filesystem::exists(Templates() + target + ".html")) << target;
  }
}

// Runs the real program: SetUp installs every mail template into a test home and files kMixed and
// kAlternative into the inbox, so ids[0] is the mixed message and ids[1] is the HTML alternative.
class MailRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::AddHomeUser(home, "admin", "管理者", "かんりしゃ");
    user = testing::AddHomeUser(home, "taro", "山田太郎", "やまだたろう");
    RequestContext ctx;
    // The context gets the home's directory as its install path so that SetDataDirectories finds
    // the same data the program will use.
    ctx.installPath = home.dir();
    SetDataDirectories(ctx);
    ASSERT_TRUE(InitMailDirectory(ctx, user));
    box = *UserMailBox(ctx, user);
    for (const auto& entry : std::filesystem::directory_iterator(Templates() + "mail")) {
      testing::InstallTemplate(home, "mail/" + entry.path().filename().string());
    }
    ids = {*StoreMessage(box, kMixed), *StoreMessage(box, kAlternative)};
    AddToFolder(box, kInboxFolder, ids);
  }
  // Sends the query as a request from the user, with nothing posted.
  testing::CgiResult Get(const std::string& query) { return testing::Request(home, query, {}, user); }

  testing::TestHome home;
  std::string user;
  MailBox box;
  std::vector<std::string> ids;
};

TEST_F(MailRequestTest, EveryMailPageRenders) {
  struct Case {
    std::string query;
    std::string expected;
  } cases[] = {
      {"html=mail/index", "Corvane メールを利用するためには"},
      {"html=mail/mail_list&folder=1", "Page 1/1"},
      {"html=mail/mail_delete", "Error"},
      {"html=mail/newfolder", "html=mail/newfolder_regist&id=" + user + "&folder=1"},
      {"html=mail/newfolder_regist&folder=1", "mail_foldercreate"},
      {"html=mail/deletefolder", "mail/deletefolder_confirm"},
      {"html=mail/deletefolder_confirm&folder=1", "そのフォルダは削除できません。"},
      {"html=mail/renamefolder", "mail/renamefolder_execute"},
      {"html=mail/renamefolder_execute&folder=4", "このフォルダ名は変更できません。"},
      {"html=mail/movefolder", "mail/movefolder_destination"},
      {"html=mail/movefolder_destination&folder=2", "そのフォルダは移動できません。"},
      {"html=mail/mail_move", "mail/mail_move_select"},
      {"html=mail/mail_move_select&folder=1", "moveid" + ids[0]},
      {"html=mail/mail_move_to&folder=1", "fromfolder=1"},
      {"html=mail/mail_info", "mailinforegist"},
      {"html=mail/mail_read&mailid=" + ids[0], "data.bin"},
  };
  for (const Case& c : cases) {
    testing::CgiResult r = Get(c.query);
    // Each page must exit with status 0, contain no "Error:0" text and contain its own expected
    // fragment. A failure prints the query and the body.
    EXPECT_EQ(r.status, 0) << c.query;
    EXPECT_FALSE(Contains(r.body, "Error:0")) << c.query << "\n" << r.body;
    EXPECT_TRUE(Contains(r.body, c.expected)) << c.query << "\n" << r.body;
  }
}

TEST_F(MailRequestTest, TheHtmlPartPageCarriesTheSandbox) {
  testing::CgiResult r = Get("html=mail/mail_htmlread&mailid=" + ids[1] + "&part=2");
  // The second form appends a line feed to the headers, so the sandbox line also matches when it
  // is the last header line.
  EXPECT_TRUE(Contains(r.headers, "Content-Security-Policy: sandbox\n") ||
              Contains(r.headers + "\n", "Content-Security-Policy: sandbox\n"));
  // Compared with the direct tag test, the program's body carries one more line feed at the end.
  EXPECT_EQ(r.body, "<html><body onload=\"steal()\"><script>evil()</script>x</body></html>\n\n");
}

TEST_F(MailRequestTest, TheDownloadIsThePartBytes) {
  std::map<std::string, std::string> env = home.Env("task=0&mailid=" + ids[0] + "&part=2");
  // PATH_INFO carries the file name as the read page's link does, and the cookie logs the user in
  // through LoginToken.
  env["PATH_INFO"] = "/data.bin";
  env["HTTP_COOKIE"] = "userid=" + LoginToken(user);
  testing::CgiResult r = testing::RunCgi(env);
  EXPECT_TRUE(Contains(r.headers, "Content-type: application/octet-stream"));
  EXPECT_TRUE(Contains(r.headers, "Content-length: 256"));
  EXPECT_EQ(r.body, AllBytes());
}

}  // namespace
}  // namespace corvane
