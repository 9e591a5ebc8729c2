// The output header and info file: closing, correcting and flushing them
// (output_header.hpp).
#include "output_header.hpp"

#include <string>
#include <vector>

#include "instance.hpp"

namespace wfdb {

namespace {

OutputHeaderState &state() { return instance().output_header; }

std::string header_text(const SavedHeader &h) {
    std::string text = h.record + " " + std::to_string(h.signals.size()) + " " + h.frequencies + " " +
                       std::to_string(h.signals.empty() ? 0L : h.signals[0].nsamp) + h.base + "\r\n";
    for (const HeaderSignalLine &l : h.signals)
        text += l.before + " " + std::to_string(static_cast<short>(l.cksum & 0xffff)) + " " + l.after + "\r\n";
    for (const std::string &line : h.info) text += "#" + line + "\r\n";
    return text;
}

}  // namespace

// Writes the whole text, then flushes when asked; false on a write failure.
bool put_text(OutputFile &file, const std::string &text, bool flush) {
    bool ok = file.write(text.data(), text.size());
    if (flush && !file.flush()) ok = false;
    return ok;
}

// Writes header `h` whole over the old one (a temporary file renamed over
// it: a reader never finds it empty or in part). Returns the file, open for
// putinfo, or null after a message naming the file.
std::unique_ptr<OutputFile> replace_header(const SavedHeader &h, const char *fn) {
    auto file = open_replacement("hea", h.record);
    if (!file) {
        report("%s: can't create header for record %s\n", fn, h.record.c_str());
        return nullptr;
    }
    if (!put_text(*file, header_text(h), false) || !file->commit()) {
        // A header that did not reach the disk is a failure, not a success;
        // the old header, if any, stays as it was.
        file->close();
        report("osigclose: write error in header file %s\n", output_failure_text(*file).c_str());
        return nullptr;
    }
    return file;
}

bool output_header_close() {
    OutputHeaderState &o = state();
    if (!o.header) return true;
    // A header not yet in place that cannot be put there is lost whole: that
    // is kept even when putinfo told of its own line.
    bool closed = true;
    if (o.header_uncommitted) {
        closed = o.header_uncommitted->commit();
        o.header_uncommitted = nullptr;
    }
    closed = o.header->close() && closed;
    bool ok = closed && !o.header_failed;
    std::string what = output_failure_text(*o.header);
    o.header.reset();
    o.header_failed = false;
    o.saved_header.open = false;
    // A failure putinfo or wfdbflush already told of is not kept again.
    if (!closed) report_write_failure("osigclose: write error in header file %s\n", what.c_str());
    else if (!ok) report("osigclose: write error in header file %s\n", what.c_str());
    return ok;
}

bool output_header_correct(bool lost, long frames, const std::vector<long> &checksums) {
    OutputHeaderState &o = state();
    SavedHeader &h = o.saved_header;
    if (!h.valid) return true;
    bool changed = false;
    for (size_t s = 0; s < h.signals.size(); ++s) {
        HeaderSignalLine &l = h.signals[s];
        if (!l.output) continue;
        long nsamp = l.wanted_nsamp;
        int cksum = l.wanted_cksum;
        if (lost && l.wanted_nsamp != 0 && (frames < 0 || frames < l.wanted_nsamp)) {
            nsamp = frames > 0 ? frames : 0;
            if (frames > 0) cksum = s < checksums.size() ? static_cast<int>(checksums[s] & 0xffff) : 0;
            // What is stated already is no more than the files hold.
            if (l.nsamp <= nsamp && l.nsamp != 0) continue;
        }
        if (nsamp == l.nsamp && (nsamp == 0 || cksum == l.cksum)) continue;
        l.nsamp = nsamp;
        l.cksum = cksum;
        changed = true;
    }
    if (!changed) return true;
    if (h.open) output_header_close();
    auto file = replace_header(h, "osigclose");
    if (!file) {
        report_write_failure("osigclose: header %s.hea states samples its signal files lack\n", h.record.c_str());
        return false;
    }
    return file->close();
}

bool output_info_close() {
    OutputHeaderState &o = state();
    if (!o.info) return true;
    bool closed = o.info->close();
    bool ok = closed && !o.info_failed;
    std::string what = output_failure_text(*o.info);
    o.info.reset();
    o.info_failed = false;
    if (!closed) report_write_failure("setinfo: write error in info file %s\n", what.c_str());
    else if (!ok) report("setinfo: write error in info file %s\n", what.c_str());
    return ok;
}

bool output_header_saved() { return state().saved_header.valid; }

void output_header_forget() { state().saved_header.valid = false; }

void output_header_flush() {
    OutputHeaderState &o = state();
    if (o.header && !o.header->flush() && !o.header_failed) {
        o.header_failed = true;
        report_write_failure("write error in header file %s\n",
                             output_failure_text(*o.header).c_str());
    }
    if (o.info && !o.info->flush() && !o.info_failed) {
        o.info_failed = true;
        report_write_failure("write error in info file %s\n", output_failure_text(*o.info).c_str());
    }
}

}  // namespace wfdb
