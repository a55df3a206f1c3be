// The attachment download: one part of a stored message, decoded, as the
// whole response body. The request driver has already written the content
// type chosen by the extension of the name in the request path.
#include <string>

#include "accounts/login.h"
#include "mail/mail.h"
#include "mail/message.h"

namespace corvane {

void ServeAttachment(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  const std::string* id = ctx.query.Get("mailid");
  const std::string* partText = ctx.query.Get("part");
  if (!user || !id || !partText) return;
  std::optional<int> part = PartNumber(*partText);
  if (!part || *part < 0) return;
  std::optional<MessageSummary> message = ReadMessage(ctx, *user, *id, *part);
  if (!message || !message->body) return;
  ctx.out.AddHeader("Content-length: " + std::to_string(message->body->size()));
  // The bytes are the sender's: the browser must neither guess another type
  // for them nor run them as a page of this site.
  ctx.out.AddHeader("X-Content-Type-Options: nosniff");
  ctx.out.AddHeader("Content-Security-Policy: sandbox");
  ctx.out.Write(*message->body);
}

}  // namespace corvane
