// The whereabouts board: where each user has gone, until when and how to
// reach him, like the magnet board at an office door. One record per user,
// "<fieldDir><user>.dat": the ten most recent destinations "record0".."record9"
// (place, line feed, contact; record0 is the current one), the telephone
// "tel" and its label "title", the absence "begin" and "end" (twice the
// half-hour slot), "gohome" (going home directly) and "return" ("on": back
// at the office). Any logged-in user may update anybody's entry.
#ifndef CORVANE_SCHEDULE_FIELD_H_
#define CORVANE_SCHEDULE_FIELD_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// How many destinations a user's history keeps, and the byte limit of a
// place or a contact.
constexpr int kFieldHistory = 10;
constexpr int kFieldTextLimit = 50;
// Users shown on one page of the board.
constexpr int kBoardPageSize = 10;

// The action "fieldregist" (the update form's "外出" and "帰社" buttons).
// False (no message) without a login user or a user to update.
bool FieldAction(RequestContext& ctx, std::string_view action);

// The tags "fieldlist" (the board of the top page), "fieldregistform" (the
// update form) and "fieldrecordlist" (choosing a recent destination).
void FieldTag(RequestContext& ctx, std::string_view tag);

// Makes "<place>\n<contact>" the current destination of `record`: an equal
// older entry moves to the front instead of being repeated, and a full
// history drops its oldest entry.
void PushDestination(Record& record, std::string_view destination);

// The label of a board time: the stored value is twice a half-hour slot k;
// "%.2d:%.2d am" up to k = 24 (noon is "12:00 am"), then "%.2d:%.2d pm"
// counted from noon ("00:30 pm" is half past twelve).
std::string BoardTimeLabel(int slot);

// Pages of the board for `users` users: one up to ten, then one more for
// every further ten or part of ten.
int BoardPageCount(int users);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_FIELD_H_
