#include "MachOFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace mach_o_fixtures {
namespace {

void put32(QByteArray &out, uint32_t value, bool little)
{
    for (int i = 0; i < 4; ++i) {
        const int shift = little ? 8 * i : 8 * (3 - i);
        out.append(char((value >> shift) & 0xFF));
    }
}

void put64(QByteArray &out, uint64_t value, bool little)
{
    for (int i = 0; i < 8; ++i) {
        const int shift = little ? 8 * i : 8 * (7 - i);
        out.append(char((value >> shift) & 0xFF));
    }
}

QString tool(const QStringList &names)
{
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

bool run(const QString &program, const QStringList &arguments, const QString &folder, QString *log)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok && log)
        *log += program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QLatin1Char('\n')
                + QString::fromUtf8(process.readAllStandardError());
    return ok;
}

} // namespace

Command stringCommand(uint32_t cmd, const QByteArray &text, uint32_t stringOffset, bool terminate)
{
    Command command;
    command.cmd = cmd;
    // lc_str offset, then (for dylib commands) timestamp, current and compatibility versions.
    QByteArray payload;
    put32(payload, stringOffset, true);
    while (payload.size() + 8 < int(stringOffset))
        payload.append('\0');
    payload.append(text);
    if (terminate)
        payload.append('\0');
    while ((payload.size() + 8) % 8 != 0)
        payload.append(terminate ? '\0' : 'x');
    command.payload = payload;
    return command;
}

QByteArray thin(const Thin &spec)
{
    QByteArray commands;
    for (const Command &command : spec.commands) {
        put32(commands, command.cmd, spec.little);
        const int64_t size = command.sizeOverride >= 0 ? command.sizeOverride
                                                       : int64_t(command.payload.size() + 8);
        put32(commands, uint32_t(size), spec.little);
        // The string offset was written little-endian; rewrite it in the file's order.
        QByteArray payload = command.payload;
        if (!spec.little && payload.size() >= 4) {
            QByteArray swapped;
            const uint32_t value = uint32_t(uint8_t(payload[0])) | uint32_t(uint8_t(payload[1])) << 8
                                   | uint32_t(uint8_t(payload[2])) << 16
                                   | uint32_t(uint8_t(payload[3])) << 24;
            put32(swapped, value, false);
            payload.replace(0, 4, swapped);
        }
        commands.append(payload);
    }
    QByteArray out;
    const uint32_t magic = spec.is64 ? 0xFEEDFACF : 0xFEEDFACE;
    put32(out, magic, spec.little);
    put32(out, uint32_t(spec.cpuType), spec.little);
    put32(out, 0, spec.little);
    put32(out, 6, spec.little);
    put32(out, uint32_t(spec.countOverride >= 0 ? spec.countOverride : spec.commands.size()), spec.little);
    put32(out, uint32_t(spec.sizeOverride >= 0 ? spec.sizeOverride : commands.size()), spec.little);
    put32(out, 0, spec.little);
    if (spec.is64)
        put32(out, 0, spec.little);
    out.append(commands);
    return out;
}

QByteArray fat(const QList<Slice> &slices, bool fat64, bool little, int64_t countOverride)
{
    QByteArray out;
    put32(out, fat64 ? 0xCAFEBABF : 0xCAFEBABE, little);
    put32(out, uint32_t(countOverride >= 0 ? countOverride : slices.size()), little);
    uint64_t offset = 4096;
    QList<uint64_t> offsets;
    for (const Slice &slice : slices) {
        offsets.append(offset);
        put32(out, uint32_t(slice.cpuType), little);
        put32(out, 0, little);
        if (fat64) {
            put64(out, offset, little);
            put64(out, uint64_t(slice.bytes.size()), little);
            put32(out, 12, little);
            put32(out, 0, little);
        } else {
            put32(out, uint32_t(offset), little);
            put32(out, uint32_t(slice.bytes.size()), little);
            put32(out, 12, little);
        }
        offset += (uint64_t(slice.bytes.size()) + 4095) / 4096 * 4096;
    }
    for (int i = 0; i < slices.size(); ++i) {
        out.resize(qsizetype(offsets[i]), '\0');
        out.append(slices[i].bytes);
    }
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool haveToolchain()
{
    return !tool({QStringLiteral("clang"), QStringLiteral("clang-14")}).isEmpty()
           && !tool({QStringLiteral("ld64.lld"), QStringLiteral("ld64.lld-14")}).isEmpty()
           && !tool({QStringLiteral("llvm-lipo"), QStringLiteral("llvm-lipo-14")}).isEmpty();
}

bool buildToolchainFixtures(const QString &folder, QString *log)
{
    const QString clang = tool({QStringLiteral("clang"), QStringLiteral("clang-14")});
    const QString linker = tool({QStringLiteral("ld64.lld"), QStringLiteral("ld64.lld-14")});
    const QString lipo = tool({QStringLiteral("llvm-lipo"), QStringLiteral("llvm-lipo-14")});
    if (clang.isEmpty() || linker.isEmpty() || lipo.isEmpty())
        return false;
    const auto source = [&](const QString &name, const QByteArray &text) {
        return write(folder + QLatin1Char('/') + name, text);
    };
    source(QStringLiteral("a.c"), "int f(void){return 1;}\n");
    source(QStringLiteral("w.c"), "int g(void){return 2;}\n");
    // lld resolves lazy binding through this symbol of libSystem.
    source(QStringLiteral("s.c"), "void binder(void) __asm__(\"dyld_stub_binder\");\nvoid binder(void){}\n");
    source(QStringLiteral("m.c"), "int f(void); int g(void) __attribute__((weak_import));\n"
                                  "int main(void){return f() + (g ? g() : 0);}\n");
    const QStringList platform{QStringLiteral("-platform_version"), QStringLiteral("macos"),
                               QStringLiteral("11.0"), QStringLiteral("11.0")};
    const auto compile = [&](const QString &arch, const QString &in, const QString &out) {
        return run(clang, {QStringLiteral("-target"), arch + QStringLiteral("-apple-macos11"),
                           QStringLiteral("-c"), in, QStringLiteral("-o"), out}, folder, log);
    };
    const auto link = [&](const QString &arch, QStringList arguments) {
        return run(linker, QStringList{QStringLiteral("-arch"), arch} + platform + arguments, folder, log);
    };
    return compile(QStringLiteral("arm64"), QStringLiteral("a.c"), QStringLiteral("a.o"))
           && compile(QStringLiteral("x86_64"), QStringLiteral("a.c"), QStringLiteral("ax.o"))
           && compile(QStringLiteral("arm64"), QStringLiteral("w.c"), QStringLiteral("w.o"))
           && compile(QStringLiteral("arm64"), QStringLiteral("s.c"), QStringLiteral("s.o"))
           && compile(QStringLiteral("arm64"), QStringLiteral("m.c"), QStringLiteral("m.o"))
           && link(QStringLiteral("arm64"), {QStringLiteral("-dylib"), QStringLiteral("-install_name"),
                                             QStringLiteral("@rpath/libA.dylib"), QStringLiteral("-o"),
                                             QStringLiteral("libA.dylib"), QStringLiteral("a.o")})
           && link(QStringLiteral("x86_64"), {QStringLiteral("-dylib"), QStringLiteral("-install_name"),
                                              QStringLiteral("@rpath/libA.dylib"), QStringLiteral("-o"),
                                              QStringLiteral("libAx.dylib"), QStringLiteral("ax.o")})
           && link(QStringLiteral("arm64"), {QStringLiteral("-dylib"), QStringLiteral("-install_name"),
                                             QStringLiteral("/usr/lib/libSystem.B.dylib"), QStringLiteral("-o"),
                                             QStringLiteral("libSystem.dylib"), QStringLiteral("s.o")})
           && link(QStringLiteral("arm64"), {QStringLiteral("-dylib"), QStringLiteral("-install_name"),
                                             QStringLiteral("@rpath/Weak.framework/Weak"), QStringLiteral("-o"),
                                             QStringLiteral("Weak"), QStringLiteral("w.o")})
           && link(QStringLiteral("arm64"), {QStringLiteral("-execute"), QStringLiteral("-e"), QStringLiteral("_main"),
                                             QStringLiteral("-o"), QStringLiteral("main"), QStringLiteral("m.o"),
                                             QStringLiteral("libA.dylib"), QStringLiteral("libSystem.dylib"),
                                             QStringLiteral("-weak_library"), QStringLiteral("Weak"),
                                             QStringLiteral("-rpath"), QStringLiteral("@executable_path/../Frameworks")})
           && run(lipo, {QStringLiteral("-create"), QStringLiteral("libA.dylib"), QStringLiteral("libAx.dylib"),
                         QStringLiteral("-output"), QStringLiteral("libU.dylib")}, folder, log);
}

} // namespace mach_o_fixtures
