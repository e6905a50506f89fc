#pragma once
// The mailer's configuration record and the MAILER.CFG file: the defaults
// set at start-up, the reader with its prefix rule, the values derived after
// every reading, the identity forced back from the network, and the writer
// with its fixed layout. The mailer, the address book program and broadcast
// all read the file through this library.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/text.h"
#include "platform/dos/paths.h"

namespace pelk::config {

/// Placeholder host names: HOST and GW-HOST before the identity is known,
/// the gateway, and HOST once it is (a site sets real ones in MAILER.CFG or
/// its default file). The .invalid domain can never reach a real host.
inline constexpr std::string_view kFirstPlaceholderHost = "unknown-host.invalid";
inline constexpr std::string_view kGatewayPlaceholderHost = "gateway.invalid";
inline constexpr std::string_view kUserPlaceholderHost = "pelk.invalid";
inline constexpr std::string_view kDefaultComment =
    "Message created using the Pelk mailer for Netware";

inline constexpr int kAddOnSlots = 10;
/// Alt-F1; slot n's hot key defaults to kFirstAddOnScan + n - 1 (Alt-Fn).
inline constexpr int16_t kFirstAddOnScan = 232;

/// One add-on application slot (numbered 1 to 10 in the file).
struct AddOnEntry {
  LongText file;  ///< program started; a slot with an empty FILE is not offered
  LongText desc;  ///< shown in the Add-On Applications menu
  LongText parm;  ///< parameters passed to the program
  Flag comp = "N";  ///< "Y": the program also takes the colour switches
  int16_t scan = 0;  ///< hot key (mailer key code), 0 = none
};

/// What the configuration takes of the NetWare identity (Part of the
/// start-up calls the caller makes before the defaults are set).
struct UserIdentity {
  std::string login_name;      ///< forced into USER after every reading
  std::string object_id_text;  ///< upper-case hex, no leading zeros
  std::string full_name;       ///< IDENTIFICATION; empty when unreadable
};

/// The environment variables the configuration depends on. Tests build one
/// directly; programs take FromProcess().
struct Environment {
  std::optional<std::string> pelkroot;    ///< PELKROOT
  std::optional<std::string> mailer_cfg;  ///< MAILER.CFG: full path of the file
  static Environment FromProcess();
  /// The two variables as `env` tells them; an empty one counts as unset.
  static Environment FromLookup(const dos::EnvLookup& env);
};

/// Slots with empty texts, COMP "N" and SCAN Alt-F1 ... Alt-F10.
std::array<AddOnEntry, kAddOnSlots> DefaultAddOns();

/// Every key of MAILER.CFG plus the names derived from them. Each text has
/// its width; a longer value is cut when assigned. A new record holds the
/// first defaults, before the identity is known.
struct Configuration {
  LongText user = "someone";  ///< USER: always the login name after reading
  LongText host = kFirstPlaceholderHost;  ///< HOST
  LongText edit;       ///< EDIT: editor command
  LongText view;       ///< VIEW: viewer command, empty = built-in pager
  LongText reply;      ///< REPLY
  LongText comment = kDefaultComment;  ///< COMMENT
  LongText signature;  ///< SIGNATURE
  Text<67> mailfile;   ///< MAILFILE: "\MAIL\" + object ID after reading
  Flag color = "A";    ///< COLOR: "Y", "N" or "A" after reading
  LongText mailmode;   ///< MAILMODE text; mail_mode derives from it
  int mail_mode = 1;   ///< 1: split at "From " lines, 2: digests
  LongText filter = "Y";  ///< FILTER text; filter_on derives from it
  bool filter_on = true;
  LongText realname = "John Doe";  ///< REALNAME
  LongText linemode = "2";  ///< LINEMODE text; line_mode derives from it
  int line_mode = 2;   ///< 2: header window under the list, 1: none
  LongText timezone = "EST";
  LongText printer = "LPT1";
  LongText dirmask = "*.MSG";
  Flag egamode = "N";  ///< "Y": 43/50 lines; anything else 25
  std::array<AddOnEntry, kAddOnSlots> add_ons = DefaultAddOns();  ///< slot n at [n - 1]
  // The gateway identity starts as USER, HOST, REALNAME and REPLY stand
  // before the identity is applied.
  LongText gw_user = "someone";
  LongText gw_host = kFirstPlaceholderHost;
  LongText gw_gate = kGatewayPlaceholderHost;
  LongText gw_force = "N";
  LongText gw_realname = "John Doe";
  LongText gw_reply;
  LongText keepoutfile;
  Flag keepoutmail;    ///< "Y": keep copies of outgoing mail
  LongText savename;
  Flag update = "Y";   ///< "Y": look for new mail every `interval` seconds
  Flag eject = "N";
  Flag netcheck = "N";
  LongText dial = "ATDP";
  int16_t comport = 0;
  int16_t interval = 5;

  // Derived after every reading (see ForceIdentity).
  std::string mailbox_name;  ///< USER upper-cased, cut to 8, + ".MSG"
  std::string display_name;  ///< USER + ".MSG"
  std::string lock_name;     ///< set by the caller after the first reading
  /// Set by the mail-file picker while a file other than the user's own is
  /// in use; while it is set, reading the configuration again leaves the
  /// mailbox, display and lock names alone so the message index keeps
  /// belonging to the file it was read from.
  bool other_mail_file = false;

  // Start-up state.
  std::string mail_root;  ///< PELKROOT less one trailing separator, or empty
  std::string program_part = "\\PELK";  ///< behind the mail root
  bool notify = true;       ///< false when notify.off exists
  bool window_mode = false; ///< /W on the command line
  UserIdentity identity;    ///< fetched at start-up, forced back after reads
};

// ---- Mail paths -----------------------------------------------------------

/// PELKROOT with one trailing backslash (or slash) removed; empty when unset.
std::string MailRoot(const Environment& env);
/// mail root + MAILFILE: the directory of the mailbox, lock and MAILER.CFG.
std::string MailDirectory(const Configuration& config);
/// mail root + "\PELK": where the outside programs are started from.
std::string ProgramDirectory(const Configuration& config);
/// MAILER.CFG's path: the MAILER.CFG variable when set, else
/// mail root + "\MAIL\" + object ID + "\MAILER.CFG". Used for reading and
/// writing alike.
std::string ConfigurationFilePath(const Environment& env, std::string_view object_id_text);
/// mail root + "\pelk\default.cfg", copied into place on a first run.
std::string SiteDefaultPath(const Environment& env);
/// mail root + MAILFILE + "\notify.off".
std::string NotifyOffPath(const Configuration& config);

// ---- Pure parts (no files) ------------------------------------------------

/// The values of the defaults that need no file or network: first defaults,
/// the identity-based values and the add-on slots; scans `args` for /W (any
/// case). `mail_root` is stored as the mail root.
void SetDefaultValues(Configuration& config, const UserIdentity& identity,
                      const std::vector<std::string>& args, std::string_view mail_root);

/// Applies one file line (cut to 255 characters first) by the prefix rule:
/// every key whose name begins the upper-cased line takes its value.
void ApplyConfigurationLine(Configuration& config, std::string_view line);

/// The characters a file line is read as (the rest of a longer line is
/// dropped).
inline constexpr std::size_t kConfigurationLineWidth = 255;

/// How many leading characters of `label` the reader needs to take it for
/// its key ("Hostname:  " needs 4, for HOST; "ADD-ON: FILE 1 " 6); 0 when no
/// key matches.
std::size_t ReaderKeyLength(std::string_view label);

/// What the caller must do after a file was read.
struct AfterReading {
  bool set_broadcast_mode_3 = false;  ///< NETCHECK is exactly "Y"
};
/// The clean-up after the last line when a file was read: EJECT and UPDATE
/// reduced, INTERVAL 0 -> 5, GW-FORCE normalised, trailing backslash of
/// MAILFILE removed.
AfterReading FinishFileRead(Configuration& config);
/// The values derived whether or not a file was read: EGAMODE and COLOR to
/// one character, the mail and line modes, the filter flag.
void DeriveModes(Configuration& config);
/// Identity after reading: USER, MAILFILE, mailbox name and display name
/// from the network identity (the names only while no other mail file is in
/// use). Does not change directory.
void ForceIdentity(Configuration& config);

/// A signed decimal 16-bit number ("-5", "+5", "12"); 0 for anything else,
/// an empty text and values out of range included.
int16_t ParseInt16(std::string_view text);

/// The mailbox name for a user name: upper-cased + ".MSG" when at most 8
/// characters, else its first 8 characters as they are + ".MSG".
std::string MailboxNameFor(std::string_view user);

/// Sets LINEMODE to mode 1 or 2, text and mode together (the Alt-F toggle).
void SetLineMode(Configuration& config, int mode);

/// The file lines SaveConfiguration writes, without line ends: the fixed
/// layout, then `kept_lines` (gateway lines of the file being replaced).
/// `today` is the date text ("Saturday December 12, 2026").
std::vector<std::string> ConfigurationFileLines(const Configuration& config,
                                                std::string_view today,
                                                const std::vector<std::string>& kept_lines = {});

/// The lines of an existing file that a rewrite keeps: those the reader
/// takes as a gateway key (GW-USER, GW-HOST, GW-GATE, GW-FORCE,
/// GW-REALNAME, GW-REPLY), whole and in their order.
std::vector<std::string> GatewayLines(const std::vector<std::string>& lines);

/// "Saturday December 12, 2026": English weekday and month names, the day
/// without leading zero, a comma and the four-digit year. `weekday` 0 is
/// Sunday, `month` 1 is January.
std::string LongDateText(int year, int month, int day, int weekday);

// ---- File work ------------------------------------------------------------

/// A file or directory error that the caller reports; the mailer ends with
/// a run-time error, the address book program ignores it.
struct FileError {
  int code = 0;      ///< DOS error or run-time code
  std::string what;  ///< "Cannot read", ...
  std::string path;
};

/// Hooks for the screen and network effects of reading the file, so the
/// library itself never draws. Empty hooks are skipped.
struct LoadHooks {
  /// No file yet: show the first-run notice (then the site default is
  /// copied into place).
  std::function<void()> first_run_notice;
  /// " Reading MAILER.CFG, Please wait " while the file is read.
  std::function<void()> reading;
  /// NETCHECK is "Y" after a file was read: broadcast mode 3.
  std::function<void()> broadcast_mode_3;
  /// The palette and row mode follow the values read.
  std::function<void()> apply_screen_settings;
};

/// Everything of the start-up defaults that is not a network call:
/// SetDefaultValues, then PELKROOT (or drive Z: when PELKROOT is unset)
/// becomes current, then the notify flag is taken from notify.off under the
/// mail root. The caller makes the NetWare calls first (identity, clock,
/// broadcast mode, mailer semaphore) and runs ApplyScreenSettings after.
std::optional<FileError> SetConfigurationDefaults(Configuration& config, const Environment& env,
                                                  const UserIdentity& identity,
                                                  const std::vector<std::string>& args);

/// Makes the volume current as the mailer finds it: PELKROOT (a host path
/// becomes a drive of its own), or drive Z: when PELKROOT is unset, so that
/// a path beginning with "\\" names a place on the volume.
std::optional<FileError> EnterVolume(const Environment& env);

/// True when MAILER.CFG does not exist yet (a first run).
bool IsFirstRun(const Environment& env, const Configuration& config);
/// Copies the site default file to MAILER.CFG's path byte for byte; a copy
/// that fails leaves no file. False when nothing was copied.
bool CopySiteDefault(const Environment& env, const Configuration& config);

/// Applies every line of the file at `path` (each cut to 255 characters)
/// over the values in memory, without the clean-up of FinishFileRead: for
/// programs that look for MAILER.CFG in a place of their own and use a few
/// of its keys.
std::optional<FileError> ReadConfigurationFile(Configuration& config, std::string_view path);

/// Finds MAILER.CFG (first run: notice, then the site default copied), reads
/// it over the values in memory, derives the modes and forces the identity
/// back, then makes the user's mail directory (under the mail root) current.
/// A read or directory error is returned; values read so far stay.
std::optional<FileError> LoadConfiguration(Configuration& config, const Environment& env,
                                           const LoadHooks& hooks = {});

/// Writes MAILER.CFG anew in its fixed layout with CR LF line ends, keeping
/// the gateway lines of the file it replaces. `today` is the date text. The
/// new file replaces the old one in one rename once its data is on disk.
/// `cleared_lines` go behind the layout: lines that empty a key the layout
/// leaves out when it is empty, for a reader that reads the file over the
/// values it has in memory (the mailer after the setup programs).
std::optional<FileError> SaveConfiguration(const Configuration& config, const Environment& env,
                                           std::string_view today,
                                           const std::vector<std::string>& cleared_lines = {});

}  // namespace pelk::config
