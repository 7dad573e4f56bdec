// A document file's bytes, read whole and written back whole, for an editor
// that must never lose what it holds: a write either replaces the file with
// all of the new bytes or leaves it as it was.
#pragma once

#include <string>

namespace standin {

struct DocumentRead {
  enum class Status {
    Read,     // `bytes` holds the file
    Missing,  // there is no such file yet; it is made on the first write
    Failed,   // it cannot be read: `error` says why
  };
  Status status;
  std::string bytes;
  std::string error;
};

// Reads the file at `path`. Only a regular file is read: a folder, a device
// or a pipe is refused rather than waited on.
DocumentRead ReadDocument(const std::string& path);

// Replaces the file at `path` (the file a symbolic link points to) with
// `bytes`, making it if missing. The bytes go to a temporary file in the same
// folder, which is flushed to the disk and then renamed over the file, so a
// crash at any moment leaves either the old or the new file, whole. The file
// keeps its permissions. False, with `error` saying why (naming the file or
// folder at fault), when that cannot be done; the file is then untouched and
// no temporary file is left.
bool WriteDocument(const std::string& path, const std::string& bytes,
                   std::string* error);

}  // namespace standin
