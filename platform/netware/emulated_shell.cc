/*
 * Carries out the workstation shell calls of one process over a FileServer folder. Most calls
 * first run Attach, which builds a login record from the bindery and the station settings. It then
 * reuses an inherited number held by the same user or takes a new one. Connection queries read
 * records through the connection table, and property reads look users up in the bindery. Broadcast
 * calls use the connection's record and message queue. Semaphores opened here live in a local
 * table whose handles are a slot index plus a tag. After a lock wait gives up, CheckStuck passes
 * the line to on_stuck when the caller needed that lock.
 */
#include "platform/netware/emulated_shell.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/netware/text_codec.h"

namespace pelk::netware::emu {
namespace {

constexpr uint8_t kReadPropertyValue = 0x3D;
constexpr uint8_t kNoSuchSegment = 0xEC;
constexpr std::string_view kIdentification = "IDENTIFICATION";
constexpr uint8_t kHighestBroadcastMode = 3;

void PutText(std::span<uint8_t> field, std::string_view text) {
  // The field is zero-filled and then gets at most its own size of text. A 5-byte text in a 3-byte
  // field keeps its first 3 bytes, with no terminating zero.
  std::fill(field.begin(), field.end(), 0);
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

// Reads the Read Property Value request; false when it is cut short.
struct PropertyRequest {
  uint16_t object_type = 0;
  std::string object_name;
  uint8_t segment = 0;
  std::string property_name;
};

// Layout as read: the function code, the object type (two bytes, high byte first), a name length
// and the name, a segment byte, a property-name length and the property name. Any part that runs
// past the end fails.
bool ParsePropertyRequest(std::span<const uint8_t> request, PropertyRequest& out) {
  size_t at = 0;
  // Returns the next count bytes and moves past them. When they run past the end it returns
  // nullopt and does not move.
  auto take = [&](size_t count) -> std::optional<std::string> {
    if (at + count > request.size()) return std::nullopt;
    std::string bytes(request.begin() + at, request.begin() + at + count);
    at += count;
    return bytes;
  };
  std::optional<std::string> head = take(4);
  if (!head || static_cast<uint8_t>((*head)[0]) != kReadPropertyValue) return false;
  out.object_type = static_cast<uint16_t>(static_cast<uint8_t>((*head)[1]) << 8 |
                                          static_cast<uint8_t>((*head)[2]));
  std::optional<std::string> name = take(static_cast<uint8_t>((*head)[3]));
  // Each later take runs only when the earlier one worked, so checking property alone covers all
  // three.
  std::optional<std::string> segment = name ? take(2) : std::nullopt;
  std::optional<std::string> property =
      segment ? take(static_cast<uint8_t>((*segment)[1])) : std::nullopt;
  if (!property) return false;
  // The object name is cut at its first zero byte, and the property name keeps all the bytes sent.
  out.object_name = name->substr(0, name->find('\0'));
  out.segment = static_cast<uint8_t>((*segment)[0]);
  out.property_name = *property;
  return true;
}

// The user's mail directory: MAIL/<object ID> beside the server folder.
std::filesystem::path MailDirectoryOf(const std::filesystem::path& server, uint32_t object_id) {
  // MAIL is looked for in the parent of the server folder, matching the name whatever its case. If
  // nothing matches, or listing fails (error set, loop skipped), the upper-case name is used. When
  // several spellings exist, the last one listed wins.
  const std::filesystem::path root = server.parent_path();
  std::filesystem::path mail = root / "MAIL";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    if (UpperAscii(entry.path().filename().string()) == "MAIL") mail = entry.path();
  }
  return mail / HexText(object_id);
}

std::string HostName() {
  char host[256] = {};
  // One byte is held back so the buffer stays zero-terminated. On failure the host is empty.
  return gethostname(host, sizeof host - 1) == 0 ? host : "";
}

}  // namespace

EmulatedShell::EmulatedShell(std::filesystem::path system_folder, StationSettings station)
    : server_(std::move(system_folder)), station_(std::move(station)) {}

ConnectionRecord EmulatedShell::LoginRecord() const {
  ConnectionRecord record;
  std::string error;
  std::optional<Bindery> bindery = server_.LoadBindery(error);
  const BinderyUser* user = nullptr;
  // An invalid station name, a bindery that fails to load and an unknown user all leave the record
  // logged out (ID 0, no name). The station still attaches.
  if (bindery && LoginNameProblem(station_.login_name).empty()) {
    user = bindery->Find(station_.login_name);
  }
  if (user && station_.verify_login &&
      access(MailDirectoryOf(server_.folder(), user->object_id).c_str(), R_OK | W_OK | X_OK) != 0) {
    user = nullptr;  // a name this Unix user has no right to
  }
  if (user) {
    record.login_name = user->login_name;
    record.object_id = user->object_id;
    record.object_type = user->object_type;
  }
  record.login_time = FileServer::ClockBytes();
  record.node = station_.node;
  record.pid = getpid();
  record.host = HostName();
  return record;
}

bool EmulatedShell::HeldBySameUser(int number, const ConnectionRecord& mine) const {
  std::optional<ConnectionRecord> held = server_.connections().Read(number);
  // Both name and ID must match, so a logged-out holder matches only another logged-out record.
  return held && held->login_name == mine.login_name && held->object_id == mine.object_id;
}

int EmulatedShell::Attach() {
  // attached_ is also set after a stuck table lock, so later calls return 0 without trying again.
  if (attached_) return number_;
  // A server that is down leaves attached_ unset, so a later call tries again.
  if (!server_.IsUp()) return 0;
  const int inherited = station_.inherited_connection;
  ConnectionRecord mine = LoginRecord();
  // PELK_CONNECTION is only a variable: a number held by somebody else
  // must not give this process that station's messages and identity.
  if (inherited != 0 && HeldBySameUser(inherited, mine)) {
    // The number is reused without a Held of its own: held_ stays empty, and the current holder's
    // lock keeps it in use.
    number_ = inherited;
  } else {
    std::optional<ConnectionTable::Held> held =
        server_.connections().Take(std::move(mine), inherited, &server_.messages());
    if (!held) {
      NoteAttachFailure(errno);
      return 0;
    }
    number_ = held->number;
    held_ = std::move(held);
    if (station_.export_connection) {
      // Overwrites any existing value, so child processes of this one see the number it holds.
      setenv(kConnectionVariable, std::to_string(number_).c_str(), 1);
    }
  }
  attached_ = true;
  return number_;
}

void EmulatedShell::NoteAttachFailure(int error) {
  // attached_ stays false here, so a later call tries again once a number may be free.
  if (error == EBUSY) {
    attach_problem_ = "the file server " + server_.ServerName() + " has no free connection (all " +
                      std::to_string(kMaxConnections) + " are in use)";
    return;
  }
  // A non-empty line means a lock wait gave up. An empty one means another failure, described by
  // strerror.
  attach_problem_ = TakeStuckLock();
  if (attach_problem_.empty()) {
    attach_problem_ = "cannot take a connection in " + (server_.folder() / "CONNECT").string() +
                      " (" + std::strerror(error) + ")";
  } else {
    // A lock nobody lets go of would hold up every later call as well.
    attached_ = true;
    if (station_.on_stuck) station_.on_stuck(attach_problem_);
  }
}

void EmulatedShell::CheckStuck(bool needed) {
  const std::string line = TakeStuckLock();
  if (!line.empty() && needed && station_.on_stuck) station_.on_stuck(line);
}

std::string EmulatedShell::ConnectionProblem() {
  return Attach() == 0 ? attach_problem_ : std::string();
}

uint8_t EmulatedShell::GetConnectionNumber() { return static_cast<uint8_t>(Attach()); }

uint8_t EmulatedShell::GetConnectionInformation(uint8_t connection, ConnectionInfoReply& reply) {
  reply.fill(0);
  Attach();
  if (connection == 0 || connection > kMaxConnections) return kBadStationNumber;
  std::optional<ConnectionRecord> record = server_.connections().Read(connection);
  // The stuck line is reported only when the lookup was of this shell's own number. For another
  // number it is taken but not handed to on_stuck.
  CheckStuck(connection == number_);
  // A free number and a logged-out record both give success with an all-zero reply.
  if (!record || record->object_id == 0) return kSuccess;  // nobody logged in there
  for (int i = 0; i < 4; ++i) {
    // The ID goes high byte first: 0x0A00001F is stored as 0A 00 00 1F.
    reply[kInfoObjectId + i] = static_cast<uint8_t>(record->object_id >> (24 - 8 * i));
  }
  reply[kInfoObjectType] = static_cast<uint8_t>(record->object_type >> 8);
  reply[kInfoObjectType + 1] = static_cast<uint8_t>(record->object_type);
  PutText(std::span(reply).subspan(kInfoObjectName, kMaxLoginName), record->login_name);
  std::copy(record->login_time.begin(), record->login_time.end(), reply.begin() + kInfoLoginTime);
  return kSuccess;
}

uint8_t EmulatedShell::GetFileServerInformation(ServerInfoReply& reply) {
  reply.fill(0);
  Attach();
  if (!server_.IsUp()) return kFailure;
  PutText(std::span(reply).first(kMaxServerName), server_.ServerName());
  return kSuccess;
}

StationRegisters EmulatedShell::GetPhysicalStationNumber() {
  Attach();
  const auto& node = station_.node;
  auto word = [&](int i) { return static_cast<uint16_t>(node[i] << 8 | node[i + 1]); };
  return {word(0), word(2), word(4)};
}

uint8_t EmulatedShell::ReadPropertyValue(std::span<const uint8_t> request, PropertyReply& reply) {
  reply.fill(0);
  Attach();
  PropertyRequest wanted;
  if (!ParsePropertyRequest(request, wanted)) return kFailure;
  std::string error;
  std::optional<Bindery> bindery = server_.LoadBindery(error);
  const BinderyUser* user = bindery ? bindery->Find(wanted.object_name) : nullptr;
  // A bindery that fails to load, an unknown name and a different object type all give no such
  // object.
  if (!user || user->object_type != wanted.object_type) return kNoSuchObject;
  // Only IDENTIFICATION, matched ignoring case, is served. A user without a full name has no such
  // property.
  if (UpperAscii(wanted.property_name) != kIdentification || !user->full_name) {
    return kNoSuchProperty;
  }
  // Only segment 1 is served. It holds the converted full name, cut to kPropertyValueSize.
  if (wanted.segment != 1) return kNoSuchSegment;
  PutText(std::span(reply).first(kPropertyValueSize), Utf8ToCp437(*user->full_name));
  return kSuccess;
}

uint8_t EmulatedShell::GetBroadcastMode() {
  if (Attach() == 0) return detached_mode_;
  std::optional<ConnectionRecord> record = server_.connections().Read(number_);
  CheckStuck(true);
  // detached_mode_ is the answer whenever the record cannot be read.
  return record ? record->broadcast_mode : detached_mode_;
}

void EmulatedShell::SetBroadcastMode(uint8_t mode) {
  if (mode > kHighestBroadcastMode) return;  // DL = 4 reads the mode; others are not modes
  // detached_mode_ is set first, so the mode is kept even without a connection or when the record
  // write fails.
  detached_mode_ = mode;
  if (Attach() != 0 && !server_.connections().SetBroadcastMode(number_, mode)) CheckStuck(true);
}

uint8_t EmulatedShell::GetBroadcastMessage(BroadcastReply& reply) {
  reply.fill(0);
  // Without a connection, success with length byte 0 means no message.
  if (Attach() == 0) return kSuccess;
  std::optional<std::string> message = server_.messages().Fetch(number_);
  if (!message) return kSuccess;
  // Byte 0 holds the length and the text follows. Longer messages are cut to kMaxBroadcastMessage.
  const size_t length = std::min<size_t>(message->size(), kMaxBroadcastMessage);
  reply[0] = static_cast<uint8_t>(length);
  std::copy_n(message->begin(), length, reply.begin() + 1);
  return kSuccess;
}

uint8_t EmulatedShell::GetFileServerDateAndTime(ServerClockReply& reply) {
  Attach();
  reply = FileServer::ClockBytes();
  return kSuccess;
}

uint8_t EmulatedShell::PurgeErasedFiles() {
  Attach();
  return kSuccess;  // a Linux file system keeps no salvageable files to purge
}

OpenSemaphoreReply EmulatedShell::OpenSemaphore(std::span<const uint8_t> name, uint8_t initial_value) {
  OpenSemaphoreReply reply;
  Attach();
  // name[0] is a length prefix. It must be 1 to kMaxSemaphoreName and fit in the span, so length 5
  // in a 5-byte span, which holds only 4 name bytes, is rejected.
  if (name.empty() || name[0] == 0 || name[0] > kMaxSemaphoreName || name[0] >= name.size()) {
    reply.al = kInvalidSemaphoreNameLength;
    return reply;
  }
  if (initial_value > 127) {
    reply.al = kInvalidSemaphoreValue;
    return reply;
  }
  const std::string text(name.begin() + 1, name.begin() + 1 + name[0]);
  std::optional<SemaphoreOpen> open =
      server_.IsUp() ? server_.semaphores().Open(text, initial_value) : std::nullopt;
  // A failed open may come from a stuck lock. A failure of either the open or Examine is reported
  // as out of memory.
  if (!open) CheckStuck(true);
  std::optional<SemaphoreState> state = open ? SemaphoreTable::Examine(*open) : std::nullopt;
  if (!state) {
    reply.al = kServerOutOfMemory;
    return reply;
  }
  // The first closed slot is reused before the table grows, which keeps CX values small.
  auto free_entry = std::find_if(opens_.begin(), opens_.end(), [](const OpenEntry& e) { return !e.open; });
  if (free_entry == opens_.end()) free_entry = opens_.insert(opens_.end(), OpenEntry{});
  // When next_tag_ wraps past 65535, 0 is skipped, so every tag handed out is nonzero.
  if (next_tag_ == 0) ++next_tag_;
  free_entry->tag = next_tag_++;
  free_entry->open = std::move(open);
  reply.al = kSuccess;
  // CX is the slot index + 1, so the first slot gives CX 1. DX is the tag, so an old handle to a
  // slot that was closed and reused fails FindOpen.
  reply.handle = {static_cast<uint16_t>(free_entry - opens_.begin() + 1), free_entry->tag};
  // The open count is capped at 255 to fit the 8-bit register.
  reply.bl = static_cast<uint8_t>(std::min(state->open_count, 255));
  return reply;
}

SemaphoreOpen* EmulatedShell::FindOpen(SemaphoreRegisters handle) {
  // A CX of 0 or beyond the table is rejected, as is a closed slot or a wrong tag.
  if (handle.cx == 0 || handle.cx > opens_.size()) return nullptr;
  OpenEntry& entry = opens_[handle.cx - 1];
  if (!entry.open || entry.tag != handle.dx) return nullptr;
  return &*entry.open;
}

ExamineSemaphoreReply EmulatedShell::ExamineSemaphore(SemaphoreRegisters handle) {
  ExamineSemaphoreReply reply;
  SemaphoreOpen* open = FindOpen(handle);
  if (!open) return reply;  // AL = invalid handle
  std::optional<SemaphoreState> state = SemaphoreTable::Examine(*open);
  if (!state) return reply;
  reply.al = kSuccess;
  reply.cl = static_cast<uint8_t>(state->value);
  reply.dl = static_cast<uint8_t>(std::min(state->open_count, 255));
  return reply;
}

uint8_t EmulatedShell::CloseSemaphore(SemaphoreRegisters handle) {
  if (!FindOpen(handle)) return kInvalidSemaphoreHandle;
  // Dropping the SemaphoreOpen leaves the slot free for reuse under a new tag.
  opens_[handle.cx - 1].open.reset();
  return kSuccess;
}

}  // namespace pelk::netware::emu
