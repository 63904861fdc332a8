// What the benchmarks share: timing a step, medians, the machine's load, a figure beside its floor, and a
// large database built once and kept between runs.
#pragma once

#include "core/Connection.h"
#include "core/SchemaUpgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

// A smoke run (TAVO_BENCH_SMOKE set, as ctest runs every benchmark): the same steps on a school small
// enough to finish in seconds, so that no benchmark can break unseen. Its figures mean nothing.
inline bool smoke() {
    return qEnvironmentVariableIsSet("TAVO_BENCH_SMOKE");
}
// n, or small in a smoke run.
inline int sized(int n, int small) {
    return smoke() ? small : n;
}

inline double seconds(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

// The middle value (the upper one of an even count); 0 for none.
template <class Values> double median(Values v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void printLoad(const char* when) {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) >= 0)
        std::printf("load average %.1f %.1f %.1f %s\n", load[0], load[1], load[2], when);
}

// A figure beside the same work through the raw engine, and beside the earlier way when one is given.
inline void printRow(const char* what, double program, double floorValue, double before) {
    std::printf("  %-34s %8.3f s   floor %7.3f s   ratio %4.2f", what, program, floorValue,
                program / floorValue);
    if (before > 0)
        std::printf("   before %7.3f s (%.2fx)", before, before / program);
    std::printf("\n");
}

// The database of `years` school years that `build` writes, kept in the temporary folder under `name`, the
// schema version and `builderVersion` (change it when what the builder writes changes); built when missing.
inline QString cachedDatabase(const QString& name, const QString& builderVersion, int years,
                              const std::function<void(Connection&)>& build) {
    const QString dir = QDir::tempPath() + QStringLiteral("/tavo-%1-v%2-%3/%4y")
                                               .arg(smoke() ? name + QStringLiteral("-smoke") : name)
                                               .arg(schema::kCurrentVersion)
                                               .arg(builderVersion)
                                               .arg(years);
    const QString file = dir + QStringLiteral("/DATA/TAVO.FDB");
    if (QFile::exists(dir + QStringLiteral("/complete")))
        return file;
    QDir(dir).removeRecursively();
    QElapsedTimer t;
    t.start();
    Connection::createDatabase(file);
    {
        Connection con;
        con.setDatabase(file);
        con.open();
        build(con);
        con.close();
    }
    QFile done(dir + QStringLiteral("/complete"));
    if (!done.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot mark the cache complete\n");
        std::exit(1);
    }
    std::fprintf(stderr, "built the %d-year database in %.0f s (cached in %s)\n", years, t.elapsed() / 1e3,
                 qPrintable(dir));
    return file;
}

} // namespace bench
