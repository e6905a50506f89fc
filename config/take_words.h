#pragma once
// The word picker that configuration values and header values are taken
// with.

#include <string>
#include <string_view>

namespace pelk::config {

/// Words are maximal runs of characters other than the blank (a tab is not a
/// separator). Returns the text from the first character of word `first`
/// (counted from 1) to the last character of word `first + count - 1`; when
/// the text has fewer words than that, to the end of the text (trailing
/// blanks included). Empty when the text has fewer words than `first`, or
/// when `first` or `count` is below 1.
std::string TakeWords(std::string_view text, int first, int count);

}  // namespace pelk::config
