#pragma once
// Fixed-width text fields. Every value of the configuration record has a
// width, and a longer value is cut when it is assigned, so no caller can
// store more than the field holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelk::config {

/// A text of at most W characters (code page 437 bytes). Assigning a longer
/// value keeps its first W characters.
template <std::size_t W>
class Text {
 public:
  static constexpr std::size_t kWidth = W;

  Text() = default;
  Text(std::string_view value) : value_(value.substr(0, W)) {}  // NOLINT: cut on assignment
  Text(const char* value) : Text(std::string_view(value)) {}    // NOLINT
  Text(const std::string& value) : Text(std::string_view(value)) {}  // NOLINT

  Text& operator=(std::string_view value) {
    // A fresh string, not assign(): GCC 12's optimiser warns falsely
    // (-Wrestrict) on assign() into a one-character field.
    value_ = std::string(value.substr(0, W));
    return *this;
  }
  Text& operator=(const char* value) { return *this = std::string_view(value); }
  Text& operator=(const std::string& value) { return *this = std::string_view(value); }

  const std::string& str() const { return value_; }
  operator const std::string&() const { return value_; }  // NOLINT
  std::string_view view() const { return value_; }

  bool empty() const { return value_.empty(); }
  std::size_t size() const { return value_.size(); }
  /// The first character, or '\0' for an empty text.
  char First() const { return value_.empty() ? '\0' : value_.front(); }

  friend bool operator==(const Text& a, std::string_view b) { return a.value_ == b; }

 private:
  std::string value_;
};

template <std::size_t A, std::size_t B>
bool operator==(const Text<A>& a, const Text<B>& b) {
  return a.view() == b.view();
}

/// The common width of a configuration text.
using LongText = Text<255>;
/// A one-character setting ("Y", "N", ...); empty when nothing was set.
using Flag = Text<1>;

}  // namespace pelk::config
