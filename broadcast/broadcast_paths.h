#pragma once
// Who is sending and where broadcast's files are: the mail identifier of
// broadcast's own connection call, and every path formed on the volume
// the other programs use (PELKROOT, else drive Z:).

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "netware/shell_services.h"
#include "platform/dos/result.h"

namespace pelk::broadcast {

/// The sender as broadcast's connection call finds it.
struct BroadcastIdentity {
  std::string login_name;       ///< empty when nobody is logged in
  std::string mail_identifier;  ///< the object ID text; empty likewise
};

/// The identity from the connection information: the object ID text with
/// every leading zero removed, and the login name, both only when the call
/// succeeded and named someone; empty otherwise.
BroadcastIdentity IdentityFrom(const netware::ConnectionInformation& info);

/// The user's files on the volume.
struct BroadcastPaths {
  /// PELKROOT less one trailing separator; "Z:" when PELKROOT is unset,
  /// so that the paths name the volume wherever the program was started.
  std::string volume;
  std::string mail_identifier;

  /// volume + "\MAIL\" + mail identifier.
  std::string MailDirectory() const;
  /// volume + "\mail\" + mail identifier + "\mailer.cfg", whole however
  /// long the volume's path is.
  std::string ConfigurationFile() const;
  /// The file a message is composed in: "$$JUNK$$.TXT" in the mail
  /// directory.
  std::string WorkingFile() const;

 private:
  /// The volume and `names` joined by "\", or by "/" on a host volume.
  std::string Under(std::initializer_list<std::string_view> names) const;
};

BroadcastPaths PathsFor(const config::Environment& env, std::string_view mail_identifier);

/// True when `path` names an existing file (not a folder).
bool IsFile(std::string_view path);

/// Stands in the user's mail directory, entered the way the mailer enters
/// it (the volume first, so that a path beginning with "\" names a place on
/// the volume), while the scope lasts; the directory the program was in
/// comes back at its end. The editor runs and SIGNATURE is found from
/// there, as in the mailer.
class InMailDirectory {
 public:
  InMailDirectory(const config::Environment& env, const BroadcastPaths& paths);
  ~InMailDirectory();
  InMailDirectory(const InMailDirectory&) = delete;
  InMailDirectory& operator=(const InMailDirectory&) = delete;

  /// kOk once inside; else why the directory could not be entered (the
  /// program then still stands where it was).
  dos::Status status() const { return status_; }

 private:
  std::string previous_;
  dos::Status status_;
};

/// The host file SIGNATURE names, found from the mail directory as the
/// mailer finds it; an empty SIGNATURE or one that cannot be found there
/// gives an empty path.
std::filesystem::path SignatureFile(std::string_view signature, const config::Environment& env,
                                    const BroadcastPaths& paths);

}  // namespace pelk::broadcast
