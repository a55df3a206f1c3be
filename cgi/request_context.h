// RequestContext: the one object of the process. Everything a request needs
// (its parameters, paths, settings and the response being built) hangs here.
#ifndef CORVANE_CGI_REQUEST_CONTEXT_H_
#define CORVANE_CGI_REQUEST_CONTEXT_H_

#include <optional>
#include <string>

#include "cgi/response.h"
#include "storage/config.h"
#include "storage/name_value_list.h"

namespace corvane {

struct UploadedFile {
  std::string fileName;     // base name, Shift_JIS
  std::string data;         // the part's bytes as received
  std::string contentType;  // from the file name's extension
};

struct RequestContext {
  std::string actionMessage;  // the action's result text
  std::string pageMessage;    // why rendering the page failed

  // Data directories, each ending in '/'.
  std::string groupDir, groupsUserDir, usersGroupDir, userDir, equipDir, boardDir, addressDir,
      scheduleDir, todoDir, memoDir, fieldDir, optionDir, mailDir, bookmarkDir;

  std::string installPath;
  std::string imageUrl;     // "/corvane/images"
  std::string templateDir;  // base + "/corvane"
  std::string scriptDir;    // cookie path
  std::string scriptUrl;    // how pages link back to the program
  std::string browserClass;
  std::string version = "v1.2";
  int downloadKind = 0;  // 0 page, 1 .csv, 2 .gif, 3 .jpg/.jpeg, 4 other
  std::string downloadName;
  bool isApache = false;
  int inputCode = 3;

  FormData query;  // QUERY_STRING
  FormData post;   // the body
  std::optional<UploadedFile> upload;

  Config config;
  Response out;

  // The login user, resolved once per request (password checks are slow on
  // purpose, so tags must not repeat them). Set by ResolveLoginUser.
  bool loginResolved = false;
  std::optional<std::string> loginUser;

  static constexpr const char* kTagOpen = "[!& ";
  static constexpr char kTagClose = ']';
};

// The i-mode page set is chosen by the handset's User-Agent.
inline bool IsMobile(const RequestContext& ctx) {
  return ctx.browserClass.compare(0, 6, "DoCoMo") == 0;
}

// Sets the fourteen data directories from ctx.installPath.
void SetDataDirectories(RequestContext& ctx);

}  // namespace corvane

#endif  // CORVANE_CGI_REQUEST_CONTEXT_H_
