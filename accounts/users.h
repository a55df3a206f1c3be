// User accounts: one record per user in userDir ("<id>.dat"), listed in its
// serial.def. The administrator is the user "0"; he alone registers, edits and
// deletes users, while every user may edit his own contact data and password.
#ifndef CORVANE_ACCOUNTS_USERS_H_
#define CORVANE_ACCOUNTS_USERS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// The registration form closes once more users than this are listed.
constexpr int kMaxUsers = 300;

// Byte limits of the user fields on input.
constexpr int kAccountLimit = 20;
constexpr int kNameLimit = 50;
constexpr int kContactLimit = 100;

// Runs an action whose name begins with "user" (userregist, usermodify,
// userselfmodify, userdelete, userinfo...). False with ctx.actionMessage set
// when the error page must follow.
bool UserAction(RequestContext& ctx, std::string_view action);

// Writes the output of a page tag whose name begins with "user".
void UserTag(RequestContext& ctx, std::string_view tag);

// The record an account form describes, validated; nullopt with the reason in
// *message (left empty when nobody is logged in). `targetId` is "NEWUSER" for
// a registration, else the id of the user being edited. The password field
// holds a hash, never the posted text. Nothing is written.
std::optional<Record> BuildUserRecord(RequestContext& ctx, std::string_view targetId,
                                      std::string* message);

// True for a non-empty run of at most 4 decimal digits: the only form of an
// id that may become part of a file path (ids run from 0 to 9999).
bool IsDecimalId(std::string_view id);

// The ids listed in serial.def of userDir, in creation order (empty when the
// list cannot be read).
std::vector<std::string> ListedUserIds(const RequestContext& ctx);
bool IsUserListed(const RequestContext& ctx, std::string_view id);

// The record of a user; nullopt for an id that is not a decimal id or whose
// record cannot be read.
std::optional<Record> ReadUser(const RequestContext& ctx, std::string_view id);
// The `name` field of a user; nullopt when unknown.
std::optional<std::string> UserName(const RequestContext& ctx, std::string_view id);

// The users of a group (its membership record in groupsUserDir), or every
// listed user when `groupId` is empty or "all"; sorted by furigana, the
// administrator left out, unreadable records skipped.
std::vector<Record> UsersOfGroup(const RequestContext& ctx, std::string_view groupId);

// Puts back into serial.def of userDir every group member missing from it
// (each id once). Returns false when the user list could not be read while a
// member was checked.
bool RepairUserList(const RequestContext& ctx);

// The per-module data of a user: his directories in the schedule, mail and
// bookmark stores and his option record; removal also takes the ToDo and memo
// data. Ids that are not decimal ids are refused.
bool CreateUserData(const RequestContext& ctx, std::string_view id);
void RemoveUserData(const RequestContext& ctx, std::string_view id);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_USERS_H_
