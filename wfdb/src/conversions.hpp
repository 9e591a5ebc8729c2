// Conversions: time and date texts, annotation code tables, amplitudes.
#pragma once

#include <string>

namespace wfdb {

constexpr int kMaxAnnCode = 49;  // ACMAX
constexpr int kCodeCount = kMaxAnnCode + 1;

struct ConversionState {
    ConversionState();  // the built-in tables

    // Annotation code tables, indexed by code 0..ACMAX.
    std::string ann_mnemonic[kCodeCount];   // annstr / strann
    std::string ecg_mnemonic[kCodeCount];   // ecgstr / strecg
    std::string ann_description[kCodeCount];
    bool has_description[kCodeCount];       // false: anndesc gives NULL
    bool modified[kCodeCount];              // set through setannstr/setanndesc(c > 0)

    // ecgmap tables.
    int isqrs[kCodeCount];
    int map1[kCodeCount];
    int map2[kCodeCount];
    int annpos[kCodeCount];

    // Library-owned texts handed out by pointer: timstr, mstimstr and datstr
    // share one; annstr/ecgstr of codes outside the table share another.
    std::string time_text;
    std::string code_text;
    std::string illegal_text;
};

// True if the mnemonic or description of annotation code c was changed by
// setannstr/setanndesc with a positive code (output annotation files then
// carry its definition).
bool annotation_code_modified(int code);

// Base time and date for the header reader and writer, without touching the
// record's state or reporting anything.
// Parses "<time>[ <date>]" as setbasetime does: milliseconds since midnight
// and a Julian day number (0 if none). False when both come out 0 and the time
// is not a bracketed time of day (setbasetime's "incorrect time format").
bool parse_base_time(const char *text, long &time_ms, long &date);
// The Julian day number of a "dd/mm/yyyy" text; 0 if it is not a date.
long parse_date(const char *text);
// " dd/mm/yyyy" (leading space) of a Julian day number, as datstr gives it.
std::string date_text(long julian);

}  // namespace wfdb
