// The session's file: opening it, saving it (under its name or another),
// quitting with or without saving, and rescuing unsaved text.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "try/session.h"

namespace dentaro_try {
namespace {

// About this much recorded text at most is kept for undo.
constexpr std::size_t kHistoryBytes = 64 << 20;

// Whether an executable `program` is in a folder of $PATH.
bool OnPath(const std::string& program) {
  // Takes the folders of $PATH one by one, cutting each off the front. An empty entry means the
  // current folder, so "/bin::/usr/bin" tries "/bin", "." and "/usr/bin". Without a colon the
  // whole rest is the last folder, and the search ends after it.
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  for (std::string_view folders = path;;) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    if (folder.empty()) folder = ".";
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

}  // namespace

// options.codePage must hold a value here, as it is dereferenced unasked. module_ is given editor_
// and status_, which works because the class declares both before it: members are built in that
// order, whatever order is written here.
Session::Session(const Options& options, standin_far170::LoadedModule& module)
    : path_(options.file), editor_({}, options.tabSize), codePage_(*options.codePage),
      module_(module, editor_, status_) {}

// A missing file is no failure: editing starts and the first save makes it. Only a failed read
// returns false, and its reason goes to stderr, since the terminal is not taken over until Run.
// The module is started last, when the text, its saved state and the notices are in place.
bool Session::Open() {
  DocumentRead read = ReadDocument(path_);
  if (read.status == DocumentRead::Status::Failed) {
    std::fprintf(stderr, "dentaro-try: cannot open %s: %s\n", path_.c_str(), read.error.c_str());
    return false;
  }
  if (IsUtf8BeyondAscii(read.bytes)) status_.Tell(Utf8Notice());
  editor_.SetText(std::move(read.bytes));
  editor_.KeepHistory(kHistoryBytes);
  // Taken after SetText, so that the text just read counts as unmodified.
  savedState_ = editor_.State();
  if (read.status == DocumentRead::Status::Missing)
    status_.Tell("New file: it is made when you save it with F2.");
  stamp_ = read.stamp;
  leftovers_ = read.leftovers;
  for (const std::string& notice : read.notices) status_.Add(notice);
  module_.Start();
  return true;
}

std::string Session::Utf8Notice() const {
  std::string notice = "This file is UTF-8: its characters beyond ASCII show as " +
                       codePage_.Name() + " bytes, one byte a cell, and are saved as they "
                       "are. --codepage NAME shows another 8-bit code page";
  if (OnPath("far2l")) notice += "; far2l is here: scripts/run.sh without --try opens it there";
  return notice + ".";
}

// The size is taken now, but the text is read from the editor only when the pieces are asked for.
// The result must therefore be used before the text changes and while the session lives.
TextPieces Session::EditorText() const {
  return {editor_.TextSize(),
          [this](const TextPieces::Sink& sink) { return editor_.EachTextPiece(sink); }};
}

bool Session::Save() {
  // Any answer but y, Esc included, leaves the file alone. MayQuit and Shift+F10 then get false
  // and the editor stays open.
  if (ChangedOnDisk(path_, stamp_) &&
      status_.AskChoice(*terminal_,
                        path_ + " was changed on the disk since it was opened or saved.  "
                                "y = overwrite it, Esc = go back",
                        "y") != 'y') {
    status_.Tell("NOT saved: the file on the disk was left as it is.");
    return false;
  }
  const std::uint64_t state = editor_.State();
  const TextPieces bytes = EditorText();
  std::string error;
  WriteOutcome outcome;
  if (!WriteDocument(path_, bytes, &error, &outcome)) {
    status_.Tell("NOT saved: " + error + ". The text is kept; F2 tries again.");
    return false;
  }
  // Both are set only after the write succeeded; after a failure Modified still holds, so quitting
  // asks again. The new stamp keeps the next save from taking this one for a change made by
  // someone else.
  savedState_ = state;
  stamp_ = outcome.stamp;
  std::string saved = "Saved " + std::to_string(bytes.Size()) +
                      (bytes.Size() == 1 ? " byte" : " bytes") + " to " + path_ + ".";
  if (!outcome.inPlace.empty()) saved += " Written in place: " + outcome.inPlace + ".";
  status_.Tell(std::move(saved));
  return true;
}

void Session::SaveAs() {
  const std::optional<std::string> name = status_.Ask(*terminal_, "Save as:", path_);
  if (!name || name->empty()) return;
  // The same name is a plain save, with Save's own check for a changed file instead of the
  // question whether to overwrite an existing one.
  if (*name == path_) {
    Save();
    return;
  }
  // Another file: its own state on the disk is what a save must not
  // overwrite unasked.
  const FileStamp there = StampOf(*name);
  if (there.exists &&
      status_.AskChoice(*terminal_, *name + " exists.  y = overwrite it, Esc = go back", "y") !=
          'y') {
    status_.Tell("NOT saved: " + *name + " was left as it is.");
    return;
  }
  const std::string oldPath = path_;
  const FileStamp oldStamp = stamp_;
  // Save works on path_ and stamp_, so both are switched before the call and put back if it fails.
  // With the stamp just taken, Save asks a second time only if the file changed in the meantime.
  path_ = *name;
  stamp_ = there;
  if (!Save()) {
    path_ = oldPath;
    stamp_ = oldStamp;
  }
}

// Needs at least one entry in leftovers_, which Run checks. One file is named by itself; three
// read "3 files such as" and the first name.
void Session::OfferToRemoveLeftovers() {
  const std::string what = leftovers_.size() == 1
                               ? leftovers_[0]
                               : std::to_string(leftovers_.size()) + " files such as " + leftovers_[0];
  // Held over the question, so that what Open had to tell, such as the notice of a new file, can
  // be shown again after the answer.
  const std::string notices = status_.Message();
  if (status_.AskChoice(*terminal_,
                        "A save that was stopped midway left " + what +
                            " behind.  y = remove, n or Esc = keep",
                        "yn") != 'y') {
    status_.Tell(notices);
    return;
  }
  std::string error;
  status_.Tell(RemoveLeftovers(leftovers_, &error) ? "Removed. " + notices
                                                   : "NOT removed: " + error + ".");
}

// Asked for Esc and F10. The answer c, like Esc, falls to the default and goes back to editing.
bool Session::MayQuit() {
  if (!Modified()) return true;
  switch (status_.AskChoice(*terminal_,
                            "Save the changes before quitting?  y = save and quit, "
                            "n = quit without saving, Esc = go back",
                            "ync")) {
    case 'y': return Save();  // when not saved, the message says why; the text stays
    case 'n': return true;
    default: return false;
  }
}

// Gives 0 when nothing was unsaved, else 1, even when the rescue file was written. The message
// goes into farewell_, as the terminal is still taken over or already gone at this point.
int Session::Rescue() {
  if (!Modified()) return 0;
  std::string rescue;
  std::string error;
  if (WriteRescue(path_, EditorText(), &rescue, &error)) {
    farewell_ = "dentaro-try: stopped early; the unsaved text is in " + rescue;
  } else {
    farewell_ = "dentaro-try: stopped early, and the unsaved text could not be "
                "rescued: " + error;
  }
  return 1;
}

}  // namespace dentaro_try
