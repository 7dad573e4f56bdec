#include "standin/registry/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>


namespace standin_registry {
namespace {

// How long a call waits for the write lock that another connection holds.
// A write holds it for one short transaction (milliseconds, tens with a slow
// disk); a minute is far beyond that even with a hundred processes in the
// queue, and still ends a wait on a lock that someone keeps open by hand.
// Reads take no lock that a writer holds (the WAL journal), so they do not
// wait on one.
constexpr int kBusyMilliseconds = 60000;

// The result code for an SQLite failure.
LONG CodeOf(int result) {
  switch (result & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_NOMEM:
      return ERROR_OUTOFMEMORY;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ERROR_BADDB;
    default:  // busy past the timeout, read-only, cannot open, I/O
      return ERROR_ACCESS_DENIED;
  }
}

// One prepared statement, finalized on every way out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { result_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Text(std::string_view text) {
    if (result_ == SQLITE_OK)
      result_ = sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Blob(const BYTE* data, DWORD size) {
    if (result_ != SQLITE_OK) return *this;
    // A null pointer would bind NULL rather than an empty blob.
    result_ = size == 0 ? sqlite3_bind_zeroblob(stmt_, ++bound_, 0)
                        : sqlite3_bind_blob64(stmt_, ++bound_, data, size, SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Number(std::int64_t number) {
    if (result_ == SQLITE_OK) result_ = sqlite3_bind_int64(stmt_, ++bound_, number);
    return *this;
  }

  // Steps once: SQLITE_ROW, SQLITE_DONE or a failure.
  int Step() {
    if (result_ != SQLITE_OK) return result_;
    return sqlite3_step(stmt_);
  }
  // Runs a statement that gives no rows.
  LONG Run() {
    const int result = Step();
    return result == SQLITE_DONE ? ERROR_SUCCESS : CodeOf(result);
  }

  std::int64_t ColumnNumber(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string ColumnText(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                           : std::string();
  }
  std::vector<BYTE> ColumnBlob(int column) {
    const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
    return data != nullptr ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int result_;
  int bound_ = 0;
};

std::string Variable(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? text : "";
}

// The folder the default files live in; empty if no variable names one.
std::string DefaultFolder() {
  if (const std::string config = Variable("XDG_CONFIG_HOME"); !config.empty())
    return config + "/dentaro";
  if (const std::string home = Variable("HOME"); !home.empty()) return home + "/.config/dentaro";
  return {};
}

// Creates Folder and the folders above it, as far as they are missing.
// Failures are left for the caller to meet when it uses the folder.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(folder.c_str(), 0700);
}

std::uint32_t BigEndian(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// What the file at Path is, judged without SQLite: the file SQLite is to
// open (a symbolic link's target) into Resolved, what it is into About, and
// whether it may be written. A missing file is made, empty and private.
LONG CheckFile(const std::string& path, std::string& resolved, struct stat& about,
                bool& writable) {
  resolved = path;
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) return ERROR_ACCESS_DENIED;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash != 0) MakeFolders(path.substr(0, slash));
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
      ::close(made);
    } else if (errno != EEXIST) {  // another process may just have made it
      return ERROR_ACCESS_DENIED;
    }
  }
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char target[PATH_MAX];
    if (::realpath(path.c_str(), target) == nullptr) return ERROR_ACCESS_DENIED;  // leads nowhere
    resolved = target;
  }

  // Non-blocking, so that a pipe put there in the meantime is not waited on.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ERROR_ACCESS_DENIED;
  unsigned char header[100];
  ssize_t got = 0;
  const bool regular = ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode);
  if (regular) got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (!regular) return ERROR_ACCESS_DENIED;

  // Empty: a database yet to be set up. Else the header must be SQLite's and
  // the application id, if any, this registry's.
  if (got != 0) {
    if (got != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0)
      return ERROR_BADDB;
    const std::uint32_t application = BigEndian(header + 68);
    if (application != 0 && application != kApplicationId) return ERROR_BADDB;
  }
  // Writing also makes SQLite's WAL files beside the database, so the folder
  // must take new files too.
  const std::size_t slash = resolved.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  writable = (about.st_mode & 0222) != 0 && ::access(resolved.c_str(), W_OK) == 0 &&
             ::access(folder.c_str(), W_OK) == 0;
  return ERROR_SUCCESS;
}

// An SQLite URI for Path that opens it read-only as a file nothing changes
// ("immutable"): no lock taken, no file made beside it.
std::string ImmutableUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

std::string DatabasePath() {
  if (std::string path = Variable("DENTARO_REGISTRY"); !path.empty()) return path;
  const std::string folder = DefaultFolder();
  return folder.empty() ? folder : folder + "/registry.db";
}

Store::~Store() { sqlite3_close_v2(db_); }

LONG Store::Open(const std::string& path) {
  if (path.empty()) return ERROR_ACCESS_DENIED;
  std::string resolved;
  struct stat about;
  bool writable = false;
  if (const LONG checked = CheckFile(path, resolved, about, writable); checked != ERROR_SUCCESS)
    return checked;
  // A file this process may not write is read as one that does not change:
  // with the WAL journal a reader would otherwise make the WAL's files beside
  // it, which a read-only folder refuses and a read-only file would keep.
  const int opened =
      writable ? sqlite3_open_v2(resolved.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr)
               : sqlite3_open_v2(ImmutableUri(resolved).c_str(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (opened != SQLITE_OK) return CodeOf(opened);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  struct stat opened_file;
  if (::stat(resolved.c_str(), &opened_file) != 0 || opened_file.st_ino != about.st_ino ||
      opened_file.st_dev != about.st_dev)
    return ERROR_ACCESS_DENIED;  // replaced just now
  const LONG prepared = PrepareSchema();
  // WAL: readers read on while a writer writes, and a writer waits only for
  // another writer. Switched once the file is known to be this registry's
  // (another program's database is never changed); the mode stays in the
  // file. When the switch cannot be made now, the file is used as it is.
  if (prepared == ERROR_SUCCESS && writable) Execute("PRAGMA journal_mode = WAL");
  return prepared;
}

LONG Store::Execute(const char* sql) {
  return CodeOf(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

LONG Store::Begin(bool write) { return Execute(write ? "BEGIN IMMEDIATE" : "BEGIN"); }

LONG Store::Finish(LONG result) {
  if (result == ERROR_SUCCESS) {
    result = Execute("COMMIT");
    if (result == ERROR_SUCCESS) return result;
  }
  Execute("ROLLBACK");
  return result;
}

// A database of this registry is used as it is; an empty one is set up; any
// other is left alone.
LONG Store::PrepareSchema() {
  auto state = [this](bool& ours, bool& empty) {
    Statement application(db_, "PRAGMA application_id");
    if (const int r = application.Step(); r != SQLITE_ROW) return CodeOf(r);
    ours = static_cast<std::uint32_t>(application.ColumnNumber(0)) == kApplicationId;
    Statement objects(db_, "SELECT count(*) FROM sqlite_master");
    if (const int r = objects.Step(); r != SQLITE_ROW) return CodeOf(r);
    empty = objects.ColumnNumber(0) == 0;
    return ERROR_SUCCESS;
  };
  bool ours = false;
  bool empty = false;
  if (const LONG r = Transaction(false, [&] { return state(ours, empty); }); r != ERROR_SUCCESS)
    return r;
  if (ours) return ERROR_SUCCESS;
  if (!empty) return ERROR_BADDB;
  if (sqlite3_db_readonly(db_, "main") == 1) return ERROR_ACCESS_DENIED;

  return Transaction(true, [&]() -> LONG {
    // Another process may have set it up meanwhile.
    if (const LONG r = state(ours, empty); r != ERROR_SUCCESS) return r;
    if (ours) return ERROR_SUCCESS;
    if (!empty) return ERROR_BADDB;
    static constexpr char kSchema[] =
        "PRAGMA application_id = 1148089458;"  // kApplicationId
        "CREATE TABLE keys(path TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
        "CREATE TABLE key_values("
        "  key TEXT NOT NULL COLLATE NOCASE,"
        "  name TEXT NOT NULL COLLATE NOCASE,"
        "  type INTEGER NOT NULL,"
        "  data BLOB NOT NULL,"
        "  PRIMARY KEY(key, name)) WITHOUT ROWID;"
        "INSERT INTO keys VALUES('');";
    static_assert(kApplicationId == 1148089458);
    return Execute(kSchema);
  });
}

LONG Store::KeyExists(std::string_view path, bool& exists) {
  Statement find(db_, "SELECT 1 FROM keys WHERE path = ?");
  const int r = find.Text(path).Step();
  exists = r == SQLITE_ROW;
  return CodeOf(r);
}

LONG Store::MakeKey(std::string_view parent, const std::vector<std::string_view>& parts,
                     bool create, std::string& kept, bool& missing) {
  kept = parent;
  missing = false;
  for (const std::string_view part : parts) {
    std::string child = kept.empty() ? std::string(part) : kept + '\\' + std::string(part);
    Statement find(db_, "SELECT path FROM keys WHERE path = ?");
    const int found = find.Text(child).Step();
    if (found == SQLITE_ROW) {
      kept = find.ColumnText(0);
      continue;
    }
    if (found != SQLITE_DONE) return CodeOf(found);
    if (!create) {
      missing = true;
      return ERROR_SUCCESS;
    }
    if (const LONG r = Statement(db_, "INSERT INTO keys VALUES(?)").Text(child).Run();
        r != ERROR_SUCCESS)
      return r;
    kept = std::move(child);
  }
  return ERROR_SUCCESS;
}

LONG Store::GetValue(std::string_view path, std::string_view name, bool& found, DWORD& type,
                      std::vector<BYTE>& data) {
  Statement get(db_, "SELECT type, data FROM key_values WHERE key = ? AND name = ?");
  const int r = get.Text(path).Text(name).Step();
  found = r == SQLITE_ROW;
  if (found) {
    type = static_cast<DWORD>(get.ColumnNumber(0));
    data = get.ColumnBlob(1);
  }
  return CodeOf(r);
}

LONG Store::PutValue(std::string_view path, std::string_view name, DWORD type, const BYTE* data,
                      DWORD size) {
  return Statement(db_,
                   "INSERT INTO key_values(key, name, type, data) VALUES(?, ?, ?, ?)"
                   " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data")
      .Text(path)
      .Text(name)
      .Number(type)
      .Blob(data, size)
      .Run();
}

}  // namespace standin_registry
