#include "pages/global_tags.h"

#include <cstdlib>
#include <string>

#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/users.h"
#include "mail/mail.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "pages/top_page.h"
#include "pages/words.h"
#include "schedule/equip.h"
#include "schedule/field.h"
#include "schedule/schedule.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The maker's site links; nothing at all when no site is configured.
void SiteLink(RequestContext& ctx, const char* path, const char* label) {
  if (ctx.config.siteUrl.empty()) return;
  ctx.out.Write("<a href=\"" + EscapeAttribute(ctx.config.siteUrl) + path + "\" target=\"NEW\">" + label + "</a>");
}

// The advertising layer of the old banner service. Browsers without layers
// skip it, and without an advertising server there is nothing to show.
void WriteValueClick(RequestContext& ctx) {
  if (ctx.config.adUrl.empty()) return;
  ctx.out.Write(
      "<!-- VC layer -->\n"
      "<SCRIPT LANGUAGE=\"JavaScript\">\n"
      "<!--\n"
      "if (document.layers && typeof ValueBanner != \"undefined\") {\n"
      "  document.write('<LAYER NAME=\"VC\" SRC=\"' + ValueBanner + '&t=html\" VISIBILITY=\"hide\""
      " onLoad=\"moveToAbsolute(VC.pageX, VC.pageY); clip.width=' + IWidth + '; clip.height=' + IHeight +"
      " '; visibility=\\'show\\';\"></LAYER>');\n"
      "}\n"
      "// -->\n"
      "</SCRIPT>\n"
      "<!-- vc layer -->\n");
}

void WriteUserId(RequestContext& ctx) {
  if (IsMobile(ctx)) {
    // A handset carries its token in the query; it is written back as text.
    const std::string* id = ctx.query.Get("id");
    ctx.out.Write(id ? EscapeHtml(*id) : std::string("-1"));
    return;
  }
  std::optional<std::string> user = ResolveLoginUser(ctx);
  ctx.out.Write(user ? *user : std::string("-1"));
}

void WriteTodaysDate(RequestContext& ctx) {
  DateInfo today = Today();
  ctx.out.Write("今日は " + DateText(0, today.month, today.day, today.weekdayName) + " です");
}

void WriteMyName(RequestContext& ctx) {
  std::optional<Record> user = LoginUserRecord(ctx);
  if (user) ctx.out.Write(user->GetOr("name"));
}

// The today page's blocks of other modules each have their own switch in
// the user's options; "1" shows the block.
bool TopBlockOn(RequestContext& ctx, std::string_view option) {
  std::optional<Record> options = LoginUserOptions(ctx);
  return options && OptionNumber(*options, option) == 1;
}

// Tags of the modules, by the prefix of their names. Modules that are not
// part of this build write nothing.
void RenderModuleTag(RequestContext& ctx, std::string_view name) {
  if (StartsWith(name, "user")) {
    UserTag(ctx, name);
  } else if (StartsWith(name, "group")) {
    GroupTag(ctx, name);
  } else if (StartsWith(name, "option")) {
    OptionTag(ctx, name);
  } else if (StartsWith(name, "schedule")) {
    ScheduleTag(ctx, name);
  } else if (StartsWith(name, "mail")) {
    MailTag(ctx, name);
  } else if (StartsWith(name, "equip")) {
    EquipTag(ctx, name);
  } else if (StartsWith(name, "field")) {
    FieldTag(ctx, name);
  }
  // "board", "address", "todo", "memo", "bookmark" and "imode" join here
  // as their modules are built.
}

// The tags that belong to no module; false when `name` is none of them.
bool RenderGlobalTag(RequestContext& ctx, std::string_view name) {
  Response& out = ctx.out;
  if (StartsWith(name, "header:")) {
    WritePageHeader(ctx, name.substr(7));
  } else if (StartsWith(name, "ValueClick")) {
    WriteValueClick(ctx);
  } else if (StartsWith(name, "word:")) {
    out.Write(WordOfTag(name.substr(5)));
  } else if (StartsWith(name, "cookie")) {
    // The raw Cookie header is outside input: never let it become markup.
    const char* cookie = std::getenv("HTTP_COOKIE");
    out.Write(EscapeHtml(cookie ? cookie : ""));
    out.Write("<BR>");
  } else if (StartsWith(name, "rootpath")) {
    out.Write("/corvane");
  } else if (StartsWith(name, "imagepath")) {
    out.Write(ctx.imageUrl);
  } else if (StartsWith(name, "cginame")) {
    out.Write(ctx.scriptUrl);
  } else if (StartsWith(name, "font")) {
    out.Write(kJapaneseFont);
  } else if (StartsWith(name, "userid")) {
    WriteUserId(ctx);
  } else if (StartsWith(name, "help:")) {
    HelpLink(ctx, name.substr(5));
  } else if (StartsWith(name, "faq")) {
    SiteLink(ctx, "faq/index.html", "FAQ");
  } else if (StartsWith(name, "about")) {
    SiteLink(ctx, "about/index.html", "about corvane");
  } else if (StartsWith(name, "contactus")) {
    SiteLink(ctx, "contact/index.html", "contact us");
  } else if (StartsWith(name, "version")) {
    out.Write(ctx.version);
  } else if (StartsWith(name, "toppage")) {
    WriteTopPageFrames(ctx);
  } else if (StartsWith(name, "loginform")) {
    WriteLoginForm(ctx);
  } else if (StartsWith(name, "pagetype:")) {
    SetCookie(ctx, "pagetype", name.substr(9));
  } else if (StartsWith(name, "myname")) {
    WriteMyName(ctx);
  } else if (StartsWith(name, "myinfo")) {
    WriteUserBar(ctx);
  } else if (StartsWith(name, "mdays")) {
    WriteMemorialDays(ctx);
  } else if (StartsWith(name, "toptodo")) {
    if (TopBlockOn(ctx, "show-todo")) RenderTag(ctx, "todo_top");
  } else if (StartsWith(name, "topcalendar")) {
    if (TopBlockOn(ctx, "show-schedule")) {
      // The day view draws its compact form for the top page.
      ctx.query.Set("scheduletop", "on");
      RenderTag(ctx, "schedule_day");
    }
  } else if (StartsWith(name, "relay_")) {
    std::string_view field = name.substr(6);
    const std::string* value = ctx.post.Get(field);
    if (!value) value = ctx.query.Get(field);
    if (value) {
      out.Write("<input type=hidden name=\"" + EscapeAttribute(field) + "\" value=\"" + EscapeAttribute(*value) +
                "\">");
    }
  } else if (StartsWith(name, "actionresult")) {
    out.Write(ctx.actionMessage);
    out.Write("\n");
  } else if (StartsWith(name, "todaysdate")) {
    WriteTodaysDate(ctx);
  } else if (StartsWith(name, "todayscalendar")) {
    WriteNavigationCalendar(ctx);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void RenderTag(RequestContext& ctx, std::string_view name) {
  // Access prefixes, which may be stacked: "admin:" keeps the rest for the
  // administrator, "owner:" for the owner of the bookmark pages on show.
  while (true) {
    if (StartsWith(name, "admin:")) {
      if (!IsAdministrator(ctx)) return;
      name.remove_prefix(6);
    } else if (StartsWith(name, "owner:")) {
      if (name.find("bookmark:") == std::string_view::npos) return;
      std::optional<std::string> user = ResolveLoginUser(ctx);
      const std::string* owner = ctx.query.Get("id");
      if (!user || !owner || *user != *owner) return;
      name.remove_prefix(6);
    } else {
      break;
    }
  }
  if (RenderGlobalTag(ctx, name)) return;
  RenderModuleTag(ctx, name);
}

}  // namespace corvane
