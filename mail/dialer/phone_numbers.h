#pragma once
// Finding telephone numbers in a message's text: which lines are searched,
// which words are numbers, and how a number is offered and dialled.

#include <string>
#include <string_view>
#include <vector>

namespace pelk::mail {

/// The characters a telephone number may consist of.
inline constexpr std::string_view kNumberCharacters = "01234567890-().,";

/// False for the lines the search skips: an envelope line ("From " at the
/// start and an "@" in it) and a line that begins with "DATE:" in any case,
/// whose dates would look like numbers.
bool IsSearchedLine(std::string_view line);

/// Whether a word (a run of characters other than the space) is a
/// telephone number: two characters or more, every one in
/// kNumberCharacters, and at least one digit, so "--" and "..." are not.
bool IsPhoneNumber(std::string_view word);

/// The numbers among the words of `line`, in their order.
std::vector<std::string> NumbersInLine(std::string_view line);

/// A number as it is offered and dialled: every ".", "," and "-" becomes a
/// space, and the spaces at both ends go ("123-4567" gives "123 4567").
std::string DialedNumber(std::string_view number);

}  // namespace pelk::mail
