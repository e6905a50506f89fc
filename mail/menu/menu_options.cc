// The monitor type and the notify marker, as the main menu sets them.

#include "mail/menu/menu_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/result.h"
#include "platform/dos/runtime_error.h"

namespace pelk::mail {

namespace {

constexpr mode_t kMarkerMode = 0600;

// An existing notify.off already says "never", whatever it holds, so it is
// left as it is rather than emptied through whatever the name points at.
void CreateMarker(const std::string& dos_path) {
  auto host = dos::ResolvePath(dos_path);
  if (!host) dos::RuntimeError(host.error(), "Cannot create", dos_path);
  int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kMarkerMode);
  if (fd < 0 && errno == EEXIST) return;
  if (fd < 0) dos::RuntimeError(dos::DosErrorFromErrno(errno), "Cannot create", dos_path);
  ::close(fd);
}

void RemoveMarker(const std::string& dos_path) {
  if (!dos::Exists(dos_path)) return;
  if (dos::Status removed = dos::Remove(dos_path); !removed) {
    dos::RuntimeError(removed.error(), "Cannot erase", dos_path);
  }
}

}  // namespace

void SelectMonitor(config::Configuration& config, const config::Environment& env, char color,
                   std::string_view today) {
  config.color = std::string(1, color);
  if (auto error = config::SaveConfiguration(config, env, today)) {
    dos::RuntimeError(error->code, error->what, error->path);
  }
}

void SetNotify(config::Configuration& config, bool notify) {
  const std::string path = config::NotifyOffPath(config);
  if (notify) {
    RemoveMarker(path);
  } else {
    CreateMarker(path);
  }
  config.notify = notify;
}

}  // namespace pelk::mail
