#include "cgi/dispatch.h"

#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/options.h"
#include "accounts/users.h"
#include "mail/mail.h"
#include "schedule/equip.h"
#include "schedule/field.h"
#include "schedule/schedule.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Modules that are not part of this build take their actions and do nothing.
bool NotBuiltYet(RequestContext&, std::string_view) { return true; }

using Handler = bool (*)(RequestContext&, std::string_view);

struct Route {
  std::string_view prefix;
  Handler handler;
};

// Tested in this order; every action whose name begins with a module's word
// belongs to that module.
constexpr Route kRoutes[] = {
    {"user", UserAction},       {"group", GroupAction},   {"equip", EquipAction},
    {"schedule", ScheduleAction}, {"board", NotBuiltYet},   {"address", NotBuiltYet},
    {"todo", NotBuiltYet},      {"memo", NotBuiltYet},    {"field", FieldAction},
    {"option", OptionAction},   {"mail", MailAction},     {"bookmark", NotBuiltYet},
    {"login", LoginAction},     {"logout", LogoutAction},
};

}  // namespace

bool DispatchAction(RequestContext& ctx, std::string_view action) {
  ctx.actionMessage.clear();
  if (action.empty()) return true;
  for (const Route& route : kRoutes) {
    if (StartsWith(action, route.prefix)) return route.handler(ctx, action);
  }
  return true;
}

}  // namespace corvane
