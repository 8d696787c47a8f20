#pragma once
// What the whole-process bench programs share: read a file as the application opens one, and
// write a result to standard output. The comparison scripts time such a program from start to
// exit, beside an outside program doing the same work on the same file.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench_support {

// A file's bytes, in a buffer that is not cleared first (the read fills it).
struct FileBytes
{
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    [[nodiscard]] std::string_view view() const { return {data.get(), size}; }
};

// The bytes of PATH; false (with a message on standard error) when it cannot be read.
inline bool readWholeFile(const char *path, FileBytes &bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        std::perror(path);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bytes.size = std::size_t(info.st_size);
    bytes.data.reset(new char[bytes.size + 1]);
    std::size_t done = 0;
    while (done < bytes.size) {
        const ssize_t n = ::read(fd, bytes.data.get() + done, bytes.size - done);
        if (n <= 0) {
            std::perror(path);
            ::close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    ::close(fd);
    return true;
}

// A file's bytes mapped read-only: the page cache's own pages, neither copied nor zeroed.
class MappedFile
{
public:
    MappedFile() = default;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    // False (with a message on standard error) when PATH cannot be mapped.
    bool map(const char *path)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            std::perror(path);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_size = std::size_t(info.st_size);
        if (m_size > 0) {
            void *data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data == MAP_FAILED) {
                std::perror(path);
                ::close(fd);
                return false;
            }
            m_data = data;
        }
        ::close(fd);
        return true;
    }
    [[nodiscard]] std::string_view view() const
    {
        return {static_cast<const char *>(m_data), m_size};
    }

private:
    void *m_data = nullptr;
    std::size_t m_size = 0;
};

// Writes BYTES to standard output; false when the write fails.
inline bool writeOutput(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror("standard output");
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

} // namespace bench_support
