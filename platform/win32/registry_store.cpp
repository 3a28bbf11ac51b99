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
#include <unistd.h>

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

// mkdir -p with owner-only permissions for the directories it makes.
bool MakeDirectories(const std::string& directory) {
    if (directory.empty() || directory == "/" || directory == ".")
        return true;
    struct stat info;
    if (stat(directory.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (!MakeDirectories(DirectoryOf(directory)))
        return false;
    return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

// A registry file is a few hundred bytes; anything near this is not one.
constexpr off_t kMaxFileSize = 16 << 20;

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
    return "not a regular file";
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

// Writes the text beside the file, flushes it and renames it over the file.
bool ReplaceFile(const char* call, const std::string& path, const std::string& text) {
    // Only the lock holder writes, so one fixed temporary name is enough, and a
    // crash leaves at most this one file behind, reused by the next change.
    std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Report(call, "cannot create %s: %s", temporary.c_str(), strerror(errno));
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && WriteWhole(fd, text) && fsync(fd) == 0;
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
    if (const char* fault = getenv("HALVANE_REGISTRY_FAULT")) {
        if (strcmp(fault, "stop-before-rename") == 0)
            _exit(86);
    }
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

} // namespace

std::string RegistryFilePath() {
    const char* chosen = getenv("HALVANE_REGISTRY_FILE");
    if (chosen && chosen[0])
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
    if (!MakeDirectories(DirectoryOf(path))) {
        Report(call, "cannot create the directory of %s: %s", path.c_str(), strerror(errno));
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
    if (fstat(lock, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        Report(call, "cannot use the lock file %s: it is not a regular file", lockPath.c_str());
        close(lock);
        return ERROR_CANTWRITE;
    }
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            Report(call, "cannot lock %s: %s", lockPath.c_str(), strerror(errno));
            close(lock);
            return ERROR_CANTWRITE;
        }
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
            if (!WriteTarget(call, path, target) || !ReplaceFile(call, target, text))
                result = ERROR_CANTWRITE;
        }
    }
    close(lock); // releases the lock
    return result;
}

std::string LastRegistryFailure() {
    return lastFailure;
}
