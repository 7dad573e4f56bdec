// The editor commands of the wide stand-in hosts (interface 3 and far2l),
// written once over their editor model (standin/editor/wide_editor.h): each
// record checked, logged and served as both hosts serve it. A host hands in
// what differs: its command numbers and record types, and these members of
// its own (WideCommands is its friend):
//
//   editor_, problems_, undoDepth_         its editor, the problems found,
//                                          the depth of open undo groups
//   infoOverride_, stringOverrides_        what ECTL_GETINFO and
//                                          ECTL_GETSTRING report instead
//   Log(make), Refused(command), LineNumber(n)
//   static std::string Shown(const Text&)  a text as the call log shows it
//   CheckSize(name, stated, size)          (hosts whose records have a
//                                          StructSize) a wrong size is a problem
//   ClearInfo(EditorInfo&)                 fills the fields only this host
//                                          has, the rest left for the commands
//   HandOut(EditorGetString&, const Line&) the line's text, length and end
//   CheckSetText(const EditorSetString&)   what the host takes amiss in it
//   SetLine(Line&, Text, const Unit* end)  the line set, its end as the host
//                                          gives it
//   static constexpr bool kRedrawTakesNoRecord
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "standin/common/call_log.h"

namespace standin {

// The command numbers of a host's EditorControl; -1 for one it lacks.
struct EditorCommands {
  int getInfo, getString, setString, setPosition, redraw, realToTab, tabToReal, undoRedo;
  int undoBegin, undoEnd;
};

// What ECTL_GETINFO reports instead of the editor's cursor.
struct CursorOverride {
  std::intptr_t line, position, column;
};

template <class Host, EditorCommands kCommands, class EditorInfo, class EditorGetString,
          class EditorSetString, class EditorSetPosition, class EditorConvertPos,
          class EditorUndoRedo>
class WideCommands {
 public:
  // A host's EditorControl calls this, built [[gnu::flatten]] so that all
  // of it is one function, as a switch of its own would be: a module's
  // every line read costs the benchmarks' hosts no more than that.
  static std::intptr_t Serve(Host& host, int command, void* param) {
    if (command != kCommands.redraw && param == nullptr) {
      host.problems_.push_back("null record");
      return 0;
    }
    switch (command) {
      case kCommands.getInfo: return GetInfo(host, *static_cast<EditorInfo*>(param));
      case kCommands.getString: return GetString(host, *static_cast<EditorGetString*>(param));
      case kCommands.setString:
        return SetString(host, *static_cast<const EditorSetString*>(param));
      case kCommands.setPosition:
        return SetPosition(host, *static_cast<const EditorSetPosition*>(param));
      case kCommands.redraw: return Redraw(host, param);
      case kCommands.tabToReal:
        if (kCommands.tabToReal < 0) break;  // a host without it
        [[fallthrough]];
      case kCommands.realToTab:
        return Convert(host, command, *static_cast<EditorConvertPos*>(param));
      case kCommands.undoRedo: return UndoRedo(host, *static_cast<const EditorUndoRedo*>(param));
      default: break;
    }
    host.Log([&] { return "COMMAND " + std::to_string(command); });
    host.problems_.push_back("unknown editor command " + std::to_string(command));
    return 0;
  }

 private:
  using Editor = std::remove_reference_t<decltype(std::declval<Host&>().editor_)>;
  using Text = typename Editor::Text;

  template <class Record>
  static void CheckSize(Host& host, const char* name, const Record& record) {
    if constexpr (requires { record.StructSize; })
      host.CheckSize(name, record.StructSize, sizeof record);
  }

  static std::intptr_t GetInfo(Host& host, EditorInfo& info) {
    host.Log([] { return std::string("GETINFO"); });
    CheckSize(host, "EditorInfo", info);
    if (host.Refused(kCommands.getInfo)) return 0;
    const Editor& editor = host.editor_;
    host.ClearInfo(info);
    info.EditorID = 1;
    info.WindowSizeX = 80;
    info.WindowSizeY = 25;
    info.TotalLines = static_cast<decltype(info.TotalLines)>(editor.lines.size());
    info.CurLine = editor.cursorLine;
    info.CurPos = editor.cursorPosition;
    info.CurTabPos = editor.CursorColumn();
    if (const std::optional<CursorOverride>& o = host.infoOverride_) {
      info.CurLine = static_cast<decltype(info.CurLine)>(o->line);
      info.CurPos = static_cast<decltype(info.CurPos)>(o->position);
      info.CurTabPos = static_cast<decltype(info.CurTabPos)>(o->column);
    }
    info.BlockType = editor.blockType;
    info.TabSize = editor.tabSize;
    info.CodePage = 65001;
    return 1;
  }

  static std::intptr_t GetString(Host& host, EditorGetString& get) {
    host.Log([&] { return "GETSTRING " + std::to_string(get.StringNumber); });
    CheckSize(host, "EditorGetString", get);
    const auto line = host.LineNumber(get.StringNumber);
    if (line < 0 || host.Refused(kCommands.getString)) return 0;
    host.HandOut(get, host.editor_.lines[line]);
    for (const auto& o : host.stringOverrides_) {
      if (o.line != line) continue;
      get.StringLength = o.length;
      get.StringText = o.text;
      get.StringEOL = o.end;
    }
    // No selection, as the hosts report it.
    get.SelStart = -1;
    get.SelEnd = 0;
    return 1;
  }

  static std::intptr_t SetString(Host& host, const EditorSetString& set) {
    CheckSize(host, "EditorSetString", set);
    if (set.StringText == nullptr || set.StringLength < 0) {
      host.Log([&] { return "SETSTRING " + std::to_string(set.StringNumber); });
      host.problems_.push_back("SETSTRING without a text");
      return 0;
    }
    Text text(set.StringText, set.StringLength);
    const Text end = set.StringEOL != nullptr ? Text(set.StringEOL) : Units("<null>");
    host.Log([&] {
      return "SETSTRING " + std::to_string(set.StringNumber) + " \"" + Host::Shown(text) +
             "\" end \"" + Host::Shown(end) + "\"";
    });
    host.CheckSetText(set);
    const auto line = host.LineNumber(set.StringNumber);
    if (line < 0 || host.editor_.locked || host.Refused(kCommands.setString)) return 0;
    host.SetLine(host.editor_.lines[line], std::move(text), set.StringEOL);
    return 1;
  }

  static std::intptr_t SetPosition(Host& host, const EditorSetPosition& to) {
    CheckSize(host, "EditorSetPosition", to);
    host.Log([&] { return SetPositionEntry(to); });
    if (to.CurPos != -1 && to.CurTabPos != -1)
      host.problems_.push_back("SETPOSITION with both a position and a column");
    if (host.Refused(kCommands.setPosition)) return 0;
    // A locked editor moves the cursor all the same.
    Editor& editor = host.editor_;
    if (to.CurLine != -1 && host.LineNumber(to.CurLine) >= 0) editor.cursorLine = to.CurLine;
    if (to.CurPos != -1) editor.cursorPosition = to.CurPos;
    if (to.CurTabPos != -1) editor.cursorPosition = editor.PositionOf(editor.cursorLine, to.CurTabPos);
    editor.KeepCursorInText();
    return 1;
  }

  static std::intptr_t Redraw(Host& host, const void* param) {
    host.Log([] { return std::string("REDRAW"); });
    if (Host::kRedrawTakesNoRecord && param != nullptr)
      host.problems_.push_back("REDRAW with a record");
    if (host.undoDepth_ != 0) host.problems_.push_back("REDRAW inside an undo group");
    return 1;
  }

  static std::intptr_t Convert(Host& host, int command, EditorConvertPos& convert) {
    const bool toColumn = command == kCommands.realToTab;
    host.Log([&] { return ConvertEntry(toColumn, convert); });
    CheckSize(host, "EditorConvertPos", convert);
    const auto line = host.LineNumber(convert.StringNumber);
    if (line < 0 || host.Refused(command)) return 0;
    const Editor& editor = host.editor_;
    convert.DestPos = toColumn ? editor.ColumnOf(line, convert.SrcPos)
                               : editor.PositionOf(line, convert.SrcPos);
    return 1;
  }

  static std::intptr_t UndoRedo(Host& host, const EditorUndoRedo& undo) {
    CheckSize(host, "EditorUndoRedo", undo);
    const int which = undo.Command;
    host.Log([&] { return UndoEntry(which); });
    if (which == kCommands.undoBegin) ++host.undoDepth_;
    if (which == kCommands.undoEnd && --host.undoDepth_ < 0) {
      host.problems_.push_back("undo group ended without a begin");
      host.undoDepth_ = 0;
    }
    return 1;
  }

  // ASCII text in the host's units.
  static Text Units(const char* ascii) {
    Text text;
    for (; *ascii != '\0'; ++ascii) text += static_cast<typename Text::value_type>(*ascii);
    return text;
  }
};

}  // namespace standin
