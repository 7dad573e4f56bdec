// Another process holding the stand-in registry's write lock, as a program
// with the database open in a writing transaction would (Linux only).
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testing_registry {

class HeldWriteLock {
 public:
  // Starts a process that opens the database at `path`, begins an exclusive
  // transaction and changes a row in it, and returns once that is done.
  // The process lets go when this object goes, or after `seconds` in any
  // case. The database must exist and hold a value.
  explicit HeldWriteLock(const std::string& path, unsigned seconds = 30) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::alarm(seconds);
      sqlite3* db = nullptr;
      const bool held =
          sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE key_values SET data = data;", nullptr,
                       nullptr, nullptr) == SQLITE_OK;
      const char answer = held ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {
      }
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 'n';
    held_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~HeldWriteLock() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  HeldWriteLock(const HeldWriteLock&) = delete;
  HeldWriteLock& operator=(const HeldWriteLock&) = delete;

  // Whether the lock was taken; false if the database could not be opened or
  // written.
  bool Held() const { return held_; }
  // Whether the process still holds it.
  bool StillHeld() const { return held_ && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace testing_registry
