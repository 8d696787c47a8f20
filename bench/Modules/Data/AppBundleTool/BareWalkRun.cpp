// bare_walk_run FOLDER: the least any inspection of FOLDER has to do before it reads a single
// file: every folder opened, listed to its end and closed, every other entry stat'ed for its size,
// on as many threads as the process may run on. No Qt, no reading, nothing kept but a sum. It is
// timed beside the inspection and its anchor (read-beside.sh) to show where the floor lies.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> folders;
    int busy = 0; // threads walking a folder, which may add more
    std::atomic<int> idle{0}; // threads waiting for a folder
};

std::atomic<long long> total{0};

// Walks the folder open as FD (at PATH) and all below it, each folder opened relative to its
// parent; a subfolder goes to the queue instead while another thread waits for work.
void walk(int fd, const std::string &path, Queue &queue)
{
    std::vector<std::string> found;
    long long bytes = 0;
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const long filled = ::getdents64(fd, buffer, sizeof buffer);
        if (filled <= 0)
            break;
        for (long at = 0; at < filled;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (entry->d_type == DT_DIR) {
                found.emplace_back(entry->d_name);
            } else {
                struct stat info{};
                if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
                    bytes += info.st_size;
            }
        }
    }
    total += bytes;
    for (const std::string &name : found) {
        if (queue.idle > 0) {
            const std::lock_guard lock(queue.mutex);
            queue.folders.push_back(path + '/' + name);
            queue.changed.notify_one();
            continue;
        }
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (child >= 0)
            walk(child, path + '/' + name, queue);
    }
    ::close(fd);
}

void work(Queue &queue)
{
    std::unique_lock lock(queue.mutex);
    for (;;) {
        ++queue.idle;
        queue.changed.wait(lock, [&] { return !queue.folders.empty() || queue.busy == 0; });
        --queue.idle;
        if (queue.folders.empty())
            return;
        std::string folder = std::move(queue.folders.back());
        queue.folders.pop_back();
        ++queue.busy;
        lock.unlock();
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            walk(fd, folder, queue);
        lock.lock();
        if (--queue.busy == 0 && queue.folders.empty())
            queue.changed.notify_all();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_walk_run FOLDER\n");
        return 2;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = ::sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
    Queue queue;
    queue.folders.emplace_back(argv[1]);
    std::vector<std::thread> helpers;
    for (int helper = 1; helper < processors; ++helper)
        helpers.emplace_back([&] { work(queue); });
    work(queue);
    for (std::thread &helper : helpers)
        helper.join();
    std::printf("%lld bytes\n", total.load());
    return 0;
}
