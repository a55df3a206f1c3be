// User options: one record "<optionDir><user>.dat" per user with the switches
// of the "today" page, a few module settings and the representative group
// `firstgroup`. Created with defaults at registration, deleted with the user.
#ifndef CORVANE_ACCOUNTS_OPTIONS_H_
#define CORVANE_ACCOUNTS_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// Runs an action whose name begins with "option" (optionregist).
bool OptionAction(RequestContext& ctx, std::string_view action);
// Writes the output of a page tag whose name begins with "option" (optionlist).
void OptionTag(RequestContext& ctx, std::string_view tag);

// The record a new user starts with.
Record DefaultOptions();
// Writes the defaults for the user (ids must be decimal ids).
bool CreateDefaultOptions(const RequestContext& ctx, std::string_view userId);
// After a user form: sets `firstgroup` from ctx.post in the user's option
// record and writes it; a user without a record gets the defaults first.
bool ApplyFormOptions(const RequestContext& ctx, std::string_view userId);
bool DeleteOptions(const RequestContext& ctx, std::string_view userId);
std::optional<Record> ReadOptions(const RequestContext& ctx, std::string_view userId);

// A switch is on when present and not "0".
bool IsOn(const Record& record, std::string_view field);

// Applies a posted representative group to `options`: nothing for a missing
// or empty value, removal for "----", else the posted group when the user is
// in it, or his first group, or removal when he has none.
void ApplyFirstGroup(const RequestContext& ctx, std::string_view userId,
                     const std::string* posted, Record& options);

// Called after the user left `groupId`: when it was his representative group,
// his first remaining group takes its place (none: the field goes), so that
// `firstgroup` never names a group he is not in, nor a deleted group whose id
// a new group may take.
void ForgetFirstGroup(const RequestContext& ctx, std::string_view userId, std::string_view groupId);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_OPTIONS_H_
