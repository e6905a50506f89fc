#pragma once
// One entry of the personal address book. Every field has a width and a
// longer value is cut when it is assigned; values are kept without blanks
// at either end.

#include <array>
#include <cstddef>

#include "config/text.h"

namespace pelk::namedeck {

inline constexpr std::size_t kNicknameWidth = 10;
inline constexpr std::size_t kRealNameWidth = 30;
inline constexpr std::size_t kPhoneWidth = 20;
inline constexpr std::size_t kAddressWidth = 33;
inline constexpr std::size_t kMailboxWidth = 255;
inline constexpr std::size_t kCommentsWidth = 50;
inline constexpr int kAddressLines = 4;

struct AddressEntry {
  config::Text<kNicknameWidth> nickname;
  config::Text<kRealNameWidth> real_name;
  config::Text<kPhoneWidth> phone;
  std::array<config::Text<kAddressWidth>, kAddressLines> address;  ///< lines 1-4
  config::Text<kMailboxWidth> mailbox;  ///< one or more mail addresses
  config::Text<kCommentsWidth> comments;

  friend bool operator==(const AddressEntry& a, const AddressEntry& b) {
    return a.nickname == b.nickname && a.real_name == b.real_name && a.phone == b.phone &&
           a.address == b.address && a.mailbox == b.mailbox && a.comments == b.comments;
  }
};

/// The entry a new book starts with, so the program has something to show.
AddressEntry SampleEntry();

}  // namespace pelk::namedeck
