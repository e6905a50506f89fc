/*
 * Prepares a volume and its user for pelk-start. SetUpVolume finds the volume and runs pelkadm's
 * init when the server folder is missing. It then captures the user listing, adds the login when
 * the listing lacks it, and installs the volume files. Each step stops the run on failure, with
 * the message already written to err. LoginName and FullNameFromPasswordDatabase supply the login
 * and full name for the request.
 */
#include "tools/start/setup.h"

#include <pwd.h>
#include <unistd.h>

#include <sstream>

#include "tools/pelkadm/commands.h"
#include "tools/pelkadm/install.h"

namespace pelk::start {

namespace fs = std::filesystem;

namespace {

// Compares the first word of each listing line with the login, ignoring case; the lengths must
// match too, so "tester" matches TESTER and "TESTERS" does not.
bool HasUser(const std::string& users_listing, const std::string& login) {
  std::istringstream lines(users_listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.size() == login.size() &&
        std::equal(first.begin(), first.end(), login.begin(),
                   [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool SetUpVolume(const SetupRequest& request, const netware::emu::EnvReader& env,
                 std::ostream& out, std::ostream& err) {
  std::string problem;
  std::optional<pelkadm::Volume> volume = pelkadm::FindVolume(env, problem);
  if (!volume) {
    err << "pelk-start: " << problem << "\n";
    return false;
  }
  // Init runs only when the server folder is missing, so an existing volume is never initialised
  // again.
  if (!fs::exists(volume->server.folder()) &&
      pelkadm::Run({"init"}, env, out, err) != pelkadm::kExitOk) {
    return false;
  }
  std::ostringstream listing;
  // The listing goes into a string rather than to out, so the user does not see it.
  if (pelkadm::Run({"users"}, env, listing, err) != pelkadm::kExitOk) return false;
  if (!HasUser(listing.str(), request.login)) {
    std::vector<std::string> add = {"useradd", request.login};
    // The full name is passed only when one is known, and useradd is run without it otherwise.
    if (!request.full_name.empty()) add.push_back(request.full_name);
    if (pelkadm::Run(add, env, out, err) != pelkadm::kExitOk) return false;
  }
  // An older volume, or one made by another build, gets this build's
  // programs and whatever it still lacks.
  if (!pelkadm::InstallVolumeFiles(*volume, request.bin_dir, problem)) {
    err << "pelk-start: " << problem << "\n";
    return false;
  }
  return true;
}

std::string LoginName(const netware::emu::EnvReader& env) {
  std::string login;
  // An empty PELK_LOGIN counts as unset, and the password database is tried next, then USER.
  if (auto set = env("PELK_LOGIN"); set && !set->empty()) {
    login = *set;
  } else if (const passwd* pw = ::getpwuid(::getuid())) {
    login = pw->pw_name;
  } else if (auto user = env("USER")) {
    login = *user;
  }
  // Whatever the source, the login is upper-cased; it stays empty when no source gave one.
  for (char& ch : login) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return login;
}

std::string FullNameFromPasswordDatabase() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw || !pw->pw_gecos) return "";
  std::string gecos = pw->pw_gecos;
  // The comment field up to its first comma, or the whole field when there is none; "Test Er,Room
  // 4" gives "Test Er".
  return gecos.substr(0, gecos.find(','));
}

}  // namespace pelk::start
