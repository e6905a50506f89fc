#pragma once
// A look at the raw input of the terminal backend, for the key check tool
// (pelk-keys), which shows users the bytes their terminal sends.

#include <functional>

#include "platform/console/key_decoder.h"

namespace pelk::console {

/// Calls `observer` with every piece of input the terminal backend decodes,
/// in order, before Poll filters it: keys, mouse reports, and sequences
/// that mean no key (whose `event` is empty). An empty function removes it.
void SetTerminalInputObserver(std::function<void(const DecodedInput&)> observer);

}  // namespace pelk::console
