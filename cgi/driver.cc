/*
 * Runs one CGI request from start to end. HandleRequest reads the environment and works out
 * whether the request is a download and which browser sent it. It then loads the settings, which
 * supply the install path and the data key, and reads the query string and the body. Finally it
 * either serves an attachment or runs the action and renders the page; each failing step turns
 * into ShowErrorPage. RunRequest wraps this: it lets read errors of data files write into the
 * response, closes any mail session and writes the whole response to standard output in one pass.
 */
#include "cgi/driver.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cgi/cgi_input.h"
#include "cgi/dispatch.h"
#include "cgi/error_page.h"
#include "mail/mail.h"
#include "pages/render_page.h"
#include "storage/japanese.h"

namespace corvane {
namespace {

// The response of the running request, used by WriteReadError; RunRequest sets and clears it.
Response* g_response = nullptr;

// Read errors of damaged data files show up in the page being written.
void WriteReadError(std::string_view message) {
  if (g_response) g_response->Write(message);
}

const char* Env(const char* name) { return std::getenv(name); }

// Classifies a path by its last extension, ignoring case, and puts the text after the last '/' or
// '\\' into *name: "/files/Report.CSV" gives 1 and "Report.CSV"; a path without any dot gives 0
// and leaves *name unchanged.
int DownloadKind(std::string_view text, std::string* name) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return 0;
  size_t slash = text.find_last_of("/\\");
  *name = std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
  std::string ext(text.substr(dot));
  if (strcasecmp(ext.c_str(), ".csv") == 0) return 1;
  if (strcasecmp(ext.c_str(), ".gif") == 0) return 2;
  if (strcasecmp(ext.c_str(), ".jpg") == 0 || strcasecmp(ext.c_str(), ".jpeg") == 0) return 3;
  return 4;
}

// Sent for every page; an Expires date in the past marks the page as already expired.
void PageHeaders(Response& out) {
  out.AddHeader("Cache-Control: no-cache");
  out.AddHeader("Expires: Fri, 12 June 1998 01:02:03 GMT");
  out.AddHeader("Content-type: text/html;charset=Shift_JIS");
}

}  // namespace

std::string BrowserClass(const char* userAgent) {
  std::string_view ua(userAgent);
  // A User-Agent without "Mozilla", such as a handset's, is returned whole; IsMobile tests it for
  // the prefix "DoCoMo".
  if (ua.find("Mozilla") == std::string_view::npos) return std::string(ua);
  if (ua.find("MSIE") != std::string_view::npos) return "MSIE";
  // The version is read from offset 8, just past "Mozilla/": "Mozilla/4.5 ..." gives 4.5 and so
  // "NN4+", while "Mozilla/4.0" gives "NN40".
  double version = ua.size() > 8 ? std::atof(userAgent + 8) : 0.0;
  return version >= 4.3 ? "NN4+" : "NN40";
}

void HandleRequest(RequestContext& ctx) {
  Response& out = ctx.out;
  const char* serverSoftware = Env("SERVER_SOFTWARE");
  ctx.isApache = serverSoftware && std::strstr(serverSoftware, "Apache");
  // Apache maps PATH_INFO into PATH_TRANSLATED, so there the document root is
  // the base of the template directory.
  const char* base = ctx.isApache && Env("DOCUMENT_ROOT") ? Env("DOCUMENT_ROOT") : Env("PATH_TRANSLATED");
  if (!base) base = Env("DOCUMENT_ROOT");
  const char* scriptName = Env("SCRIPT_NAME");
  const char* userAgent = Env("HTTP_USER_AGENT");
  // These three are needed for paths, links and the browser class; without any one of them only a
  // bare error page is sent.
  if (!base || !scriptName || !userAgent) {
    out.AddHeader("Content-type: text/html");
    ShowErrorPage(ctx, 2, "環境変数が読み取れません。");
    return;
  }
  std::string baseDir = base;

  if (ctx.isApache) {
    const char* pathInfo = Env("PATH_INFO");
    ctx.downloadKind = pathInfo ? DownloadKind(pathInfo, &ctx.downloadName) : 0;
  } else {
    // Outside Apache the translated path itself names the download, and its file name is cut off
    // so that baseDir stays a directory.
    ctx.downloadKind = DownloadKind(baseDir, &ctx.downloadName);
    if (ctx.downloadKind) baseDir = baseDir.substr(0, baseDir.find_last_of("/\\"));
  }

  // Must be set before the IsMobile tests below, which read it.
  ctx.browserClass = BrowserClass(userAgent);
  const char* serverName = Env("SERVER_NAME");
  if (serverName && IsMobile(ctx)) {
    const char* portText = Env("SERVER_PORT");
    int port = portText ? std::atoi(portText) : 80;
    ctx.scriptUrl = "http://" + std::string(serverName) + (port == 80 ? "" : ":" + std::to_string(port)) + scriptName;
  } else {
    ctx.scriptUrl = scriptName;
  }
  std::string_view script(scriptName);
  size_t cut = script.find_last_of("/\\");
  std::string_view dir = cut == std::string_view::npos ? std::string_view() : script.substr(0, cut);
  // The script's directory without its leading '/': "/cgi-bin/x.cgi" gives "cgi-bin", and "/x.cgi"
  // gives "".
  ctx.scriptDir = dir.size() > 1 ? std::string(dir.substr(1)) : "";

  // Settings take the place of the registry value InstallPath.
  std::string error;
  if (!LoadConfig(ConfigPath(), &ctx.config, &error)) {
    out.AddHeader("Content-type: text/html");
    ShowErrorPage(ctx, 2, "設定が読み取れません。 " + error);
    return;
  }
  ctx.installPath = ctx.config.installPath;
  // The key must be in place before the actions and page tags below read data files.
  SetDataKey(ctx.config.dataKey);
  ctx.imageUrl = "/corvane/images";
  ctx.templateDir = baseDir + "/corvane";
  // Needs ctx.installPath, set just above.
  SetDataDirectories(ctx);

  if (ReadQueryString(ctx) != 0) {
    out.AddHeader("Content-type: text/html;charset=Shift_JIS");
    ShowErrorPage(ctx, 0, "GET データが正常に読み取れません。");
    return;
  }
  // ReadBody's own code becomes the error number, e.g. -2 for an oversized URL-encoded body.
  if (int r = ReadBody(ctx); r != 0) {
    out.AddHeader("Content-type: text/html;charset=Shift_JIS");
    ShowErrorPage(ctx, r, "POST データが正常に読み取れません。");
    return;
  }
  ResetCodeFallback();

  if (ctx.downloadKind != 0) {
    const char* type = ctx.downloadKind == 2 ? "Content-type: image/gif"
                       : ctx.downloadKind == 3 ? "Content-type: image/jpeg"
                                               : "Content-type: application/octet-stream";
    out.AddHeader(type);
    // A missing or non-numeric task counts as 0, which serves the attachment.
    long task = std::atol(ctx.query.GetOr("task", "0").c_str());
    if (task == 0) {
      ServeAttachment(ctx);
      return;
    }
    if (task == 1 || task == 2) {
      // The CSV export is not part of this build yet: the download is empty.
      return;
    }
    // Any other task continues as a page: the download header gives way to
    // the page headers so that the header block stays well-formed.
    out.RemoveHeader("Content-type");
  }

  PageHeaders(out);
  std::string page = ctx.query.GetOr("html", "");
  if (page.empty()) page = IsMobile(ctx) ? "imode/index" : "index";
  // Runs before rendering, so the page can show the action's result; a failed action shows its
  // message as error 3 instead of the page.
  if (!DispatchAction(ctx, ctx.query.GetOr("action", ""))) {
    ShowErrorPage(ctx, 3, ctx.actionMessage);
    return;
  }
  if (IsMobile(ctx) && ctx.query.Has("retry")) page = "imode/index";
  // A page that cannot be rendered reports ctx.pageMessage as error 4.
  if (!RenderPage(ctx, page)) ShowErrorPage(ctx, 4, ctx.pageMessage);
}

int RunRequest() {
  RequestContext ctx;
  g_response = &ctx.out;
  // Registered before any data file is read, so read errors during the request land in this
  // response's body.
  SetReadErrorSink(WriteReadError);
  HandleRequest(ctx);
  // A POP3 session a request opened ends with QUIT, so that deletions on the
  // server take effect even when no mail tag was rendered.
  EndMailSession(ctx);
  // Headers added by actions and tags up to this point are still included, since nothing has been
  // written yet.
  std::string response = ctx.out.Serialize();
  size_t done = 0;
  // Loops over partial writes; a failed write drops the rest of the response.
  while (done < response.size()) {
    ssize_t n = write(1, response.data() + done, response.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // ctx ends with this function, so the pointer must not outlive it.
  g_response = nullptr;
  return 0;
}

}  // namespace corvane
