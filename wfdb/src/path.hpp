// The database path (WFDB path): where input files are searched.
//
// Two things are kept apart on purpose, as the library does: the path
// *string* that getwfdb returns, and the *search list* that lookups use.
// wfdbquit restores the string to its initial value but leaves the search list
// as the last setwfdb made it, and every successful read-open inserts the
// directory of the file found into the search list only.
#pragma once

#include <string>
#include <vector>

namespace wfdb {

// Where a record's header was found. The record's own files (annotations,
// info files, the signal files its header names) are looked up in that
// folder first, and those of a record found on this machine never along a
// remote component: a local read does not wait on the network.
struct RecordHome {
    std::string record;   // the name the header was looked up under (no ".hea")
    std::string folder;   // the header file's folder ("" when its name has none)
    bool remote = false;  // found at an address
};

struct PathState {
    bool initialized = false;           // false until the first path use
    std::string current;                // the path string getwfdb returns
    std::string initial;                // the string first resolved (resetwfdb)
    std::vector<std::string> search;    // components, in search order ("" = no prefix)
    std::string last_file;              // last file name built by a lookup or creation
    bool any_file = false;              // false until a file name was built
    std::string file_result;            // storage for the text wfdbfile returns
    std::vector<RecordHome> homes;      // records whose header was found, latest first
};

// The default path, used when WFDB is not set.
const char *default_path();

// Takes WFDB (or the default) on first use: resolves @file indirection,
// remembers it as the initial path and parses it into the search list.
void path_ensure();

// Splits a path string into components: runs of white space, ';' and ':'
// separate (a ':' inside an address only after its third '/'); a leading or
// doubled ';'/':' gives an empty component ("no prefix").
std::vector<std::string> parse_path(const std::string &text);

// Replaces a value "@file" by the contents of that file, repeatedly (at most
// ten levels); an unreadable file or deeper nesting gives the empty text.
std::string resolve_indirection(const std::string &value);

// A component's prefix at lookup time: %r / %Nr replaced by the current record
// name (no folder part), %X by X, and a '/' appended unless it is empty or
// already ends with one.
std::string component_prefix(const std::string &component, const std::string &record);

// True for http:// and https:// (and other scheme://) addresses.
bool is_url(const std::string &name);

// After a successful read-open of `file_name`: put its folder into the search
// list right after a leading "." component, else at the front (moved there
// when already present).
void path_note_found(const std::string &file_name);

// resetwfdb: the path string goes back to its initial value; the search list
// is kept.
void path_reset();

}  // namespace wfdb
