#include "Modules/Data/CodeStatistics/CodeStatisticsScanner.h"

#include <QCollator>
#include <QStringList>

#include <simdjson.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CodeStatisticsScanner {
namespace {

struct CodeLanguageDefinition
{
    CodeLanguageDefinition(std::string name, std::vector<std::string> extensionList,
                           std::vector<std::string> fileNameList,
                           std::vector<std::string> lineCommentPrefixes,
                           std::vector<std::pair<std::string, std::string>> blockCommentPairs)
        : name(std::move(name)), lineCommentPrefixes(std::move(lineCommentPrefixes)),
          blockCommentPairs(std::move(blockCommentPairs))
    {
        for (std::string &extension : extensionList) {
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            extensions.insert(extension);
        }
        fileNames.insert(fileNameList.begin(), fileNameList.end());
        special.fill(false);
        for (const std::string &prefix : this->lineCommentPrefixes)
            special[static_cast<unsigned char>(prefix.front())] = true;
        for (const auto &pair : this->blockCommentPairs)
            special[static_cast<unsigned char>(pair.first.front())] = true;
        for (const unsigned char quote : {'"', '\'', '`'})
            special[quote] = true;
    }

    std::string name;
    std::unordered_set<std::string> extensions;
    std::unordered_set<std::string> fileNames;
    std::vector<std::string> lineCommentPrefixes;
    std::vector<std::pair<std::string, std::string>> blockCommentPairs;
    // Characters that may start a token or a string; every other character is plain text.
    std::array<bool, 256> special{};
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

const std::vector<CodeLanguageDefinition> &definitions()
{
    static const std::vector<CodeLanguageDefinition> table = [] {
        const Pairs c{{"/*", "*/"}};
        const Pairs none;
        const Pairs markup{{"<!--", "-->"}};
        // Kotlin scripts: the script extension is "kt" followed by "s".
        const std::string kotlinScript = std::string("kt") + 's';
        return std::vector<CodeLanguageDefinition>{
            {"Swift", {"swift"}, {}, {"//"}, c},
            {"C", {"c"}, {}, {"//"}, c},
            {"C++", {"cc", "cpp", "cxx", "h", "hh", "hpp", "hxx"}, {}, {"//"}, c},
            {"Objective-C", {"m", "mm"}, {}, {"//"}, c},
            {"C#", {"cs"}, {}, {"//"}, c},
            {"Java", {"java"}, {}, {"//"}, c},
            {"Kotlin", {"kt", kotlinScript}, {}, {"//"}, c},
            {"JavaScript", {"js", "jsx", "mjs", "cjs"}, {}, {"//"}, c},
            {"TypeScript", {"ts", "tsx", "mts", "cts"}, {}, {"//"}, c},
            {"Python", {"py", "pyw"}, {}, {"#"}, none},
            {"Ruby", {"rb"}, {}, {"#"}, none},
            {"PHP", {"php"}, {}, {"//", "#"}, c},
            {"Go", {"go"}, {}, {"//"}, c},
            {"Rust", {"rs"}, {}, {"//"}, c},
            {"Shell", {"sh", "bash", "zsh", "fish"}, {}, {"#"}, none},
            {"Astro", {"astro"}, {}, {"//"}, {{"<!--", "-->"}, {"/*", "*/"}}},
            {"HTML", {"html", "htm"}, {}, {}, markup},
            {"CSS", {"css"}, {}, {}, c},
            {"SCSS", {"scss", "sass"}, {}, {"//"}, c},
            {"SQL", {"sql"}, {}, {"--"}, c},
            {"JSON", {"json", "jsonc"}, {}, {"//"}, c},
            {"YAML", {"yaml", "yml"}, {}, {"#"}, none},
            {"XML", {"xml", "xsd", "plist"}, {}, {}, markup},
            {"Markdown", {"md", "mdx"}, {}, {}, none},
            {"TOML", {"toml"}, {}, {"#"}, none},
            {"Dart", {"dart"}, {}, {"//"}, c},
            {"Lua", {"lua"}, {}, {"--"}, {{"--[[", "]]"}}},
            {"Perl", {"pl", "pm"}, {}, {"#"}, none},
            {"R", {"r"}, {}, {"#"}, none},
            {"Scala", {"scala", "sc"}, {}, {"//"}, c},
            {"Dockerfile", {}, {"Dockerfile"}, {"#"}, none},
            {"Makefile", {}, {"Makefile"}, {"#"}, none},
            {"CMake", {"cmake"}, {"CMakeLists.txt"}, {"#"}, none},
        };
    }();
    return table;
}

struct Lookup
{
    std::unordered_map<std::string, int> byExtension;
    std::unordered_map<std::string, int> byFileName;
};

const Lookup &lookup()
{
    static const Lookup maps = [] {
        Lookup built;
        const auto &table = definitions();
        for (int index = 0; index < int(table.size()); ++index) {
            for (const std::string &extension : table[index].extensions)
                built.byExtension.emplace(extension, index);
            for (const std::string &fileName : table[index].fileNames)
                built.byFileName.emplace(fileName, index);
        }
        return built;
    }();
    return maps;
}

std::string lowered(std::string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
    std::string result(text);
    for (char &c : result) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return result;
}

// The definition's index for a last path component, or -1.
int definitionIndex(std::string_view fileName)
{
    const Lookup &maps = lookup();
    if (const auto hit = maps.byFileName.find(std::string(fileName)); hit != maps.byFileName.end())
        return hit->second;
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return -1;
    const std::string extension = lowered(fileName.substr(dot + 1));
    if (const auto hit = maps.byExtension.find(extension); hit != maps.byExtension.end())
        return hit->second;
    return -1;
}

const std::unordered_set<std::string> &excludedDirectories()
{
    static const std::unordered_set<std::string> names{
        ".build", ".cache", ".git", ".gradle", ".hg", ".idea", ".next", ".nuxt",
        ".svn", ".swiftpm", ".venv", "__pycache__", "build", "carthage", "coverage", "deriveddata",
        "dist", "node_modules", "pods", "target", "vendor", "venv"};
    return names;
}

const std::unordered_set<std::string> &excludedFileNames()
{
    static const std::unordered_set<std::string> names{
        "composer.lock", "gemfile.lock", "package-lock.json", "package.resolved",
        "pnpm-lock.yaml", "podfile.lock", "yarn.lock"};
    return names;
}

// Folders a file manager shows as one item (bundles and project packages): never entered.
bool isPackage(std::string_view name)
{
    static const std::unordered_set<std::string> extensions{
        "app", "appex", "bundle", "framework", "kext", "plugin", "xcodeproj", "xcworkspace",
        "playground", "xcarchive"};
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0
           && extensions.count(lowered(name.substr(dot + 1))) > 0;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isMinifiedOrSourceMap(std::string_view lowerName)
{
    return endsWith(lowerName, ".min.js") || endsWith(lowerName, ".min.css")
           || endsWith(lowerName, ".js.map") || endsWith(lowerName, ".css.map");
}

constexpr qint64 sizeLimit = 20971520;
constexpr size_t binaryProbe = 8192;

bool looksBinary(std::string_view bytes)
{
    return std::memchr(bytes.data(), 0, std::min(bytes.size(), binaryProbe)) != nullptr;
}

struct SourceLineCounts
{
    qint64 code = 0;
    qint64 comments = 0;
    qint64 blanks = 0;
};

enum class LineClassification { blank, comment, code };

// A line's characters as units: an ASCII character stands for itself; any other grapheme
// cluster (or an ASCII character joined by a combining mark) is one of these two, so a token
// or a quote never matches part of a larger character.
constexpr int otherSpace = 0x100;
constexpr int otherCharacter = 0x101;

template<typename Unit>
bool startsWith(const Unit *units, size_t count, size_t position, const std::string &token)
{
    if (count - position < token.size())
        return false;
    for (size_t i = 0; i < token.size(); ++i) {
        if (int(units[position + i]) != static_cast<unsigned char>(token[i]))
            return false;
    }
    return true;
}

template<typename Unit>
size_t skipQuotedString(const Unit *units, size_t count, size_t from, int quote)
{
    bool escaped = false;
    size_t position = from;
    while (true) {
        ++position;
        if (position >= count)
            return count;
        const int unit = int(units[position]);
        if (unit == quote && !escaped)
            return position + 1;
        escaped = unit == '\\' ? !escaped : false;
    }
}

inline bool isSpaceUnit(int unit)
{
    return unit == ' ' || unit == '\t' || unit == otherSpace || (unit >= 0x0A && unit <= 0x0D);
}

template<typename Unit>
LineClassification classify(const Unit *units, size_t count, const CodeLanguageDefinition &definition,
                            int &activeBlockComment)
{
    bool sawComment = activeBlockComment >= 0;
    bool sawCode = false;
    size_t position = 0;
    const auto &pairs = definition.blockCommentPairs;
    const auto &prefixes = definition.lineCommentPrefixes;
    while (position < count) {
        if (activeBlockComment >= 0) {
            const std::string &end = pairs[size_t(activeBlockComment)].second;
            const int first = static_cast<unsigned char>(end.front());
            while (position < count && int(units[position]) != first)
                ++position;
            if (position == count)
                break;
            if (startsWith(units, count, position, end)) {
                position += end.size();
                activeBlockComment = -1;
            } else {
                ++position;
            }
            continue;
        }
        const int current = int(units[position]);
        if (current >= 256 || !definition.special[size_t(current)]) {
            if (!sawCode && !isSpaceUnit(current))
                sawCode = true;
            ++position;
            continue;
        }
        bool opened = false;
        for (size_t pair = 0; pair < pairs.size(); ++pair) {
            if (startsWith(units, count, position, pairs[pair].first)) {
                activeBlockComment = int(pair);
                position += pairs[pair].first.size();
                sawComment = true;
                opened = true;
                break;
            }
        }
        if (opened)
            continue;
        for (const std::string &prefix : prefixes) {
            if (startsWith(units, count, position, prefix))
                return sawCode ? LineClassification::code : LineClassification::comment;
        }
        const int unit = int(units[position]);
        if (unit == '"' || unit == '\'' || unit == '`') {
            position = skipQuotedString(units, count, position, unit);
            sawCode = true;
            continue;
        }
        if (!isSpaceUnit(unit))
            sawCode = true;
        ++position;
    }
    if (sawCode)
        return LineClassification::code;
    return sawComment ? LineClassification::comment : LineClassification::blank;
}

// Decodes one scalar of valid UTF-8 at BYTES[I], advancing I.
char32_t nextScalar(std::string_view bytes, size_t &i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if (lead < 0xE0) {
        const char32_t scalar = (char32_t(lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        i += 2;
        return scalar;
    }
    if (lead < 0xF0) {
        const char32_t scalar = (char32_t(lead & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6)
                                | (byte(i + 2) & 0x3F);
        i += 3;
        return scalar;
    }
    const char32_t scalar = (char32_t(lead & 0x07) << 18) | (char32_t(byte(i + 1) & 0x3F) << 12)
                            | (char32_t(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
    i += 4;
    return scalar;
}

// Counts lines; holds the reusable state of one reader thread.
class LineCounter
{
public:
    ~LineCounter()
    {
        if (m_breaks)
            ubrk_close(m_breaks);
    }

    SourceLineCounts count(std::string_view text, const CodeLanguageDefinition &definition)
    {
        SourceLineCounts counts;
        if (text.empty())
            return counts;
        int activeBlockComment = -1;
        const size_t size = text.size();
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        size_t start = 0;
        while (true) {
            size_t end = start;
            size_t next = size;
            bool ascii = true;
            bool blank = true;
            bool broke = false;
            while (end < size) {
                const unsigned char c = bytes[end];
                if (c > 0x20 && c < 0x80) {
                    blank = false;
                    ++end;
                    continue;
                }
                if (c >= 0x0A && c <= 0x0D) {
                    next = end + 1;
                    if (c == 0x0D && next < size && bytes[next] == 0x0A)
                        ++next;
                    broke = true;
                    break;
                }
                if (c >= 0x80) {
                    if (c == 0xC2 && end + 1 < size && bytes[end + 1] == 0x85) {
                        next = end + 2;
                        broke = true;
                        break;
                    }
                    if (c == 0xE2 && end + 2 < size && bytes[end + 1] == 0x80
                        && (bytes[end + 2] == 0xA8 || bytes[end + 2] == 0xA9)) {
                        next = end + 3;
                        broke = true;
                        break;
                    }
                    ascii = false;
                } else if (c != ' ' && c != '\t') {
                    blank = false;
                }
                ++end;
            }
            if (ascii && blank)
                ++counts.blanks;
            else
                tally(counts, classifyLine(text.substr(start, end - start), ascii, definition,
                                           activeBlockComment));
            if (!broke || next >= size)
                break; // a final break adds no line
            start = next;
        }
        return counts;
    }

private:
    static void tally(SourceLineCounts &counts, LineClassification kind)
    {
        switch (kind) {
        case LineClassification::blank: ++counts.blanks; break;
        case LineClassification::comment: ++counts.comments; break;
        case LineClassification::code: ++counts.code; break;
        }
    }

    LineClassification classifyLine(std::string_view line, bool ascii,
                                    const CodeLanguageDefinition &definition, int &activeBlockComment)
    {
        if (ascii) {
            const bool blank = std::all_of(line.begin(), line.end(),
                                           [](char c) { return c == ' ' || c == '\t'; });
            if (blank)
                return LineClassification::blank;
            return classify(reinterpret_cast<const unsigned char *>(line.data()), line.size(),
                            definition, activeBlockComment);
        }
        // Blank when only space separators and tabs remain.
        bool blank = true;
        for (size_t i = 0; i < line.size() && blank;) {
            const char32_t scalar = nextScalar(line, i);
            blank = scalar == '\t' || u_charType(UChar32(scalar)) == U_SPACE_SEPARATOR;
        }
        if (blank)
            return LineClassification::blank;
        clusterUnits(line);
        return classify(m_units.data(), m_units.size(), definition, activeBlockComment);
    }

    void clusterUnits(std::string_view line)
    {
        m_units.clear();
        UErrorCode status = U_ZERO_ERROR;
        if (!m_breaks)
            m_breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        status = U_ZERO_ERROR;
        UText *text = utext_openUTF8(nullptr, line.data(), int64_t(line.size()), &status);
        if (m_breaks && U_SUCCESS(status))
            ubrk_setUText(m_breaks, text, &status);
        if (!m_breaks || U_FAILURE(status)) {
            // Without a break iterator every scalar stands alone.
            for (size_t i = 0; i < line.size();) {
                const size_t at = i;
                const char32_t scalar = nextScalar(line, i);
                m_units.push_back(i - at == 1 ? int(scalar)
                                              : (u_isUWhiteSpace(UChar32(scalar)) ? otherSpace : otherCharacter));
            }
            utext_close(text);
            return;
        }
        int32_t from = ubrk_first(m_breaks);
        for (int32_t to = ubrk_next(m_breaks); to != UBRK_DONE; from = to, to = ubrk_next(m_breaks)) {
            size_t i = size_t(from);
            const char32_t first = nextScalar(line, i);
            if (to - from == 1)
                m_units.push_back(int(first));
            else
                m_units.push_back(u_isUWhiteSpace(UChar32(first)) ? otherSpace : otherCharacter);
        }
        utext_close(text);
    }

    UBreakIterator *m_breaks = nullptr;
    std::vector<int> m_units;
};

struct FileJob
{
    std::string path;
    int definition = -1;
};

struct Tally
{
    std::vector<CodeLanguageStatistics> languages;
    std::vector<bool> seen;
    qint64 skipped = 0;
    Tally() : languages(definitions().size()), seen(definitions().size(), false) {}
};

// Reads a regular file of at most the size limit into BUFFER; false when it cannot be counted.
bool readSource(const std::string &path, std::string &buffer, const std::atomic<bool> &cancelled)
{
    // O_NONBLOCK: a FIFO swapped in after the walk must not block the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct Closer { int fd; ~Closer() { ::close(fd); } } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > sizeLimit)
        return false;
    buffer.resize(size_t(info.st_size) + 1);
    size_t filled = 0;
    while (true) {
        if (filled == buffer.size()) {
            if (buffer.size() > size_t(sizeLimit))
                return false; // grew past the limit while being read
            buffer.resize(std::min<size_t>(buffer.size() * 2, size_t(sizeLimit) + 1));
        }
        const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += size_t(got);
        if (cancelled.load(std::memory_order_relaxed))
            return false;
    }
    if (filled > size_t(sizeLimit))
        return false;
    buffer.resize(filled);
    return true;
}

void countFile(const FileJob &job, std::string &buffer, LineCounter &counter, Tally &tally,
               const std::atomic<bool> &cancelled)
{
    if (!readSource(job.path, buffer, cancelled)) {
        ++tally.skipped;
        return;
    }
    std::string_view text(buffer);
    if (looksBinary(text) || !simdjson::validate_utf8(text.data(), text.size())) {
        ++tally.skipped;
        return;
    }
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const CodeLanguageDefinition &definition = definitions()[size_t(job.definition)];
    const SourceLineCounts counts = counter.count(text, definition);
    CodeLanguageStatistics &entry = tally.languages[size_t(job.definition)];
    tally.seen[size_t(job.definition)] = true;
    entry.files += 1;
    entry.codeLines += counts.code;
    entry.commentLines += counts.comments;
    entry.blankLines += counts.blanks;
}

int readerCount(const Options &options)
{
    if (options.threads > 0)
        return options.threads;
    cpu_set_t set;
    CPU_ZERO(&set);
    int available = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        available = CPU_COUNT(&set);
    if (available <= 0)
        available = int(std::thread::hardware_concurrency());
    return std::clamp(available, 1, 8);
}

// Files waiting for a reader; bounded so a huge tree never queues all its paths at once.
class JobQueue
{
public:
    void push(FileJob job)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_jobs.size() < capacity; });
        m_jobs.push_back(std::move(job));
        m_notEmpty.notify_one();
    }
    bool pop(FileJob &job)
    {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return !m_jobs.empty() || m_closed; });
        if (m_jobs.empty())
            return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_notFull.notify_one();
        return true;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
    }
    void discard()
    {
        std::lock_guard lock(m_mutex);
        m_jobs.clear();
        m_notFull.notify_all();
    }

private:
    static constexpr size_t capacity = 1024;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<FileJob> m_jobs;
    bool m_closed = false;
};

struct Entry
{
    std::string name;
    unsigned char type;
};

// Lists a folder's entries (hidden ones left out); false when it cannot be opened.
bool listFolder(const std::string &path, std::vector<Entry> &entries)
{
    entries.clear();
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        entries.push_back({entry->d_name, entry->d_type});
    }
    ::closedir(dir);
    return true;
}

} // namespace

QString description(ScannerError error)
{
    switch (error) {
    case ScannerError::folderUnavailable:
        return QStringLiteral("The selected folder could not be opened.");
    case ScannerError::cancelled:
        return QString();
    }
    return QString();
}

Outcome scan(const QString &folderPath, const std::atomic<bool> &cancelled, const Options &options)
{
    const std::string root = folderPath.toStdString();
    std::vector<Entry> entries;
    if (!listFolder(root, entries))
        return {std::nullopt, ScannerError::folderUnavailable};

    const int readers = readerCount(options);
    JobQueue queue;
    std::vector<Tally> tallies;
    tallies.resize(static_cast<size_t>(readers));
    std::vector<std::thread> threads;
    threads.reserve(size_t(readers));
    for (int index = 0; index < readers; ++index) {
        threads.emplace_back([&, index] {
            LineCounter counter;
            std::string buffer;
            FileJob job;
            while (queue.pop(job)) {
                if (cancelled.load(std::memory_order_relaxed))
                    continue; // drain without reading
                countFile(job, buffer, counter, tallies[size_t(index)], cancelled);
                // One large file must not pin its buffer for the rest of the scan.
                if (buffer.capacity() > size_t(4) << 20)
                    std::string().swap(buffer);
            }
        });
    }

    qint64 skipped = 0;
    bool stopped = false;
    // Folders still to walk, deepest last; each is listed and closed before its children.
    std::vector<std::string> pending;
    std::vector<std::string> children;
    std::string folder = root;
    bool haveEntries = true;
    while (!stopped) {
        if (!haveEntries) {
            if (pending.empty())
                break;
            folder = std::move(pending.back());
            pending.pop_back();
            if (!listFolder(folder, entries))
                continue; // a sub-folder that cannot be listed is passed over
        }
        haveEntries = false;
        children.clear();
        for (const Entry &entry : entries) {
            if (cancelled.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            std::string path = folder;
            if (path.empty() || path.back() != '/')
                path += '/';
            path += entry.name;
            unsigned char type = entry.type;
            if (type == DT_UNKNOWN) {
                struct stat info{};
                if (::lstat(path.c_str(), &info) != 0) {
                    ++skipped;
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG
                       : S_ISLNK(info.st_mode)                                 ? DT_LNK
                                                                               : DT_FIFO;
            }
            if (type == DT_DIR) {
                if (!excludedDirectories().count(lowered(entry.name)) && !isPackage(entry.name))
                    children.push_back(std::move(path));
                continue;
            }
            if (type != DT_REG)
                continue; // links are never followed; devices and pipes are never opened
            const int definition = definitionIndex(entry.name);
            if (definition < 0)
                continue;
            const std::string lowerName = lowered(entry.name);
            if (excludedFileNames().count(lowerName) || isMinifiedOrSourceMap(lowerName)) {
                ++skipped;
                continue;
            }
            queue.push({std::move(path), definition});
        }
        // Children go on the stack in reverse so they are walked in listing order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(std::move(*child));
    }
    if (stopped)
        queue.discard();
    queue.close();
    for (std::thread &thread : threads)
        thread.join();
    if (stopped || cancelled.load())
        return {std::nullopt, ScannerError::cancelled};

    CodeStatisticsResult result;
    result.folderPath = folderPath;
    result.skippedFiles = skipped;
    const auto &table = definitions();
    for (size_t language = 0; language < table.size(); ++language) {
        CodeLanguageStatistics merged;
        merged.language = QString::fromStdString(table[language].name);
        bool seen = false;
        for (const Tally &tally : tallies) {
            if (!tally.seen[language])
                continue;
            seen = true;
            merged.files += tally.languages[language].files;
            merged.codeLines += tally.languages[language].codeLines;
            merged.commentLines += tally.languages[language].commentLines;
            merged.blankLines += tally.languages[language].blankLines;
        }
        if (seen)
            result.languages.append(merged);
    }
    for (const Tally &tally : tallies)
        result.skippedFiles += tally.skipped;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.languages.begin(), result.languages.end(),
                     [&](const CodeLanguageStatistics &a, const CodeLanguageStatistics &b) {
                         if (a.codeLines != b.codeLines)
                             return a.codeLines > b.codeLines;
                         return collator.compare(a.language, b.language) < 0;
                     });
    result.scannedAt = QDateTime::currentDateTimeUtc();
    return {result, std::nullopt};
}

namespace Testing {

QString languageName(const QString &fileName)
{
    const int index = definitionIndex(fileName.toStdString());
    return index < 0 ? QString() : QString::fromStdString(definitions()[size_t(index)].name);
}

QStringList languageNames()
{
    QStringList names;
    for (const CodeLanguageDefinition &definition : definitions())
        names.append(QString::fromStdString(definition.name));
    return names;
}

LineCounts countLines(std::string_view utf8, const QString &language)
{
    for (const CodeLanguageDefinition &definition : definitions()) {
        if (definition.name == language.toStdString()) {
            LineCounter counter;
            const SourceLineCounts counts = counter.count(utf8, definition);
            return {counts.code, counts.comments, counts.blanks};
        }
    }
    return {};
}

} // namespace Testing

} // namespace CodeStatisticsScanner
