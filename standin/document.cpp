#include "standin/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

std::string Reason() { return std::strerror(errno); }

// Closes a file descriptor on every way out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes it now; false if closing reported an error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write is to replace: the one a symbolic link leads to, so that
// the link stays a link.
std::string WriteTarget(const std::string& path) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Permissions for a file made anew: what the process's umask leaves of 0666.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

DocumentRead ReadDocument(const std::string& path) {
  // Non-blocking, so that opening a pipe does not wait for a writer.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return {DocumentRead::Status::Missing, "", ""};
    return {DocumentRead::Status::Failed, "", Reason()};
  }
  struct stat about;
  if (::fstat(file.Get(), &about) != 0)
    return {DocumentRead::Status::Failed, "", Reason()};
  if (S_ISDIR(about.st_mode))
    return {DocumentRead::Status::Failed, "", "it is a folder"};
  if (!S_ISREG(about.st_mode))
    return {DocumentRead::Status::Failed, "", "it is not a regular file"};

  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {DocumentRead::Status::Failed, "", Reason()};
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return {DocumentRead::Status::Read, std::move(bytes), ""};
}

bool WriteDocument(const std::string& path, const std::string& bytes,
                   std::string* error) {
  const std::string target = WriteTarget(path);
  const std::string folder = FolderOf(target);

  mode_t mode = NewFileMode();
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) {
      *error = target + " is a folder";
      return false;
    }
    // The rename below would replace a file that may not be written to, as
    // long as its folder may; the file's own permission decides.
    if (::access(target.c_str(), W_OK) != 0) {
      *error = target + ": " + Reason();
      return false;
    }
    mode = old.st_mode & 07777;
  }

  const std::size_t slash = target.rfind('/');
  std::string temporary = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) +
                          "." + target.substr(slash + 1) + ".saving-XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    *error = "no temporary file can be made in " + folder + ": " + Reason();
    return false;
  }
  bool written = WriteAll(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0 &&
                 ::fsync(file.Get()) == 0;
  if (!written) *error = temporary + ": " + Reason();
  if (!file.Close() && written) {
    *error = temporary + ": " + Reason();
    written = false;
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    *error = "renaming to " + target + ": " + Reason();
    written = false;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }

  // Makes the rename itself last; the file is whole either way.
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
  return true;
}

}  // namespace standin
