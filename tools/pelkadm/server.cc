// pelkadm conns, sems, send, server and whoami.

#include <algorithm>
#include <charconv>
#include <iomanip>
#include <ostream>

#include "netware/identity.h"
#include "netware/shell_texts.h"
#include "platform/netware/state_file.h"
#include "platform/netware/text_codec.h"
#include "tools/pelkadm/commands.h"

namespace pelk::pelkadm {
namespace {

using netware::emu::ConnectionRecord;
using netware::emu::MessageQueues;

// Finds the volume from the environment and requires its server folder. Each failure is already
// reported through call.Fail, so a caller only has to turn nullopt into kExitFailure.
std::optional<Volume> UpVolume(const Invocation& call) {
  std::string error;
  std::optional<Volume> volume = FindVolume(call.env, error);
  if (!volume) {
    call.Fail(error);
    return std::nullopt;
  }
  if (!volume->server.IsUp()) {
    call.Fail("no server folder at " + volume->server.folder().string() + " (pelkadm init creates one)");
    return std::nullopt;
  }
  return volume;
}

// Accepts only a whole decimal number: "12" gives 12, while "", "12a", "+3" or a value too big for
// int give nullopt. Send then treats such text as a login name.
std::optional<int> ParseConnection(const std::string& text) {
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A code page 437 text for the terminal, control bytes shown as "?".
std::string Printable(std::string_view cp437) {
  // Copies the bytes, turns each control byte into '?' and only then converts from code page 437,
  // so control bytes are never handed to the conversion.
  std::string text(cp437);
  for (char& ch : text) {
    // The cast keeps bytes 0x80 and above, which are negative in a signed char, from counting as
    // control bytes, so they reach the conversion as letters.
    if (static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) ch = '?';
  }
  return netware::emu::Cp437ToUtf8(text);
}

int SendTo(const Invocation& call, Volume& volume, int number, const std::string& text) {
  // Maps the queue's answer to an exit code. Only kQueued prints to out and succeeds; a full queue
  // has its own message, and every other result fails with a general one.
  switch (volume.server.messages().Send(number, text)) {
    case MessageQueues::SendResult::kQueued:
      call.out << "pelkadm: sent to connection " << number << "\n";
      return kExitOk;
    case MessageQueues::SendResult::kQueueFull:
      return call.Fail("connection " + std::to_string(number) + " has too many messages waiting");
    default:
      return call.Fail("cannot queue the message for connection " + std::to_string(number));
  }
}

}  // namespace

int Conns(const Invocation& call) {
  if (!call.args.empty()) {
    call.err << "usage: pelkadm conns\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = UpVolume(call);
  if (!volume) return kExitFailure;
  std::vector<ConnectionRecord> records = volume->server.connections().List();
  // Starts at 5, the width of the LOGIN heading, and widens to the longest login name.
  size_t login_width = 5;
  for (const ConnectionRecord& record : records) login_width = std::max(login_width, record.login_name.size());
  call.out << std::left << "CONN  " << std::setw(login_width) << "LOGIN" << "  LOGIN TIME         NODE ADDRESS\n";
  for (const ConnectionRecord& record : records) {
    // A record with object ID 0 (nobody) gets a blank time. Otherwise the first five login-time
    // bytes are formatted with the full year.
    const std::string time =
        record.object_id == 0 ? "" : netware::LoginTimeTextFullYear(std::span(record.login_time).first<5>());
    // setw applies only to the next item, so each column sets its own width: the number
    // right-aligned in 4, then the rest left-aligned.
    call.out << std::setw(4) << std::right << record.number << std::left << "  " << std::setw(login_width)
             << record.login_name << "  " << std::setw(17) << time << "  " << netware::NodeAddressText(record.node)
             << "\n";
  }
  // A record kept locked cut the list short: say so rather than pass a
  // partial list off as the whole.
  if (std::string stuck = netware::emu::TakeStuckLock(); !stuck.empty()) return call.Fail(stuck);
  return kExitOk;
}

int Sems(const Invocation& call) {
  if (!call.args.empty()) {
    call.err << "usage: pelkadm sems\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = UpVolume(call);
  if (!volume) return kExitFailure;
  std::vector<netware::emu::SemaphoreState> states = volume->server.semaphores().List();
  // Sorted by name, so the listing does not depend on the order List returns.
  std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  size_t name_width = 4;
  // Measured on the printable form, the same text printed below, so the column fits what is
  // actually shown.
  for (const auto& state : states) name_width = std::max(name_width, Printable(state.name).size());
  call.out << std::left << std::setw(name_width) << "NAME" << "  VALUE  OPEN\n";
  for (const auto& state : states) {
    call.out << std::left << std::setw(name_width) << Printable(state.name) << "  " << std::right << std::setw(5)
             << state.value << "  " << std::setw(4) << state.open_count << "\n";
  }
  return kExitOk;
}

int Send(const Invocation& call) {
  if (call.args.size() != 2) {
    call.err << "usage: pelkadm send TARGET TEXT\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = UpVolume(call);
  if (!volume) return kExitFailure;
  const std::string& target = call.args[0];
  // Converted to code page 437 before the length check, so the limit counts the bytes that are
  // queued and not the UTF-8 bytes typed.
  std::string text = netware::emu::Utf8ToCp437(call.args[1]);
  // Too long is not an error: the text is cut, a warning goes to err, and the message is still
  // sent.
  if (text.size() > static_cast<size_t>(netware::emu::kMaxBroadcastMessage)) {
    call.err << "pelkadm: the message is cut to " << netware::emu::kMaxBroadcastMessage << " characters\n";
    text.resize(netware::emu::kMaxBroadcastMessage);
  }
  // A target that parses as a number is a connection; anything else is a login name.
  if (std::optional<int> number = ParseConnection(target)) {
    // Only a connection in use is sent to, so an unused number fails here instead of in the queue.
    if (!volume->server.connections().IsInUse(*number)) return call.Fail("no such connection: " + target);
    return SendTo(call, *volume, *number, text);
  }
  // The name is checked before the bindery is loaded, so bad text never reaches the lookup.
  if (std::string problem = netware::emu::LoginNameProblem(target); !problem.empty()) {
    return call.Fail("invalid login name \"" + target + "\": " + problem);
  }
  std::optional<netware::emu::Bindery> bindery = LoadCheckedBindery(*volume, call);
  if (!bindery) return kExitFailure;
  // Upper-cased the way useradd stores names, so "jdoe" matches JDOE.
  const std::string name = netware::emu::UpperAscii(target);
  if (!bindery->Find(name)) return call.Fail("no such user: " + name);
  int sent = 0, code = kExitOk;
  // Sends to every connection logged in under that name and keeps trying after one fails. `code`
  // keeps the largest exit code returned.
  for (const ConnectionRecord& record : volume->server.connections().List()) {
    if (record.login_name != name) continue;
    ++sent;
    code = std::max(code, SendTo(call, *volume, record.number, text));
  }
  // Checked before the not-logged-in case: a stuck lock may have cut the list short and hidden the
  // user's connection, so the lock is reported instead.
  if (std::string stuck = netware::emu::TakeStuckLock(); !stuck.empty()) return call.Fail(stuck);
  if (sent == 0) return call.Fail(name + " is not logged in");
  return code;
}

// With no argument it prints the stored name. With one argument it checks the name, stores it, and
// prints the name as read back.
int ServerName(const Invocation& call) {
  if (call.args.size() > 1) {
    call.err << "usage: pelkadm server [NAME]\n";
    return kExitUsage;
  }
  std::optional<Volume> volume = UpVolume(call);
  if (!volume) return kExitFailure;
  if (call.args.empty()) {
    call.out << volume->server.ServerName() << "\n";
    return kExitOk;
  }
  // The server name must pass the login-name check. The message states the rule and does not pass
  // on the checker's text.
  if (std::string problem = netware::emu::LoginNameProblem(call.args[0]); !problem.empty()) {
    return call.Fail("invalid server name \"" + call.args[0] + "\" (up to 47 letters, digits, - _ and .)");
  }
  std::string error;
  if (!volume->server.StoreServerName(call.args[0], error)) return call.Fail(error);
  // Read back after storing, so the printed name is the stored one.
  call.out << "pelkadm: the server is now " << volume->server.ServerName() << "\n";
  return kExitOk;
}

int WhoAmI(const Invocation& call) {
  if (!call.args.empty()) {
    call.err << "usage: pelkadm whoami\n";
    return kExitUsage;
  }
  // The identity is fetched by itself and not through the volume found from the environment, so no
  // volume check runs first.
  netware::NetWareIdentity identity = netware::FetchNetWareIdentity();
  // A connection number of 0 is taken to mean there is no connection at all.
  if (identity.connection_number == 0) return call.Fail("no connection: the server folder cannot be reached");
  call.out << "connection: " << identity.connection_number << "\n"
           << "login name: " << identity.login_name << "\n"
           << "object ID: " << identity.object_id_text << "\n"
           << "full name: " << Printable(identity.full_name) << "\n"
           << "server: " << identity.server_name << "\n"
           << "node address: " << identity.node_address_text << "\n"
           << "login time: " << identity.login_time_text << "\n";
  return kExitOk;
}

}  // namespace pelk::pelkadm
