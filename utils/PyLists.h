#pragma once

namespace halvune::detail {

// Characters the level-1 code ranges do not reach, one UTF-8 list per initial in the order
// a b c d e f g h j k l m n o p q r s t w x y z. A character may stand in several lists; the first wins.
constexpr int kPyListCount = 23;
constexpr char kPyListInitials[kPyListCount + 1] = "abcdefghjklmnopqrstwxyz";
extern const char* const kPyLists[kPyListCount];

}  // namespace halvune::detail
