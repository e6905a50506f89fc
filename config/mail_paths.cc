#include <cctype>

#include "config/configuration.h"

namespace pelk::config {

// DOS has no empty variables; an empty one here counts as unset.
Environment Environment::FromProcess() { return FromLookup(dos::ProcessEnvironment()); }

Environment Environment::FromLookup(const dos::EnvLookup& lookup) {
  Environment env;
  if (auto root = lookup("PELKROOT"); root && !root->empty()) env.pelkroot = *root;
  if (auto file = lookup("MAILER.CFG"); file && !file->empty()) env.mailer_cfg = *file;
  return env;
}

std::string MailRoot(const Environment& env) {
  if (!env.pelkroot) return {};
  std::string root = *env.pelkroot;
  // Both separators are accepted on this platform, so a host path written
  // with a trailing slash is trimmed like a DOS path with a backslash.
  if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  return root;
}

std::string MailDirectory(const Configuration& config) {
  return config.mail_root + config.mailfile.str();
}

std::string ProgramDirectory(const Configuration& config) {
  return config.mail_root + config.program_part;
}

std::string ConfigurationFilePath(const Environment& env, std::string_view object_id_text) {
  if (env.mailer_cfg) return *env.mailer_cfg;
  return MailRoot(env) + "\\MAIL\\" + std::string(object_id_text) + "\\MAILER.CFG";
}

std::string SiteDefaultPath(const Environment& env) { return MailRoot(env) + "\\pelk\\default.cfg"; }

std::string NotifyOffPath(const Configuration& config) {
  return MailDirectory(config) + "\\notify.off";
}

std::string MailboxNameFor(std::string_view user) {
  if (user.size() > 8) return std::string(user.substr(0, 8)) + ".MSG";
  std::string name(user);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name + ".MSG";
}

}  // namespace pelk::config
