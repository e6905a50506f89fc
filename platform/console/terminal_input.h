#pragma once
// A look at the raw input of the terminal backend, for the key check tool
// (pelk-keys), which shows users the bytes their terminal sends.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/console/key_decoder.h"

namespace pelk::console {

/// How the terminal reports keys: as it always did (Ctrl-Enter is Enter),
/// or with every key's modifiers through a keyboard protocol the program
/// asked for: xterm's modifyOtherKeys (level 2, which tmux passes on with
/// `extended-keys`) or the kitty keyboard protocol.
enum class KeyboardProtocol : uint8_t { kLegacy, kModifyOtherKeys, kKitty };

/// The protocol the open terminal backend asked for (kLegacy when none is
/// open). The terminal may still ignore modifyOtherKeys (tmux without
/// `extended-keys`); the kitty protocol was confirmed by the terminal.
KeyboardProtocol CurrentKeyboardProtocol();

/// "legacy keys", "xterm modifyOtherKeys", "kitty keyboard protocol".
std::string_view KeyboardProtocolName(KeyboardProtocol protocol);

/// Calls `observer` with every piece of input the terminal backend decodes,
/// in order, before Poll filters it: keys, mouse reports, and sequences
/// that mean no key (whose `event` is empty). An empty function removes it.
void SetTerminalInputObserver(std::function<void(const DecodedInput&)> observer);

}  // namespace pelk::console
