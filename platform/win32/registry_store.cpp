#include "platform/win32/registry_store.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/switches/switches.h"
#include "platform/win32/layer_report.h"

namespace {

thread_local std::string lastFailure;

// LayerReport, and the reason kept for LastRegistryFailure.
void __attribute__((format(printf, 2, 3))) Report(const char* call, const char* format, ...) {
    char reason[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    lastFailure = reason;
    LayerReport(call, "%s", reason);
}

const char kFileHeader[] =
    "# Halvane's per-user registry on Linux: one [key\\path] line per key, then its\n"
    "# values as name = \"text\", name = dword:0000002a or name = hex(type):01,02.\n"
    "# Lines that cannot be read are kept as they are. Edit while no Halvane program runs.\n";

std::string HomeDirectory() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir && entry->pw_dir[0] == '/')
            return entry->pw_dir;
    }
    return std::string();
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A registry file is a few hundred bytes; anything near this is not one. The
// same limit holds for reading and for saving, so the store never writes a
// file it would then refuse to read.
constexpr off_t kMaxFileSize = 16 << 20;

// How long a save waits for another program to release the lock: a holder
// that is stopped or hung must not freeze the settings dialog's OK.
constexpr int kLockWaitMilliseconds = 2000;

// What kind of file, for a message about one that is not a regular file.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISREG(mode))
        return "a regular file";
    return "not a regular file";
}

// mkdir -p with owner-only permissions for the directories it makes; on
// failure `why` says which directory and what is wrong with it.
bool MakeDirectories(const std::string& directory, std::string& why) {
    if (directory.empty() || directory == "/" || directory == ".")
        return true;
    struct stat info;
    if (stat(directory.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        why = directory + " is " + KindOf(info.st_mode);
        return false;
    }
    if (errno != ENOENT) {
        why = directory + ": " + strerror(errno);
        return false;
    }
    if (!MakeDirectories(DirectoryOf(directory), why))
        return false;
    if (mkdir(directory.c_str(), 0700) == 0)
        return true;
    int mkdirError = errno;
    // Another program may have made it meanwhile; anything else standing
    // there is named by the check above.
    if (mkdirError == EEXIST)
        return MakeDirectories(directory, why);
    why = directory + ": " + strerror(mkdirError);
    return false;
}

// Reads to the end, or fails with EFBIG once past the size limit (the file
// may have grown since it was checked).
bool ReadWhole(int fd, std::string& text) {
    text.clear();
    char buffer[8192];
    while (true) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > static_cast<size_t>(kMaxFileSize)) {
            errno = EFBIG;
            return false;
        }
    }
}

bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Reads the file at `path` into `file`; a missing file gives an empty registry.
// Only a regular file of a sane size is read: a named pipe would block the
// open or the read for ever, and a link to a device would be read until
// memory runs out. Anything else counts as unreadable, so it is never saved over.
bool ReadRegistryFile(const char* call, const std::string& path, RegistryFile& file) {
    // O_NONBLOCK: opening a named pipe with no writer would wait for one.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            file = RegistryFile();
            return true;
        }
        Report(call, "cannot open %s: %s", path.c_str(), strerror(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        Report(call, "cannot examine %s: %s", path.c_str(), strerror(errno));
        close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Report(call, "cannot read %s: it is %s, not a registry file", path.c_str(),
               KindOf(info.st_mode));
        close(fd);
        return false;
    }
    if (info.st_size > kMaxFileSize) {
        Report(call, "cannot read %s: %lld bytes is far more than a registry file holds",
               path.c_str(), static_cast<long long>(info.st_size));
        close(fd);
        return false;
    }
    // A regular file never blocks, but the rest reads as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    bool ok = ReadWhole(fd, text);
    int readError = errno;
    close(fd);
    if (!ok) {
        Report(call, "cannot read %s: %s", path.c_str(), strerror(readError));
        return false;
    }
    file = RegistryFile::Parse(text);
    return true;
}

// The file a save replaces: `path` itself, or where its chain of symbolic
// links ends (the target may not exist yet), so that a link kept by the user
// stays a link and the file it names gets the new text.
bool WriteTarget(const char* call, const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        if (hops == 40) {
            Report(call, "cannot follow %s: %s", path.c_str(), strerror(ELOOP));
            return false;
        }
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = readlink(target.c_str(), &link[0], link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) {
            Report(call, "cannot read the link %s: %s", target.c_str(),
                   strerror(length < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        link.resize(static_cast<size_t>(length));
        target = link[0] == '/' ? link : DirectoryOf(target) + "/" + link;
    }
}

// Opens the temporary file for writing: created here, or one a crashed save
// left behind. Whatever else stands at its name is refused and left alone:
// O_NONBLOCK, because opening a named pipe for writing would wait for a
// reader for ever (with the lock held); O_NOFOLLOW, because a link would have
// us write wherever it points; and nothing is truncated before fstat shows a
// regular file. -1 after a message.
int OpenTemporaryFile(const char* call, const std::string& temporary) {
    int fd = open(temporary.c_str(),
                  O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        int openError = errno;
        struct stat info;
        if (openError == ELOOP)
            Report(call, "cannot create %s: it is a symbolic link", temporary.c_str());
        else if ((openError == ENXIO || openError == EISDIR) &&
                 lstat(temporary.c_str(), &info) == 0)
            Report(call, "cannot create %s: it is %s, not a file of the store", temporary.c_str(),
                   KindOf(info.st_mode));
        else
            Report(call, "cannot create %s: %s", temporary.c_str(), strerror(openError));
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        Report(call, "cannot examine %s: %s", temporary.c_str(), strerror(errno));
        close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        Report(call, "cannot create %s: it is %s, not a file of the store", temporary.c_str(),
               KindOf(info.st_mode));
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Writes the text beside the file, flushes it and renames it over the file.
bool ReplaceFile(const char* call, const std::string& path, const std::string& text) {
    // Only the lock holder writes, so one fixed temporary name is enough, and a
    // crash leaves at most this one file behind, reused by the next change.
    std::string temporary = path + ".tmp";
    int fd = OpenTemporaryFile(call, temporary);
    if (fd < 0)
        return false;
    bool ok =
        fchmod(fd, 0600) == 0 && ftruncate(fd, 0) == 0 && WriteWhole(fd, text) && fsync(fd) == 0;
    int writeError = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        Report(call, "cannot write %s: %s", temporary.c_str(), strerror(writeError));
        unlink(temporary.c_str());
        return false;
    }
    // Test hook: stop as a crash would, between the flushed temporary file and the rename.
    if (ChoiceSwitch("HALVANE_REGISTRY_FAULT", {"stop-before-rename"}) == 0)
        _exit(86);
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        Report(call, "cannot replace %s: %s", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    int directory = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

// Takes the exclusive lock, waiting at most kLockWaitMilliseconds for a
// program that holds it. flock has no timeout of its own, so this polls;
// short sleeps keep a waiter from being overtaken for long by busy savers.
bool LockWithin(const char* call, int lock, const std::string& path, const std::string& lockPath) {
    const timespec pause = {0, 2 * 1000 * 1000};
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        int lockError = errno;
        if (lockError == EINTR)
            continue;
        if (lockError != EWOULDBLOCK) {
            Report(call, "cannot lock %s: %s", lockPath.c_str(), strerror(lockError));
            return false;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long waited =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited >= kLockWaitMilliseconds) {
            Report(call,
                   "cannot save %s: another program holds the settings file (it stayed locked "
                   "for %d seconds)",
                   path.c_str(), kLockWaitMilliseconds / 1000);
            return false;
        }
        nanosleep(&pause, nullptr);
    }
    return true;
}

} // namespace

std::string RegistryFilePath() {
    if (const char* chosen = SwitchText("HALVANE_REGISTRY_FILE"))
        return chosen;
    // The XDG base directory rules ignore relative paths.
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/halvane/registry";
    std::string home = HomeDirectory();
    if (home.empty())
        return std::string();
    return home + "/.config/halvane/registry";
}

bool LoadRegistry(const char* call, RegistryFile& file) {
    std::string path = RegistryFilePath();
    if (path.empty()) {
        file = RegistryFile();
        return true;
    }
    return ReadRegistryFile(call, path, file);
}

LONG ChangeRegistry(const char* call,
                    const std::function<LONG(RegistryFile&, bool& changed)>& change) {
    std::string path = RegistryFilePath();
    if (path.empty()) {
        Report(call, "no home directory to keep the registry in (set HOME)");
        return ERROR_CANTWRITE;
    }
    std::string why;
    if (!MakeDirectories(DirectoryOf(path), why)) {
        Report(call, "cannot create the directory of %s: %s", path.c_str(), why.c_str());
        return ERROR_CANTWRITE;
    }
    std::string lockPath = path + ".lock";
    // O_NOFOLLOW: a link here would have us create a file wherever it points.
    int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (lock < 0) {
        Report(call, "cannot open the lock file %s: %s", lockPath.c_str(),
               errno == ELOOP ? "it is a symbolic link" : strerror(errno));
        return ERROR_CANTWRITE;
    }
    struct stat lockInfo;
    if (fstat(lock, &lockInfo) != 0) {
        Report(call, "cannot examine the lock file %s: %s", lockPath.c_str(), strerror(errno));
        close(lock);
        return ERROR_CANTWRITE;
    }
    if (!S_ISREG(lockInfo.st_mode)) {
        Report(call, "cannot use the lock file %s: it is %s, not a regular file", lockPath.c_str(),
               KindOf(lockInfo.st_mode));
        close(lock);
        return ERROR_CANTWRITE;
    }
    if (!LockWithin(call, lock, path, lockPath)) {
        close(lock);
        return ERROR_CANTWRITE;
    }

    LONG result = ERROR_CANTREAD;
    RegistryFile file;
    // A file we cannot read is never replaced: its contents would be lost.
    if (ReadRegistryFile(call, path, file)) {
        bool changed = false;
        result = change(file, changed);
        if (result == ERROR_SUCCESS && changed) {
            std::string text = file.Serialize();
            if (text.compare(0, 1, "#") != 0 && access(path.c_str(), F_OK) != 0)
                text = kFileHeader + std::string("\n") + text;
            std::string target;
            if (text.size() > static_cast<size_t>(kMaxFileSize)) {
                Report(call,
                       "cannot save %s: %zu bytes is more than a registry file may hold "
                       "(%lld bytes)",
                       path.c_str(), text.size(), static_cast<long long>(kMaxFileSize));
                result = ERROR_CANTWRITE;
            } else if (!WriteTarget(call, path, target) || !ReplaceFile(call, target, text))
                result = ERROR_CANTWRITE;
        }
    }
    close(lock); // releases the lock
    return result;
}

std::string LastRegistryFailure() {
    return lastFailure;
}
