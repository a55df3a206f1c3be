// The page header and the blocks of the today page that belong to no module.
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "accounts/login.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "pages/top_page.h"
#include "pages/words.h"
#include "schedule/top_blocks.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

// One memorial day line: "*今日は title(10日)".
struct DayMemo {
  // Text shown after "今日は"/"明日は" in a memorial day line.
  std::string title;
};

// The day memos of `member` stored under the fixed-date key "MMDD".
std::vector<DayMemo> FixedDateMemos(RequestContext& ctx, std::string_view member, std::string_view monthDay) {
  // Each title returned by FixedDateMemoTitles is moved into its own DayMemo, keeping their order.
  std::vector<DayMemo> memos;
  for (std::string& title : FixedDateMemoTitles(ctx, member, monthDay)) memos.push_back({std::move(title)});
  return memos;
}

// Zero-padded month and day, e.g. March 5 gives "0305"; the year is left out, so a memo comes back
// every year.
std::string MonthDayKey(const DateInfo& date) {
  char key[16];
  std::snprintf(key, sizeof key, "%.2d%.2d", date.month, date.day);
  return key;
}

}  // namespace

// Writes nothing without a logged-in user. The words are split on ':' and read in pairs, so
// "a:b:c:d" shows WordOfTag("a:b") and then "-" WordOfTag("c:d") "-".
void WritePageHeader(RequestContext& ctx, std::string_view words) {
  std::optional<Record> user = LoginUserRecord(ctx);
  if (!user) return;
  std::vector<std::string> parts = SplitList(words, ':');
  auto word = [&](size_t at) {
    // A part with no following partner gives kWordError.
    if (at + 1 >= parts.size()) return std::string(kWordError);
    return WordOfTag(parts[at] + ":" + parts[at + 1]);
  };
  Response& out = ctx.out;
  const std::string& ad = ctx.config.adUrl;
  const std::string& site = ctx.config.siteUrl;
  // Full width, its contents to the right; not floated, so the page goes on
  // below it.
  out.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"0\">\n<TR>\n");
  out.Write("<TD ALIGN=\"LEFT\" VALIGN=\"BOTTOM\">");
  // Without an advertising server the left cell stays empty, which keeps the two-column layout.
  if (!ad.empty()) {
    // A banner picked at random from the fifty on the advertising server.
    std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    int banner = std::uniform_int_distribution<int>(1, 50)(random);
    char number[8];
    // "%.3d" pads the number to three digits, e.g. 7 becomes "007".
    std::snprintf(number, sizeof number, "%.3d", banner);
    std::string base = EscapeAttribute(ad);
    out.Write("<IMG SRC=\"" + base + "vi12/1pix.gif\" WIDTH=\"1\" HEIGHT=\"1\" ALT=\"\">");
    out.Write("<A HREF=\"" + base + "of12/ad" + number + ".html\" TARGET=\"new\"><IMG SRC=\"" + base +
              "of12/images/ad" + number + ".gif\" WIDTH=\"468\" HEIGHT=\"60\" ALT=\"AD\" BORDER=\"0\"></A>");
  }
  out.Write("</TD>\n<TD ALIGN=\"RIGHT\" VALIGN=\"TOP\">");
  std::string logo = "<IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
                     "/logo_corvane_office.gif\" WIDTH=\"150\" HEIGHT=\"40\" ALT=\"Corvane office\" BORDER=\"0\">";
  // The logo is a link only when a site is configured.
  if (site.empty()) {
    out.Write(logo);
  } else {
    out.Write("<A HREF=\"" + EscapeAttribute(site) + "\" TARGET=\"new\">" + logo + "</A>");
  }
  out.Write("</TD>\n</TR>\n");
  out.Write(std::string("<TR>\n<TD ALIGN=\"LEFT\" NOWRAP><FONT SIZE=\"3\" FACE=\"") + kJapaneseFont + "\" COLOR=\"" +
            kLabelTextColor + "\"><B>" + word(0));
  // The second word is written only when a third part exists.
  if (parts.size() > 2) out.Write("-" + word(2) + "-");
  DateInfo today = Today();
  out.Write(std::string("</B></FONT></TD>\n<TD ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"2\" FACE=\"") + kJapaneseFont +
            "\"><FONT COLOR=\"" + kLabelTextColor + "\">" + user->GetOr("name") + "</FONT> 今日は" +
            DateText(today.year, today.month, today.day, today.weekdayName) + "です</FONT></TD>\n</TR>\n");
  out.Write("</TABLE>\n");
}

// Writes a table row, so the caller must be inside a TABLE. It writes nothing when the options are
// missing or "show-selfinfo" is 0, or when there is no user record. It holds links to the user's
// settings, logoff (whole window), the field registration page and help for "today", followed by
// an empty spacer row.
void WriteUserBar(RequestContext& ctx) {
  std::optional<Record> options = LoginUserOptions(ctx);
  if (!options || OptionNumber(*options, "show-selfinfo") == 0) return;
  std::optional<Record> user = LoginUserRecord(ctx);
  if (!user) return;
  Response& out = ctx.out;
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  out.Write(std::string("<TR BGCOLOR=\"") + kLabelColor + "\"><TD>\n");
  out.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"2\"><TR>\n");
  out.Write(std::string("<TD ALIGN=\"LEFT\" NOWRAP><FONT SIZE=\"2\" COLOR=\"") + kLabelTextColor + "\">■ <A HREF=\"" +
            cgi + "?html=option/user_edit\"><FONT COLOR=\"" + kLabelTextColor + "\">" + user->GetOr("name") +
            "</FONT></A></FONT>\n");
  out.Write("<FONT SIZE=\"1\"><A HREF=\"" + cgi + "?html=index&action=logout\" TARGET=\"_top\">【ログオフ】</A>");
  out.Write("<A HREF=\"" + cgi + "?html=field/field_regist\">【外出】</A></FONT></TD>\n");
  out.Write("<TD ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"1\">");
  HelpLink(ctx, "today");
  out.Write("</FONT></TD>\n</TR></TABLE>\n</TD></TR>\n<TR><TD>&nbsp;</TD></TR>\n");
}

void WriteMemorialDays(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  std::optional<Record> options = LoginUserOptions(ctx);
  // Needs a login, the user's options and a non-zero "show-memorialday".
  if (!user || !options || OptionNumber(*options, "show-memorialday") == 0) return;
  DateInfo today = Today();
  // Tomorrow is today's day plus one, handed to MakeDate.
  DateInfo tomorrow = MakeDate(today.year, today.month, today.day + 1);
  std::string lines;
  // All of today's lines come before tomorrow's.
  for (const DateInfo* date : {&today, &tomorrow}) {
    const char* when = date == &today ? "今日は" : "明日は";
    // The user's own memos first, then the administrator's memorial days
    // (for the administrator himself they are the same memos: once only).
    std::vector<std::string> members = {*user};
    // Member "0" is added for every other user, so its memos appear on everyone's page.
    if (*user != "0") members.push_back("0");
    for (const std::string& member : members) {
      for (const DayMemo& memo : FixedDateMemos(ctx, member, MonthDayKey(*date))) {
        lines += std::string("*") + when + " " + memo.title + "(" + std::to_string(date->day) + "日)<br>\n";
      }
    }
  }
  // With no memo for either day, no row is written at all.
  if (lines.empty()) return;
  ctx.out.Write(std::string("<TR><TD VALIGN=\"TOP\">\n<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">\n" + lines +
                "</FONT></TD></TR>\n");
}

}  // namespace corvane
