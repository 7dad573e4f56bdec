// The host's plugin text files: language files (.lng), which hold the
// messages by number, and help files (.hlf), which hold the help topics.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct LanguageFile {
  std::string language;  // the first name of the .Language= line
  std::vector<std::string> messages;
};

// Parses a language file: a ".Language=Name,Description" line first, then one
// double-quoted message per line; blank lines and lines starting with "//"
// are skipped. Nothing when the file cannot be read or breaks that form.
std::optional<LanguageFile> ReadLanguageFile(const std::string& path);
std::optional<LanguageFile> ParseLanguageFile(const std::string& contents);

struct HelpTopic {
  std::string name;   // after the '@'
  std::string title;  // between the '#'s of the "$ #Title#" line
  std::vector<std::string> lines;
};

struct HelpFile {
  std::string language;
  std::string contentsTitle;  // the .PluginContents= text
  std::vector<HelpTopic> topics;
  // "@Name=Topic" lines: another name for a topic.
  std::vector<std::pair<std::string, std::string>> aliases;

  // The topic of that name, or of the topic an alias names.
  const HelpTopic* Find(const std::string& name) const;
};

// Parses a help file: ".Language=" and ".PluginContents=" lines, aliases,
// then topics, each an "@Name" line followed by a "$ #Title#" line and its
// text.
std::optional<HelpFile> ReadHelpFile(const std::string& path);
std::optional<HelpFile> ParseHelpFile(const std::string& contents);

// The text after a leading UTF-8 byte order mark, as the interface-3 host's
// files begin; nothing when the text does not begin with one.
std::optional<std::string> WithoutUtf8Bom(const std::string& bytes);

// The whole file as bytes; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

}  // namespace standin
