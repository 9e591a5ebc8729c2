// Annotation code tables: mnemonics and descriptions (annstr, anndesc, ecgstr,
// strann, strecg and their setters) and the ecgmap tables (wfdb_isann ...).
#include "instance.hpp"

#include <wfdb/ecgcodes.h>
#include <wfdb/ecgmap.h>
#include <wfdb/wfdb.h>

#include <cstdlib>
#include <cstring>

namespace wfdb {

namespace {

// Keeps the editable tables indexed by annotation code: texts, beat flags, code maps and
// positions. A constant table seeds the ConversionState constructor, and after that lookups and
// setters work on the copy in instance().conversions, so a change shows in later lookups. Text
// functions return pointers into that same state rather than copies. Public functions run their
// bodies inside guarded, passing the fallback result for their return type. The AHA conversions at
// the end are fixed switches that read no state.
struct BuiltinCode {
    const char *mnemonic;
    const char *description;  // null: none
    // Starting values for the four ecgmap lookups; the setters change the copies in
    // ConversionState, not these rows.
    int isqrs, map1, map2, annpos;
};

// The built-in table, one row per code 0..ACMAX.
const BuiltinCode kBuiltin[kCodeCount] = {
    {" ", "", 0, NOTQRS, NOTQRS, APUNDEF},
    {"N", "Normal beat", 1, NORMAL, NORMAL, APSTD},
    {"L", "Left bundle branch block beat", 1, NORMAL, NORMAL, APSTD},
    {"R", "Right bundle branch block beat", 1, NORMAL, NORMAL, APSTD},
    {"a", "Aberrated atrial premature beat", 1, NORMAL, SVPB, APSTD},
    {"V", "Premature ventricular contraction", 1, PVC, PVC, APSTD},
    {"F", "Fusion of ventricular and normal beat", 1, FUSION, FUSION, APSTD},
    {"J", "Nodal (junctional) premature beat", 1, NORMAL, SVPB, APSTD},
    {"A", "Atrial premature beat", 1, NORMAL, SVPB, APSTD},
    {"S", "Supraventricular premature or ectopic beat", 1, NORMAL, SVPB, APSTD},
    {"E", "Ventricular escape beat", 1, PVC, PVC, APSTD},
    {"j", "Nodal (junctional) escape beat", 1, NORMAL, NORMAL, APSTD},
    {"/", "Paced beat", 1, NORMAL, NORMAL, APSTD},
    {"Q", "Unclassifiable beat", 1, NORMAL, NORMAL, APSTD},
    {"~", "Change in signal quality", 0, NOTQRS, NOTQRS, APHIGH},
    {"[15]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"|", "Isolated QRS-like artifact", 0, NOTQRS, NOTQRS, APHIGH},
    {"[17]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"s", "ST segment change", 0, NOTQRS, NOTQRS, APHIGH},
    {"T", "T-wave change", 0, NOTQRS, NOTQRS, APHIGH},
    {"*", "Systole", 0, NOTQRS, NOTQRS, APHIGH},
    {"D", "Diastole", 0, NOTQRS, NOTQRS, APHIGH},
    {"\"", "Comment annotation", 0, NOTQRS, NOTQRS, APHIGH},
    {"=", "Measurement annotation", 0, NOTQRS, NOTQRS, APHIGH},
    {"p", "P-wave peak", 0, NOTQRS, NOTQRS, APHIGH},
    {"B", "Bundle branch block beat (unspecified)", 1, NORMAL, NORMAL, APSTD},
    {"^", "(Non-captured) pacemaker artifact", 0, NOTQRS, NOTQRS, APHIGH},
    {"t", "T-wave peak", 0, NOTQRS, NOTQRS, APHIGH},
    {"+", "Rhythm change", 0, NOTQRS, NOTQRS, APLOW},
    {"u", "U-wave peak", 0, NOTQRS, NOTQRS, APHIGH},
    {"?", "Beat not classified during learning", 1, LEARN, LEARN, APSTD},
    {"!", "Ventricular flutter wave", 1, PVC, PVC, APSTD},
    {"[", "Start of ventricular flutter/fibrillation", 0, NOTQRS, NOTQRS, APSTD},
    {"]", "End of ventricular flutter/fibrillation", 0, NOTQRS, NOTQRS, APSTD},
    {"e", "Atrial escape beat", 1, NORMAL, NORMAL, APSTD},
    {"n", "Supraventricular escape beat", 1, NORMAL, NORMAL, APSTD},
    {"@", "Link to external data (aux contains URL)", 0, NOTQRS, NOTQRS, APHIGH},
    {"x", "Non-conducted P-wave (blocked APC)", 0, NOTQRS, NOTQRS, APHIGH},
    {"f", "Fusion of paced and normal beat", 1, NORMAL, NORMAL, APSTD},
    {"(", "Waveform onset", 0, NOTQRS, NOTQRS, APHIGH},
    {")", "Waveform end", 0, NOTQRS, NOTQRS, APHIGH},
    {"r", "R-on-T premature ventricular contraction", 1, PVC, PVC, APSTD},
    {"[42]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[43]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[44]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[45]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[46]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[47]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[48]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
    {"[49]", nullptr, 0, NOTQRS, NOTQRS, APUNDEF},
};

// Code 0 passes, so its entries can be read, although table_set and wfdb_isann exclude it. Callers
// check this before indexing because codes arrive directly from the application.
bool legal(int code) { return code >= 0 && code <= kMaxAnnCode; }

// The "[c]" text of a code outside the table.
char *bracket_text(int code) {
    // The text is kept in the instance so that the returned pointer outlives this call. annstr and
    // ecgstr share this one buffer: after 57 gives "[57]", a call with -3 replaces it by "[-3]".
    std::string &text = instance().conversions.code_text;
    text = "[" + std::to_string(code) + "]";
    return &text[0];
}

// First code 1..ACMAX whose entry in table equals s; 0 if none.
int find_code(const std::string (&table)[kCodeCount], const char *s) {
    // A null s searches for the empty string, which is also what a setter stores for null, so it
    // can match a real code.
    if (!s) s = "";
    // Starting at 1 keeps the blank mnemonic of code 0 from being found. Where several codes share
    // a text, the lowest one wins.
    for (int c = 1; c <= kMaxAnnCode; ++c)
        if (table[c] == s) return c;
    return NOTQRS;
}

// Magnitude of a setter's code, in long so that INT_MIN has one.
long magnitude(int code) { return code < 0 ? -static_cast<long>(code) : code; }

}  // namespace

// Both mnemonic tables start out equal; they diverge only as setannstr and setecgstr change one or
// the other.
ConversionState::ConversionState() {
    for (int c = 0; c < kCodeCount; ++c) {
        const BuiltinCode &b = kBuiltin[c];
        ann_mnemonic[c] = b.mnemonic;
        ecg_mnemonic[c] = b.mnemonic;
        // A std::string cannot hold null, so a missing description is recorded in this flag beside
        // an empty text. Code 0 has a description that is empty, code 15 has none: anndesc returns
        // "" for the first and null for the second.
        has_description[c] = b.description != nullptr;
        ann_description[c] = b.description ? b.description : "";
        modified[c] = false;
        isqrs[c] = b.isqrs;
        map1[c] = b.map1;
        map2[c] = b.map2;
        annpos[c] = b.annpos;
    }
}

// The flag is set by setannstr and setanndesc when called with a positive code; setecgstr and the
// ecgmap setters leave it alone. An illegal code gives false without reaching the array.
bool annotation_code_modified(int code) {
    return legal(code) && instance().conversions.modified[code];
}

}  // namespace wfdb

using namespace wfdb;

// For a legal code the pointer leads into the table entry itself, so a later setannstr for that
// code can change the text or invalidate the pointer.
WFDB_API char *annstr(int code) {
    return guarded("annstr", static_cast<char *>(nullptr), [&]() -> char * {
        if (!legal(code)) return bracket_text(code);
        return &instance().conversions.ann_mnemonic[code][0];
    });
}

// Reads the table that setecgstr changes, so a new text given to setannstr does not appear here.
WFDB_API char *ecgstr(int code) {
    return guarded("ecgstr", static_cast<char *>(nullptr), [&]() -> char * {
        if (!legal(code)) return bracket_text(code);
        return &instance().conversions.ecg_mnemonic[code][0];
    });
}

// Has three outcomes: a fixed message for an illegal code, null for a legal code without a
// description, otherwise the stored text. Callers must be ready for the null.
WFDB_API char *anndesc(int code) {
    return guarded("anndesc", static_cast<char *>(nullptr), [&]() -> char * {
        ConversionState &cs = instance().conversions;
        if (!legal(code)) {
            cs.illegal_text = "illegal annotation code";  // whatever a caller wrote into it
            return &cs.illegal_text[0];
        }
        if (!cs.has_description[code]) return nullptr;
        return &cs.ann_description[code][0];
    });
}

// Compares whole strings, case included: with the built-in texts "A" gives 8 and "a" gives 4.
// Unknown text gives 0.
WFDB_API int strann(char *s) {
    return guarded("strann", 0, [&] { return find_code(instance().conversions.ann_mnemonic, s); });
}

WFDB_API int strecg(char *s) {
    return guarded("strecg", 0, [&] { return find_code(instance().conversions.ecg_mnemonic, s); });
}

// The sign of code selects how the change is recorded. 5 and -5 both replace the text of code 5,
// but only 5 marks it as modified; -5 leaves the flag as it was.
WFDB_API int setannstr(int code, char *s) {
    return guarded("setannstr", -1, [&] {
        long c = magnitude(code);
        if (c > kMaxAnnCode) {
            // Prints the magnitude, so a call with -60 is reported as 60.
            report("setannstr: illegal annotation code %ld\n", c);
            return -1;
        }
        ConversionState &cs = instance().conversions;
        cs.ann_mnemonic[c] = s ? s : "";
        // Code 0 may be given a new text too, but it is not marked.
        if (code > 0) cs.modified[c] = true;
        return 0;
    });
}

// Treats the sign of code as setannstr does, and shares the same modified flag with it.
WFDB_API int setanndesc(int code, char *s) {
    return guarded("setanndesc", -1, [&] {
        long c = magnitude(code);
        if (c > kMaxAnnCode) {
            report("setanndesc: illegal annotation code %ld\n", c);
            return -1;
        }
        ConversionState &cs = instance().conversions;
        cs.ann_description[c] = s ? s : "";
        // Needed for codes that had no description, since anndesc tests the flag before the text.
        // A null s therefore leaves an empty description, not an absent one.
        cs.has_description[c] = true;
        if (code > 0) cs.modified[c] = true;
        return 0;
    });
}

WFDB_API int setecgstr(int code, char *s) {
    return guarded("setecgstr", -1, [&] {
        // Negative codes are errors here, unlike in setannstr: this table has no modified mark for
        // the sign to control.
        if (!legal(code)) {
            report("setecgstr: illegal annotation code %d\n", code);
            return -1;
        }
        instance().conversions.ecg_mnemonic[code] = s ? s : "";
        return 0;
    });
}

// ecgmap tables.

WFDB_API int wfdb_isann(int code) {
    // Tests the range alone, so unassigned codes such as 15 also give 1, while 0 gives 0.
    return guarded("wfdb_isann", 0, [&] { return code > 0 && code <= kMaxAnnCode ? 1 : 0; });
}

namespace {

// Taking a pointer to a member array lets one body serve all four integer tables. An illegal code
// gives 0, which looks the same as a stored 0.
int table_get(int (ConversionState::*table)[kCodeCount], int code) {
    return legal(code) ? (instance().conversions.*table)[code] : 0;
}

// Only annotation codes proper (1..ACMAX) can be changed.
int table_set(int (ConversionState::*table)[kCodeCount], int code, int value) {
    if (code < 1 || code > kMaxAnnCode) return 0;
    (instance().conversions.*table)[code] = value;
    // Echoing the value tells success from the 0 of a rejected code, except when the value stored
    // is itself 0.
    return value;
}

}  // namespace

WFDB_API int wfdb_isqrs(int code) {
    return guarded("wfdb_isqrs", 0, [&] { return table_get(&ConversionState::isqrs, code); });
}

// The value is stored unchecked, as in the other three setters, and wfdb_isqrs later returns it
// unchanged rather than reduced to 0 or 1.
WFDB_API int wfdb_setisqrs(int code, int value) {
    return guarded("wfdb_setisqrs", 0,
                   [&] { return table_set(&ConversionState::isqrs, code, value); });
}

WFDB_API int wfdb_map1(int code) {
    return guarded("wfdb_map1", 0, [&] { return table_get(&ConversionState::map1, code); });
}

WFDB_API int wfdb_setmap1(int code, int value) {
    return guarded("wfdb_setmap1", 0, [&] { return table_set(&ConversionState::map1, code, value); });
}

WFDB_API int wfdb_map2(int code) {
    return guarded("wfdb_map2", 0, [&] { return table_get(&ConversionState::map2, code); });
}

WFDB_API int wfdb_setmap2(int code, int value) {
    return guarded("wfdb_setmap2", 0, [&] { return table_set(&ConversionState::map2, code, value); });
}

WFDB_API int wfdb_annpos(int code) {
    return guarded("wfdb_annpos", 0, [&] { return table_get(&ConversionState::annpos, code); });
}

WFDB_API int wfdb_setannpos(int code, int value) {
    return guarded("wfdb_setannpos", 0,
                   [&] { return table_set(&ConversionState::annpos, code, value); });
}

// AHA <-> MIT codes (fixed tables).

WFDB_API int wfdb_ammap(int ch) {
    // Matching is case-sensitive, and a character without a case gives NOTQRS.
    return guarded("wfdb_ammap", 0, [&] {
        switch (ch) {
        case 'E': return VESC;
        case 'F': return FUSION;
        case 'N': return NORMAL;
        case 'O': return NOTE;
        case 'P': return PACE;
        case 'Q': return UNKNOWN;
        case 'R': return RONT;
        case 'U': return NOISE;
        case 'V': return PVC;
        case '[': return VFON;
        case ']': return VFOFF;
        default: return NOTQRS;
        }
    });
}

WFDB_API int wfdb_mamap(int code, int subtype) {
    // The explicit int matches the fallback 0; the character literals alone would make the lambda
    // return char.
    return guarded("wfdb_mamap", 0, [&]() -> int {
        switch (code) {
        // Many codes collapse into 'N', so a round trip loses detail: LBBB becomes 'N', which
        // wfdb_ammap turns into NORMAL.
        case NORMAL: case LBBB: case RBBB: case ABERR: case NPC: case APC: case SVPB:
        case NESC: case BBB: case AESC: case SVESC: case PFUS:
            return 'N';
        case PVC: return 'V';
        case FUSION: return 'F';
        case VESC: return 'E';
        case PACE: return 'P';
        case UNKNOWN: case LEARN: return 'Q';
        // The one case that looks at subtype. With -1 the result 'U' maps back to NOISE; with
        // another subtype it is 'O', which maps back to NOTE.
        case NOISE: return subtype == -1 ? 'U' : 'O';
        case VFON: return '[';
        case VFOFF: return ']';
        case RONT: return 'R';
        // Takes in the remaining codes, 0 and out-of-range values included.
        default: return 'O';
        }
    });
}
