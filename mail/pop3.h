// The POP3 client (RFC 1939, USER/PASS login): fetches a user's new mail into
// the mail store, counts what was never fetched and deletes server copies.
// Messages are told apart by their UIDL unique ids, kept in the uid record.
#ifndef CORVANE_MAIL_POP3_H_
#define CORVANE_MAIL_POP3_H_

#include <string>
#include <vector>

#include "mail/mail_socket.h"
#include "mail/settings.h"

namespace corvane {

// Result numbers of the POP3 operations, shown to the user by
// mailsendreceive.
enum Pop3Result : int {
  kPopPassRejected = 0,
  kPopNoAccount = 1,   // no usable account name in the settings
  kPopNoPassword = 2,  // no usable password in the settings
  kPopNoServer = 3,
  kPopInUse = 5,  // PASS refused because the mailbox is locked
  kPopSocketInit = 10,
  kPopSocketCreate = 11,
  kPopConnect = 12,
  kPopRead = 13,  // a reply could not be read (time-out or closed)
  kPopGreeting = 15,
  kPopUserRejected = 16,
  kPopListRejected = 17,
  kPopUidl = 31,  // UIDL refused or not matching LIST
  kPopStoreFailed = 40,  // a fetched message could not be stored here
  kPopOk = 99,
};

// The socket of this process's POP3 session. One process serves one request,
// so every POP3 operation of a request shares this one connection and login.
// A session still open when the process ends is ended then (QUIT), so the
// deletions of a fetch take effect even when no page tag ended it earlier.
MailSocket& RequestPop3Socket();

// Logs in unless the socket already is. An account name or password holding
// a carriage return, line feed or NUL is refused (1 or 2) before anything is
// sent, so settings can never smuggle a second command onto the line.
int Pop3Login(MailSocket& socket, const MailSettings& settings);

// Fetches every message whose unique id is not yet in the uid record. Each
// message is made safe before the next is asked for: stored, listed in the
// inbox and recorded in the uid record, and only then deleted on the server
// (when no copy is to be left there). A failure part-way therefore keeps
// everything fetched so far and fetches none of it again. `ids` receives the
// new message ids in fetch order, also when the result is a failure. When
// no copy is to be left on the server, messages fetched earlier that are
// still listed there (a session that broke before QUIT) are deleted too.
int ReceiveMail(MailSocket& socket, const MailSettings& settings, std::vector<std::string>* ids);

// The number of messages on the server never fetched.
int CountNewMail(MailSocket& socket, const MailSettings& settings, int* count);

// Forgets the unique ids of these local messages and deletes their server
// copies when they are still there (whatever the leave-on-server setting).
// The ids are forgotten even when the server cannot be reached.
int DeleteOnServer(MailSocket& socket, const MailSettings& settings,
                   const std::vector<std::string>& ids);

// Ends a logged-in session: QUIT (only then does the server carry out the
// deletions), waits briefly for its reply, closes the socket and clears the
// logged-in flag, so a later operation logs in afresh. Does nothing when not
// logged in; a socket left open without a login is just closed.
void EndPop3Session(MailSocket& socket);

}  // namespace corvane

#endif  // CORVANE_MAIL_POP3_H_
