// The mail module's doors to the rest of the program: the dispatcher sends
// every action whose name begins with "mail" here, the tag router every tag
// whose name begins with "mail", the request driver the attachment download.
#ifndef CORVANE_MAIL_MAIL_H_
#define CORVANE_MAIL_MAIL_H_

#include <string_view>

#include "cgi/request_context.h"

namespace corvane {

// Runs one mail action (mailsendreceive, maildelete, mailmove, the folder,
// quick-list, settings and attachment actions...). False with
// ctx.actionMessage set when the error page must follow.
bool MailAction(RequestContext& ctx, std::string_view action);

// Writes the output of a page tag whose name begins with "mail".
void MailTag(RequestContext& ctx, std::string_view tag);

// The attachment download (task=0): adds its header lines with
// ctx.out.AddHeader and writes the decoded part's bytes with ctx.out.Write.
void ServeAttachment(RequestContext& ctx);

// Ends the POP3 session this process holds, if any: sends QUIT (a server
// carries out DELE only then) and closes the socket. The session lives in
// mail/ itself, one per process (one request per process), so callers need
// no state of their own. Safe to call any number of times.
void EndMailSession(RequestContext& ctx);

// Creates the mail directory of a new user: the folder tree with the five
// fixed folders and an empty mail option record. False when it could not be
// written.
bool InitMailDirectory(const RequestContext& ctx, std::string_view userId);
// Removes a deleted user's mail directory with every file in it.
void RemoveMailDirectory(const RequestContext& ctx, std::string_view userId);

}  // namespace corvane

#endif  // CORVANE_MAIL_MAIL_H_
