#pragma once
// Human names of BIOS key words, as the key check tool and help texts show
// them ("F5", "Ctrl-Left", "Alt-X", "grey +").

#include <string>

#include "platform/console/event.h"

namespace pelk::console {

/// The name of the key that gives `key` on a PC with a US keyboard; empty
/// when the word is none a keyboard produces. Characters from 128 on are
/// named by their UTF-8 glyph.
std::string KeyName(KeyWord key);

}  // namespace pelk::console
