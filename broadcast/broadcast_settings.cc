/*
 * Reads the broadcast program's share of the mailer configuration into BroadcastSettings:
 * StartingSettings gives the start values, ApplyBroadcastLine is called once per line in file
 * order, and FinishBroadcastReading normalises the colour flag after the last line.
 * ReadBroadcastConfiguration runs that sequence over a file and turns an open or read failure into
 * a FileError. The kKeys table ties each accepted prefix to the member it overwrites.
 */
#include "broadcast/broadcast_settings.h"

#include <cctype>

#include "config/take_words.h"
#include "platform/dos/text_file.h"

namespace pelk::broadcast {

namespace {

// Both the raw line and each value taken from it are cut to this width.
constexpr std::size_t kValueWidth = 255;

struct Key {
  std::string_view prefix;
  int first_word;
  int word_count;
  std::string BroadcastSettings::*value;
};

// In the mailer's file the lines taken are "Hostname:", "Editor:",
// "Comments:", "Signature:", "Color:", "Realname:" and "Timezone:".
constexpr Key kKeys[] = {
    {"HOST", 2, 80, &BroadcastSettings::host},
    {"EDIT", 2, 80, &BroadcastSettings::edit},
    {"COMMENT", 2, 80, &BroadcastSettings::comment},
    {"SIGNATURE", 2, 80, &BroadcastSettings::signature},
    {"COLO", 2, 80, &BroadcastSettings::color},
    {"REALNAME", 2, 80, &BroadcastSettings::realname},
    {"TIMEZONE", 2, 5, &BroadcastSettings::timezone},
};

// Only the line's characters are upper-cased, so every prefix must be written in upper case. The
// match starts at column 0, which is why "  Hostname:" or ";Hostname:" sets nothing.
bool BeginsWithKey(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

BroadcastSettings StartingSettings(std::string_view login_name, bool color_mode) {
  BroadcastSettings settings;
  settings.user = std::string(login_name);
  settings.color = color_mode ? "Y" : "N";
  return settings;
}

void ApplyBroadcastLine(BroadcastSettings& settings, std::string_view line) {
  line = line.substr(0, kValueWidth);
  for (const Key& key : kKeys) {
    if (!BeginsWithKey(line, key.prefix)) continue;
    // Word 1 is the key word itself, so "editor" alone gives an empty value. Assigning rather than
    // appending lets a later line for the same key win.
    settings.*key.value = config::TakeWords(line, key.first_word, key.word_count).substr(0, kValueWidth);
  }
}

void FinishBroadcastReading(BroadcastSettings& settings) {
  if (settings.color != "N") settings.color = "Y";
}

std::optional<config::FileError> ReadBroadcastConfiguration(BroadcastSettings& settings,
                                                            std::string_view path) {
  auto fail = [path](int code) {
    return config::FileError{code, std::string(dos::ErrorText(code)), std::string(path)};
  };
  dos::Result<dos::TextReader> reader = dos::TextReader::Open(path);
  if (!reader) return fail(reader.error());
  while (std::optional<std::string> line = reader->ReadLine255()) {
    ApplyBroadcastLine(settings, *line);
  }
  // A read failure returns before FinishBroadcastReading, so the colour flag is then left as the
  // lines made it.
  if (!reader->status()) return fail(reader->status().error());
  FinishBroadcastReading(settings);
  return std::nullopt;
}

}  // namespace pelk::broadcast
