// The POP3 client and the mail socket against a scripted server on a
// loopback port: results of every login step, the uid bookkeeping, transfer
// form, failures part-way, and what reaches the command line.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "mail/mail.h"
#include "mail/mail_socket.h"
#include "mail/pop3.h"
#include "mail/settings.h"
#include "mail/store.h"
#include "storage/japanese.h"
#include "tests/accounts/accounts_home.h"
#include "tests/cgi/cgi_runner.h"

namespace corvane {
namespace {

// A POP3 server with one mailbox, serving one connection at a time. Its
// replies and failures are set by the test before connecting; the commands
// it received are kept in `commands`. Deletions take effect at QUIT only.
class FakePop3 {
 public:
  // uid is what UIDL reports for the message. text is what RETR sends after WireForm.
  struct Message {
    std::string uid;
    std::string text;  // lines ending in "\n"; sent as CRLF, dot-stuffed
  };

  FakePop3() {
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back
    // into port for the tests' settings. Serving starts on its own thread at once.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakePop3() {
    // Serve and Session poll in 50 ms steps and check stop_ each time, so the join returns soon
    // after the flag is set.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  std::vector<std::string> Commands() {
    // Session appends to commands_ on the server thread, so readers take a copy under the same
    // mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  void ClearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
  }
  std::vector<Message> Mailbox() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mailbox;
  }
  int Count(const std::string& prefix) {
    int n = 0;
    // rfind(prefix, 0) == 0 is true only when the line starts with prefix; for example "RETR
    // 1\r\n" counts toward "RETR".
    for (const std::string& c : Commands()) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  int port = 0;
  // Set before a session starts.
  std::vector<Message> mailbox;
  std::string greeting = "+OK ready";
  std::string userReply = "+OK";
  std::string passReply = "+OK logged in";
  // When set, UIDL is answered with -ERR.
  bool uidlRefused = false;
  // When set, UIDL also lists "99 extra", a message that LIST does not have.
  bool uidlExtraEntry = false;
  // RETR numbers, counted from 1, that are answered with -ERR.
  std::set<int> retrRefused;
  int closeAfterRetr = 0;   // close the connection after this many messages sent
  bool stallOnList = false;  // never answer LIST
  size_t pieceSize = 0;      // send replies in pieces of this many bytes
  std::string listedSize;    // when set, LIST gives this size for every message

 private:
  void Send(int fd, const std::string& text) {
    // With pieceSize 0 the whole text goes in one step. Otherwise, 2000 bytes with pieceSize 997
    // go as 997, 997 and 6 bytes with 200 µs between them, so the client sees partial reads.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal, and the loop
    // stops there.
    size_t step = pieceSize ? pieceSize : text.size();
    for (size_t at = 0; at < text.size(); at += step) {
      std::string piece = text.substr(at, step);
      if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return;
      if (pieceSize) ::usleep(200);
    }
  }

  // Doubles a dot that starts a line and puts a CR before each LF, so ".x\n" becomes "..x\r\n". A
  // text that already ends a line in "\r\n" comes out as "\r\r\n".
  static std::string WireForm(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
      if (lineStart && c == '.') out.push_back('.');
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
      lineStart = c == '\n';
    }
    return out;
  }

  void Serve() {
    // Connections are handled one at a time: a session runs to its end before the next accept.
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      // TCP_NODELAY makes small pieces leave at once rather than being merged.
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Session(fd);
      ::close(fd);
    }
  }

  void Session(int fd) {
    // Deletions are kept per session and reach mailbox only at QUIT, so a connection that drops
    // discards them.
    std::set<size_t> deleted;
    int sent = 0;
    Send(fd, greeting + "\r\n");
    std::string pending;
    while (!stop_) {
      size_t lf = pending.find('\n');
      // Reads more only when pending holds no complete line, so several commands that arrive in
      // one recv are answered one by one.
      if (lf == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        pending.append(buf, static_cast<size_t>(n));
        continue;
      }
      std::string line = pending.substr(0, lf + 1);
      pending.erase(0, lf + 1);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The line is kept whole, CRLF included, which is why tests compare against "QUIT\r\n".
        commands_.push_back(line);
      }
      std::string verb = line.substr(0, 4);
      // The number is read from offset 5, or from the line's end on a shorter line. "RETR 2\r\n"
      // gives 2, and a bare "QUIT\r\n" gives 0, which is never valid.
      int number = std::atoi(line.c_str() + std::min<size_t>(5, line.size()));
      bool valid = number >= 1 && number <= static_cast<int>(mailbox.size()) &&
                   !deleted.count(static_cast<size_t>(number - 1));
      if (verb == "USER") {
        Send(fd, userReply + "\r\n");
      } else if (verb == "PASS") {
        Send(fd, passReply + "\r\n");
      } else if (verb == "LIST") {
        // The command is recorded but gets no reply, so the client has to time out.
        if (stallOnList) continue;
        std::string reply = "+OK\r\n";
        for (size_t i = 0; i < mailbox.size(); ++i)
          if (!deleted.count(i))
            reply += std::to_string(i + 1) + " " +
                     (listedSize.empty() ? std::to_string(mailbox[i].text.size()) : listedSize) + "\r\n";
        Send(fd, reply + ".\r\n");
      } else if (verb == "UIDL") {
        if (uidlRefused) {
          Send(fd, "-ERR no UIDL\r\n");
          continue;
        }
        std::string reply = "+OK\r\n";
        for (size_t i = 0; i < mailbox.size(); ++i)
          if (!deleted.count(i)) reply += std::to_string(i + 1) + " " + mailbox[i].uid + "\r\n";
        if (uidlExtraEntry) reply += "99 extra\r\n";
        Send(fd, reply + ".\r\n");
      } else if (verb == "RETR") {
        if (!valid || retrRefused.count(number)) {
          Send(fd, "-ERR no such message\r\n");
          continue;
        }
        Send(fd, "+OK\r\n" + WireForm(mailbox[static_cast<size_t>(number - 1)].text) + ".\r\n");
        // sent counts messages sent in this session, starting at 1, so a closeAfterRetr of 0 never
        // matches. Returning lets Serve close the connection without QUIT, and the session's
        // deletions are lost.
        if (++sent == closeAfterRetr) return;
      } else if (verb == "DELE") {
        if (!valid) {
          Send(fd, "-ERR no such message\r\n");
          continue;
        }
        deleted.insert(static_cast<size_t>(number - 1));
        Send(fd, "+OK\r\n");
      } else if (verb == "QUIT") {
        // Deletions are applied under the mutex that Mailbox() uses.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Message> kept;
        for (size_t i = 0; i < mailbox.size(); ++i)
          if (!deleted.count(i)) kept.push_back(mailbox[i]);
        mailbox = kept;
        Send(fd, "+OK bye\r\n");
        return;
      } else {
        Send(fd, "-ERR unknown\r\n");
      }
    }
  }

  int listener_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> commands_;
};

// Each test gets mail directory "1", a fake server, and settings for alice/secret pointing at that
// server with popndel "0", meaning no copy is left there. TearDown closes the socket whatever the
// test left open.
class Pop3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitMailDirectory(home.ctx, "1"));
    box = *UserMailBox(home.ctx, "1");
    settings = Settings();
  }
  void TearDown() override { socket.Close(); }

  MailSettings Settings(bool leave = false) {
    Record r;
    r.Set("popaddress", "127.0.0.1");
    r.Set("popport", std::to_string(server.port));
    r.Set("popname", "alice");
    r.Set("poppassword", "secret");
    r.Set("popndel", leave ? "1" : "0");
    // Settings(true) stores popndel "1", the form in which a copy stays on the server.
    return SettingsFromRecord(&r, box.dir);
  }
  // One fetch in a session of its own, ended with QUIT as a request ends.
  int Fetch(std::vector<std::string>* ids = nullptr) {
    // A caller that passes no vector gets its ids collected into a local one and dropped.
    std::vector<std::string> local;
    int r = ReceiveMail(socket, settings, ids ? ids : &local);
    EndPop3Session(socket);
    return r;
  }
  std::string Stored(const std::string& id) {
    std::optional<Record> m = ReadMessageRecord(box, id);
    // The two markers tell a missing record apart from a record without a mail field.
    return m ? m->GetOr("mail", "<no mail>") : "<no record>";
  }
  // mailno holds the folder's message ids in order, separated by commas, for example "0,1".
  std::string Inbox() { return ReadFolderIndex(box, kInboxFolder).GetOr("mailno", "<none>"); }
  std::string Uid(const std::string& uid) {
    std::optional<Record> r = ReadUidRecord(box);
    // Gives the local id stored for a uid, or a marker when the uid is absent or the record cannot
    // be read.
    return r ? r->GetOr(uid, "<none>") : "<no file>";
  }

  testing::AccountsHome home;
  MailBox box;
  FakePop3 server;
  MailSettings settings;
  MailSocket socket;
};

// --- Login -----------------------------------------------------------------

TEST_F(Pop3Test, LoginResultsFollowEachStep) {
  struct Case {
    std::string greeting, user, pass;
    int result;
  };
  // Each case changes one step's reply. An -ERR greeting gives kPopGreeting and an -ERR to USER
  // gives kPopUserRejected. A PASS error containing "[IN-USE]", "busy" or "unable to lock" gives
  // kPopInUse, and any other PASS error gives kPopPassRejected.
  const std::vector<Case> cases = {
      {"+OK hi", "+OK", "+OK", kPopOk},
      {"-ERR go away", "+OK", "+OK", kPopGreeting},
      {"+OK hi", "-ERR who", "+OK", kPopUserRejected},
      {"+OK hi", "+OK", "-ERR [IN-USE] mailbox locked", kPopInUse},
      {"+OK hi", "+OK", "-ERR mailbox busy", kPopInUse},
      {"+OK hi", "+OK", "-ERR unable to lock maildrop", kPopInUse},
      {"+OK hi", "+OK", "-ERR Mailbox Locked", kPopPassRejected},  // the test is case-sensitive
      {"+OK hi", "+OK", "-ERR [AUTH] Authentication failed.", kPopPassRejected},
  };
  for (const Case& c : cases) {
    server.greeting = c.greeting;
    server.userReply = c.user;
    server.passReply = c.pass;
    EXPECT_EQ(Pop3Login(socket, settings), c.result) << c.pass;
    EXPECT_EQ(socket.loggedIn, c.result == kPopOk);
    // Ending the session after each case makes the next case connect afresh and read its own
    // greeting.
    EndPop3Session(socket);
  }
}

TEST_F(Pop3Test, MissingSettingsAreReportedBeforeConnecting) {
  struct Case {
    std::string field;
    int result;
  };
  for (const Case& c : {Case{"popaddress", kPopNoServer}, Case{"popname", kPopNoAccount},
                        Case{"poppassword", kPopNoPassword}}) {
    MailSettings s = settings;
    if (c.field == "popaddress") s.popAddress.reset();
    if (c.field == "popname") s.popName.reset();
    if (c.field == "poppassword") s.popPassword.reset();
    // Each missing field has its own result, and the check below expects that no command reached
    // the server for any of them.
    EXPECT_EQ(Pop3Login(socket, s), c.result) << c.field;
  }
  EXPECT_TRUE(server.Commands().empty());
  MailSettings closed = settings;
  closed.popPort = 1;
  // Nothing listens on port 1, so the connection itself fails.
  EXPECT_EQ(Pop3Login(socket, closed), kPopConnect);
}

TEST_F(Pop3Test, LineBreaksInTheAccountNeverReachTheCommandLine) {
  struct Case {
    std::string name, password;
    int result;
  };
  // A CR or LF anywhere in the name or password is refused with the field's result before anything
  // is sent, so the text after the break does not arrive at the server as a command of its own.
  const std::vector<Case> cases = {
      {"alice\r\nDELE 1", "secret", kPopNoAccount},
      {"alice\n", "secret", kPopNoAccount},
      {"alice", "s\rDELE 1", kPopNoPassword},
      {"alice", "s\nDELE 1", kPopNoPassword},
  };
  for (const Case& c : cases) {
    MailSettings s = settings;
    s.popName = c.name;
    s.popPassword = c.password;
    EXPECT_EQ(Pop3Login(socket, s), c.result) << c.name << c.password;
  }
  MailSettings nul = settings;
  // The explicit length 7 keeps the embedded NUL, which a constructor taking a C string would stop
  // at.
  nul.popPassword = std::string("se\0cret", 7);
  EXPECT_EQ(Pop3Login(socket, nul), kPopNoPassword);
  EXPECT_TRUE(server.Commands().empty());
}

TEST_F(Pop3Test, ALoggedInSessionIsReusedAndEndedWithQuit) {
  ASSERT_EQ(Pop3Login(socket, settings), kPopOk);
  int count = -1;
  ASSERT_EQ(CountNewMail(socket, settings, &count), kPopOk);
  // CountNewMail reuses the logged-in session, so USER was sent only once.
  EXPECT_EQ(server.Count("USER"), 1);
  EndPop3Session(socket);
  EXPECT_FALSE(socket.loggedIn);
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_EQ(server.Commands().back(), "QUIT\r\n");
  // After the end a later operation logs in afresh.
  ASSERT_EQ(CountNewMail(socket, settings, &count), kPopOk);
  EXPECT_EQ(server.Count("USER"), 2);
}

// --- Fetching --------------------------------------------------------------

TEST_F(Pop3Test, FetchUndoesTheTransferFormAndFilesEveryMessage) {
  server.mailbox = {{"u1", "Subject: one\n\n.\n..\n.leading dot\nend\n"},
                    {"u2", "Subject: two\n\nbody\r\n"}};
  std::vector<std::string> ids;
  ASSERT_EQ(Fetch(&ids), kPopOk);
  // The box starts empty, so the messages get ids "0" and "1" in the order they arrived.
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1"}));
  // Dots that stuffed a line are gone, a body line ".." is stored as ".", and
  // the terminating line leaves one line feed at the end.
  EXPECT_EQ(Stored("0"), "Subject: one\n\n.\n..\n.leading dot\nend\n\n");
  EXPECT_EQ(Stored("1"), "Subject: two\n\nbody\n\n");
  EXPECT_EQ(Inbox(), "0,1");
  // The uid record maps each server uid to the local id its message got.
  EXPECT_EQ(Uid("u1"), "0");
  EXPECT_EQ(Uid("u2"), "1");
  // A fetched message is filed as unopened.
  EXPECT_EQ(ReadMessageRecord(box, "0")->GetOr("opened"), "no");
}

TEST_F(Pop3Test, WithoutALeftCopyEveryRetrIsFollowedByItsDele) {
  server.mailbox = {{"a", "A\n"}, {"b", "B\n"}};
  ASSERT_EQ(Fetch(), kPopOk);
  std::vector<std::string> c = server.Commands();
  std::vector<std::string> transfer;
  for (const std::string& line : c)
    if (line.rfind("RETR", 0) == 0 || line.rfind("DELE", 0) == 0) transfer.push_back(line);
  // With no copy kept, each RETR is followed at once by its DELE. The QUIT sent by Fetch then
  // empties the server's mailbox.
  EXPECT_EQ(transfer, (std::vector<std::string>{"RETR 1\r\n", "DELE 1\r\n", "RETR 2\r\n", "DELE 2\r\n"}));
  EXPECT_TRUE(server.Mailbox().empty());
}

TEST_F(Pop3Test, WithALeftCopyMessagesStayAndAreNotFetchedTwice) {
  settings = Settings(true);
  server.mailbox = {{"a", "A\n"}};
  ASSERT_EQ(Fetch(), kPopOk);
  server.mailbox.push_back({"b", "B\n"});
  server.ClearCommands();
  std::vector<std::string> ids;
  ASSERT_EQ(Fetch(&ids), kPopOk);
  // Only "b" is new; it gets the next local id, 1, and nothing is deleted on the server.
  EXPECT_EQ(ids, (std::vector<std::string>{"1"}));
  EXPECT_EQ(server.Count("RETR"), 1);
  EXPECT_EQ(server.Count("DELE"), 0);
  EXPECT_EQ(server.Mailbox().size(), 2u);
  EXPECT_EQ(Inbox(), "0,1");
  int count = -1;
  ASSERT_EQ(CountNewMail(socket, settings, &count), kPopOk);
  // Both uids are in the record, so nothing counts as new.
  EXPECT_EQ(count, 0);
}

TEST_F(Pop3Test, AnEmptyMailboxStillWritesTheUidRecord) {
  // The vector is not empty beforehand, and the fetch must clear it.
  std::vector<std::string> ids{"stale"};
  ASSERT_EQ(Fetch(&ids), kPopOk);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(ReadUidRecord(box));
  EXPECT_EQ(Inbox(), "<none>");
}

TEST_F(Pop3Test, AUniqueIdWithACommaIsKnownOnTheNextFetch) {
  settings = Settings(true);
  server.mailbox = {{"x,y", "A\n"}};
  ASSERT_EQ(Fetch(), kPopOk);
  // The comma is stored as a space in the record key, and the second fetch still recognizes the
  // uid. No ClearCommands runs between the fetches, so a RETR count of 1 covers both.
  EXPECT_EQ(Uid("x y"), "0");
  ASSERT_EQ(Fetch(), kPopOk);
  EXPECT_EQ(server.Count("RETR"), 1);
}

TEST_F(Pop3Test, ARefusedRetrIsSkippedAndTriedAgainLater) {
  settings = Settings(true);
  server.mailbox = {{"a", "A\n"}, {"b", "B\n"}};
  server.retrRefused = {1};
  ASSERT_EQ(Fetch(), kPopOk);
  // The refused message gets no uid entry, so the next fetch tries it again. "b" takes id 0.
  EXPECT_EQ(Uid("a"), "<none>");
  EXPECT_EQ(Uid("b"), "0");
  server.retrRefused.clear();
  ASSERT_EQ(Fetch(), kPopOk);
  // The retried message takes the next free id, so the inbox lists ids in arrival order and not in
  // server order.
  EXPECT_EQ(Uid("a"), "1");
  EXPECT_EQ(Inbox(), "0,1");
}

TEST_F(Pop3Test, ListingFailuresGiveTheirNumbers) {
  server.mailbox = {{"a", "A\n"}};
  server.uidlRefused = true;
  EXPECT_EQ(Fetch(), kPopUidl);
  server.uidlRefused = false;
  server.uidlExtraEntry = true;
  EXPECT_EQ(Fetch(), kPopUidl);
  // No ClearCommands runs in this test, so the count covers both failed fetches.
  EXPECT_EQ(server.Count("RETR"), 0);
  int count = -1;
  server.uidlRefused = true;
  EXPECT_EQ(CountNewMail(socket, settings, &count), kPopUidl);
}

TEST_F(Pop3Test, AFetchBrokenPartWayKeepsWhatArrivedAndFetchesNothingTwice) {
  server.mailbox = {{"a", "A\n"}, {"b", "B\n"}, {"c", "C\n"}};
  // Without a copy, RETR 1 and DELE 1 go out, then RETR 2 is answered and the connection closes
  // before QUIT.
  server.closeAfterRetr = 2;  // the connection dies right after the second message
  std::vector<std::string> ids;
  EXPECT_EQ(Fetch(&ids), kPopRead);
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Inbox(), "0,1");
  EXPECT_EQ(Uid("a"), "0");
  EXPECT_EQ(Uid("b"), "1");
  EXPECT_EQ(server.Mailbox().size(), 3u);  // no QUIT: nothing was deleted

  server.closeAfterRetr = 0;
  server.ClearCommands();
  ASSERT_EQ(Fetch(&ids), kPopOk);
  // UIDL still lists all three, but "a" and "b" are already in the uid record, so only "c" is
  // retrieved, as id 2.
  EXPECT_EQ(ids, (std::vector<std::string>{"2"}));
  EXPECT_EQ(server.Count("RETR"), 1);
  EXPECT_EQ(Inbox(), "0,1,2");
  // The copies the broken session could not delete go now.
  EXPECT_TRUE(server.Mailbox().empty());
}

// The size LIST gives is the server's word only: a wrong or absurd one must
// neither stop the fetch nor claim memory for a message that is not there.
TEST_F(Pop3Test, AnAbsurdListedSizeStillFetchesTheMessage) {
  // The sizes are one beyond 32 bits, the largest 64-bit signed value, and zero. Each case uses a
  // new uid, so every message counts as new.
  for (const char* size : {"99999999999999", "9223372036854775807", "0"}) {
    server.mailbox = {{std::string("u") + size, "Subject: big\n\nbody\n"}};
    server.listedSize = size;
    std::vector<std::string> ids;
    ASSERT_EQ(Fetch(&ids), kPopOk) << size;
    ASSERT_EQ(ids.size(), 1u) << size;
    EXPECT_EQ(Stored(ids[0]), "Subject: big\n\nbody\n\n") << size;
  }
}

TEST_F(Pop3Test, AStalledServerFailsTheReadInsteadOfHanging) {
  server.mailbox = {{"a", "A\n"}};
  server.stallOnList = true;
  // LIST gets no reply, and the 200 ms timeout turns that into kPopRead with nothing filed.
  socket.timeoutMs = 200;
  EXPECT_EQ(Fetch(), kPopRead);
  EXPECT_EQ(Inbox(), "<none>");
}

TEST_F(Pop3Test, LongLinesSurviveHoweverTheyArrive) {
  // A header line far longer than the socket buffer, and a body line that
  // ends in a dot exactly where a buffer-sized piece ends.
  std::string longHeader = "X-Long: " + std::string(20000, 'h') + "\n";
  // kBufferSize - 1 letters followed by a dot put the dot exactly at the last byte of a
  // buffer-sized piece. The ".\n" line that follows becomes ".." on the wire.
  std::string dotLine = std::string(MailSocket::kBufferSize - 1, 'A') + ".\n";
  std::string text = "Subject: long\n" + longHeader + "\n" + dotLine + ".\nlast\n";
  // Piece size 0 sends each reply in one step, and 997 sends it in 997-byte pieces.
  for (size_t piece : {size_t(0), size_t(997)}) {
    server.mailbox = {{"long" + std::to_string(piece), text}};
    server.pieceSize = piece;
    std::vector<std::string> ids;
    ASSERT_EQ(Fetch(&ids), kPopOk) << piece;
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Stored(ids[0]), text + "\n") << piece;
  }
}

// --- Deleting on the server ------------------------------------------------

TEST_F(Pop3Test, DeleteOnServerSendsDeleOnlyForFetchedMessages) {
  settings = Settings(true);
  server.mailbox = {{"a", "A\n"}, {"b", "B\n"}};
  ASSERT_EQ(Fetch(), kPopOk);
  StoreMessage(box, "sent\n");  // id 2, never fetched
  server.ClearCommands();
  // Id "2" was stored locally and has no uid, so there is nothing to delete on the server and no
  // connection is made.
  ASSERT_EQ(DeleteOnServer(socket, settings, {"2"}), kPopOk);
  EXPECT_TRUE(server.Commands().empty());  // nothing to do: no connection at all
  // Id "1" belongs to uid "b", so a single DELE goes out, and it takes effect at the QUIT sent by
  // EndPop3Session.
  ASSERT_EQ(DeleteOnServer(socket, settings, {"1"}), kPopOk);
  EndPop3Session(socket);
  EXPECT_EQ(server.Count("DELE"), 1);
  ASSERT_EQ(server.Mailbox().size(), 1u);
  EXPECT_EQ(server.Mailbox()[0].uid, "a");
  ASSERT_EQ(Fetch(), kPopOk);  // the listing no longer has it: forgotten
  // The listing no longer holds "b", so the fetch drops it from the uid record, while "a" keeps id
  // 0.
  EXPECT_EQ(Uid("b"), "<none>");
  EXPECT_EQ(Uid("a"), "0");
}

TEST_F(Pop3Test, ADeletionWhileTheServerIsAwayIsCarriedOutLater) {
  settings = Settings(true);
  server.mailbox = {{"a", "A\n"}};
  ASSERT_EQ(Fetch(), kPopOk);
  MailSettings away = settings;
  away.popPort = 1;
  ASSERT_EQ(DeleteOnServer(socket, away, {"0"}), kPopOk);
  // With the server unreachable the call still returns kPopOk, and "-" is recorded for the uid in
  // place of the local id.
  EXPECT_EQ(Uid("a"), "-");
  RemoveMessages(box, {"0"});
  server.ClearCommands();
  std::vector<std::string> ids;
  ASSERT_EQ(Fetch(&ids), kPopOk);
  // The uid is still in the record, so the message is not fetched again. The fetch sends the
  // pending DELE instead.
  EXPECT_TRUE(ids.empty());  // not fetched again
  EXPECT_EQ(server.Count("DELE"), 1);
  EXPECT_TRUE(server.Mailbox().empty());
  ASSERT_EQ(Fetch(), kPopOk);
  EXPECT_EQ(Uid("a"), "<none>");
}

TEST_F(Pop3Test, CountNewMailCountsWhatWasNeverFetched) {
  settings = Settings(true);
  server.mailbox = {{"a", "A\n"}, {"b", "B\n"}, {"c", "C\n"}};
  int count = -1;
  ASSERT_EQ(CountNewMail(socket, settings, &count), kPopOk);
  EXPECT_EQ(count, 3);
  EndPop3Session(socket);
  // Message 3 is refused, so "c" stays unfetched and is the one new message counted afterwards.
  server.retrRefused = {3};
  ASSERT_EQ(Fetch(), kPopOk);
  ASSERT_EQ(CountNewMail(socket, settings, &count), kPopOk);
  EXPECT_EQ(count, 1);
}

// --- The socket ------------------------------------------------------------

TEST_F(Pop3Test, ReadLineHandsOutAtMostSizeMinusOneBytes) {
  server.greeting = "+OK 0123456789";
  ASSERT_TRUE(socket.Create());
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.port));
  std::string out;
  // At most size - 1 bytes are handed out, so a size of 6 gives "+OK 0". The next call returns the
  // rest of the line up to and including CRLF, 11 bytes, which leaves the buffer empty.
  EXPECT_EQ(socket.ReadLine(out, 6), 5u);
  EXPECT_EQ(out, "+OK 0");
  EXPECT_EQ(socket.ReadLine(out, 100), 11u);
  EXPECT_EQ(out, "123456789\r\n");
  EXPECT_EQ(socket.buffered(), 0u);
  // An empty host and port 0 are both refused by Connect.
  EXPECT_FALSE(socket.Connect("", 110));
  EXPECT_FALSE(socket.Connect("127.0.0.1", 0));
}

// --- A real server ----------------------------------------------------------
//
// Debian's Dovecot, started by scripts/pop3-server in a directory of its own,
// with messages seeded straight into the maildir.

std::string Base64(std::string_view bytes, size_t lineLength = 0) {
  // The standard base64 alphabet, indexed by six-bit values.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // v gathers up to three bytes into 24 bits, the first byte in bits 16 to 23. "M" alone encodes
    // as "TQ==": 19 gives T, 16 gives Q, and the two missing bytes become padding.
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    char group[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63],
                     i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=',
                     i + 2 < bytes.size() ? kAlphabet[v & 63] : '='};
    for (char c : group) {
      out.push_back(c);
      // After every lineLength output characters a line feed is added. A partial last line gets
      // its own line feed after the loop.
      if (lineLength && ++column == lineLength) {
        out.push_back('\n');
        column = 0;
      }
    }
  }
  if (lineLength && column) out.push_back('\n');
  return out;
}

// The messages every test seeds: what Japanese mail, attachments, HTML
// alternatives, enclosed messages, dot lines and huge headers look like.
std::map<std::string, std::string> SeedMessages() {
  // Six messages keyed by name. The map keeps the names sorted, and AllNames lists them in that
  // same order.
  std::map<std::string, std::string> m;
  // Encoded words carry the ISO-2022-JP bytes from ToJis in base64 inside =?ISO-2022-JP?B?...?=,
  // and the body is ISO-2022-JP as well.
  m["jis"] = "From: =?ISO-2022-JP?B?" + Base64(ToJis("山田太郎")) + "?= <taro@example.jp>\n" +
             "To: alice@example.jp\nSubject: =?ISO-2022-JP?B?" + Base64(ToJis("日本語の件名")) + "?=\n" +
             "Date: Fri, 14 Dec 2001 10:20:30 +0900\nMIME-Version: 1.0\n" +
             "Content-Type: text/plain; charset=\"ISO-2022-JP\"\n\n" + ToJis("本文です。\n二行目\n");
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  m["mixed"] = "Subject: attachment\nMIME-Version: 1.0\n"
               "Content-Type: multipart/mixed;\n\tboundary=\"--XYZ\"\n\n"
               "This is a multi-part message in MIME format.\n\n"
               "----XYZ\nContent-Type: text/plain; charset=\"ISO-2022-JP\"\n\nsee the file\n"
               "----XYZ\nContent-Type: application/octet-stream;\n\tname=\"data.bin\"\n"
               "Content-Transfer-Encoding: base64\nContent-Disposition: attachment;\n"
               "\tfilename=\"data.bin\"\n\n" +
               Base64(binary, 76) + "\n----XYZ--\n";
  m["alternative"] = "Subject: html\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/alternative; boundary=\"ALT\"\n\n"
                     "--ALT\nContent-Type: text/plain\n\nplain text\n"
                     "--ALT\nContent-Type: text/html\n\n<html><body><b>rich</b>"
                     "<script>alert(1)</script></body></html>\n--ALT--\n";
  m["enclosed"] = "Subject: forward\nMIME-Version: 1.0\n"
                  "Content-Type: multipart/mixed; boundary=\"OUT\"\n\n"
                  "--OUT\nContent-Type: text/plain\n\nforwarded below\n"
                  "--OUT\nContent-Type: message/rfc822\n\n"
                  "From: bob@example.jp\nSubject: inner\n\ninner body\n.\n..inner dots\n"
                  "--OUT--\n";
  m["dots"] = "Subject: dots\n\n.\n..\n...\n.leading\nmiddle . dot\n.\n";
  std::string longHeader = "X-Long: ";
  // Each repetition adds six characters, so the header has 7200 characters after "X-Long: " and is
  // not folded.
  for (int i = 0; i < 1200; ++i) longHeader += "word" + std::to_string(i % 10) + " ";
  m["long"] = "Subject: long header\n" + longHeader + "\nReceived: from a\n\tby b\n\tfor c\n\nshort body\n";
  return m;
}

class DovecotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the Dovecot binaries every test here is skipped, not failed.
    if (!FileExists("/usr/sbin/dovecot") || !FileExists("/usr/lib/dovecot/pop3"))
      GTEST_SKIP() << "dovecot-pop3d is not installed (scripts/test installs it)";
    char tmpl[] = "/tmp/corvane-pop3-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    std::string command =
        std::string(CORVANE_SOURCE_DIR) + "/scripts/pop3-server start " + dir_ + " alice:secret";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char line[64] = {};
    // The script's first output line is the port. pclose must report 0 before that line is
    // trusted.
    bool read = std::fgets(line, sizeof line, p) != nullptr;
    ASSERT_EQ(::pclose(p), 0) << "scripts/pop3-server failed";
    ASSERT_TRUE(read);
    port_ = std::atoi(line);
    ASSERT_GT(port_, 0);
    // started_ is set only after every check of the start has passed, so TearDown stops a server
    // only when one was started.
    started_ = true;
    ASSERT_TRUE(InitMailDirectory(home.ctx, "1"));
    box = *UserMailBox(home.ctx, "1");
  }
  void TearDown() override {
    socket.Close();
    if (started_) {
      std::string command = std::string(CORVANE_SOURCE_DIR) + "/scripts/pop3-server stop " + dir_;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    if (!dir_.empty()) RemoveDirectoryTree(dir_);
  }

  void Seed(const std::string& name, const std::string& text) {
    std::string box = dir_ + "/home/alice/Maildir/";
    // The message is written under tmp and then renamed into new, so the server finds only
    // complete files in new.
    std::ofstream(box + "tmp/" + name, std::ios::binary) << text;
    ASSERT_EQ(std::rename((box + "tmp/" + name).c_str(), (box + "new/" + name).c_str()), 0);
  }
  void SeedAll() {
    for (const auto& [name, text] : SeedMessages()) Seed(name, text);
  }
  // Messages the server still holds in its maildir.
  int ServerHolds() {
    int n = 0;
    for (const char* sub : {"new", "cur"}) {
      // Entries starting with a dot are skipped, and a missing directory counts as zero messages.
      DIR* d = ::opendir((dir_ + "/home/alice/Maildir/" + sub).c_str());
      if (!d) continue;
      while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
      ::closedir(d);
    }
    return n;
  }
  Record Option(bool leave, const std::string& password = "secret") {
    Record r;
    r.Set("popaddress", "127.0.0.1");
    r.Set("popport", std::to_string(port_));
    r.Set("popname", "alice");
    r.Set("poppassword", password);
    r.Set("popndel", leave ? "1" : "0");
    return r;
  }
  MailSettings Settings(bool leave) {
    Record r = Option(leave);
    return SettingsFromRecord(&r, box.dir);
  }
  // Every stored message of the inbox, as fetched.
  std::multiset<std::string> InboxTexts(const MailBox& from) {
    // A multiset makes the comparison ignore fetch order while still counting duplicates. A
    // missing record shows up as a marker.
    std::multiset<std::string> texts;
    for (const std::string& id : FolderMessageIds(from, kInboxFolder)) {
      std::optional<Record> m = ReadMessageRecord(from, id);
      texts.insert(m ? m->GetOr("mail") : "<missing " + id + ">");
    }
    return texts;
  }
  static std::multiset<std::string> Expected(const std::vector<std::string>& names) {
    std::map<std::string, std::string> seeds = SeedMessages();
    std::multiset<std::string> texts;
    // Stored as received: line feeds only, dot-stuffing undone, and the
    // terminating line's extra line feed at the end.
    for (const std::string& n : names) texts.insert(seeds[n] + "\n");
    return texts;
  }
  static std::vector<std::string> AllNames() {
    std::vector<std::string> names;
    for (const auto& [name, text] : SeedMessages()) names.push_back(name);
    return names;
  }

  testing::AccountsHome home;
  MailBox box;
  MailSocket socket;
  std::string dir_;
  int port_ = 0;
  bool started_ = false;
};

TEST_F(DovecotTest, FetchWithoutACopyEmptiesTheServerOnceTheSessionEnds) {
  SeedAll();
  ASSERT_EQ(ServerHolds(), 6);
  std::vector<std::string> ids;
  // All six messages arrive, but with no copy kept they leave the server only at the QUIT that
  // ends the session.
  ASSERT_EQ(ReceiveMail(socket, Settings(false), &ids), kPopOk);
  EXPECT_EQ(ids.size(), 6u);
  EndPop3Session(socket);
  EXPECT_EQ(InboxTexts(box), Expected(AllNames()));
  EXPECT_EQ(ServerHolds(), 0);
  EXPECT_EQ(ReadUidRecord(box)->Count(), 7u);  // six unique ids and the record's id
}

TEST_F(DovecotTest, FetchWithACopyLeavesMessagesThereAndNeverFetchesThemTwice) {
  SeedAll();
  std::vector<std::string> ids;
  ASSERT_EQ(ReceiveMail(socket, Settings(true), &ids), kPopOk);
  EndPop3Session(socket);
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(ServerHolds(), 6);

  // The late message arrives after the first fetch. It is the only new uid, which both the count
  // and the second fetch must show.
  Seed("late", "Subject: late\n\nlate body\n");
  int count = -1;
  ASSERT_EQ(CountNewMail(socket, Settings(true), &count), kPopOk);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(ReceiveMail(socket, Settings(true), &ids), kPopOk);
  EndPop3Session(socket);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ReadMessageRecord(box, ids[0])->GetOr("mail"), "Subject: late\n\nlate body\n\n");
  EXPECT_EQ(FolderMessageIds(box, kInboxFolder).size(), 7u);
  EXPECT_EQ(ServerHolds(), 7);

  // Deleting a message here deletes its server copy as well.
  ASSERT_EQ(DeleteOnServer(socket, Settings(true), {ids[0]}), kPopOk);
  EndPop3Session(socket);
  EXPECT_EQ(ServerHolds(), 6);
}

TEST_F(DovecotTest, TheProgramFetchesIntoTheInboxAndTheServerCarriesOutTheDeletions) {
  testing::TestHome cgi;
  cgi.AddTemplate("mailtest.html", "fetched\n");
  std::string user = testing::AddHomeUser(cgi, "alice", "Alice", "alice");
  RequestContext ctx;
  ctx.installPath = cgi.dir();
  SetDataDirectories(ctx);
  ASSERT_TRUE(InitMailDirectory(ctx, user));
  MailBox cgiBox = *UserMailBox(ctx, user);
  // A wrong password is stored first. The request must report the POP failure in the page and
  // leave all six messages on the server.
  Record option = Option(false, "wrong");
  WriteMailOption(cgiBox, option);
  SeedAll();

  testing::CgiResult refused =
      testing::Request(cgi, "html=mailtest&action=mailsendreceive", {}, user);
  EXPECT_NE(refused.body.find("POP Failed... Err no.0<br>"), std::string::npos) << refused.body;
  EXPECT_EQ(ServerHolds(), 6);

  option = Option(false);
  WriteMailOption(cgiBox, option);
  testing::CgiResult r = testing::Request(cgi, "html=mailtest&action=mailsendreceive", {}, user);
  EXPECT_NE(r.body.find("fetched"), std::string::npos) << r.body;
  // With the right password the page renders, and every seeded message lands in the inbox exactly
  // as the direct fetch stores it.
  EXPECT_EQ(InboxTexts(cgiBox), Expected(AllNames()));
  // The request has ended, and with it the session: the deletions are done.
  EXPECT_EQ(ServerHolds(), 0);
}

}  // namespace
}  // namespace corvane
