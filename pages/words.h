// The fixed Japanese labels that pages address by module key and index
// (the tag "word:" and the page header).
#ifndef CORVANE_PAGES_WORDS_H_
#define CORVANE_PAGES_WORDS_H_

#include <string>
#include <string_view>

namespace corvane {

// The text written for a key or index that is not in the table.
inline constexpr const char* kWordError = "Error at wordDecode() in ReplaceTag";

// The word, or kWordError for an unknown key or an index out of range.
std::string WordOf(std::string_view key, int index);

// "key:index" as written in a tag: a missing or non-numeric index gives
// kWordError as well.
std::string WordOfTag(std::string_view keyAndIndex);

}  // namespace corvane

#endif  // CORVANE_PAGES_WORDS_H_
