/*
 * Opens a file and reads it through plain POSIX calls; a failed open leaves fd_ negative, which
 * groesse reports as none.
 */
#include "platform/datei.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OffeneDatei::OffeneDatei(const std::string& pfad)
    : fd_(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}

OffeneDatei::~OffeneDatei() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::uint64_t> OffeneDatei::groesse() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::size_t> OffeneDatei::lesen(std::uint8_t* ziel, std::size_t n) const {
    std::size_t gelesen = 0;
    while (gelesen < n) {
        // pread takes its offset from gelesen, so every call of lesen begins at the file's start,
        // and a short read is followed by another for the rest.
        const ssize_t r = ::pread(fd_, ziel + gelesen, n - gelesen, static_cast<off_t>(gelesen));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        gelesen += static_cast<std::size_t>(r);
    }
    return gelesen;
}
