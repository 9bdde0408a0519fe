#pragma once

#include <QString>

#include <cstdint>

namespace tovira::bench {

/// A row id as the application makes them (36 characters, UUID version 4 form), the same for the
/// same kind and number in every run. The leading groups come from a mix of both, so that ids fall
/// in the key order as scattered as random ones do.
inline QString benchRowId(int kind, qint64 number)
{
    std::uint64_t mixed = (std::uint64_t(number) << 8) ^ std::uint64_t(kind);
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdULL;
    mixed ^= mixed >> 33;
    mixed *= 0xc4ceb9fe1a85ec53ULL;
    mixed ^= mixed >> 33;
    return QString::asprintf("%08x-%04x-4%03x-a%03x-%012llx", unsigned(mixed >> 32),
        unsigned((mixed >> 16) & 0xffff), unsigned(kind & 0xfff), unsigned((mixed >> 4) & 0xfff),
        static_cast<unsigned long long>(number));
}

} // namespace tovira::bench
