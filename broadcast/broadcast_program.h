#pragma once
// broadcast from start to end over a toolkit the caller provides (the
// terminal in `broadcast`, a headless console in tests).

#include <functional>

#include "broadcast/broadcast_options.h"
#include "broadcast/broadcast_paths.h"
#include "platform/dos/paths.h"
#include "platform/toolkit/toolkit.h"

namespace pelk::broadcast {

struct BroadcastRun {
  toolkit::Toolkit& tk;
  BroadcastOptions options;
  dos::EnvLookup env;  ///< PELKROOT (COMSPEC is the interpreter's business)
  /// The sender, asked once at start-up (asking takes a connection).
  std::function<BroadcastIdentity()> identity;
};

/// Start-up, the dialogue, the sending when confirmed, and the screen put
/// back as it was. Always 0, also after the missing-configuration box; a
/// file error ends the program with the run-time error instead.
int RunBroadcast(BroadcastRun& run);

}  // namespace pelk::broadcast
