/*
 * Prepares a Pelk volume for the user who runs pelk-start. It drives pelkadm's commands
 * in-process, then places program links and a site default configuration in the volume's PELK
 * folder. SetUpVolume finds the volume, runs init only when the server folder is missing, and adds
 * the login when the users listing lacks it. It then links the built programs and writes
 * default.cfg. LoginName, FullNameFromPasswordDatabase and HostTimeZone supply a login, full name
 * and timezone from the environment, the password database and the local clock. Each step writes
 * its own error to err and ends the sequence on failure.
 */
#include "tools/pelk_start_setup.h"

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "tools/pelkadm_commands.h"

namespace pelk::start {

namespace fs = std::filesystem;

namespace {

// Compares the login with the first blank-separated word of each listing line, ignoring letter
// case, so "jsmith" matches a row starting "JSMITH  1000001".
bool HasUser(const std::string& users_listing, const std::string& login) {
  std::istringstream lines(users_listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    // The size check comes first so std::equal never reads past the end of login.
    if (first.size() == login.size() &&
        std::equal(first.begin(), first.end(), login.begin(),
                   [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
      return true;
    }
  }
  return false;
}

// For each name in kInstalledPrograms found in bin_dir, points program_dir/name at it; absent
// programs are skipped, and the first failure is reported and ends the loop.
bool LinkPrograms(const fs::path& bin_dir, const fs::path& program_dir, std::ostream& err) {
  for (const std::string& name : kInstalledPrograms) {
    fs::path target = bin_dir / name;
    if (!fs::exists(target)) continue;
    fs::path link = program_dir / name;
    std::error_code error;
    // is_symlink is asked separately because exists follows the link and is false for a dangling
    // one; whatever holds the name is removed so create_symlink does not meet an existing entry.
    if (fs::is_symlink(link, error) || fs::exists(link, error)) fs::remove(link, error);
    // An absolute target keeps the link valid wherever program_dir sits, since a relative target
    // would resolve against the link's own folder.
    fs::create_symlink(fs::absolute(target), link, error);
    // create_symlink sets or clears error, so only its outcome decides success here.
    if (error) {
      err << "pelk-start: cannot link " << link.string() << ": " << error.message() << "\n";
      return false;
    }
  }
  return true;
}

// An existing file is left as it is, so a site's edits survive later runs; binary mode keeps the
// stream from altering the CR LF endings.
bool WriteSiteDefault(const fs::path& path, const std::string& timezone, std::ostream& err) {
  if (fs::exists(path)) return true;
  std::ofstream file(path, std::ios::binary);
  for (const std::string& line : SiteDefaultLines(timezone)) file << line << "\r\n";
  file.close();
  // Checked after close so a failed open and a failure while flushing both count.
  if (!file) {
    err << "pelk-start: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace

// Only the Timezone line varies; an empty timezone gives "Timezone:  UTC".
std::vector<std::string> SiteDefaultLines(const std::string& timezone) {
  return {
      ";",
      ";   Site default configuration, copied to a user's MAILER.CFG on the",
      ";   first run. Written by pelk-start for a Linux terminal.",
      ";",
      "Editor:    \\PELK\\dr",
      "Color:     AutoDetect if color monitor is present",
      "EGAMode:   No  (25 line display mode)",
      "Mailmode:  1   (Read mail as normal)",
      "Linemode:  2   (Header window displayed)",
      "Filter:    Yes (Extra header info is removed)",
      "Timezone:  " + (timezone.empty() ? std::string("UTC") : timezone),
      "Printer:   LPT1",
      "Update:    Yes (Auto update the screen when a new message arrives)",
      "Interval:  5 (How often to check for new mail)",
  };
}

bool SetUpVolume(const SetupRequest& request, const netware::emu::EnvReader& env,
                 std::ostream& out, std::ostream& err) {
  std::string problem;
  std::optional<pelkadm::Volume> volume = pelkadm::FindVolume(env, problem);
  if (!volume) {
    err << "pelk-start: " << problem << "\n";
    return false;
  }
  // init runs only when the server folder is absent, so an existing volume is not set up again.
  if (!fs::exists(volume->server.folder()) &&
      pelkadm::Run({"init"}, env, out, err) != pelkadm::kExitOk) {
    return false;
  }
  // The listing goes to a string rather than out, since it is only searched.
  std::ostringstream listing;
  if (pelkadm::Run({"users"}, env, listing, err) != pelkadm::kExitOk) return false;
  if (!HasUser(listing.str(), request.login)) {
    std::vector<std::string> add = {"useradd", request.login};
    // The full name is an optional argument and is left off when empty.
    if (!request.full_name.empty()) add.push_back(request.full_name);
    if (pelkadm::Run(add, env, out, err) != pelkadm::kExitOk) return false;
  }
  // Looked up again because init may have just created MAIL and SYSTEM, and FindVolume takes their
  // case from disk.
  volume = pelkadm::FindVolume(env, problem);
  fs::path program_dir = volume->root / "PELK";
  std::error_code ignored;
  // A failure here is ignored; a missing folder shows up as a link or write error next.
  fs::create_directories(program_dir, ignored);
  // && stops early, so default.cfg is not written when linking fails.
  return LinkPrograms(request.bin_dir, program_dir, err) &&
         WriteSiteDefault(program_dir / "default.cfg", request.timezone, err);
}

// Takes a non-empty PELK_LOGIN first, then the password entry of the real user ID, then USER, and
// upper-cases the result; it is empty when none of them yields a name.
std::string LoginName(const netware::emu::EnvReader& env) {
  std::string login;
  if (auto set = env("PELK_LOGIN"); set && !set->empty()) {
    login = *set;
  } else if (const passwd* pw = ::getpwuid(::getuid())) {
    login = pw->pw_name;
  } else if (auto user = env("USER")) {
    login = *user;
  }
  // The unsigned char cast keeps std::toupper defined for bytes above 127.
  for (char& ch : login) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return login;
}

std::string FullNameFromPasswordDatabase() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw || !pw->pw_gecos) return "";
  std::string gecos = pw->pw_gecos;
  // Keeps the GECOS text before the first comma: "Full Name,Room 4" gives "Full Name"; with no
  // comma, find returns npos and the whole field is kept.
  return gecos.substr(0, gecos.find(','));
}

std::string HostTimeZone() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  ::localtime_r(&now, &local);
  // The zeroed buffer makes the result empty when strftime writes nothing; SiteDefaultLines then
  // uses UTC.
  char zone[16] = {};
  std::strftime(zone, sizeof zone, "%Z", &local);
  return zone;
}

}  // namespace pelk::start
