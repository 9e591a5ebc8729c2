// Annotation files: open input and output annotators, and the pieces the MIT
// and AHA codecs (annot_mit.cpp, annot_aha.cpp) share with the annotator
// functions (annotations.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wfdb/wfdb.h>

#include "files.hpp"

namespace wfdb {

// Whole-file reads go through one buffer refilled in large blocks.
class AnnotationSource {
public:
    void attach(std::unique_ptr<InputFile> file);
    // Copies n bytes; false (nothing consumed) if the file ends first.
    bool get(void *out, size_t n);
    // The next two bytes without consuming them; false if fewer remain.
    bool peek2(uint8_t out[2]);
    bool rewind();  // back to byte 0; false if the file cannot seek
    bool failed() const { return file_ && file_->failed(); }

private:
    bool fill(size_t need);  // makes at least `need` bytes available if it can
    std::unique_ptr<InputFile> file_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0, end_ = 0;
};

// One annotation as a codec decodes it: the time is still in the file's own
// ticks (the caller scales it).
struct RawAnnotation {
    long long time = 0;
    int anntyp = 0, subtyp = 0, chan = 0, num = 0;
    unsigned char *aux = nullptr;  // counted text in the annotator's ring, or null
};

struct InputAnnotator {
    std::string name, record;
    bool aha = false;
    AnnotationSource source;
    int status = 0;              // 0 readable; -1 logical end; -3 physical end
    // MIT decoder: running time, persistent chan/num, the word read ahead.
    long long time = 0;
    int chan = 0, num = 0;
    uint16_t word = 0;
    // AHA decoder: nothing but the file position.
    double scale = 1;            // times returned = stored ticks x scale
    double resolution = 0;       // ticks per second stated in the file; 0: none
    bool pushed = false;         // one annotation pushed back (ungetann)
    WFDB_Annotation pushback{};
    unsigned char pushback_aux[257] = {};
    // Aux texts handed out stay valid for several reads: stored back to back.
    unsigned char ring[771] = {};
    size_t ring_pos = 0;

    unsigned char *store_aux(const unsigned char *bytes, size_t n);
};

// An annotation as written, kept so that an out-of-order file can be sorted
// when it is closed.
struct WrittenAnnotation {
    long time;
    signed char anntyp, subtyp, num;
    unsigned char chan;
    uint32_t aux_offset;  // into OutputAnnotator::aux_store; first byte = count
    bool has_aux;
};

struct OutputAnnotator {
    std::string name, record;
    bool aha = false;
    std::unique_ptr<OutputFile> file;
    std::vector<uint8_t> pending;     // encoded bytes not yet handed to the file
    std::vector<uint8_t> prologue;    // definitions written by the first putann
    bool started = false;             // first putann done
    long prev_time = 0;
    int prev_chan = 0, prev_num = 0;
    unsigned serial = 0;              // AHA record number
    uint64_t bytes_out = 0;           // bytes written to the file so far
    bool out_of_order = false;
    bool write_error = false;
    bool reported = false;            // the write error was returned by putann
    std::vector<WrittenAnnotation> written;
    std::vector<unsigned char> aux_store;
};

struct AnnotationState {
    std::vector<std::unique_ptr<InputAnnotator>> inputs;
    std::vector<std::unique_ptr<OutputAnnotator>> outputs;
    double out_freq = 0;  // time resolution announced by new output files (setafreq)
};

// Hands the buffered bytes of o to its file once a block has gathered, so an
// annotation that needs very many words never piles them up in memory.
void annotation_drain_if_full(OutputAnnotator &o);

// MIT format (annot_mit.cpp).
// Reads the first word of a freshly opened or rewound file; false if none.
bool mit_start(InputAnnotator &a);
// 0: one annotation; -1: EOF word; -3: the data ended inside an annotation.
int mit_read(InputAnnotator &a, RawAnnotation &r);
// Appends one annotation relative to the running state (prev_*), updating it.
void mit_encode(OutputAnnotator &o, const WFDB_Annotation &p);
void mit_encode_eof(std::vector<uint8_t> &out);

// AHA format (annot_aha.cpp).
// True if the first two bytes of a file mark it as AHA.
bool aha_signature(const uint8_t b[2]);
int aha_read(InputAnnotator &a, RawAnnotation &r);
void aha_encode(OutputAnnotator &o, const WFDB_Annotation &p);
// Pad bytes that end an AHA file of `size` bytes.
size_t aha_pad_length(uint64_t size);

void annotations_flush_all();  // writes out buffered output annotations (wfdbflush)
void annotations_close_all();  // closes every annotator (wfdbquit, exit)

}  // namespace wfdb
