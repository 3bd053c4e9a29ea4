#pragma once

// The large database the benchmarks read: MAVRELON_BENCH_DB names it (scripts/bench.sh
// makes it with bench/gen_db.py). Its four common names have 5,000, 2,000, 1,000 and 500
// cards.
#include <QString>

namespace mavrelon::bench {

inline QString DatabasePath()
{
    return qEnvironmentVariable("MAVRELON_BENCH_DB");
}

// The men's spelling linked to exactly `cards` cards (5000, 2000, 1000 or 500).
inline QString CommonName(int cards)
{
    switch (cards) {
    case 5000: return QStringLiteral(u"אברהם");
    case 2000: return QStringLiteral(u"יצחק");
    case 1000: return QStringLiteral(u"יעקב");
    default: return QStringLiteral(u"משה");
    }
}

} // namespace mavrelon::bench
