#pragma once
// Job numbers: signed 16-bit counters kept in SEQUENCE.SEQ, written as plain
// decimal text. They wrap from 32767 to -32768 and count on upwards.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk::queue {

/// The number in the sequence file's first line. Blanks around it are
/// allowed; anything else that is not a decimal integer from -32768 to
/// 32767 (including an empty line) counts as 0.
int16_t ParseSequenceNumber(std::string_view line);

/// `n` + 1 in 16-bit signed arithmetic: 32767 is followed by -32768.
int16_t NextJobNumber(int16_t n);

/// Decimal text with no leading zeros or blanks, "-" when negative.
std::string JobNumberText(int16_t n);

}  // namespace pelk::queue
