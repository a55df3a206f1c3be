// A user's mail account settings, read afresh from the mail option record
// whenever an action or a page needs them (nothing is cached across requests).
#ifndef CORVANE_MAIL_SETTINGS_H_
#define CORVANE_MAIL_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

struct MailSettings {
  std::optional<std::string> myName;       // myname
  std::optional<std::string> myAddress;    // myaddress
  std::optional<std::string> popAddress;   // popaddress
  std::optional<std::string> smtpAddress;  // smtpaddress
  std::optional<std::string> popName;      // popname
  std::optional<std::string> popPassword;  // poppassword
  std::string mailDirectory;               // the user's mail directory, ends in '/'
  bool leaveOnServer = false;              // popndel begins with "1"
  int pageSize = 10;                       // messagenum when above 0
  bool accountComplete = false;            // POP3/SMTP host, account and password all set
  int popPort = 110;                       // popport (0 when not a number)
  int smtpPort = 25;                       // smtpport (0 when not a number)
};

// The settings a mail option record describes; `option` may be null (no
// record: every text member is absent, the numbers take their defaults).
MailSettings SettingsFromRecord(const Record* option, std::string mailDirectory);

// The settings of a user. An id that is not a decimal id gets the defaults
// with an empty mailDirectory.
MailSettings LoadMailSettings(const RequestContext& ctx, std::string_view userId);

// The integer value of the leading digits of a text ("12ab" -> 12, "" and
// "x" -> 0), as the stored numbers are read.
int LeadingNumber(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_MAIL_SETTINGS_H_
