#pragma once
// The texts formed from the shell's raw replies.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk::netware {

/// The 4-byte object ID (high byte first) as upper-case hexadecimal with
/// leading zeros removed while more than one digit is left: 0A00001F gives
/// "A00001F", 00000000 gives "0".
std::string ObjectIdText(std::span<const uint8_t, 4> id);
/// "06-MAY-92 09:05" from the year (since 1900), month, day, hour and
/// minute bytes: day, hour and minute with two digits, the year with two
/// characters (a leading blank below 10; from 2000 on, the year's last two
/// digits: "26" in 2026), a month outside 1-12 as "???".
std::string LoginTimeText(std::span<const uint8_t, 5> time);
/// The same with the whole year, 1900 + the year byte ("06-MAY-1992
/// 09:05"), for listings outside the programs.
std::string LoginTimeTextFullYear(std::span<const uint8_t, 5> time);
/// The 6-byte node address as 12 upper-case hex digits, most significant
/// byte first.
std::string NodeAddressText(std::span<const uint8_t, 6> node);
/// The bytes of a reply field up to its first NUL byte, at most `limit`.
std::string FieldText(std::span<const uint8_t> field, size_t limit);

}  // namespace pelk::netware
