#pragma once
// The LAN status screen: who and where the user is on the network, and how
// many copies of the mailer are running (the open count of the mailer
// semaphore), kept up to date while the screen waits for its key.

#include <functional>
#include <string>

#include "netware/network_screens.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::netware {

inline constexpr int kLanStatusSlot = 1;
inline constexpr std::string_view kLanStatusTitle = "Novell Network Setup for ";
inline constexpr std::string_view kCopiesInUse = "Number of copies of Email in use: ";
inline constexpr std::string_view kLanStatusPrompt = " Press ENTER to continue ";

/// What the screen shows of the station.
struct LanStatus {
  std::string full_name;  ///< in the title; the login name when empty
  std::string login_name;
  std::string server_name;
  int connection_number = 0;
  std::string mail_directory;  ///< mail root + "\MAIL\" + object ID text
  std::string node_address_text;
  std::string login_time_text;
};

/// The place of the screen's texts: the box's top row.
inline constexpr int kLanStatusTop = 7;

/// Saves screen slot 1, draws the screen and waits for a key, showing
/// `copies_in_use()` when the screen opens and again about once a second
/// (each time the time text changes) while it waits; the toolkit's idle
/// procedure keeps running meanwhile and is put back afterwards. The key
/// is thrown away; slot 1 is put back and freed. The caller holds its
/// modal flag around the call.
void ShowLanStatus(toolkit::Toolkit& tk, const NetworkColors& colors, const LanStatus& status,
                   const std::function<int()>& copies_in_use);

/// The mail directory as the screen shows it from column `col` to the
/// box's inner edge: whole when it fits, else "..." and its end, which
/// names the user's own folder.
std::string MailDirectoryText(std::string_view directory, int room);

}  // namespace pelk::netware
