// GMime keeps its settings in the library itself; starting it once per
// process and building the shared options once is all the state it needs.

#include "mail/mime/gmime_support.h"

#include <mutex>

namespace pelk::mime::internal {

namespace {

// Labels for raw 8-bit text that no charset names, tried in order.
const char* kFallbackCharsets[] = {"utf-8", "windows-1252", nullptr};

}  // namespace

void EnsureGMime() {
  static std::once_flag started;
  std::call_once(started, [] { g_mime_init(); });
}

GMimeParserOptions* ParserOptions() {
  static GMimeParserOptions* const options = [] {
    EnsureGMime();
    GMimeParserOptions* made = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_fallback_charsets(made, kFallbackCharsets);
    return made;
  }();
  return options;
}

std::string TakeGString(char* text) {
  std::unique_ptr<char, GFreer> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

GObjectPtr<GMimeStream> StreamOver(std::string_view bytes) {
  EnsureGMime();
  // A copy: the parts of a parsed message keep referring to this stream
  // after the caller's buffer may be gone.
  return GObjectPtr<GMimeStream>(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

GObjectPtr<GMimeMessage> ParseMessage(std::string_view raw) {
  GObjectPtr<GMimeStream> stream = StreamOver(raw);
  GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
  return GObjectPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), ParserOptions()));
}

}  // namespace pelk::mime::internal
