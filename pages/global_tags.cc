#include "pages/global_tags.h"

#include <cstdlib>
#include <string>

#include "pages/html.h"
#include "storage/text.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

constexpr const char* kFont = "ＭＳ Ｐゴシック, Osaka, sans-serif";

// The maker's site links; nothing at all when no site is configured.
void SiteLink(RequestContext& ctx, const char* path, const char* label, const char* target_attr) {
  if (ctx.config.siteUrl.empty()) return;
  ctx.out.Write("<a href=\"" + EscapeAttribute(ctx.config.siteUrl) + path + "\" " + target_attr + ">" +
                label + "</a>");
}

}  // namespace

void RenderTag(RequestContext& ctx, std::string_view name) {
  Response& out = ctx.out;
  if (StartsWith(name, "cookie")) {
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
    out.Write(kFont);
  } else if (StartsWith(name, "faq")) {
    SiteLink(ctx, "faq/index.html", "FAQ", "target=\"NEW\"");
  } else if (StartsWith(name, "about")) {
    SiteLink(ctx, "about/index.html", "about corvane", "target=\"NEW\"");
  } else if (StartsWith(name, "contactus")) {
    SiteLink(ctx, "contact/index.html", "contact us", "target=\"NEW\"");
  } else if (StartsWith(name, "version")) {
    out.Write(ctx.version);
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
    DateInfo today = Today();
    out.Write("今日は " + std::to_string(today.month) + "月" + std::to_string(today.day) + "日(" +
              today.weekdayName + ") です");
  }
  // Tags of modules that are not part of this build write nothing.
}

}  // namespace corvane
