/*
 * Turns the database path string into the ordered list of places to look for files, and expands
 * each place into a file name prefix. The string comes from setwfdb, the WFDB environment variable
 * or a built-in default; it is first followed through "@file" references, then split. Text and
 * list sit side by side in the instance's path state, which path_ensure fills on first use.
 * Finding a file reorders the list alone, so the text getwfdb returns keeps its order.
 */
#include "instance.hpp"

#include <wfdb/wfdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wfdb {

namespace {

constexpr int max_indirection = 10;
constexpr size_t max_path_file = 1 << 20;  // a path file larger than this is not a path

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void strip_folder_slash(std::string &dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
}

// Reads a whole local file of bounded size; false if unreadable.
bool read_small_file(const std::string &name, std::string &out) {
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char block[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        // Tested before appending, so a file of exactly max_path_file bytes is still accepted.
        // Leaving by break rather than return lets the fclose below run.
        if (out.size() + n > max_path_file) { ok = false; break; }
        out.append(block, n);
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// Keeps the resolved text, so after "@file" getwfdb returns what the file held, not the reference.
void set_path(PathState &p, const std::string &value) {
    p.current = resolve_indirection(value);
    p.search = parse_path(p.current);
}

}  // namespace

// The install prefix, given by the build.
#ifndef WFDB_INSTALL_PREFIX
#define WFDB_INSTALL_PREFIX "/usr/local"
#endif

const char *default_path() {
    // The current folder, the installed database, then PhysioNet's, so that
    // a record not on this machine (mitdb/100) is fetched from there.
    return ". " WFDB_INSTALL_PREFIX "/database http://physionet.org/physiobank/database";
}

bool is_url(const std::string &name) {
    size_t colon = name.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}

// Splits at white space, ';' and ':'. Runs of white space count as one break, but two separators
// in a row give an empty component: "a;;b" yields "a", "", "b", while "a ; b" yields just "a" and
// "b". A separator at the end adds nothing.
std::vector<std::string> parse_path(const std::string &text) {
    std::vector<std::string> out;
    std::string piece;
    bool in_url = false;   // the piece started an address ("scheme://")
    int slashes = 0;       // '/' seen in the current address piece
    // Whether an explicit separator (';' or ':') just ended a piece, or we are
    // at the start: a further one then stands for an empty component.
    bool after_separator = true;
    bool at_start = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!in_url && c == ':' && text.compare(i, 3, "://") == 0 && !piece.empty()) {
            in_url = true;
            slashes = 0;
            piece += c;
            continue;
        }
        if (in_url && c == '/') ++slashes;
        bool url_colon = in_url && c == ':' && slashes < 3;
        if (is_space(c)) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
            in_url = false;
            after_separator = false;
            at_start = false;
        } else if ((c == ';' || c == ':') && !url_colon) {
            if (!piece.empty())
                out.push_back(piece);
            else if (after_separator || at_start)
                out.push_back(std::string());
            piece.clear();
            in_url = false;
            after_separator = true;
            at_start = false;
        } else {
            piece += c;
            after_separator = false;
            at_start = false;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

// Everything after the '@' is the file name, spaces included. The file's text may itself start
// with '@', up to ten files deep, which also stops a file that names itself. Too deep or
// unreadable gives an empty path.
std::string resolve_indirection(const std::string &value) {
    std::string v = value;
    for (int level = 0; !v.empty() && v[0] == '@'; ++level) {
        if (level >= max_indirection) {
            report("getwfdb: files nested too deeply\n");
            return std::string();
        }
        std::string contents;
        if (!read_small_file(v.substr(1), contents)) return std::string();
        // Only line ends at the tail are dropped; those inside stay, and parse_path treats them as
        // white space.
        while (!contents.empty() && (contents.back() == '\n' || contents.back() == '\r'))
            contents.pop_back();
        v = contents;
    }
    return v;
}

// Replaces "%r" by the record name and "%1r" to "%9r" by its first characters: "db/%2r" with
// record "mitdb/100" gives "db/10/". Any other character after '%' stands for itself, so "%%"
// gives one '%', and a '%' at the very end is kept. An empty component gives an empty prefix,
// without a slash.
std::string component_prefix(const std::string &component, const std::string &record) {
    // The record name without its folder part, at most WFDB_MAXRNL characters.
    std::string name = record;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > WFDB_MAXRNL) name.resize(WFDB_MAXRNL);

    std::string out;
    for (size_t i = 0; i < component.size(); ++i) {
        char c = component[i];
        if (c != '%' || i + 1 >= component.size()) {
            out += c;
            continue;
        }
        char d = component[++i];
        if (d == 'r') {
            out += name;
        } else if (d >= '1' && d <= '9' && i + 1 < component.size() && component[i + 1] == 'r') {
            out += name.substr(0, static_cast<size_t>(d - '0'));
            ++i;
        } else {
            out += d;
        }
    }
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

void path_ensure() {
    PathState &p = instance().path;
    if (p.initialized) return;
    // A WFDB variable that is set but empty counts as a path; the default serves only when it is
    // unset.
    p.initialized = true;
    const char *env = std::getenv("WFDB");
    set_path(p, env ? env : default_path());
    p.initial = p.current;
}

// Moves the folder of a found file to the front of the search list, or adds it there, so that it
// is tried early next time. A leading "." keeps first place. A name without a slash changes
// nothing.
void path_note_found(const std::string &file_name) {
    size_t slash = file_name.rfind('/');
    if (slash == std::string::npos) return;
    std::string dir = file_name.substr(0, slash);
    if (dir.empty()) dir = "/";
    strip_folder_slash(dir);
    PathState &p = instance().path;
    auto same = [&](const std::string &component) {
        std::string c = component;
        strip_folder_slash(c);
        return !c.empty() && c == dir;
    };
    bool leading_dot = !p.search.empty() && (p.search[0] == "." || p.search[0] == "./");
    size_t where = leading_dot ? 1 : 0;
    if (leading_dot && dir == ".") return;
    for (size_t i = 0; i < p.search.size(); ++i) {
        if (same(p.search[i])) {
            if (i == where) return;
            // The match lies after `where` here, so erasing it leaves the insertion point valid.
            p.search.erase(p.search.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    p.search.insert(p.search.begin() + static_cast<std::ptrdiff_t>(where), dir);
}

void path_reset() {
    PathState &p = instance().path;
    if (!p.initialized) return;
    p.current = p.initial;
}

}  // namespace wfdb

using namespace wfdb;

WFDB_API void setwfdb(char *database_path_string) {
    guarded_void("setwfdb", [&] {
        // Must come before WFDB is overwritten below, so that the initial path is taken from the
        // environment as it was found.
        path_ensure();
        std::string value;
        if (database_path_string) {
            value = database_path_string;
        } else {
            const char *env = std::getenv("WFDB");
            // Copied into `value` because the setenv below may invalidate the pointer getenv
            // returned.
            value = env ? env : default_path();
        }
        // Exported as the library does, so that programs started from here
        // see the same path.
        ::setenv("WFDB", value.c_str(), 1);
        ::setenv("WFDBCAL", "wfdbcal", 0);
        ::setenv("WFDBANNSORT", "1", 0);
        ::setenv("WFDBGVMODE", "0", 0);
        set_path(instance().path, value);
        // Another path: where records were found, and what servers
        // answered, no longer holds.
        instance().path.homes.clear();
        forget_remote_answers();
    });
}

WFDB_API char *getwfdb(void) {
    return guarded("getwfdb", static_cast<char *>(nullptr), [&]() -> char * {
        path_ensure();
        // Points into the instance's own string: the caller must not free it, and a later change
        // of path may leave it dangling.
        return &instance().path.current[0];
    });
}
