#pragma once
// The swap file: a copy of the text arena written while another program
// runs, when the user asked for swap mode 1. It holds the whole text, which
// may be someone's mail, so it is made only where no one else can write,
// under a name no one else can have made first, readable by the user
// alone, and it is removed on every way out of the editor: after the
// program, on a run-time error and on a signal.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "editor/config/config.h"
#include "platform/dos/paths.h"

namespace pelk::editor {

/// The variable with which a user asks for a swap mode: the mode (0 none,
/// 1 swap file, 2 EMS) and optionally the swap drive, a letter or "*" for
/// the current drive ("1", "1D", "1*").
inline constexpr std::string_view kSwapVariable = "PELK_DR_SWAP";

/// Takes the swap mode and drive from a value of kSwapVariable; a value of
/// another form changes nothing.
void ApplySwapSetting(Config& config, std::string_view value);

/// The editor's temporary file name with ".swp" for its extension
/// ("145933.qqq" gives "145933.swp").
std::string SwapFileName(std::string_view temp_name);

/// Where the swap file may go: the root of the swap drive ("*": the current
/// drive) when it is a folder this user owns and only this user can write;
/// else a private folder "pelk-dr-<uid>" (made with mode 0700, refused when
/// it is someone else's or others may use it) under $XDG_RUNTIME_DIR, else
/// under $TMPDIR or /tmp. nullopt when none of them will do.
std::optional<std::filesystem::path> SwapFolder(char swap_drive, const dos::EnvLookup& env);

/// One swap file at a time (a signal handler can know only one).
class SwapFile {
 public:
  SwapFile() = default;
  ~SwapFile() { Remove(); }
  SwapFile(const SwapFile&) = delete;
  SwapFile& operator=(const SwapFile&) = delete;

  /// Creates folder/name, never through a link and never over a file that
  /// is there, with mode 0600. From then on until Remove the file is
  /// removed also when the editor ends by a signal or a run-time error.
  bool Create(const std::filesystem::path& folder, std::string_view name);
  /// Writes `size` bytes; false (the file stays until Remove) on a failure.
  bool Write(const uint8_t* data, uint64_t size);
  /// Closes and deletes the file (once; nothing when there is none).
  void Remove();

  bool exists() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
  int cleanup_id_ = -1;
};

}  // namespace pelk::editor
