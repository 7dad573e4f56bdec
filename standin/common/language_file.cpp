/*
 * Turns a plugin's language or help file into messages or topics. The Read functions fetch the
 * whole file and hand it to the matching Parse function, which splits it into lines and needs the
 * language on the first. A failure at any step gives nothing, not a partial result. The parsers
 * skip no byte order mark, so text with one goes through WithoutUtf8Bom first.
 */
#include "standin/common/language_file.h"

#include <cstdio>
#include <sstream>

namespace standin {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The lines of a text, each without its LF or CRLF.
std::vector<std::string> SplitLines(const std::string& contents) {
  std::vector<std::string> lines;
  std::istringstream stream(contents);
  // A final line break adds no empty line: "a\r\nb\n" gives "a" and "b". Blank lines in between
  // are kept.
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The name of a ".Language=Name,Description" line.
std::optional<std::string> LanguageName(const std::string& line) {
  static const std::string kPrefix = ".Language=";
  if (!StartsWith(line, kPrefix)) return std::nullopt;
  const std::size_t comma = line.find(',', kPrefix.size());
  // The comma and a non-empty name are both required. In ".Language=English,Text" the comma is at
  // 17, so the 7 characters from 10 are returned.
  if (comma == std::string::npos || comma == kPrefix.size()) return std::nullopt;
  return line.substr(kPrefix.size(), comma - kPrefix.size());
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.append(chunk, got);
  // fread gives 0 both at the end of the file and on an error, so the stream is asked which it was
  // while it is still open.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::optional<LanguageFile> ParseLanguageFile(const std::string& contents) {
  const std::vector<std::string> lines = SplitLines(contents);
  if (lines.empty()) return std::nullopt;
  std::optional<std::string> language = LanguageName(lines[0]);
  if (!language) return std::nullopt;
  LanguageFile file{*language, {}};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || StartsWith(line, "//")) continue;
    // The length check keeps a lone quote from passing as both the opening and the closing one.
    if (line.size() < 2 || line.front() != '"' || line.back() != '"')
      return std::nullopt;
    // The index here is the message's number, so skipped lines take none.
    file.messages.push_back(line.substr(1, line.size() - 2));
  }
  return file;
}

std::optional<LanguageFile> ReadLanguageFile(const std::string& path) {
  std::optional<std::string> contents = ReadFileBytes(path);
  if (!contents) return std::nullopt;
  return ParseLanguageFile(*contents);
}

const HelpTopic* HelpFile::Find(const std::string& name) const {
  std::string target = name;
  // An alias is followed one step only, the last match wins, and it hides a topic of the same
  // name.
  for (const auto& alias : aliases)
    if (alias.first == name) target = alias.second;
  for (const HelpTopic& topic : topics)
    if (topic.name == target) return &topic;
  return nullptr;
}

std::optional<std::string> WithoutUtf8Bom(const std::string& bytes) {
  static const std::string kBom = "\xEF\xBB\xBF";
  if (!StartsWith(bytes, kBom)) return std::nullopt;
  return bytes.substr(kBom.size());
}

std::optional<HelpFile> ParseHelpFile(const std::string& contents) {
  const std::vector<std::string> lines = SplitLines(contents);
  if (lines.empty()) return std::nullopt;
  std::optional<std::string> language = LanguageName(lines[0]);
  if (!language) return std::nullopt;
  HelpFile file{*language, "", {}, {}};
  static const std::string kContents = ".PluginContents=";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, kContents)) {
      file.contentsTitle = line.substr(kContents.size());
    } else if (StartsWith(line, "@") && line.find('=') != std::string::npos) {
      // Aliases are tested before topics, as both start with '@'. "@A=B" has its '=' at 2 and
      // gives "A" and "B".
      const std::size_t equals = line.find('=');
      file.aliases.emplace_back(line.substr(1, equals - 1), line.substr(equals + 1));
    } else if (StartsWith(line, "@") && line.size() > 1) {
      // A topic: its name, then a "$ #Title#" line.
      if (i + 1 >= lines.size()) return std::nullopt;
      const std::string& titleLine = lines[++i];
      // The outermost '#'s bound the title, so it may hold more of them. "$ #Help#" has them at 2
      // and 7, giving 4 characters.
      const std::size_t open = titleLine.find('#');
      const std::size_t close = titleLine.rfind('#');
      if (!StartsWith(titleLine, "$") || open == std::string::npos ||
          close == open)
        return std::nullopt;
      file.topics.push_back(
          {line.substr(1), titleLine.substr(open + 1, close - open - 1), {}});
    } else if (!file.topics.empty()) {
      // Blank lines within a topic are kept as part of its text.
      file.topics.back().lines.push_back(line);
    } else if (!line.empty()) {
      return std::nullopt;  // text before the first topic
    }
  }
  return file;
}

std::optional<HelpFile> ReadHelpFile(const std::string& path) {
  std::optional<std::string> contents = ReadFileBytes(path);
  if (!contents) return std::nullopt;
  return ParseHelpFile(*contents);
}

}  // namespace standin
