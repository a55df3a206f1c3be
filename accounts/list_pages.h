// Pieces the group and facility pages write alike: the band over the
// register and edit forms, the name and reading inputs, the OK and cancel
// buttons, the link bands of the information pages and the button back to
// the list. The group pages write the script URL as it is and the facility
// pages escaped, so the callers pass it in the form they write.
#ifndef CORVANE_ACCOUNTS_LIST_PAGES_H_
#define CORVANE_ACCOUNTS_LIST_PAGES_H_

#include <string>
#include <string_view>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"

namespace corvane {

// `text` in the small Japanese font.
std::string SmallFont(std::string_view text);

// The OK and cancel buttons under a register or edit form.
std::string OkCancelButtons();

// "<A HREF="<scriptUrl>?html=<page>"><label></A>".
std::string AccountPageLink(std::string_view scriptUrl, std::string_view page, std::string_view label);

// The band across the top of a form table: the title, the link to the item
// form editor `formPage` and the help link.
void WriteItemFormBand(RequestContext& ctx, std::string_view scriptUrl, std::string_view title,
                       std::string_view formPage);

// The rows of the name (labelled `nameLabel`) and reading inputs, filled from
// `record` when there is one.
void WriteNameInputRows(RequestContext& ctx, std::string_view nameLabel, const Record* record);

// The two link bands that the account information pages share.
void WriteNavigationBands(RequestContext& ctx, std::string_view scriptUrl);

// The button under an information page back to `listPage`, which gets the
// shown item's id in the hidden field `idField`.
void WriteBackToListForm(RequestContext& ctx, std::string_view scriptUrl, std::string_view listPage,
                         std::string_view idField, std::string_view id, std::string_view buttonLabel);

}  // namespace corvane

#endif  // CORVANE_ACCOUNTS_LIST_PAGES_H_
