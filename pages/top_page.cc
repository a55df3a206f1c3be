/*
 * Writes the top page's frameset, the rows of the login form, and small helpers that load the
 * login user's records. WriteTopPageFrames resolves the login user and picks one of three frame
 * layouts. It hands each frame's page name to FrameSet, which writes the frames in the order the
 * nested framesets fill them. For a user, MainPageOfPagetype turns the "pagetype" cookie into the
 * main frame's page. A failed login reaches WriteLoginForm as the "incorrect" parameter that the
 * frameset puts on the login page's URL.
 */
#include "pages/top_page.h"

#include <cstdlib>

#include "accounts/login.h"
#include "pages/html.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr const char* kFrameAttributes = "MARGINWIDTH=\"0\" MARGINHEIGHT=\"0\" FRAMEBORDER=\"0\" NORESIZE";

void Frame(RequestContext& ctx, const char* name, std::string_view page) {
  bool main = std::string_view(name) == "main";
  // The page name is appended after "?html=" as it is, so it may carry further parameters joined
  // with '&', as the mail pages and the failed-login page do. Only the main frame gets scrollbars.
  ctx.out.Write(std::string("<FRAME NAME=\"") + name + "\" SRC=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=" +
                std::string(page) + "\" SCROLLING=\"" + (main ? "AUTO" : "NO") + "\" " + kFrameAttributes + ">\n");
}

// head on top; below it nav on the left, and main above a thin foot on the
// right. The surrounding rows frameset is the template's.
void FrameSet(RequestContext& ctx, const char* head, const char* nav, std::string_view main, const char* foot) {
  // Frames fill framesets in document order: head takes the first row of the template's frameset,
  // then come a 111-pixel nav column and a column split into main and a 17-pixel foot row. Moving
  // a call moves a page into another slot.
  Frame(ctx, "head", head);
  ctx.out.Write("<FRAMESET COLS=\"111,*\" FRAMEBORDER=\"0\" BORDER=\"0\" FRAMESPACING=\"0\">\n");
  Frame(ctx, "nav", nav);
  ctx.out.Write("<FRAMESET ROWS=\"*,17\" FRAMEBORDER=\"0\" BORDER=\"0\" FRAMESPACING=\"0\">\n");
  Frame(ctx, "main", main);
  Frame(ctx, "foot", foot);
  ctx.out.Write("</FRAMESET>\n</FRAMESET>\n");
}

}  // namespace

std::string MainPageOfPagetype(const std::optional<std::string>& pagetype) {
  struct Choice {
    const char* pagetype;
    const char* page;
  };
  static constexpr Choice kPages[] = {
      {"today", "today/index"},   {"option", "option/index"},    {"schedule", "schedule/day"},
      {"todo", "todo/todo_list"}, {"board", "board/list"},       {"address", "address/address_list"},
      {"memo", "memo/memo_list"}, {"bookmark", "bookmark/list"},
  };
  if (!pagetype) return "today/index";
  for (const Choice& c : kPages) {
    if (*pagetype == c.pagetype) return c.page;
  }
  // Mail pages carry a stamp so that the frame is never taken from a cache.
  if (*pagetype == "mailindex") return "mail/index&date=" + StampText();
  if (*pagetype == "maillist") return "mail/mail_list&folder=1&action=mailsendreceive&date=" + StampText();
  return "today/index";
}

void WriteTopPageFrames(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  if (!user) {
    // A login that failed comes back here with its action still in the query.
    bool failed = StartsWith(ctx.query.GetOr("action"), "login");
    // "incorrect=on" is the parameter WriteLoginForm tests to add the wrong-password row.
    FrameSet(ctx, "login/head", "login/nav", failed ? "login/index&incorrect=on" : "login/index", "login/foot");
  } else if (*user == "0") {
    // The user id "0" gets the administration frames, opening on the user list settings instead of
    // a module page.
    FrameSet(ctx, "administration/head", "administration/nav", "administration/option/user_list_set",
             "administration/foot");
  } else {
    FrameSet(ctx, "head", "nav", MainPageOfPagetype(GetCookie(ctx, "pagetype")), "foot");
  }
}

void WriteLoginForm(RequestContext& ctx) {
  Response& out = ctx.out;
  const std::string row = "<TR BGCOLOR=\"#D5E0FF\">";
  const std::string label = "<TD ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"2\" FACE=\"Arial, Helvetica, sans-serif\">";
  // A two-pixel spacer row, drawn with a one-pixel image stretched in height.
  out.Write(row + "<TD COLSPAN=\"2\" HEIGHT=\"2\"><IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
            "/1pix.gif\" WIDTH=\"1\" HEIGHT=\"2\" ALT=\"\"></TD></TR>\n");
  // The form targets "_top" so the reply replaces the whole frameset. Its URL carries
  // action=login, the value WriteTopPageFrames looks for when no login user can be resolved.
  out.Write("<form method=\"POST\" action=\"" + EscapeAttribute(ctx.scriptUrl) +
            "?html=index&action=login\" target=\"_top\">\n");
  out.Write(row + label +
            "Name:</FONT></TD>\n<TD><INPUT TYPE=\"TEXT\" SIZE=\"25\" NAME=\"account\" VALUE=\"\" "
            "MAXLENGTH=\"20\"></TD></TR>\n");
  out.Write(row + label +
            "Password:</FONT></TD>\n<TD><INPUT TYPE=\"PASSWORD\" SIZE=\"15\" NAME=\"password\" VALUE=\"\" "
            "MAXLENGTH=\"10\"></TD></TR>\n");
  out.Write(row +
            "<TD COLSPAN=\"2\" ALIGN=\"CENTER\"><INPUT TYPE=\"submit\" VALUE=\"ログイン\"> "
            "<INPUT TYPE=\"reset\" VALUE=\"クリア\"></TD></TR>\n");
  out.Write("</FORM>\n");
  if (ctx.query.Has("incorrect")) {
    out.Write(row +
              "<TD COLSPAN=\"2\" ALIGN=\"CENTER\"><FONT SIZE=\"1\" COLOR=\"#ff3300\">※パスワードが違います"
              "</FONT></TD></TR>\n");
  }
  out.Write("</TABLE>\n");
}

std::optional<Record> LoginUserOptions(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  // Without a login user this gives nullopt and reads nothing. Otherwise it reads the record named
  // by the user id from optionDir, as LoginUserRecord does from userDir.
  if (!user) return std::nullopt;
  return RecordDir(ctx.optionDir).ReadRecord(*user);
}

std::optional<Record> LoginUserRecord(RequestContext& ctx) {
  std::optional<std::string> user = ResolveLoginUser(ctx);
  if (!user) return std::nullopt;
  return RecordDir(ctx.userDir).ReadRecord(*user);
}

long OptionNumber(const Record& options, std::string_view field) {
  const std::string* value = options.Get(field);
  // strtol skips leading whitespace, accepts a sign and stops at the first non-digit: "12px" gives
  // 12, "px" gives 0, and an absent field gives 0 as well.
  return value ? std::strtol(value->c_str(), nullptr, 10) : 0;
}

}  // namespace corvane
