/*
 * Derives every data directory from ctx.installPath, so it must run after that is set: the install
 * path "/opt/corvane" gives the userDir "/opt/corvane/data/user/", and every directory ends in
 * '/'.
 */
#include "cgi/request_context.h"

namespace corvane {

void SetDataDirectories(RequestContext& ctx) {
  const std::string data = ctx.installPath + "/data/";
  ctx.userDir = data + "user/";
  ctx.groupDir = data + "group/";
  ctx.usersGroupDir = data + "usersgroup/";
  ctx.groupsUserDir = data + "groupsuser/";
  ctx.boardDir = data + "board/";
  ctx.addressDir = data + "address/";
  ctx.scheduleDir = data + "schedule/";
  ctx.todoDir = data + "todo/";
  ctx.memoDir = data + "memo/";
  ctx.fieldDir = data + "field/";
  ctx.optionDir = data + "option/";
  ctx.mailDir = data + "mail/";
  ctx.bookmarkDir = data + "bookmark/";
  ctx.equipDir = data + "equip/";
}

}  // namespace corvane
