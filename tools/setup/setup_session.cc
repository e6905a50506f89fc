/*
 * Holds the helpers the setup programs share: parsing the switches, choosing the palette, loading
 * and saving MAILER.CFG through the config library, and drawing the title row. Load and save turn
 * the library's file errors into one-line messages. When saving, ClearedLines compares the file as
 * loaded with the edited values, and each key the user emptied is written out explicitly.
 */
#include "tools/setup/setup_session.h"

#include <cctype>

namespace pelk::setup {

namespace {

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// Builds a message such as "<what> <path> (DOS error 5)" from the library's error fields.
std::string Problem(const config::FileError& error) {
  return error.what + " " + error.path + " (DOS error " + std::to_string(error.code) + ")";
}

}  // namespace

SetupOptions ParseSetupOptions(const std::vector<std::string>& args) {
  SetupOptions options;
  for (const std::string& arg : args) {
    // Switches are compared in upper case, so /c counts as /C. A later /C or /B overrides an
    // earlier one, and any other argument, /N and /W included, is ignored.
    const std::string upper = Upper(arg);
    if (upper == "/C") options.color = true;
    if (upper == "/B") options.color = false;
    if (upper == "/A") options.banner = false;
  }
  return options;
}

const screen::Palette& SetupPalette(const SetupOptions& options, const toolkit::Toolkit& tk) {
  // When no switch set the colour, the display's own report decides.
  return options.color.value_or(tk.ColorDisplay()) ? screen::kColorPalette : screen::kMonoPalette;
}

std::optional<std::string> LoadUserConfiguration(config::Configuration& config,
                                                 const config::Environment& env,
                                                 const config::UserIdentity& identity) {
  // Defaults are set first and the file is read over them, so any key missing from the file keeps
  // its default.
  if (auto error = config::SetConfigurationDefaults(config, env, identity, {})) return Problem(*error);
  if (auto error = config::LoadConfiguration(config, env)) return Problem(*error);
  return std::nullopt;
}

std::vector<std::string> ClearedLines(const config::Configuration& loaded, const config::Configuration& edited) {
  std::vector<std::string> lines;
  // A line is added only for a value that was non-empty when loaded and is empty now; a value
  // empty on both sides adds nothing.
  auto cleared = [&lines](std::string_view was, std::string_view now, std::string line) {
    if (!was.empty() && now.empty()) lines.push_back(std::move(line));
  };
  cleared(loaded.edit.view(), edited.edit.view(), "Editor:");
  cleared(loaded.view.view(), edited.view.view(), "Viewer:");
  cleared(loaded.signature.view(), edited.signature.view(), "Signature:");
  for (int n = 1; n <= config::kAddOnSlots; ++n) {
    const config::AddOnEntry& was = loaded.add_ons[static_cast<std::size_t>(n - 1)];
    const config::AddOnEntry& now = edited.add_ons[static_cast<std::size_t>(n - 1)];
    // Slot numbers run from 1, so add_ons[2] gives keys such as "ADD-ON: FILE 3".
    const std::string slot = " " + std::to_string(n);
    cleared(was.file.view(), now.file.view(), "ADD-ON: FILE" + slot);
    cleared(was.desc.view(), now.desc.view(), "ADD-ON: DESC" + slot);
    cleared(was.parm.view(), now.parm.view(), "ADD-ON: PARM" + slot);
    // COMP is a flag rather than a text: a slot that had Y and no longer has it gets an explicit N
    // line instead of an empty one.
    if (was.comp == "Y" && now.comp != "Y") lines.push_back("ADD-ON: COMP" + slot + " N");
  }
  return lines;
}

std::optional<std::string> SaveUserConfiguration(const config::Configuration& loaded,
                                                 const config::Configuration& edited,
                                                 const config::Environment& env, std::string_view today) {
  if (auto error = config::SaveConfiguration(edited, env, today, ClearedLines(loaded, edited))) {
    return Problem(*error);
  }
  return std::nullopt;
}

void DrawBanner(toolkit::Toolkit& tk, const screen::Palette& palette, const SetupOptions& options,
                std::string_view title) {
  if (!options.banner) return;
  // The whole of row 1, columns 1 to 80, is filled in the highlight colours before the title is
  // centred on it.
  tk.Fill(1, 1, 80, 1, palette.highlight.fg, palette.highlight.bg, ' ');
  tk.WriteCentered(1, palette.highlight.fg, palette.highlight.bg, title);
}

}  // namespace pelk::setup
