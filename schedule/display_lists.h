// The pop-up pages of the display lists: the chooser that puts another
// member into one column of the views, and the pages that save the working
// list under a name, delete a saved list and rename it. The actions they
// post to are in schedule/actions.cc (DisplayListAction).
#ifndef CORVANE_SCHEDULE_DISPLAY_LISTS_H_
#define CORVANE_SCHEDULE_DISPLAY_LISTS_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "schedule/store.h"

namespace corvane {

// The working member list of list number `disp` (disp.dat) as the views show
// it: a missing or empty list is the user alone.
std::string WorkingList(const ScheduleStore& store, const std::string& user, std::string_view disp);

// " [name] " for every member of a comma list, in column order; a member
// whose record is gone keeps its place with an empty name.
std::string ListMemberNames(const ScheduleStore& store, std::string_view list);

// The folders of the column chooser that "open" (letters "u", "g", "e") asks
// to be open, always in the order users, groups, facilities; other letters
// are dropped.
std::string OpenFolders(std::string_view open);

// Tag "schedule_viewselect". Query "page" (the view to return to, default
// "schedule/day"), "date", "col", "disp", and "open". Without a sound date,
// column or list number the page is empty.
void WriteViewSelectPage(RequestContext& ctx, const std::string& user);

// Tag "schedule_viewsave": names the working list (a new saved list, or an
// existing one saved over when the name is taken).
void WriteViewSavePage(RequestContext& ctx, const std::string& user);

// Tag "schedule_viewdelete": asks before a saved list is deleted; for list 0
// or a number without a saved list only says it cannot be done.
void WriteViewDeletePage(RequestContext& ctx, const std::string& user);

// Tag "schedule_viewmodify": renames a saved list; as above for list 0.
void WriteViewModifyPage(RequestContext& ctx, const std::string& user);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_DISPLAY_LISTS_H_
