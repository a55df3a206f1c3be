// Groups and membership. A group is a record in groupDir like a user in
// userDir; membership is many-to-many and kept twice, so that either side can
// be read with one file: "<groupsUserDir><group>.dat" lists the group's users
// in `user`, "<usersGroupDir><user>.dat" the user's groups in `group`.
#ifndef CORVANE_ACCOUNTS_GROUPS_H_
#define CORVANE_ACCOUNTS_GROUPS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// The registration form closes once more groups than this are listed.
constexpr int kMaxGroups = 50;
// Byte limit of a group's name and furigana on input.
constexpr int kGroupNameLimit = 50;

// Runs an action whose name begins with "group" (groupregist, groupmodify,
// groupdelete, groupinfo...). False with ctx.actionMessage set when the
// error page must follow.
bool GroupAction(RequestContext& ctx, std::string_view action);

// Writes the output of a page tag whose name begins with "group".
void GroupTag(RequestContext& ctx, std::string_view tag);

// Adds the user to the group's `user` list and the group to the user's
// `group` list (each record created when missing). Ids must be decimal ids
// and the group must exist; false when refused or a record cannot be written.
bool AddMembership(const RequestContext& ctx, std::string_view groupId, std::string_view userId);
// Takes the user out of the group on both sides. A missing record counts as
// an empty list.
bool RemoveMembership(const RequestContext& ctx, std::string_view groupId,
                      std::string_view userId);

// The same two operations named from the user's side.
inline bool JoinGroup(const RequestContext& ctx, std::string_view userId,
                      std::string_view groupId) {
  return AddMembership(ctx, groupId, userId);
}
inline bool LeaveGroup(const RequestContext& ctx, std::string_view userId,
                       std::string_view groupId) {
  return RemoveMembership(ctx, groupId, userId);
}

// The group ids of a user and the user ids of a group, in stored order
// (empty when there is no membership record or the id is not a decimal id).
std::vector<std::string> GroupsOfUser(const RequestContext& ctx, std::string_view userId);
std::vector<std::string> MembersOfGroup(const RequestContext& ctx, std::string_view groupId);

// Makes the user a member of exactly `groupIds`: joins each of them and leaves
// every other group he was in. False when a write failed.
bool SetUserGroups(const RequestContext& ctx, std::string_view userId,
                   const std::vector<std::string>& groupIds);

// Leaves every group in the user's `group` list (used when a user is deleted).
void RemoveUserFromAllGroups(const RequestContext& ctx, std::string_view userId);

// The ids listed in serial.def of groupDir, in creation order.
std::vector<std::string> ListedGroupIds(const RequestContext& ctx);
// A group's record; nullopt for an id that is not a decimal id or an
// unreadable record.
std::optional<Record> ReadGroup(const RequestContext& ctx, std::string_view groupId);
// Every listed, readable group, sorted by furigana.
std::vector<Record> LoadGroups(const RequestContext& ctx);

// The record the group form in ctx.post describes, validated; nullopt with
// the reason in *message. Nothing is written.
std::optional<Record> BuildGroupRecord(const RequestContext& ctx, std::string* message);

// The group's directory in the schedule store ("<scheduleDir>g<id>/").
bool CreateGroupData(const RequestContext& ctx, std::string_view groupId);
void RemoveGroupData(const RequestContext& ctx, std::string_view groupId);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_GROUPS_H_
