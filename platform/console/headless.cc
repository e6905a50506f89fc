#include "platform/console/headless.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace pelk::console {

namespace {

// US keyboard scan codes for the printable ASCII characters 0x20-0x7E.
constexpr uint8_t kUsScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

}  // namespace

uint8_t UsScanCode(char ch) {
  if (ch < 0x20 || ch > 0x7E) return 0;
  return kUsScan[ch - 0x20];
}

HeadlessBackend& HeadlessBackend::Type(std::string_view text) {
  for (char ch : text) Key(UsScanCode(ch), static_cast<uint8_t>(ch));
  return *this;
}

void HeadlessBackend::Resume() {
  suspended_ = false;
  if (!away_size_) return;
  size_ = *away_size_;
  away_size_.reset();
  script_.push_front(size_);
}

HeadlessBackend& HeadlessBackend::Resize(Size size) {
  script_.push_back(size);
  return *this;
}

void HeadlessBackend::Present(const Screen& screen) {
  ++presents_;
  Screen shown = shown_;
  if (shown.Cols() != screen.Cols() || shown.Rows() != screen.Rows()) {
    shown.Resize(screen.Cols(), screen.Rows());
  }
  // Like a terminal, keep whatever was there for cells never written.
  for (int r = 0; r < screen.Rows(); ++r) {
    for (int c = 0; c < screen.Cols(); ++c) {
      if (screen.Written(c, r)) shown.Put(c, r, screen.Get(c, r));
    }
  }
  shown.cursor() = screen.cursor();
  shown_ = std::move(shown);
}

std::optional<Event> HeadlessBackend::Poll(std::chrono::milliseconds timeout) {
  while (!script_.empty() && std::holds_alternative<Snap>(script_.front())) {
    snapshots_.push_back(shown_);
    script_.pop_front();
  }
  // A look that does not wait finds nothing in an empty script; only a
  // wait for a key the script does not have is the script's end.
  if (script_.empty() && timeout.count() == 0) return std::nullopt;
  if (script_.empty()) throw ScriptExhausted();
  Step& step = script_.front();
  if (auto* pause = std::get_if<Pause>(&step)) {
    auto spent = std::min(pause->length, timeout);
    elapsed_ += spent;
    pause->length -= spent;
    if (pause->length.count() <= 0) script_.pop_front();
    return std::nullopt;
  }
  if (auto* raise = std::get_if<Raise>(&step)) {
    const int signal = raise->signal;
    script_.pop_front();
    if (!defer_end_) std::raise(signal);
    if (end_signal_ == 0) end_signal_ = signal;
    return std::nullopt;
  }
  if (auto* size = std::get_if<Size>(&step)) {
    size_ = *size;
    script_.pop_front();
    return Event(ResizeEvent{size_.cols, size_.rows});
  }
  Event event = std::get<Event>(step);
  script_.pop_front();
  return event;
}

}  // namespace pelk::console
