/*
 * Shows the add-on slots of a configuration as a boxed list and lets the user edit one slot at a
 * time in a form. EditAddOns loops: DrawList repaints from a working copy, and a key either moves
 * the highlight or opens RunForm on the highlighted slot's SlotFields. ApplySlotFields writes the
 * form back only when RunForm returns true. F10 or Esc puts back the screen saved on entry, and
 * only F10 copies the slots into the caller's configuration.
 */
#include "tools/setup/addon_manager.h"

#include <cstdio>

#include "platform/toolkit/key_codes.h"
#include "screen/status_line.h"

namespace pelk::setup {

namespace {

namespace k = toolkit;

constexpr int kLeft = 6;
constexpr int kRight = 75;
constexpr int kTop = 6;
// Lines start at column 8 (kLeft + 2), so 66 characters end at column 73, inside the right border
// at 75.
constexpr std::size_t kLineWidth = 66;
constexpr std::string_view kListKeys = " Enter: edit the slot   F10: keep the changes   Esc: leave without them ";

void DrawList(toolkit::Toolkit& tk, const screen::Palette& palette, const config::Configuration& config,
              int selected) {
  const screen::ColorPair box = palette.box;
  tk.DrawBox(kLeft, kTop, kRight, kTop + config::kAddOnSlots + 1, box.fg, box.bg, toolkit::BoxStyle::kDouble, true);
  tk.WriteCenteredBetween(kLeft, kRight, kTop, box.fg, box.bg, " Add-On Applications ");
  for (int n = 1; n <= config::kAddOnSlots; ++n) {
    // The selected slot is drawn in the status colours. n counts from 1, but `selected` counts
    // from 0.
    const screen::ColorPair c = n - 1 == selected ? palette.status : box;
    std::string line = SlotLine(n, config.add_ons[static_cast<std::size_t>(n - 1)]);
    // Padded or cut to one width, so a shorter line fully overwrites the old text in its row.
    line.resize(kLineWidth, ' ');
    tk.WriteAt(kLeft + 2, kTop + n, c.fg, c.bg, line);
  }
  screen::ShowStatus(tk, palette, kListKeys);
}

}  // namespace

std::vector<FormField> SlotFields(const config::AddOnEntry& slot) {
  return {
      {"Program", slot.file, {}},
      {"Description", slot.desc, {}},
      {"Parameters", slot.parm, {}},
      {"Colour switches", slot.comp == "Y" ? "Y" : "N", {"Y", "N"}},
      {"Hot key (232=Alt-F1)", std::to_string(slot.scan), {}, 5},
  };
}

void ApplySlotFields(config::AddOnEntry& slot, const std::vector<FormField>& fields) {
  slot.file = fields[0].value;
  slot.desc = fields[1].value;
  slot.parm = fields[2].value;
  slot.comp = fields[3].value;
  slot.scan = config::ParseInt16(fields[4].value);
}

std::string SlotLine(int n, const config::AddOnEntry& slot) {
  char number[8];
  // %2d right-aligns the number: slot 1 becomes " 1  " and slot 10 becomes "10  ".
  std::snprintf(number, sizeof number, "%2d  ", n);
  if (slot.file.empty()) return std::string(number) + "(free)";
  return std::string(number) + (slot.desc.empty() ? "(no description)" : slot.desc.str()) + "  -  " +
         slot.file.str();
}

bool EditAddOns(toolkit::Toolkit& tk, const SetupOptions& options, config::Configuration& config) {
  const screen::Palette& palette = SetupPalette(options, tk);
  DrawBanner(tk, palette, options, " Pelk - ADD-ON Manager ");
  const console::Screen covered = tk.CopyScreen();
  config::Configuration edited = config;
  int selected = 0;
  for (;;) {
    DrawList(tk, palette, edited, selected);
    const int key = tk.ReadKey();
    // Wraps around: Up from the first slot goes to the last one, and Down from the last goes to
    // the first.
    if (key == k::kUp) selected = (selected + config::kAddOnSlots - 1) % config::kAddOnSlots;
    if (key == k::kDown) selected = (selected + 1) % config::kAddOnSlots;
    if (key == k::kEnter) {
      config::AddOnEntry& slot = edited.add_ons[static_cast<std::size_t>(selected)];
      std::vector<FormField> fields = SlotFields(slot);
      // The form edits copies of the values; a cancelled form leaves the slot as it was.
      if (RunForm(tk, palette, "Slot " + std::to_string(selected + 1), fields)) ApplySlotFields(slot, fields);
    }
    if (key == k::kF10 || key == k::kEsc) {
      tk.PutBack(covered);
      if (key == k::kEsc) return false;
      // Only the add-on slots are copied back, so the caller's other configuration values stay as
      // they were.
      config.add_ons = edited.add_ons;
      return true;
    }
  }
}

}  // namespace pelk::setup
