/*
 * Turns a user's stored mail option record into a MailSettings value. LoadMailSettings resolves
 * the user's mail box, reads its option record and hands it to SettingsFromRecord, which copies
 * the text fields and parses the numeric ones with LeadingNumber. A missing box or record yields
 * the defaults.
 */
#include "mail/settings.h"

#include "mail/store.h"

namespace corvane {

int LeadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Digits accumulate left to right: "305x" gives 3, then 30, then 305, and stops at 'x'.
    value = value * 10 + (c - '0');
    // Larger numbers mean nothing here; stopping keeps the value an int.
    if (value > 99999999) break;
  }
  return static_cast<int>(value);
}

MailSettings SettingsFromRecord(const Record* option, std::string mailDirectory) {
  MailSettings s;
  s.mailDirectory = std::move(mailDirectory);
  if (!option) return s;
  auto text = [option](std::string_view field) -> std::optional<std::string> {
    const std::string* value = option->Get(field);
    if (!value) return std::nullopt;
    return *value;
  };
  s.myName = text("myname");
  s.myAddress = text("myaddress");
  s.popAddress = text("popaddress");
  s.smtpAddress = text("smtpaddress");
  s.popName = text("popname");
  s.popPassword = text("poppassword");
  const std::string* keep = option->Get("popndel");
  // Only the first character counts, so "1", "10" and "1yes" all mean keep, while an empty value
  // does not.
  s.leaveOnServer = keep && !keep->empty() && (*keep)[0] == '1';
  if (const std::string* n = option->Get("messagenum")) {
    int size = LeadingNumber(*n);
    // A zero or non-numeric messagenum keeps the default of 10.
    if (size > 0) s.pageSize = size;
  }
  if (const std::string* port = option->Get("popport")) s.popPort = LeadingNumber(*port);
  if (const std::string* port = option->Get("smtpport")) s.smtpPort = LeadingNumber(*port);
  auto filled = [](const std::optional<std::string>& v) { return v && !v->empty(); };
  s.accountComplete =
      filled(s.popAddress) && filled(s.smtpAddress) && filled(s.popName) && filled(s.popPassword);
  return s;
}

MailSettings LoadMailSettings(const RequestContext& ctx, std::string_view userId) {
  std::optional<MailBox> box = UserMailBox(ctx, userId);
  if (!box) return SettingsFromRecord(nullptr, "");
  std::optional<Record> option = ReadMailOption(*box);
  return SettingsFromRecord(option ? &*option : nullptr, box->dir);
}

}  // namespace corvane
