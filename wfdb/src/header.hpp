// Header files (<record>.hea): parsing the record line, the signal lines, the
// segment lines of multi-segment master headers, and the info strings.
//
// parse_header() is a pure parser (text in, struct out, messages reported);
// read_header() finds the file through the WFDB path, parses it and applies
// the record parameters (frequencies, counters, base time, length) to the
// shared RecordState as every header read of the library does.
#pragma once

#include <string>
#include <vector>

namespace wfdb {

// Longest record/segment name, units and description kept from a header.
constexpr size_t kMaxRecordName = 50;
constexpr size_t kMaxUnits = 50;
constexpr size_t kMaxDescription = 100;

// One signal line, with the defaults of absent fields already applied.
struct SignalSpec {
    std::string fname;
    std::string desc;        // default "record <r>, signal <s>"
    bool has_units = false;  // false: no units field (the library's NULL)
    std::string units;
    double gain = 0;
    int initval = 0;
    unsigned group = 0;      // index of the signal file among the header's files
    int fmt = 0;
    int spf = 1;
    int bsize = 0;
    int adcres = 0;
    int adczero = 0;
    int baseline = 0;
    long nsamp = 0;          // record line's length when the cksum field is present, else 0
    int cksum = 0;
    bool has_cksum = false;
    int skew = 0;            // in frames: (int)(skew samples / spf + 0.5)
    long offset = 0;         // bytes before sample 0 in the file
};

// One segment line of a master header.
struct SegmentSpec {
    std::string name;  // "~" is a null segment (a gap)
    long nsamp = 0;
    long samp0 = 0;    // sum of the previous segments' lengths
};

struct HeaderInfo {
    std::string record;       // the record name as requested (".hea" removed)
    std::string name;         // the name on the record line
    std::string file_name;    // where the header was found ("" when parsed from text)
    int nseg = 0;             // > 0: multi-segment master header
    unsigned nsig = 0;
    bool has_freq = false;
    double freq = 0;
    bool has_cfreq = false;   // a "/cfreq" part was present
    double cfreq = 0;
    double basecount = 0;
    long nsamp = 0;           // record line's length; 0 when absent
    bool has_nsamp = false;
    std::string base_time;    // rest of the line after nsamp ("" when absent)
    std::vector<SignalSpec> signals;    // single-segment headers
    std::vector<SegmentSpec> segments;  // master headers
};

// How the record-line name is checked against the requested record.
enum class NameCheck {
    Local,   // prefix rule, else the last path element must match
    None,    // remote files and standard input: not checked
};

// Parses a whole header text. Returns 0, -1 (version requirement) or -2
// (format error, message reported as the library words it). `record` is the
// requested name, used in messages and the default descriptions.
int parse_header(const std::string &text, const std::string &record, NameCheck check,
                 HeaderInfo &out);

// Options of read_header.
enum HeaderReadFlags : unsigned {
    kHeaderInSegment = 1u,      // reading a segment of a multi-segment record:
                                // a nested master is an error, no duration warning
    kHeaderNoParameters = 2u,   // parse only: RecordState is left untouched
};

// Finds "<record>.hea" through the WFDB path (or reads standard input for
// "-"), parses it and, unless kHeaderNoParameters, applies its parameters:
// FrameFreq/SampFreq (with the "differs" warning), CounterFreq, BaseCount,
// BaseTime/BaseDate via setbasetime (only while BaseTime is 0), RecLen (the
// minimum rule), SpfMax, and for master headers the stated-total rule.
// Returns 0, -1 (not found: "init: can't open header for record %s", or
// version) or -2. `record` must already have ".hea" removed. A segment's
// header (kHeaderInSegment) is looked up beside `master_file`, the master
// header it belongs to, when that is given (see open_segment_header).
int read_header(const std::string &record, HeaderInfo &out, unsigned flags = 0,
                const std::string &master_file = std::string());

// Removes a trailing ".hea" from a record name.
std::string strip_hea(const std::string &record);

// The record name without its folder part (after the last '/', '\\' or ':').
std::string record_base_name(const std::string &record);

// The info strings of a header text, as getinfo collects them: leading '#'
// lines skipped, then lines up to the first '#' line skipped, then the text
// after '#' of every '#' line (line ends removed).
std::vector<std::string> header_info_strings(const std::string &text);

// The '#' lines of an .info file (text after '#').
std::vector<std::string> info_file_strings(const std::string &text);

// Reads a whole input file found as type/record through the WFDB path;
// false when it cannot be opened. At most `limit` bytes are kept.
bool read_whole_input(const std::string &type, const std::string &record, std::string &text,
                      size_t limit = 64u << 20);

}  // namespace wfdb
