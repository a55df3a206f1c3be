// Facilities: bookable things (meeting rooms, cars, projectors) with a
// calendar of their own. A facility is a record "<equipDir><id>.dat" (name,
// furigana and the administrator's extra items "info<n>"), listed in
// serial.def, and owns the calendar directory "e<id>" of the schedule store.
// The administrator registers, edits and deletes facilities; every user may
// read their information and write to their calendars.
#ifndef CORVANE_SCHEDULE_EQUIP_H_
#define CORVANE_SCHEDULE_EQUIP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/custom_items.h"
#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// The registration form closes once more facilities than this are listed.
constexpr int kMaxFacilities = 100;
// Byte limit of a facility's name and furigana on input.
constexpr int kFacilityNameLimit = 50;

// Runs an action whose name begins with "equip" (equipregist, equipmodify,
// equipdelete, equipinforegist, equipinfomodify, equipinfodelete). Every one
// of them does nothing unless the form's OK button "yes" was posted. False
// with ctx.actionMessage set when the error page must follow.
bool EquipAction(RequestContext& ctx, std::string_view action);

// Writes the output of a page tag whose name begins with "equip".
void EquipTag(RequestContext& ctx, std::string_view tag);

// The facility variant of the custom information items ("equipinfo...").
CustomItemKind FacilityItemKind(const RequestContext& ctx);

// The ids listed in serial.def of equipDir, in creation order.
std::vector<std::string> ListedFacilityIds(const RequestContext& ctx);
// A facility's record; nullopt for an id that is not a decimal id or an
// unreadable record.
std::optional<Record> ReadFacility(const RequestContext& ctx, std::string_view id);
// Every listed, readable facility, sorted by furigana.
std::vector<Record> LoadFacilities(const RequestContext& ctx);

// The record the facility form in ctx.post describes, validated; nullopt
// with the reason in *message. Nothing is written.
std::optional<Record> BuildFacilityRecord(const RequestContext& ctx, std::string* message);

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_EQUIP_H_
