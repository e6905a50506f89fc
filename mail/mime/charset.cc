// The iconv loop and the choice of the set to convert from. A label comes
// from the message, so only plain names reach iconv_open: no "//" options,
// nothing that looks like a path.

#include "mail/mime/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <glib.h>

namespace pelk::mime {

namespace {

constexpr std::size_t kMaxLabel = 40;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kWindows1252 = "WINDOWS-1252";

// Labels that say nothing more than "some 8-bit text".
constexpr std::string_view kNoLabel[] = {"", "us-ascii", "ascii", "unknown-8bit", "x-unknown",
                                         "unknown", "default", "x-user-defined"};
// Labels whose text is taken as Windows-1252.
constexpr std::string_view kLatin1[] = {"iso-8859-1", "iso8859-1", "latin1", "l1",
                                        "iso_8859-1", "cp1252", "windows-1252"};
constexpr std::string_view kUtf8[] = {"utf-8", "utf8"};

std::string Normalise(std::string_view label) {
  std::string out;
  for (char ch : label) {
    if (ch == '"' || ch == '\'' || ch == ' ' || ch == '\t') continue;
    out.push_back(g_ascii_tolower(ch));
  }
  return out;
}

bool IsPlainName(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabel) return false;
  return std::all_of(label.begin(), label.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' ||
           ch == '.' || ch == ':';
  });
}

template <std::size_t N>
bool OneOf(const std::string& label, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), label) != std::end(names);
}

// Runs `cd` over all of `bytes`; a byte it cannot take becomes U+FFFD.
void Convert(iconv_t cd, std::string_view bytes, std::string* out) {
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char buffer[8192];
  while (in_left > 0) {
    char* put = buffer;
    std::size_t room = sizeof buffer;
    std::size_t done = ::iconv(cd, &in, &in_left, &put, &room);
    out->append(buffer, static_cast<std::size_t>(put - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end.
    out->append(kReplacement);
    ++in;
    --in_left;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

// An iconv descriptor to UTF-8 that closes itself.
class ToUtf8Converter {
 public:
  explicit ToUtf8Converter(std::string_view from)
      : cd_(::iconv_open("UTF-8", std::string(from).c_str())) {}
  ~ToUtf8Converter() {
    if (Ok()) ::iconv_close(cd_);
  }
  ToUtf8Converter(const ToUtf8Converter&) = delete;
  ToUtf8Converter& operator=(const ToUtf8Converter&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  void Run(std::string_view bytes, std::string* out) { Convert(cd_, bytes, out); }

 private:
  iconv_t cd_;
};

// Valid UTF-8 runs stay; every byte outside one is read as Windows-1252.
std::string RepairUtf8(std::string_view bytes) {
  std::string out;
  ToUtf8Converter windows(kWindows1252);
  while (!bytes.empty()) {
    std::size_t good = Utf8Prefix(bytes);
    out.append(bytes.substr(0, good));
    if (good == bytes.size()) break;
    if (windows.Ok()) {
      windows.Run(bytes.substr(good, 1), &out);
    } else {
      out.append(kReplacement);
    }
    bytes.remove_prefix(good + 1);
  }
  return out;
}

}  // namespace

std::size_t Utf8Prefix(std::string_view bytes) {
  std::size_t good = 0;
  for (;;) {
    const char* end = nullptr;
    std::string_view rest = bytes.substr(good);
    g_utf8_validate_len(rest.data(), rest.size(), &end);
    good += static_cast<std::size_t>(end - rest.data());
    // GLib stops at a NUL, which is valid UTF-8.
    if (good == bytes.size() || bytes[good] != '\0') return good;
    ++good;
  }
}

bool IsLatin1Label(std::string_view label) { return OneOf(Normalise(label), kLatin1); }

bool IsNoLabel(std::string_view label) { return OneOf(Normalise(label), kNoLabel); }

bool IsUtf8(std::string_view bytes) { return Utf8Prefix(bytes) == bytes.size(); }

std::string ValidUtf8(std::string_view bytes) {
  std::string valid;
  while (!bytes.empty()) {
    std::size_t good = Utf8Prefix(bytes);
    valid.append(bytes.substr(0, good));
    if (good == bytes.size()) break;
    valid.append(kReplacement);
    bytes.remove_prefix(good + 1);
  }
  return valid;
}

std::string ToUtf8(std::string_view bytes, std::string_view label) {
  const std::string name = Normalise(label);
  if (OneOf(name, kUtf8)) return RepairUtf8(bytes);
  const bool latin1 = IsLatin1Label(name);
  if (!latin1 && !IsNoLabel(name) && IsPlainName(name)) {
    ToUtf8Converter labelled(name);
    std::string out;
    if (labelled.Ok()) {
      labelled.Run(bytes, &out);
      return out;
    }
  }
  // No label, an unknown one, or Latin-1.
  if (!latin1 && IsUtf8(bytes)) return std::string(bytes);
  ToUtf8Converter windows(kWindows1252);
  if (!windows.Ok()) return RepairUtf8(bytes);
  std::string out;
  windows.Run(bytes, &out);
  return out;
}

}  // namespace pelk::mime
