#include "mail/pop3.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "mail/store.h"
#include "storage/name_value_list.h"

namespace corvane {
namespace {

// Only the first listed messages of one fetch are looked at; the rest come
// with the next fetch.
constexpr size_t kMaxListed = 5000;
// The value a uid record entry keeps when its local message was deleted but
// the server copy could not be deleted yet: the message is not fetched
// again, and the next session deletes it on the server.
constexpr std::string_view kDeletedHere = "-";

bool IsPositive(std::string_view line) { return line.substr(0, 3) == "+OK"; }

bool HasLineBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// One whole reply line: pieces are read until the line feed, keeping at most
// size - 1 bytes, so an overlong reply cannot leave its tail to be taken for
// the next reply.
// A server that never ends a reply line is broken; past this many bytes the
// read fails instead of going on for ever.
constexpr size_t kMaxReplyBytes = 1 << 20;

bool ReadReply(MailSocket& socket, std::string& line, size_t size) {
  line.clear();
  std::string piece;
  size_t total = 0;
  while (total <= kMaxReplyBytes) {
    if (socket.ReadLine(piece, MailSocket::kBufferSize) == 0) return false;
    total += piece.size();
    if (line.size() + 1 < size) line.append(piece, 0, size - 1 - line.size());
    if (piece.back() == '\n') return true;
  }
  return false;
}

bool Command(MailSocket& socket, const std::string& command, std::string& reply, size_t size) {
  return socket.SendText(command) && ReadReply(socket, reply, size);
}

// The UIDL table: name = unique id as the uid record names it, value = the
// message number; nullopt when UIDL is refused or a read fails.
std::optional<NameValueList> ListUids(MailSocket& socket) {
  std::string line;
  if (!Command(socket, "UIDL\r\n", line, 2048) || !IsPositive(line)) return std::nullopt;
  NameValueList table;
  while (true) {
    if (!ReadReply(socket, line, 2048)) return std::nullopt;
    if (!line.empty() && line[0] == '.') break;
    char number[64], uid[2048];
    if (std::sscanf(line.c_str(), "%63s %2047s", number, uid) != 2) continue;
    table.Set(UidFieldName(uid), number);
  }
  return table;
}

// The unique id the table gives a message number; nullptr when none.
const std::string* UidOfNumber(const NameValueList& table, int number) {
  std::string text = std::to_string(number);
  for (size_t i = 0; i < table.Count(); ++i)
    if (table.ValueAt(i) == text) return &table.NameAt(i);
  return nullptr;
}

// Undoes the transfer form of a retrieved message: carriage returns go, and
// the dot that stuffs a line beginning with "." is dropped (also on the
// first line). The terminating "." line leaves one line feed at the end.
std::string UndoTransferForm(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  bool lineStart = true;
  for (char c : raw) {
    if (c == '\r') continue;
    if (lineStart && c == '.') {
      lineStart = false;
      continue;
    }
    text.push_back(c);
    lineStart = c == '\n';
  }
  return text;
}

// The most room taken ahead for a message: the size LIST gives is only the
// server's word, and an absurd one must not claim the memory at once.
constexpr size_t kMaxReserve = 1 << 22;

// Reads a retrieved message up to its terminating line. The terminator is
// recognised only as a whole line, however the line arrives in pieces.
bool ReadMessage(MailSocket& socket, size_t expected, std::string& raw) {
  raw.clear();
  raw.reserve(std::min(expected, kMaxReserve) + 1);
  size_t lineStart = 0;
  std::string piece;
  while (true) {
    if (socket.ReadLine(piece, MailSocket::kBufferSize) == 0) return false;
    raw += piece;
    if (piece.back() != '\n') continue;
    std::string_view line = std::string_view(raw).substr(lineStart);
    if (line == ".\r\n" || line == ".\n") return true;
    lineStart = raw.size();
  }
}

// Whether the uid record knows a unique id. The record's own field `id`
// is no unique id: a server id "id" is never taken for known, so such a
// message may come twice but is never deleted unseen.
bool IsKnown(const Record& uids, const std::string& name) {
  return name != "id" && uids.Has(name);
}

// A uid record entry left by a deletion here: known, waiting for DELE.
bool IsDeletedHere(const Record& uids, const std::string& name) {
  const std::string* value = uids.Get(name);
  return value && *value == kDeletedHere;
}

// Entries waiting for DELE whose message the server no longer lists are done.
void DropDeletedGone(Record& uids, const NameValueList& table) {
  for (size_t i = uids.Count(); i-- > 0;) {
    if (uids.ValueAt(i) == kDeletedHere && !table.Has(uids.NameAt(i))) {
      std::string name = uids.NameAt(i);
      uids.Remove(name);
    }
  }
}

}  // namespace

namespace {

// The session ends with the process at the latest: a server carries out the
// DELE commands of a fetch only after QUIT, so even a page without a mail
// tag must not leave the session to die with a bare close.
struct ProcessSession {
  MailSocket socket;
  ~ProcessSession() { EndPop3Session(socket); }
};

}  // namespace

MailSocket& RequestPop3Socket() {
  static ProcessSession session;
  return session.socket;
}

int Pop3Login(MailSocket& socket, const MailSettings& settings) {
  if (socket.loggedIn && socket.IsOpen()) return kPopOk;
  if (!settings.popAddress) return kPopNoServer;
  if (!settings.popName || HasLineBreak(*settings.popName)) return kPopNoAccount;
  if (!settings.popPassword || HasLineBreak(*settings.popPassword)) return kPopNoPassword;
  if (!socket.Create()) return kPopSocketCreate;
  if (!socket.Connect(*settings.popAddress, settings.popPort)) {
    socket.Close();
    return kPopConnect;
  }
  std::string line;
  if (!ReadReply(socket, line, 1024)) {
    socket.Close();
    return kPopRead;
  }
  // A refused session is closed at once: a later operation starts afresh.
  if (!IsPositive(line)) {
    socket.Close();
    return kPopGreeting;
  }
  if (!Command(socket, "USER " + *settings.popName + "\r\n", line, 1024)) {
    socket.Close();
    return kPopRead;
  }
  if (!IsPositive(line)) {
    socket.Close();
    return kPopUserRejected;
  }
  if (!Command(socket, "PASS " + *settings.popPassword + "\r\n", line, 1024)) {
    socket.Close();
    return kPopRead;
  }
  if (!IsPositive(line)) {
    socket.Close();
    bool inUse = line.find("[IN-USE]") != std::string::npos ||
                 line.find("busy") != std::string::npos || line.find("lock") != std::string::npos;
    return inUse ? kPopInUse : kPopPassRejected;
  }
  socket.loggedIn = true;
  return kPopOk;
}

int ReceiveMail(MailSocket& socket, const MailSettings& settings, std::vector<std::string>* ids) {
  ids->clear();
  int result = Pop3Login(socket, settings);
  if (result != kPopOk) return result;
  std::string line;
  if (!Command(socket, "LIST\r\n", line, 4096)) return kPopRead;
  if (!IsPositive(line)) return kPopListRejected;
  struct Listed {
    int number;
    size_t size;
  };
  std::vector<Listed> listed;
  size_t listedCount = 0;
  while (true) {
    if (!ReadReply(socket, line, 4096)) return kPopRead;
    if (!line.empty() && line[0] == '.') break;
    int number = 0;
    long size = 0;
    if (std::sscanf(line.c_str(), "%d %ld", &number, &size) != 2) continue;
    ++listedCount;
    // The whole listing is read even past the limit, so that what follows
    // on the connection is the next reply and not the listing's tail.
    if (listed.size() < kMaxListed) listed.push_back({number, size > 0 ? size_t(size) : 0});
  }
  socket.ResetBuffer();

  MailBox box{settings.mailDirectory};
  Record uids = ReadUidRecord(box).value_or(Record());
  std::optional<NameValueList> table = ListUids(socket);
  if (!table || table->Count() != listedCount) return kPopUidl;
  DropDeletedGone(uids, *table);

  for (const Listed& message : listed) {
    const std::string* uid = UidOfNumber(*table, message.number);
    if (!uid) return kPopUidl;
    std::string number = std::to_string(message.number);
    if (IsKnown(uids, *uid)) {
      // Known messages stay on the server only while copies are to be left
      // there. A DELE lost with a broken session is sent again here, and one
      // deleted here while the server could not be reached goes now.
      if (IsDeletedHere(uids, *uid) || !settings.leaveOnServer) {
        if (!Command(socket, "DELE " + number + "\r\n", line, 4096)) return kPopRead;
      }
      continue;
    }
    if (!Command(socket, "RETR " + number + "\r\n", line, 4096)) return kPopRead;
    if (!IsPositive(line)) continue;  // stays new; tried again next time
    std::string raw;
    if (!ReadMessage(socket, message.size, raw)) return kPopRead;
    std::optional<std::string> id = StoreMessage(box, UndoTransferForm(raw));
    if (!id) return kPopStoreFailed;
    // In the inbox first, then known: a process killed in between leaves a
    // message fetched twice, never one stored out of sight.
    AddToFolder(box, kInboxFolder, {*id});
    uids.Set(*uid, *id);
    WriteUidRecord(box, uids);
    ids->push_back(*id);
    if (!settings.leaveOnServer) {
      if (!Command(socket, "DELE " + number + "\r\n", line, 4096)) return kPopRead;
    }
  }
  WriteUidRecord(box, uids);
  return kPopOk;
}

int CountNewMail(MailSocket& socket, const MailSettings& settings, int* count) {
  *count = 0;
  int result = Pop3Login(socket, settings);
  if (result != kPopOk) return result;
  std::optional<NameValueList> table = ListUids(socket);
  if (!table) return kPopUidl;
  std::optional<Record> uids = ReadUidRecord(MailBox{settings.mailDirectory});
  for (size_t i = 0; i < table->Count(); ++i)
    if (!uids || !IsKnown(*uids, table->NameAt(i))) ++*count;
  return kPopOk;
}

int DeleteOnServer(MailSocket& socket, const MailSettings& settings,
                   const std::vector<std::string>& ids) {
  MailBox box{settings.mailDirectory};
  std::optional<Record> uids = ReadUidRecord(box);
  if (!uids) return kPopOk;
  // Only messages fetched by POP3 have anything to delete on the server.
  std::vector<std::string> names;
  for (const std::string& id : ids) {
    if (id.empty() || id == kDeletedHere) continue;
    for (size_t i = 0; i < uids->Count(); ++i) {
      if (uids->NameAt(i) != "id" && uids->ValueAt(i) == id) {
        names.push_back(uids->NameAt(i));
        break;
      }
    }
  }
  if (names.empty()) return kPopOk;
  bool loggedIn = Pop3Login(socket, settings) == kPopOk;
  std::optional<NameValueList> table;
  if (loggedIn) table = ListUids(socket);
  std::string line;
  for (const std::string& name : names) {
    if (!table) {
      // The server copy stays for now; the entry remembers to delete it.
      uids->Set(name, kDeletedHere);
      continue;
    }
    const std::string* number = table->Get(name);
    if (!number) {
      uids->Remove(name);  // already gone from the server
      continue;
    }
    if (!Command(socket, "DELE " + *number + "\r\n", line, 1024)) return kPopRead;
    // DELE takes effect only at QUIT: until a later listing shows the
    // message gone, it stays known so that it is never fetched again.
    uids->Set(name, kDeletedHere);
  }
  WriteUidRecord(box, *uids);
  return kPopOk;
}

void EndPop3Session(MailSocket& socket) {
  if (socket.loggedIn && socket.IsOpen() && socket.SendText("QUIT\r\n")) {
    // The reply comes once the server has carried out the deletions; closing
    // before it could reset the connection while they are still pending.
    std::string line;
    ReadReply(socket, line, 1024);
  }
  socket.Close();
}

}  // namespace corvane
