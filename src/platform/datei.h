#pragma once
// Reading a regular file by its path in the file system's bytes, without Qt: the intake reads the file for
// its bands through this.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An open file, read-only, closed when it goes.
class OffeneDatei {
  public:
    // Non-blocking, so that a pipe or device put in the file's place cannot hold the program up; such a file
    // is no regular file and gives no size.
    explicit OffeneDatei(const std::string& pfad);
    ~OffeneDatei();
    OffeneDatei(const OffeneDatei&) = delete;
    OffeneDatei& operator=(const OffeneDatei&) = delete;

    // The size of the regular file; none for anything else, or when it could not be opened.
    std::optional<std::uint64_t> groesse() const;

    // Up to n bytes from the file's start into ziel; how many there were (fewer only at the file's end), or
    // none on a read error.
    std::optional<std::size_t> lesen(std::uint8_t* ziel, std::size_t n) const;

  private:
    int fd_;
};
