// Pieces the day, week and month views all write the same way: the colours
// of their cells, the values and links of their pop-ups, the member icon and
// the parts of the display-list and member header rows.
#ifndef CORVANE_SCHEDULE_VIEW_COMMON_H_
#define CORVANE_SCHEDULE_VIEW_COMMON_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// Cell colours of the calendar views.
inline constexpr const char* kOffDayColor = "#C8C8C8";
inline constexpr const char* kWorkDayColor = "#DFDFDF";
inline constexpr const char* kTodayColor = "#FFDF7B";
inline constexpr const char* kDateColor = "#ECECEC";
inline constexpr const char* kPrivateColor = "#C50067";
inline constexpr const char* kEvenColumnColor = "#D5E0FF";
inline constexpr const char* kOddColumnColor = "#B7CAFF";

// A value of a link inside a script string inside an attribute: anything but
// letters, digits and ',' is percent-encoded, so no quote or bracket can
// close either. Sound member ids, dates and serials pass unchanged.
std::string ViewLinkValue(std::string_view text);

// "<scriptUrl>?html=<page>&date=..&disp=.." for an href; empty values are left out.
std::string MultiDayLink(const RequestContext& ctx, std::string_view page, std::string_view date,
                         std::string_view disp);

// The add icon (9x9, ALT "書込み").
std::string AddIcon(const RequestContext& ctx);

// The icon in front of a member's name: a group ('g...'), a facility
// ('e...') or a user, whose reading is its ALT text.
std::string MemberIcon(const RequestContext& ctx, std::string_view member, std::string_view furigana);

// The small form that adds a member by name to display list `disp` and
// returns to `page` on `date`.
std::string AddMemberForm(const RequestContext& ctx, std::string_view page, std::string_view date,
                          std::string_view disp);

// The label "表示" and the chooser of the named display lists of `options`
// (the unnamed list 0 first), `disp` selected; up to its "</SELECT>\n".
std::string DisplayListSelect(const Record& options, std::string_view disp);

// The inside of a member's header cell after its opening: the name (linked
// to the chooser of column `index`) and the icon of the column map, up to the
// end of the cell.
std::string MemberHeadCells(const RequestContext& ctx, std::string_view page, std::string_view date,
                            std::string_view disp, int index, std::string_view member, std::string_view name,
                            std::string_view furigana);

// The table of the calendar's pop-up forms: a heading band, rows of a blank
// cell, a label and a value (widths set by the first row), and a band of
// buttons that closes the table.
class PopupTable {
 public:
  explicit PopupTable(RequestContext& ctx) : ctx_(ctx) {}
  // An empty heading leaves the band blank.
  void Open(std::string_view heading);
  void Row(std::string_view label, std::string_view value);
  void Close(std::string_view buttons);

 private:
  RequestContext& ctx_;
  int rows_ = 0;
};

}  // namespace corvane

#endif  // CORVANE_SCHEDULE_VIEW_COMMON_H_
