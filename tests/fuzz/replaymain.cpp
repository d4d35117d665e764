/*
 * Feeds inputs to a FuzzPlayer without a fuzzing engine: files and directories named on the
 * command line, generated sessions and random bytes. Arguments take effect in order, so --seed
 * must come before the --generate it is meant for, while the random inputs run after all
 * arguments, with the last seed given.
 */
#include "replaymain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

void play(const FuzzPlayer &player, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        // An unreadable file ends the whole run, so it cannot pass unnoticed as played.
        std::exit(2);
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replay %s (%d bytes)\n", qPrintable(path), int(bytes.size()));
    player.run(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

int replayMain(int argc, char **argv, const FuzzPlayer &player)
{
    unsigned long long seed = 1;
    long random = 0;
    int played = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 0);
        } else if (!std::strcmp(argv[i], "--random") && i + 1 < argc) {
            random = std::strtol(argv[++i], nullptr, 0);
        } else if (!std::strcmp(argv[i], "--generate") && i + 2 < argc) {
            const QDir dir(QString::fromLocal8Bit(argv[++i]));
            const long count = std::strtol(argv[++i], nullptr, 0);
            for (long n = 0; n < count; ++n) {
                // Seed 5 and count 3 write seed-5 to seed-7, each from its own seed.
                const QString path = dir.filePath(QStringLiteral("seed-%1").arg(seed + n));
                if (!player.generate(seed + n, path)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    return 2;
                }
                ++played;
            }
        } else {
            // Whatever is not a complete option lands here, so an option without its value is
            // taken for a path.
            const QString path = QString::fromLocal8Bit(argv[i]);
            if (QFileInfo(path).isDir()) {
                const QDir dir(path);
                // Sorted by name, so runs are repeatable; subdirectories are not entered.
                for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                    play(player, dir.filePath(name));
                    ++played;
                }
            } else {
                play(player, path);
                ++played;
            }
        }
    }
    std::mt19937_64 engine(seed);
    for (long n = 0; n < random; ++n) {
        // Lengths run from 64 to 2111 bytes.
        std::vector<uint8_t> bytes(64 + engine() % 2048);
        for (uint8_t &b : bytes)
            b = uint8_t(engine());
        player.run(bytes.data(), bytes.size());
        ++played;
    }
    // The 0 is fixed: this line is reached only once every run has returned.
    std::printf("%d passed, 0 failed\n", played);
    return 0;
}
