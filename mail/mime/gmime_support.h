#pragma once
// What every user of the GMime library inside this folder needs: the
// library started once, owners that release its objects and strings, and
// the parser options all decoding shares. Not part of the folder's
// interface: nothing outside mail/mime includes it.

#include <gmime/gmime.h>

#include <memory>
#include <string>
#include <string_view>

namespace pelk::mime::internal {

/// Starts GMime on first use; later calls do nothing.
void EnsureGMime();

/// Parser options for mail as it arrives: lenient about encoded words
/// inside words and quoted strings, and raw 8-bit header text read as
/// UTF-8 when it is valid, else as Windows-1252.
GMimeParserOptions* ParserOptions();

struct ObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct GFreer {
  void operator()(void* memory) const { g_free(memory); }
};
/// A string GMime hands over; empty for a null pointer.
std::string TakeGString(char* text);

/// A stream holding a copy of `bytes`.
GObjectPtr<GMimeStream> StreamOver(std::string_view bytes);

/// Parses `raw` as one message; null when GMime finds none.
GObjectPtr<GMimeMessage> ParseMessage(std::string_view raw);

}  // namespace pelk::mime::internal
