/*
 * Lets the user edit the forwarding address kept in redirect.dat through a one-field box.
 * EditRedirect resolves the DOS path to a host path and reads the file's first line along with its
 * line-end style. It offers that address for editing and normalises the typed text with
 * RedirectAddress. Store then removes the file for an empty address or writes a replacement,
 * keeping the old permissions and line end. Every file error ends the program through
 * dos::RuntimeError.
 */
#include "mail/launchers/redirect.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/dos/files.h"
#include "platform/dos/replacement_file.h"
#include "platform/dos/runtime_error.h"
#include "platform/netware/text_codec.h"
#include "screen/read_line.h"

namespace pelk::mail {

namespace {

constexpr int kSlot = 1;
constexpr int kLeft = 10;
constexpr int kRight = 70;
constexpr int kLabelCol = 12;
constexpr int kFieldCol = 29;
constexpr int kFieldWidth = 40;
constexpr std::string_view kTitle = " Mail Redirector ";
constexpr std::string_view kLabel = "Mailbox address:";
constexpr std::string_view kRedirected = "Edit or Delete the address shown above";
constexpr std::string_view kNotRedirected = "Currently your mail is not being redirected";

// A 25-row screen puts the box top at row 9; any other row count puts it at row 20.
int BoxTop(int rows) { return rows == 25 ? 9 : 20; }

std::filesystem::path HostPath(const std::string& dos_path) {
  auto host = dos::ResolvePath(dos_path);
  if (!host) dos::RuntimeError(host.error(), dos_path);
  return *host;
}

struct RedirectFile {
  bool exists = false;
  bool lf_only = false;  // its line ends in LF alone: a rewrite keeps that
  std::string address;   // its first line, code page 437
};

RedirectFile ReadRedirect(const std::filesystem::path& path) {
  RedirectFile file;
  std::error_code ignored;
  // A missing file leaves exists and lf_only false and the address empty. A first save therefore
  // writes CR LF.
  if (!std::filesystem::exists(path, ignored)) return file;
  std::ifstream in(path, std::ios::binary);
  if (!in) dos::RuntimeError(dos::kAccessDenied, "Cannot read", path.string());
  std::string line;
  std::getline(in, line);
  file.exists = true;
  file.lf_only = !in.eof() && (line.empty() || line.back() != '\r');
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The text is cut at the first 0x1A byte, if any, then converted from UTF-8 to code page 437 for
  // the field.
  file.address = netware::emu::Utf8ToCp437(line.substr(0, line.find('\x1A')));
  return file;
}

// The new content goes into a file of a random name beside the old one,
// which it replaces once on disk, and only while it is the file made
// (dos::ReplacementFile): a stop at any moment leaves one of them.
void WriteRedirect(const std::filesystem::path& path, const std::string& line, mode_t mode) {
  dos::ReplacementFile copy;
  if (int error = copy.Create(path)) {
    dos::RuntimeError(dos::DosErrorFromErrno(error), "Cannot create", path.string());
  }
  // errno is read at once on a failed write, before Commit or anything else can change it.
  int error = dos::WriteAllAt(copy.fd(), line, 0) ? 0 : errno;
  if (error == 0) error = copy.Commit(mode);
  if (error != 0) {
    dos::RuntimeError(dos::DosErrorFromErrno(error, dos::ErrnoContext::kWriting), "Cannot write", path.string());
  }
}

void Store(const std::filesystem::path& path, const RedirectFile& old, const std::string& address) {
  if (address.empty()) {
    // ENOENT is tolerated, because a file removed between the read and this erase is already in
    // the wanted state.
    if (old.exists && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
      dos::RuntimeError(dos::DosErrorFromErrno(errno), "Cannot erase", path.string());
    }
    return;
  }
  struct stat st {};
  // An existing file keeps its permission bits; the 07777 mask drops the file-type bits. A new
  // file gets 0600.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
  // The address is converted back to UTF-8 and ended with the line end the old file used.
  WriteRedirect(path, netware::emu::Cp437ToUtf8(address) + (old.lf_only ? "\n" : "\r\n"), mode);
}

void DrawBox(CommandContext& ctx, int r, bool redirected) {
  toolkit::Toolkit& tk = ctx.tk;
  const screen::ColorPair box = ctx.palette.box;
  // The area is darkened before the box is drawn over it. Spanning 12..71 and r+1..r+7, it stays
  // visible only as a column right of the box and a row below it.
  tk.Recolor(kLabelCol, r + 1, kRight + 1, r + 7, screen::kDarkGray, screen::kBlack);
  tk.DrawBox(kLeft, r, kRight, r + 6, box.fg, box.bg, toolkit::BoxStyle::kSingle, true);
  tk.WriteCenteredBetween(kLeft, kRight, r, box.fg, box.bg, kTitle);
  tk.WriteAt(kLabelCol, r + 2, box.fg, box.bg, kLabel);
  tk.WriteCenteredBetween(kLeft, kRight, r + 4, box.fg, box.bg, redirected ? kRedirected : kNotRedirected);
}

}  // namespace

std::string RedirectFilePath(const config::Configuration& config) {
  return config::MailDirectory(config) + "\\redirect.dat";
}

std::string RedirectAddress(std::string_view typed, std::string_view host) {
  std::size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Both ends are trimmed. For "  bob  ", first is 2 and the last non-blank is at 4, so the length
  // is 3 and the result is "bob".
  std::string address(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
  // Any "@" counts, wherever it stands, so such an address is stored as typed.
  if (address.find('@') == std::string::npos) address += "@" + std::string(host);
  return address;
}

void EditRedirect(CommandContext& ctx) {
  ModalScope modal(ctx);
  toolkit::Toolkit& tk = ctx.tk;
  (void)tk.SaveScreen(kSlot);
  const std::filesystem::path path = HostPath(RedirectFilePath(ctx.config));
  const RedirectFile old = ReadRedirect(path);
  const int r = BoxTop(ctx.rows);
  // The message line depends on whether the file held a non-empty address.
  DrawBox(ctx, r, !old.address.empty());
  std::string typed = old.address;
  tk.CursorOn();
  screen::ReadLine(tk, kFieldCol, r + 2, kFieldWidth, screen::kReadLineLimit, ctx.palette.status.fg,
                   ctx.palette.status.bg, typed);
  tk.CursorOff();
  // Store runs whatever key ended the field. So Esc after clearing the field removes the file.
  Store(path, old, RedirectAddress(typed, ctx.config.host.view()));
  (void)tk.RestoreScreen(kSlot);
  (void)tk.FreeScreen(kSlot);
}

}  // namespace pelk::mail
