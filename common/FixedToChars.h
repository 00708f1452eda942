// Fixed-point text of a double, the add-on's and the host program's one
// definition: what the survey exports and the plan writes in millions.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

// Byte for byte std::to_chars(first, last, value, std::chars_format::fixed,
// decimals), which finds the exact decimal of any double at a cost that
// dominates writing a million coordinates. The value scaled by 10^decimals,
// a power that is a double, is rounded once; below 2^52 every integer and
// half between is a double too, and rounding never passes one, so the
// product's side of a half is the exact value's side. Only a product on a
// half leaves the tie undecided. That, huge values, many decimals,
// infinities and NaN, and a short buffer go to to_chars.
inline std::to_chars_result FixedToChars(char* first, char* last, double value, int decimals)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMostDecimals = 22;
    if (decimals >= 0 && decimals <= kMostDecimals) {
        const double y = std::fabs(value) * kPowers[decimals];
        if (y < 0x1p52) {  // false for NaN too
            const double whole = std::floor(y);
            const double fraction = y - whole;  // exact
            if (fraction != 0.5) {
                uint64_t n = uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
                // The digits from the last, two at a time, at least one
                // before the point.
                static constexpr char kPairs[] =
                    "0001020304050607080910111213141516171819"
                    "2021222324252627282930313233343536373839"
                    "4041424344454647484950515253545556575859"
                    "6061626364656667686970717273747576777879"
                    "8081828384858687888990919293949596979899";
                char digits[24];
                char* const end = digits + sizeof digits;
                char* d = end;
                for (; n >= 100; n /= 100) {
                    d -= 2;
                    std::memcpy(d, kPairs + 2 * (n % 100), 2);
                }
                if (n >= 10) {
                    d -= 2;
                    std::memcpy(d, kPairs + 2 * n, 2);
                } else {
                    *--d = char('0' + n);
                }
                while (end - d < decimals + 1) *--d = '0';
                const std::ptrdiff_t count = end - d;
                const bool negative = std::signbit(value);
                const std::ptrdiff_t length = count + (decimals > 0 ? 1 : 0) + (negative ? 1 : 0);
                if (last - first >= length) {
                    char* at = first;
                    if (negative) *at++ = '-';
                    const std::ptrdiff_t before = count - decimals;
                    std::memcpy(at, d, size_t(before));
                    at += before;
                    if (decimals > 0) {
                        *at++ = '.';
                        std::memcpy(at, d + before, size_t(decimals));
                        at += decimals;
                    }
                    return {at, std::errc()};
                }
            }
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
}
