#pragma once
// The help file LAN_PELK.HLP: topics ("~B," + name ... "~E"), pages ("~P")
// and the lines of one page, with the words that are links ("^Topic") and
// highlighted words ("~word") found in them.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::mail {

/// The topic the help command opens.
inline constexpr std::string_view kHelpIndexTopic = "Help_Index";
/// A help line is shown up to this many characters; a topic name is kept
/// to 50; a page holds at most 23 lines.
inline constexpr std::size_t kHelpLineWidth = 78;
inline constexpr std::size_t kHelpTopicWidth = 50;
inline constexpr int kHelpMaxLines = 23;
inline constexpr std::string_view kNoInformation = "No information available for selected topic.";

struct HelpPage {
  std::vector<std::string> lines;  ///< the page's lines, each cut to 78
  int page_count = 1;              ///< pages of the topic ("~P" lines + 1)
  std::string index_topic;         ///< named by the file's first "~B" line
};

/// Reads page `page` (from 1) of the topic whose "~B," line begins with
/// `topic` (the first such line of the file), keeping at most `max_lines`
/// lines: once full, a further line replaces the last one. A page with no
/// lines is an empty line and kNoInformation. kFileNotFound and the like
/// when the file cannot be opened, kDiskRead when it cannot be read.
dos::Result<HelpPage> FindHelpPage(std::string_view help_file, std::string_view topic, int page,
                                   int max_lines);

/// A marked word of a page line: a link ("^Name") or a highlighted word
/// ("~word"). `column` is the marker's place in the line (from 0).
struct HelpWord {
  int line = 0;
  int column = 0;
  std::string shown;  ///< without the marker, every "_" a blank
  std::string topic;  ///< a link's topic: without the "^", "_" kept
};

/// The links of a page in reading order, and its highlighted words.
std::vector<HelpWord> HelpLinks(const std::vector<std::string>& lines);
std::vector<HelpWord> HelpHighlights(const std::vector<std::string>& lines);

}  // namespace pelk::mail
