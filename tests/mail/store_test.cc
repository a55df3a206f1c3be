// The mail store and the mail actions, run in-process over a throw-away data
// directory. POP3 is not reachable here (no server is configured or the
// configured one refuses), which is what the deletion tests need.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mail/mail.h"
#include "mail/pop3.h"
#include "mail/settings.h"
#include "mail/store.h"
#include "storage/serial.h"
#include "tests/accounts/accounts_home.h"

namespace corvane {
namespace {

using testing::AccountsHome;

// Every test starts from a freshly initialised mail directory for user 1. It keeps that user's box
// so tests can call the store functions directly, alongside the request-driven actions that go
// through home.ctx.
class MailStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE in SetUp stops the fixture setup, so box is assigned only once the directory
    // exists. Dereferencing UserMailBox then relies on "1" being an id it accepts.
    ASSERT_TRUE(InitMailDirectory(home.ctx, "1"));
    box = *UserMailBox(home.ctx, "1");
  }

  // A fresh request of user 1 with the given query and post fields.
  bool Act(const std::string& action, const std::vector<std::pair<std::string, std::string>>& query,
           const std::vector<std::pair<std::string, std::string>>& post = {}) {
    // Starting a new request first means query and post fields and the message from an earlier Act
    // cannot leak into this one. Logging in as user 1 is needed because every action refuses an
    // anonymous request.
    home.NewRequest();
    home.LoginAs("1");
    for (const auto& [n, v] : query) home.ctx.query.Set(n, v);
    for (const auto& [n, v] : post) home.ctx.post.Set(n, v);
    // The action's result is returned as is, and any text it reports stays in
    // home.ctx.actionMessage for Message() to read.
    return MailAction(home.ctx, action);
  }
  std::string Message() const { return home.ctx.actionMessage; }

  std::string Option(const std::string& field) {
    std::optional<Record> r = ReadMailOption(box);
    return r ? r->GetOr(field, "<none>") : "<no file>";
  }
  std::string Listed(int folder) {
    std::optional<Record> r = box.records().ReadRecord(FolderIndexName(folder));
    if (!r) return "<no file>";
    return r->GetOr("mailno", "<none>");
  }
  // Stores n messages and files them in the folder; their ids.
  std::vector<std::string> File(int folder, int n) {
    std::vector<std::string> ids;
    // Each stored message takes the lowest free id, so on a fresh box File(kInboxFolder, 3)
    // returns "0", "1", "2". All of them are then filed in one AddToFolder call.
    for (int i = 0; i < n; ++i) ids.push_back(*StoreMessage(box, "Subject: m\n\nbody\n"));
    AddToFolder(box, folder, ids);
    return ids;
  }
  bool MessageExists(const std::string& id) { return FileExists(box.records().PathOf(id)); }
  // Folder ids in depth-first order with their parents: "id<parent ".
  std::string TreeShape() {
    // TreeShape walks the tree depth-first with an explicit stack. Children are pushed in reverse
    // so the first child is popped first. For the new-user tree this gives "0<- 1<0 2<0 3<2 4<2 ",
    // with "-" marking the parentless root.
    FolderTree tree;
    if (!LoadMailTree(box, tree)) return "<unreadable>";
    std::string out;
    std::vector<const TreeNode*> stack{tree.root()};
    while (!stack.empty()) {
      const TreeNode* n = stack.back();
      stack.pop_back();
      out += std::to_string(n->id) + "<" + (n->parent ? std::to_string(n->parent->id) : "-") + " ";
      // Counting down with i-- > 0 visits size-1 through 0 without wrapping the unsigned index
      // below zero.
      for (size_t i = n->children.size(); i-- > 0;) stack.push_back(n->children[i].get());
    }
    return out;
  }
  std::string FolderNameOf(int id) {
    FolderTree tree;
    if (!LoadMailTree(box, tree) || !tree.FindNode(id)) return "<none>";
    return tree.FindNode(id)->fields.GetOr("name", "<none>");
  }

  AccountsHome home;
  MailBox box;
};

// --- The directory of a new user -------------------------------------------

TEST_F(MailStoreTest, NewDirectoryHoldsTheFixedFoldersAndAnEmptyOptionRecord) {
  // The fixed folders are ids 0 to 4: root 0 holds 1 and 2, and 2 holds 3 and 4. Later tests rely
  // on these ids, with 1 as the inbox, 3 as unsent and 4 as sent.
  EXPECT_EQ(TreeShape(), "0<- 1<0 2<0 3<2 4<2 ");
  EXPECT_EQ(FolderNameOf(0), "メール");
  EXPECT_EQ(FolderNameOf(1), "受信フォルダ");
  EXPECT_EQ(FolderNameOf(2), "未送信/送信フォルダ");
  EXPECT_EQ(FolderNameOf(3), "未送信メール");
  EXPECT_EQ(FolderNameOf(4), "送信済メール");
  std::optional<Record> option = ReadMailOption(box);
  ASSERT_TRUE(option);
  EXPECT_EQ(option->Count(), 1u);  // only the id the record writer adds
  // Settings are read back through the same user id, so these are the defaults an option record
  // without fields produces.
  MailSettings s = LoadMailSettings(home.ctx, "1");
  EXPECT_EQ(s.pageSize, 10);
  EXPECT_EQ(s.popPort, 110);
  EXPECT_EQ(s.smtpPort, 25);
  EXPECT_FALSE(s.accountComplete);
  EXPECT_FALSE(s.leaveOnServer);
  EXPECT_FALSE(s.myName);
  EXPECT_EQ(s.mailDirectory, home.ctx.mailDir + "1/");
}

// Initialising an id again must clear what the earlier owner left, both the inbox index and the
// message files.
TEST_F(MailStoreTest, ANewUserNeverInheritsWhatAFormerUserOfTheIdLeft) {
  File(kInboxFolder, 2);
  ASSERT_NE(Listed(kInboxFolder), "<no file>");
  // Re-initialising over an existing directory still succeeds rather than refusing.
  ASSERT_TRUE(InitMailDirectory(home.ctx, "1"));
  EXPECT_EQ(Listed(kInboxFolder), "<no file>");
  EXPECT_FALSE(MessageExists("0"));
}

// Even the all-digit "12345" is refused, so being decimal is not enough on its own. Both lookup
// and creation reject the same ids.
TEST_F(MailStoreTest, UserIdsThatAreNotDecimalNeverBecomePaths) {
  for (const char* id : {"", "../1", "1/..", "a", "12345", "-1"}) {
    EXPECT_FALSE(UserMailBox(home.ctx, id)) << id;
    EXPECT_FALSE(InitMailDirectory(home.ctx, id)) << id;
  }
}

TEST_F(MailStoreTest, RemovingTheDirectoryTakesEveryFile) {
  File(kInboxFolder, 1);
  RemoveMailDirectory(home.ctx, "1");
  struct stat st;
  // A non-zero stat result means the user's directory itself is gone, not just emptied.
  EXPECT_NE(::stat((home.ctx.mailDir + "1").c_str(), &st), 0);
}

// --- Settings --------------------------------------------------------------

TEST(MailSettingsTest, NumbersAndFlagsFollowTheirFields) {
  // Each case gives raw option fields and the values SettingsFromRecord must derive from them.
  struct Case {
    std::vector<std::pair<std::string, std::string>> fields;
    int pageSize, popPort, smtpPort;
    bool leave, complete;
  };
  // Taken together, the cases show that messagenum "0" or a non-number falls back to 10 and any
  // non-zero popndel means leave on server. They also show that accountComplete needs a non-empty
  // poppassword along with the other three account fields.
  const std::vector<Case> cases = {
      {{}, 10, 110, 25, false, false},
      {{{"messagenum", "0"}}, 10, 110, 25, false, false},
      {{{"messagenum", "abc"}}, 10, 110, 25, false, false},
      {{{"messagenum", "30"}, {"popndel", "1"}}, 30, 110, 25, true, false},
      {{{"popndel", "10"}}, 10, 110, 25, true, false},
      {{{"popndel", "0"}}, 10, 110, 25, false, false},
      // A present but non-numeric port reads as port 0.
      {{{"popport", "x"}, {"smtpport", "2525"}}, 10, 0, 2525, false, false},
      {{{"popaddress", "pop"}, {"smtpaddress", "smtp"}, {"popname", "a"}, {"poppassword", "p"}},
       10, 110, 25, false, true},
      {{{"popaddress", "pop"}, {"smtpaddress", "smtp"}, {"popname", "a"}, {"poppassword", ""}},
       10, 110, 25, false, false},
  };
  for (const Case& c : cases) {
    Record r;
    for (const auto& [n, v] : c.fields) r.Set(n, v);
    // "/d/" is only the mail directory passed through, and none of the checked values depend on
    // it.
    MailSettings s = SettingsFromRecord(&r, "/d/");
    // Each trace is labelled by its first field so a failing case can be told apart.
    SCOPED_TRACE(c.fields.empty() ? "empty" : c.fields[0].first + "=" + c.fields[0].second);
    EXPECT_EQ(s.pageSize, c.pageSize);
    EXPECT_EQ(s.popPort, c.popPort);
    EXPECT_EQ(s.smtpPort, c.smtpPort);
    EXPECT_EQ(s.leaveOnServer, c.leave);
    EXPECT_EQ(s.accountComplete, c.complete);
  }
  // With no record at all, every setting takes its default and the optional addresses stay empty.
  MailSettings none = SettingsFromRecord(nullptr, "/d/");
  EXPECT_FALSE(none.popAddress);
  EXPECT_EQ(none.pageSize, 10);
}

// --- Messages --------------------------------------------------------------

TEST_F(MailStoreTest, MessagesTakeTheLowestFreeIdAndKeepOpenedInFront) {
  EXPECT_EQ(*StoreMessage(box, "a\n"), "0");
  EXPECT_EQ(*StoreMessage(box, "b\n"), "1");
  // After removing message 0, the next StoreMessage takes 0 again rather than 2.
  RemoveMessages(box, {"0"});
  EXPECT_EQ(*StoreMessage(box, "c\n\n"), "0");
  std::optional<Record> serial = box.records().ReadRecord("serial", "def");
  ASSERT_TRUE(serial);
  // The serial record lists ids in the order they were taken, so reusing 0 after 1 gives "1,0".
  EXPECT_EQ(serial->GetOr("serialno"), "1,0");
  std::optional<Record> m = ReadMessageRecord(box, "0");
  ASSERT_TRUE(m);
  // The "opened" flag is written as the first field, ahead of the message text, and starts as
  // "no".
  EXPECT_EQ(m->NameAt(0), "opened");
  EXPECT_EQ(m->ValueAt(0), "no");
  EXPECT_EQ(m->NameAt(1), "mail");
  EXPECT_EQ(m->ValueAt(1), "c\n\n");  // a trailing empty line survives the record
  // MarkOpened reports true when it actually rewrites the flag, and then "yes" can be read back
  // from disk.
  EXPECT_TRUE(MarkOpened(box, "0", *m));
  EXPECT_EQ(ReadMessageRecord(box, "0")->GetOr("opened"), "yes");
  EXPECT_FALSE(MarkOpened(box, "0", *m));  // changes once only
}

TEST_F(MailStoreTest, MessageIdsFromOutsideAreCheckedBeforeTheyBecomeFileNames) {
  StoreMessage(box, "x\n");
  // Only plain decimal ids are accepted: path pieces, extensions, names of other records, letters
  // and the zero-padded "00000" all read as absent.
  for (const char* id : {"../option", "0.dat", "", "option", "a1", "00000"}) {
    EXPECT_FALSE(ReadMessageRecord(box, id)) << id;
    EXPECT_FALSE(ReadMessageHead(box, id, 1)) << id;
  }
  // Removing by such ids must not delete the option record they name.
  RemoveMessages(box, {"option", "../1/option"});
  EXPECT_TRUE(ReadMailOption(box));
}

TEST_F(MailStoreTest, AddToFolderAppendsAfterWhatIsListed) {
  // Folder 7 is not in the tree, so AddToFolder writes the index without checking the folder
  // exists.
  AddToFolder(box, 7, {"3"});
  AddToFolder(box, 7, {"1", "2"});
  EXPECT_EQ(Listed(7), "3,1,2");
  // A folder without an index file yields an empty id list rather than failing.
  EXPECT_EQ(FolderMessageIds(box, 9).size(), 0u);
}

// --- Action routing --------------------------------------------------------

TEST_F(MailStoreTest, EveryActionNeedsALogin) {
  // No LoginAs here, so the action sees no user and must fail with its message.
  home.NewRequest();
  EXPECT_FALSE(MailAction(home.ctx, "mail_open"));
  EXPECT_EQ(Message(), "ログイン情報が不明です。\n");
}

TEST_F(MailStoreTest, NamesAreMatchedAsPrefixesExceptTheWholeOnes) {
  // "mailwrite..." is mailwrite; sending is not available in this build.
  EXPECT_FALSE(Act("mailwritex", {}, {{"to", "a@b"}, {"_write_send", "x"}}));
  EXPECT_FALSE(Message().empty());
  // Without a send button, mailwrite returns true and changes nothing.
  EXPECT_TRUE(Act("mailwrite", {}, {{"to", "a@b"}}));  // no button: nothing to do
  // mail_close only as the whole name: the longer one does nothing.
  ASSERT_TRUE(Act("mail_open", {{"folder", "5"}}));
  // Anything longer than mail_close is not treated as mail_close, so folder 5 stays expanded.
  EXPECT_TRUE(Act("mail_closed", {{"folder", "5"}}));
  EXPECT_EQ(Option("mailopennode"), "5");
  EXPECT_TRUE(Act("mail_close", {{"folder", "5"}}));
  EXPECT_EQ(Option("mailopennode"), "<none>");
  // An unknown action name succeeds without doing anything.
  EXPECT_TRUE(Act("mailunknown", {}));
}

// --- Deleting and moving messages ------------------------------------------

TEST_F(MailStoreTest, DeleteWithoutFolderDoesNothingEvenWithTickedBoxes) {
  std::vector<std::string> ids = File(kInboxFolder, 2);
  // The folder must come from the query. Here there is none, so ticked boxes are ignored and both
  // messages stay listed and stored.
  EXPECT_TRUE(Act("maildelete", {}, {{"deleteid" + ids[0], "on"}}));
  EXPECT_EQ(Listed(kInboxFolder), "0,1");
  EXPECT_TRUE(MessageExists("0"));
}

TEST_F(MailStoreTest, DeleteRemovesTheTickedMessagesOfTheFolder) {
  File(kInboxFolder, 3);
  // The second delete passes folder only in the query and still works, so the query is the source
  // that counts.
  EXPECT_TRUE(Act("maildelete", {{"folder", "1"}}, {{"folder", "1"}, {"deleteid0", "on"}, {"deleteid2", "on"}}));
  EXPECT_EQ(Listed(kInboxFolder), "1");
  EXPECT_FALSE(MessageExists("0"));
  EXPECT_TRUE(MessageExists("1"));
  EXPECT_FALSE(MessageExists("2"));
  EXPECT_TRUE(Act("maildelete", {{"folder", "1"}}, {{"deleteid1", "on"}}));
  // Removing the last message leaves an index with no mailno field, not a missing index.
  EXPECT_EQ(Listed(kInboxFolder), "<none>");
}

TEST_F(MailStoreTest, DeleteTouchesOnlyMessagesListedInTheFolder) {
  File(kInboxFolder, 1);    // 0
  File(kSentFolder, 1);     // 1
  // A forged id of another folder, and ids that are not numbers at all.
  EXPECT_TRUE(Act("maildelete", {{"folder", "1"}},
                  {{"deleteid1", "on"}, {"deleteid../option", "on"}, {"deleteidoption", "on"}}));
  EXPECT_TRUE(MessageExists("1"));
  EXPECT_EQ(Listed(kSentFolder), "1");
  EXPECT_TRUE(ReadMailOption(box));
  EXPECT_EQ(Listed(kInboxFolder), "0");
}

TEST_F(MailStoreTest, TwoStepMoveMovesTheChosenMessages) {
  File(kInboxFolder, 3);               // 0 1 2
  // Message 1 is filed in sent before the move, to check that moving it there again lists it only
  // once.
  AddToFolder(box, kSentFolder, {"1"});  // already present in the destination
  // Without a source folder in post, nothing is picked and the action fails with its message.
  EXPECT_FALSE(Act("mailtempmove", {}, {{"moveid0", "on"}}));
  EXPECT_EQ(Message(), "移動するメールを選択してください");
  ASSERT_TRUE(Act("mailtempmove", {}, {{"folder", "1"}, {"moveid0", "on"}, {"moveid1", "on"}}));
  // The picked ids wait in the option field movetemp until mailmove uses them.
  EXPECT_EQ(Option("movetemp"), "0,1");
  // Folder 4 is the sent folder: 0 and 1 leave the inbox, only 0 is appended to sent, and movetemp
  // is cleared.
  ASSERT_TRUE(Act("mailmove", {{"fromfolder", "1"}, {"folder", "4"}}));
  EXPECT_EQ(Listed(kInboxFolder), "2");
  EXPECT_EQ(Listed(kSentFolder), "1,0");
  EXPECT_EQ(Option("movetemp"), "<none>");
}

TEST_F(MailStoreTest, MoveTakesOnlyWhatTheSourceListsAndOnlyToRealFolders) {
  File(kInboxFolder, 1);  // 0
  File(kSentFolder, 1);   // 1
  // mailreadmove takes the id from the query and puts it into movetemp directly, without a folder
  // check.
  ASSERT_TRUE(Act("mailreadmove", {{"mailid", "1"}}));
  EXPECT_EQ(Option("movetemp"), "1");
  // 1 is not in the inbox: moving it from there must not file it twice.
  ASSERT_TRUE(Act("mailmove", {{"fromfolder", "1"}, {"folder", "3"}}));
  EXPECT_EQ(Listed(kUnsentFolder), "<none>");
  EXPECT_EQ(Listed(kSentFolder), "1");
  // Folders that hold no messages, or do not exist, take none.
  ASSERT_TRUE(Act("mailreadmove", {{"mailid", "0"}}));
  // 0 is the root and 2 only holds other folders, so neither takes messages, and 77 does not
  // exist. Each refusal leaves message 0 in the inbox.
  for (const char* to : {"0", "2", "77"}) {
    EXPECT_FALSE(Act("mailmove", {{"fromfolder", "1"}, {"folder", to}})) << to;
    EXPECT_EQ(Listed(kInboxFolder), "0");
  }
  // Ids from the request are numbers or nothing.
  EXPECT_TRUE(Act("mailreadmove", {{"mailid", "0,../x"}}));
  EXPECT_EQ(Option("movetemp"), "0");
  // Without fromfolder, mailmove succeeds but moves nothing and keeps movetemp for a later try.
  EXPECT_TRUE(Act("mailmove", {{"folder", "3"}}));  // no source: nothing happens
  EXPECT_EQ(Option("movetemp"), "0");
}

// --- Account settings ------------------------------------------------------

TEST_F(MailStoreTest, SettingsNeedNameAndAddress) {
  // The name is checked before the address, so a missing name is reported even when an address is
  // given.
  EXPECT_FALSE(Act("mailinforegist", {}, {{"myaddress", "a@b"}}));
  EXPECT_EQ(Message(), "名前を入力してください");
  EXPECT_FALSE(Act("mailinforegist", {}, {{"myname", "A"}, {"myaddress", ""}}));
  EXPECT_EQ(Message(), "アドレスを入力してください");
}

TEST_F(MailStoreTest, SettingsAreStoredByTheirRules) {
  // Apart from signature, every field here is one line. popport is left empty to show it is stored
  // as 110, and the checkbox popndel is sent as "on".
  std::vector<std::pair<std::string, std::string>> form = {
      {"myname", "山田"},       {"myaddress", "y@example.jp"}, {"signature", "--\nY"},
      {"popaddress", "pop.example.jp"}, {"popport", ""},         {"popname", "yamada"},
      {"poppassword", "pw1"},   {"smtpaddress", "smtp"},       {"smtpport", "587"},
      {"popndel", "on"},        {"messagenum", "20"}};
  ASSERT_TRUE(Act("mailinforegist", {}, form));
  EXPECT_EQ(Option("myname"), "山田");
  EXPECT_EQ(Option("signature"), "--\nY");
  EXPECT_EQ(Option("popport"), "110");
  EXPECT_EQ(Option("smtpport"), "587");
  // A ticked box is stored as "1" whatever text the form sent.
  EXPECT_EQ(Option("popndel"), "1");
  EXPECT_EQ(Option("messagenum"), "20");
  EXPECT_TRUE(LoadMailSettings(home.ctx, "1").accountComplete);

  // An empty password keeps the stored one; an unticked box stores "0";
  // fields left out are removed; messagenum falls back to 10.
  ASSERT_TRUE(Act("mailinforegist", {},
                  {{"myname", "山田"}, {"myaddress", "y@example.jp"}, {"poppassword", ""}, {"smtpport", ""}}));
  EXPECT_EQ(Option("poppassword"), "pw1");
  EXPECT_EQ(Option("popndel"), "0");
  EXPECT_EQ(Option("popaddress"), "<none>");
  EXPECT_EQ(Option("popport"), "<none>");
  // An empty smtpport is stored as 25, while popport, absent from the form entirely, is removed.
  EXPECT_EQ(Option("smtpport"), "25");
  EXPECT_EQ(Option("messagenum"), "10");
  // Omitting poppassword altogether removes it, unlike sending it empty, which keeps the stored
  // one.
  ASSERT_TRUE(Act("mailinforegist", {}, {{"myname", "山田"}, {"myaddress", "y@example.jp"}}));
  EXPECT_EQ(Option("poppassword"), "<none>");
}

TEST_F(MailStoreTest, LineBreaksNeverReachOneLineSettings) {
  // Carriage returns and line feeds are deleted, not replaced, in each one-line field. So "A\r\nB"
  // becomes "AB", and no value can carry a second line into a line-based command or record.
  ASSERT_TRUE(Act("mailinforegist", {},
                  {{"myname", "A\r\nB"}, {"myaddress", "a@b\r\nRCPT TO:x"}, {"popname", "u\r\nDELE 1"},
                   {"poppassword", "p\nQUIT"}, {"popaddress", "h\n"}}));
  EXPECT_EQ(Option("myname"), "AB");
  EXPECT_EQ(Option("myaddress"), "a@bRCPT TO:x");
  EXPECT_EQ(Option("popname"), "uDELE 1");
  EXPECT_EQ(Option("poppassword"), "pQUIT");
  EXPECT_EQ(Option("popaddress"), "h");
}

// --- Quick list ------------------------------------------------------------

TEST_F(MailStoreTest, QuickListKeysReuseTheLowestFreeNumber) {
  // Quick list entries take the lowest free numeric key, starting at 0.
  ASSERT_TRUE(Act("mail_addressregist", {}, {{"name", "A"}, {"address", "a@x"}}));
  ASSERT_TRUE(Act("mail_addressregist", {}, {{"name", "B"}, {"address", "b@x"}}));
  // An entry with an empty name is dropped, yet the action still reports success.
  ASSERT_TRUE(Act("mail_addressregist", {}, {{"name", ""}, {"address", "c@x"}}));  // ignored
  ASSERT_TRUE(Act("mail_addressdelete", {}, {{"deleteid0", "0"}}));
  // Key 0 is free again after the delete, so C takes it and appears after B in record order.
  ASSERT_TRUE(Act("mail_addressregist", {}, {{"name", "C"}, {"address", "c@x"}}));
  std::vector<QuickEntry> entries = QuickEntries(*ReadQuickList(box));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "1");
  EXPECT_EQ(entries[1].key, "0");
  EXPECT_EQ(entries[1].name, "C");
  EXPECT_EQ(entries[1].address, "c@x");
}

TEST_F(MailStoreTest, QuickListEditReplacesOrCreatesButOnlyNumberedKeys) {
  ASSERT_TRUE(Act("mail_addressregist", {}, {{"name", "A"}, {"address", "a@x"}}));
  // Editing an existing key replaces its value, and editing an unknown numeric key such as 7
  // creates it.
  ASSERT_TRUE(Act("mail_addressedit", {}, {{"name", "A2"}, {"address", "a2@x"}, {"mailaddressid", "0"}}));
  ASSERT_TRUE(Act("mail_addressedit", {}, {{"name", "Z"}, {"address", "z@x"}, {"mailaddressid", "7"}}));
  // The key "id" is not numeric, so the record's own id field keeps its value.
  ASSERT_TRUE(Act("mail_addressedit", {}, {{"name", "E"}, {"address", "e@x"}, {"mailaddressid", "id"}}));
  Record list = *ReadQuickList(box);
  // Each entry is stored as the name and the address joined by a newline.
  EXPECT_EQ(list.GetOr("0"), "A2\na2@x");
  EXPECT_EQ(list.GetOr("7"), "Z\nz@x");
  EXPECT_EQ(list.GetOr("id"), "addresslist");
}

// --- Folders ---------------------------------------------------------------

TEST_F(MailStoreTest, FolderIdsStartAtFiveAndAreReused) {
  // New folders take ids from 5 upward and are appended after the parent's existing children.
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "1"}, {"name", "仕事"}}));
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "1"}, {"name", "私用"}}));
  EXPECT_EQ(TreeShape(), "0<- 1<0 5<1 6<1 2<0 3<2 4<2 ");
  ASSERT_TRUE(Act("mail_deletefolder", {}, {{"folder", "5"}}));
  // Once 5 is deleted it is free again, so the folder created under 6 becomes 5.
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "6"}, {"name", "再"}}));
  EXPECT_EQ(TreeShape(), "0<- 1<0 6<1 5<6 2<0 3<2 4<2 ");
  EXPECT_EQ(FolderNameOf(5), "再");
}

TEST_F(MailStoreTest, FolderCreateAndRenameCheckTheirFields) {
  struct Case {
    std::string action;
    std::vector<std::pair<std::string, std::string>> post;
    std::string message;
  };
  // A missing folder field fails with an empty message, while a bad target fails with its own
  // text. "1x" is not read as 1, and the fixed folders cannot be renamed, deleted or moved.
  const std::vector<Case> cases = {
      {"mail_foldercreate", {{"name", "x"}}, ""},
      {"mail_foldercreate", {{"folder", "1"}, {"name", ""}}, "フォルダ名を入力してください。"},
      {"mail_foldercreate", {{"folder", "1"}}, "フォルダ名を入力してください。"},
      {"mail_foldercreate", {{"folder", "99"}, {"name", "x"}}, "作成先のノードが見つかりません。"},
      {"mail_foldercreate", {{"folder", "0"}, {"name", "x"}}, "作成先のノードが見つかりません。"},
      {"mail_foldercreate", {{"folder", "1x"}, {"name", "x"}}, "作成先のノードが見つかりません。"},
      {"mail_renamefolder", {{"name", "x"}}, ""},
      {"mail_renamefolder", {{"folder", "99"}, {"name", "x"}}, "ノードが見つかりません。"},
      {"mail_renamefolder", {{"folder", "1"}, {"name", "x"}}, "このフォルダ名は変更できません。"},
      {"mail_deletefolder", {}, ""},
      {"mail_deletefolder", {{"folder", "99"}}, "削除するフォルダが見つかりませんでした。"},
      {"mail_deletefolder", {{"folder", "4"}}, "そのフォルダは削除できません。"},
      {"mail_deletefolder", {{"folder", "0"}}, "そのフォルダは削除できません。"},
      {"mail_movefolder", {{"folder0", "5"}}, ""},
      {"mail_movefolder", {{"folder0", "1"}, {"folder1", "2"}}, "そのフォルダは移動できません。"},
      {"mail_movefolder", {{"folder0", "98"}, {"folder1", "2"}}, "フォルダが見つかりません。"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Act(c.action, {}, c.post)) << c.action;
    EXPECT_EQ(Message(), c.message) << c.action;
  }
  // None of the refused actions may have changed the tree.
  EXPECT_EQ(TreeShape(), "0<- 1<0 2<0 3<2 4<2 ");
}

TEST_F(MailStoreTest, FolderNamesAreOneLineAndCutWithoutSplittingACharacter) {
  std::string name = "a";
  // The test relies on each of these characters taking two bytes, as the count notes.
  for (int i = 0; i < 60; ++i) name += "あ";  // 1 + 120 bytes
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "1"}, {"name", name}}));
  // 99 bytes is "a" plus 49 whole two-byte characters, so the cut ends on a character boundary.
  EXPECT_EQ(FolderNameOf(5).size(), 99u);
  // Renaming strips line breaks the same way creation does.
  ASSERT_TRUE(Act("mail_renamefolder", {}, {{"folder", "5"}, {"name", "新\r\n名"}}));
  EXPECT_EQ(FolderNameOf(5), "新名");
}

TEST_F(MailStoreTest, MoveFolderRefusesCyclesAndNoOps) {
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "1"}, {"name", "a"}}));  // 5
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "5"}, {"name", "b"}}));  // 6 under 5
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "6"}, {"name", "c"}}));  // 7 under 6
  // These targets are refused with an empty message: 5 itself, its descendants 6 and 7, its
  // current parent 1, and the root 0.
  for (const char* to : {"5", "6", "7", "1", "0"}) {
    EXPECT_FALSE(Act("mail_movefolder", {}, {{"folder0", "5"}, {"folder1", to}})) << to;
    EXPECT_EQ(Message(), "") << to;
  }
  // Moving 6 carries its subfolder 7 along under the sent folder 4.
  ASSERT_TRUE(Act("mail_movefolder", {}, {{"folder0", "6"}, {"folder1", "4"}}));
  EXPECT_EQ(TreeShape(), "0<- 1<0 5<1 2<0 3<2 4<2 6<4 7<6 ");
}

TEST_F(MailStoreTest, DeletingAFolderTakesItsSubfoldersAndTheirMessages) {
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "1"}, {"name", "a"}}));  // 5
  ASSERT_TRUE(Act("mail_foldercreate", {}, {{"folder", "5"}, {"name", "b"}}));  // 6
  // Only message 0 sits outside the deleted subtree and must survive.
  std::vector<std::string> keep = File(kInboxFolder, 1);  // 0
  File(5, 1);                                               // 1
  File(6, 2);                                               // 2 3
  // Deleting 5 also deletes 6 beneath it, with every message filed in either folder and both index
  // files.
  ASSERT_TRUE(Act("mail_deletefolder", {}, {{"folder", "5"}}));
  EXPECT_EQ(TreeShape(), "0<- 1<0 2<0 3<2 4<2 ");
  EXPECT_TRUE(MessageExists("0"));
  for (const char* id : {"1", "2", "3"}) EXPECT_FALSE(MessageExists(id)) << id;
  EXPECT_EQ(Listed(5), "<no file>");
  EXPECT_EQ(Listed(6), "<no file>");
  // The serial record now lists only id 0, so the freed ids can be taken again.
  EXPECT_EQ(box.records().ReadRecord("serial", "def")->GetOr("serialno"), "0");
}

// --- Expanded folders and picker sections ----------------------------------

TEST_F(MailStoreTest, ExpandedFoldersAreAListWithoutDuplicates) {
  // Opening an already expanded folder does not add it twice.
  ASSERT_TRUE(Act("mail_open", {{"folder", "2"}}));
  ASSERT_TRUE(Act("mail_open", {{"folder", "5"}}));
  ASSERT_TRUE(Act("mail_open", {{"folder", "2"}}));
  // "x,1" is refused whole: not even its numeric part 1 is added.
  ASSERT_TRUE(Act("mail_open", {{"folder", "x,1"}}));
  EXPECT_EQ(Option("mailopennode"), "2,5");
  // Closing removes only that id and keeps the order of the rest.
  ASSERT_TRUE(Act("mail_close", {{"folder", "2"}}));
  EXPECT_EQ(Option("mailopennode"), "5");
}

TEST_F(MailStoreTest, AddressSectionsFlipTheirOwnCharacter) {
  // address_opened has one character per section, set to 1 on open and 0 on close at the folder's
  // index. Opening 2 gives "101", then closing 0 gives "001".
  ASSERT_TRUE(Act("mailaddressfolderopen", {{"folder", "2"}}));
  EXPECT_EQ(Option("address_opened"), "101");
  ASSERT_TRUE(Act("mailaddressfolderclose", {{"folder", "0"}}));
  EXPECT_EQ(Option("address_opened"), "001");
  // Index 7 lies past the three sections, so the string is left as it was.
  ASSERT_TRUE(Act("mailaddressfolderopen", {{"folder", "7"}}));
  EXPECT_EQ(Option("address_opened"), "001");
}

// --- Attachments -----------------------------------------------------------

TEST_F(MailStoreTest, AttachmentsAreStagedAsPlainFilesAndDropped) {
  // With no uploaded file, the action fails without a message.
  EXPECT_FALSE(Act("mailattachfileset", {}));  // no upload
  EXPECT_EQ(Message(), "");
  // The length is given explicitly because the bytes include a NUL, which would otherwise end the
  // string early.
  std::string bytes("\x00\x01\n\nPK\xff", 7);
  // The second name carries a line break and a comma, to test that the staged header stays intact.
  for (const char* name : {"a.bin", "b\r\nsize,1.txt"}) {
    home.NewRequest();
    home.LoginAs("1");
    home.ctx.upload = UploadedFile{name, bytes, "application/octet-stream"};
    // Each upload goes through its own logged-in request, the same steps Act takes.
    ASSERT_TRUE(MailAction(home.ctx, "mailattachfileset"));
  }
  // Staged files take numbers 0 and 1 in upload order.
  EXPECT_EQ(PendingAttachmentNumbers(box), (std::vector<int>{0, 1}));
  std::ifstream in(box.StagingPath(0), std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A staged file holds name, size and type lines, then a blank line, then the raw bytes
  // unchanged.
  EXPECT_EQ(file, "name,a.bin\nsize,7\ntype,application/octet-stream\n\n" + bytes);
  std::string read;
  std::optional<StagedAttachment> second = ReadStagedFile(box, 1, &read);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name, "bsize,1.txt");  // the name cannot break the header
  EXPECT_EQ(second->size, 7);
  EXPECT_EQ(read, bytes);

  // Only "on" removes a staged file. "off" and a non-numeric number are ignored.
  ASSERT_TRUE(Act("mailattachfiledelete", {}, {{"attachid0", "on"}, {"attachid1", "off"}, {"attachid../x", "on"}}));
  EXPECT_EQ(PendingAttachmentNumbers(box), (std::vector<int>{1}));
  EXPECT_FALSE(FileExists(box.StagingPath(0)));
  ASSERT_TRUE(Act("mailattachfiledelete", {}, {{"attachid1", "on"}}));
  // Once the last staged file is dropped, the attach record itself is removed.
  EXPECT_FALSE(box.records().ReadRecord("attach"));
}

TEST_F(MailStoreTest, StagingStopsWhenEveryNumberIsTaken) {
  Record attach;
  std::string list;
  // Every number from 0 to kMaxAttachmentNumber is listed as taken, so no number is left for a new
  // upload.
  for (int k = 0; k <= kMaxAttachmentNumber; ++k) list += (k ? "," : "") + std::to_string(k);
  attach.Set("attachid", list);
  box.records().WriteRecord("attach", attach);
  std::string message;
  // Staging then fails with a message and writes no file.
  EXPECT_FALSE(StageAttachment(box, UploadedFile{"x", "y", "text/plain"}, &message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(FileExists(box.StagingPath(kMaxAttachmentNumber)));
}

// --- Fetching without a usable server --------------------------------------

TEST_F(MailStoreTest, FetchFailuresAreReportedWithTheirNumber) {
  // With no server settings, fetching fails with error number 3 in the message.
  EXPECT_FALSE(Act("mailsendreceive", {}));
  EXPECT_EQ(Message(), "POP Failed... Err no.3<br>\nユーザアカウント設定を確認してください\n");
  Record option = *ReadMailOption(box);
  option.Set("popaddress", "127.0.0.1");
  option.Set("popport", "1");  // nothing listens there
  option.Set("popname", "a");
  option.Set("poppassword", "p");
  WriteMailOption(box, option);
  // With complete settings but nothing listening, the failure is reported as number 12 instead.
  EXPECT_FALSE(Act("mailsendreceive", {}));
  EXPECT_EQ(Message(), "POP Failed... Err no.12<br>\nユーザアカウント設定を確認してください\n");
}

TEST_F(MailStoreTest, DeletingAFetchedMessageWhileTheServerIsAwayKeepsItFromComingBack) {
  File(kInboxFolder, 2);
  Record uids;
  // The uid record maps each server UID to the local message id it was stored as.
  uids.Set("UID-A", "0");
  uids.Set("UID-B", "1");
  WriteUidRecord(box, uids);
  // The delete succeeds even though the server cannot be reached.
  ASSERT_TRUE(Act("maildelete", {{"folder", "1"}}, {{"deleteid0", "on"}}));
  Record after = *ReadUidRecord(box);
  // Still known (so never fetched again), no longer tied to a local message.
  EXPECT_EQ(after.GetOr("UID-A"), "-");
  EXPECT_EQ(after.GetOr("UID-B"), "1");
}

}  // namespace
}  // namespace corvane
