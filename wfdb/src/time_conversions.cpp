// Times and dates: timstr, mstimstr, strtim, datstr, strdat, setbasetime.
#include "instance.hpp"

#include <wfdb/wfdb.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace wfdb {

namespace {

// C's truncating casts, without their undefined cases: NaN and values outside
// the target range give the most negative value, as x86 hardware does.
long to_long(double x) {
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return LONG_MIN;
    return static_cast<long>(x);
}

int to_int(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
    return static_cast<int>(x);
}

// Conversion frequency of timstr, mstimstr and strtim.
double conversion_freq() {
    const RecordState &r = instance().record;
    if (r.in_freq > 0) return r.in_freq;
    if (r.samp_freq > 0) return r.samp_freq;
    return 1.0;
}

// Samples per frame in high-resolution mode, else 1.
double frame_factor() {
    const RecordState &r = instance().record;
    return (r.gv_mode & WFDB_HIGHRES) && r.spf_max > 1 ? r.spf_max : 1;
}

// Julian days are kept within a range where every step of the calendar
// arithmetic below stays exact and far from overflow.
constexpr long kJulianLimit = 1L << 52;

long clamp_julian(long j) {
    return j > kJulianLimit ? kJulianLimit : j < -kJulianLimit ? -kJulianLimit : j;
}

// Day, month and year of a Julian day number (Julian calendar before
// 15 October 1582, Gregorian from then on; no year 0).
void julian_to_date(long j, long &day, long &month, long &year) {
    j = clamp_julian(j);
    if (j >= 2299161) {
        long a = to_long(((j - 1867216) - 0.25) / 36524.25);
        j = j + 1 + a - to_long(0.25 * a);
    }
    long b = j + 1524;
    long c = to_long(6680 + ((b - 2439870) - 122.1) / 365.25);
    long d = to_long(365 * c + 0.25 * c);
    long e = to_long((b - d) / 30.6001);
    day = b - d - to_long(30.6001 * e);
    month = e - 1;
    if (month > 12) month -= 12;
    year = c - 4715;
    if (month > 2) --year;
    if (year <= 0) --year;
}

// Julian day number of a calendar date (no range checks).
long date_to_julian(long d, long m, long y) {
    long jy, jm;
    if (m > 2) {
        jy = y;
        jm = m + 1;
    } else {
        jy = y - 1;
        jm = m + 13;
    }
    long j = jy > 0 ? to_long(365.25 * jy) : -to_long(-365.25 * (jy + 0.25));
    j += to_long(30.6001 * jm) + d + 1720995;
    if (d + 31.0 * (m + 12.0 * y) >= 15 + 31 * (10 + 12 * 1582)) {
        long a = to_long(0.01 * jy);
        j += 2 - a + to_long(0.25 * a);
    }
    return j;
}

// Years beyond this are not dates (keeps the arithmetic above exact).
constexpr long kYearLimit = 1000000000000L;

// A clock text in the default syntax: seconds, mm:ss or hh:mm:ss (with
// fractions; further colons ignored), in sample intervals at f.
long clock_value(const std::string &text, double f) {
    const char *s = text.c_str();
    double x = std::strtod(s, nullptr);
    const char *c1 = std::strchr(s, ':');
    if (!c1) return to_long(x * f + 0.5);
    double y = std::strtod(c1 + 1, nullptr);
    const char *c2 = std::strchr(c1 + 1, ':');
    if (!c2) return to_long((60 * x + y) * f + 0.5);
    double z = std::strtod(c2 + 1, nullptr);
    return to_long((3600 * x + 60 * y + z) * f + 0.5);
}

// "[T]", "[T D]" or "[T dd/mm/yyyy]" (s points at the '['): minus the time of
// day after the base time, in sample intervals at f.
long time_of_day_value(const char *s, double f) {
    const RecordState &r = instance().record;
    const char *close = std::strchr(s, ']');
    if (!close) return 0;
    const char *t = s + 1;
    while (t < close && (*t == ' ' || *t == '\t')) ++t;
    const char *space = static_cast<const char *>(std::memchr(t, ' ', close - t));
    std::string clock(t, space ? space : close);
    double days = 0;
    if (space) {
        std::string rest(space + 1, close);
        if (rest.find('/') == std::string::npos)
            days = static_cast<double>(std::strtol(rest.c_str(), nullptr, 10));
        else
            days = static_cast<double>(parse_date(rest.c_str())) - r.base_date;
    }
    double x = static_cast<double>(clock_value(clock, 1000.0)) - r.base_time_ms;
    if (days > 0) x += days * 86400000.0;
    long v = to_long(x * f / 1000 + 0.5);
    return v == LONG_MIN ? LONG_MIN : -v;  // negation wraps there in C
}

// strtim's syntax at the frequency f.
long time_value(const char *s, double f) {
    const RecordState &r = instance().record;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
    switch (*s) {
    case 'c':
        if (r.counter_freq > 0)
            return to_long((std::strtod(s + 1, nullptr) - r.base_count) * f / r.counter_freq);
        return std::strtol(s + 1, nullptr, 10);
    case 'e':
        return to_long(static_cast<double>(r.rec_len) * frame_factor());
    case 'f': {
        long n = std::strtol(s + 1, nullptr, 10);
        // Without a frame frequency a frame number is taken as it is.
        if (r.frame_freq > 0) return to_long(static_cast<double>(n) * f / r.frame_freq);
        return n;
    }
    case 'i': {
        double scale = r.in_freq > 0 && r.samp_freq > 0 ? r.in_freq / r.samp_freq : 1;
        return to_long(static_cast<double>(input_time()) * scale * frame_factor());
    }
    case 'o':
        return output_time();
    case 's':
        return std::strtol(s + 1, nullptr, 10);
    case '[':
        return time_of_day_value(s, f);
    default:
        return clock_value(s, f);
    }
}

// The text of timstr (with_ms false) or mstimstr (true).
std::string time_text(long t, bool with_ms) {
    const RecordState &r = instance().record;
    double f = conversion_freq();
    char buf[128];
    if (t > 0 || (r.base_time_ms == 0 && r.base_date == 0)) {
        double tt = std::fabs(static_cast<double>(t));
        long s = to_long(tt / f);
        int ms = to_int((tt - static_cast<double>(s) * f) * 1000 / f + 0.5);
        if (ms == 1000) {
            ms = 0;
            ++s;
        }
        long hh = s / 3600, mm = (s / 60) % 60, ss = s % 60;
        if (hh > 0)
            std::snprintf(buf, sizeof buf, "%2ld:%02ld:%02ld.%03d", hh, mm, ss, ms);
        else
            std::snprintf(buf, sizeof buf, "   %2ld:%02ld.%03d", mm, ss, ms);
        if (!with_ms) {
            if (char *dot = std::strchr(buf, '.')) *dot = '\0';
        }
        return buf;
    }
    double x = r.base_time_ms - static_cast<double>(t) * 1000 / f;
    long s = to_long(x / 1000);
    int ms = to_int(x - 1000.0 * static_cast<double>(s) + 0.5);
    if (ms == 1000) {
        ms = 0;
        ++s;
    }
    long hh = (s / 3600) % 24, mm = (s / 60) % 60, ss = s % 60, days = s / 86400;
    std::string day;
    if (r.base_date > 0)
        day = date_text(clamp_julian(r.base_date) + clamp_julian(days));
    else if (days != 0)
        day = " " + std::to_string(days);
    if (with_ms)
        std::snprintf(buf, sizeof buf, "[%02ld:%02ld:%02ld.%03d", hh, mm, ss, ms);
    else
        std::snprintf(buf, sizeof buf, "[%02ld:%02ld:%02ld", hh, mm, ss);
    return buf + day + "]";
}

char *shared_text(std::string text) {
    std::string &buffer = instance().conversions.time_text;
    buffer = std::move(text);
    return &buffer[0];
}

}  // namespace

long parse_date(const char *text) {
    if (!text) return 0;
    const char *p1 = std::strchr(text, '/');
    if (!p1) return 0;
    const char *p2 = std::strchr(p1 + 1, '/');
    if (!p2) return 0;
    long d = std::strtol(text, nullptr, 10);
    long m = std::strtol(p1 + 1, nullptr, 10);
    long y = std::strtol(p2 + 1, nullptr, 10);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y == 0) return 0;
    if (y > kYearLimit || y < -kYearLimit) return 0;
    return date_to_julian(d, m, y);
}

std::string date_text(long julian) {
    long day, month, year;
    julian_to_date(julian, day, month, year);
    char buf[64];
    std::snprintf(buf, sizeof buf, " %02ld/%02ld/%ld", day, month, year);
    return buf;
}

bool parse_base_time(const char *text, long &time_ms, long &date) {
    if (!text) text = "";
    while (*text == ' ') ++text;
    const char *space = std::strchr(text, ' ');
    std::string clock = space ? std::string(text, space) : std::string(text);
    // The time in intervals at 1000 Hz is the time in milliseconds (no second
    // rounding: negative times, a bracketed time of day or "-5:00:00", keep
    // their value).
    time_ms = time_value(clock.c_str(), 1000.0);
    date = space ? parse_date(space + 1) : 0;
    return time_ms != 0 || date != 0 || clock[0] == '[';
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API char *timstr(WFDB_Time t) {
    return guarded("timstr", static_cast<char *>(nullptr),
                   [&] { return shared_text(time_text(t, false)); });
}

WFDB_API char *mstimstr(WFDB_Time t) {
    return guarded("mstimstr", static_cast<char *>(nullptr),
                   [&] { return shared_text(time_text(t, true)); });
}

WFDB_API WFDB_Time strtim(char *s) {
    return guarded("strtim", 0L, [&] {
        return time_value(s ? s : "", conversion_freq());
    });
}

WFDB_API char *datstr(WFDB_Date d) {
    return guarded("datstr", static_cast<char *>(nullptr),
                   [&] { return shared_text(date_text(d)); });
}

WFDB_API WFDB_Date strdat(char *s) {
    return guarded("strdat", 0L, [&] { return parse_date(s); });
}

WFDB_API int setbasetime(char *s) {
    return guarded("setbasetime", -1, [&] {
        RecordState &r = instance().record;
        if (!s || !*s) {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            r.base_time_ms = (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) * 1000L;
            r.base_date = date_to_julian(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900L);
            return 0;
        }
        long time_ms = 0, date = 0;
        bool ok = parse_base_time(s, time_ms, date);
        r.base_time_ms = time_ms;
        r.base_date = date;
        if (!ok) {
            report("setbasetime: incorrect time format, '%s'\n", s);
            return -1;
        }
        return 0;
    });
}
