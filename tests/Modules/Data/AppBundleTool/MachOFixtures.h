#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// Mach-O files for tests: a small writer for exact edge cases, and real ones built with the
// installed clang and ld64.lld (and llvm-lipo) when they are there.
namespace mach_o_fixtures {

struct Command
{
    uint32_t cmd = 0;
    QByteArray payload;      // bytes after cmd and cmdsize
    int64_t sizeOverride = -1; // cmdsize written instead of the real size
};

// A dylib-style command: string offset 12 (or STRINGOFFSET), then the text and a NUL, padded.
Command stringCommand(uint32_t cmd, const QByteArray &text, uint32_t stringOffset = 12,
                      bool terminate = true);

struct Thin
{
    bool is64 = true;
    bool little = true;
    int32_t cpuType = 0x0100000C;
    QList<Command> commands;
    int64_t countOverride = -1; // ncmds written instead of the real count
    int64_t sizeOverride = -1;  // sizeofcmds written instead of the real size
};
QByteArray thin(const Thin &spec);

struct Slice
{
    int32_t cpuType = 0;
    QByteArray bytes;
};
// A fat file with its slices at 4096-byte boundaries; FAT64 uses 32-byte entries.
QByteArray fat(const QList<Slice> &slices, bool fat64 = false, bool little = false,
               int64_t countOverride = -1);

// Writes BYTES to PATH.
bool write(const QString &path, const QByteArray &bytes);

// Whether clang, ld64.lld and llvm-lipo can build real fixtures here.
bool haveToolchain();
// Builds into FOLDER: libA.dylib (@rpath/libA.dylib, arm64), libAx.dylib (x86_64), libU.dylib
// (universal), a stand-in libSystem and an arm64 executable "main" that loads libA, libSystem
// and, weakly, @rpath/Weak.framework/Weak, with the run path @executable_path/../Frameworks.
// False when a step fails.
bool buildToolchainFixtures(const QString &folder, QString *log = nullptr);

} // namespace mach_o_fixtures
