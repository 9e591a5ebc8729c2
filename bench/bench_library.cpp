// Library benchmarks: full reads (getvec, getframe) of long generated records
// in formats 16 and 212, seeks, full writes, annotation writes and reads, each
// reported in ns per vector (or per annotation), and a plain decode loop over
// the same signal files as the floor of what reading the bytes costs.
//
//   bench_library [--records=DIR] [google-benchmark flags]
//
// Records are generated once into a temporary folder (or DIR, reused when the
// files are already there). Record 100 of the shared test records is read too
// when VORD_RECORDS names its folder.

#include <benchmark/benchmark.h>

#include <wfdb/wfdb.h>
#include <wfdb/ecgcodes.h>
#define VORD_EXTENSIONS_REQUIRED  // these calls are ours
#include <wfdb/vord_extensions.h>

#ifdef VORD_BENCH_LIBFLAC
#include <FLAC/stream_decoder.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Set by main before a record is made. Files are created by bare name in the current folder, which
// main makes this one, so the writers depend on that chdir.
std::string g_dir;

// The name serves both as the stem of the record's files and as the suffix of its benchmarks, so
// the summary can look up results by it.
struct RecordShape {
    const char *name;
    int fmt;
    int nsig;
    double seconds;
};

// 30 minutes and 24 hours of two signals, 30 minutes of twelve, at 360 Hz.
const RecordShape kShapes[] = {
    {"b212s2m30", 212, 2, 1800}, {"b16s2m30", 16, 2, 1800},
    {"b212s12m30", 212, 12, 1800}, {"b16s12m30", 16, 12, 1800},
    {"b212s2h24", 212, 2, 86400}, {"b16s2h24", 16, 2, 86400},
};
// Samples per second of the generated records; it turns the durations above into frame counts, and
// one 0.8 s beat into 288 samples.
const double kFreq = 360;
// Record 100 of the shared test records (read when VORD_RECORDS is set).
const RecordShape kRecord100 = {"100", 212, 2, 650000 / 360.0};
// Rows of the closing tables. Record 100 may stay listed when its folder is not given: its figures
// are then 0 and its row is skipped. The format 80 records are left out because no plain decode is
// registered for them.
const RecordShape *const kTableRows[] = {&kShapes[0], &kShapes[1], &kShapes[2], &kShapes[3],
                                        &kShapes[4], &kShapes[5], &kRecord100};

// Rounds down to whole frames: 1800 s gives 648000 and 86400 s gives 31104000.
long frames_of(const RecordShape &r) { return static_cast<long>(r.seconds * kFreq); }

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A plausible ECG-like waveform: a sharp beat every 0.8 s over a slow wave.
int synthetic_sample(long t, int s) {
    // Seconds since the start of the current beat, 0 up to 0.8. The peak of 800 falls at 0.2 s
    // and, with a width constant of 0.012 s, lasts only a few samples.
    double phase = std::fmod(t / kFreq, 0.8);
    double beat = 800.0 * std::exp(-std::pow((phase - 0.2) / 0.012, 2));
    // The mask keeps results in 0 to 2047, which fits the signed 12 bits of format 212. A negative
    // sum wraps instead of clamping: -50 becomes 1998.
    return static_cast<int>(beat + 60.0 * std::sin(t / 90.0 + s) + 7 * s) & 0x7ff;
}

void write_record(const RecordShape &r) {
    std::string dat = std::string(r.name) + ".dat";
    // Both files must be there to skip the work. Their contents are not compared with the shape,
    // so after changing a shape under the same name a reused folder has to be emptied first.
    if (exists(g_dir + "/" + r.name + ".hea") && exists(g_dir + "/" + dat)) return;
    std::vector<WFDB_Siginfo> si(r.nsig);
    // Sized up front because si keeps pointers into these strings; a vector that grew in the loop
    // could move them and leave earlier pointers dangling.
    std::vector<std::string> desc(r.nsig);
    for (int s = 0; s < r.nsig; ++s) {
        desc[s] = "lead " + std::to_string(s);
        si[s] = WFDB_Siginfo{};
        // The signals share one file name, so the library interleaves them in a single signal
        // file, which is also what the plain decode expects.
        si[s].fname = const_cast<char *>(dat.c_str());
        si[s].desc = const_cast<char *>(desc[s].c_str());
        si[s].units = const_cast<char *>("mV");
        si[s].gain = 200;
        si[s].fmt = r.fmt;
        si[s].spf = 1;
        si[s].adcres = 12;
    }
    setsampfreq(kFreq);
    if (osigfopen(si.data(), r.nsig) != r.nsig) {
        std::fprintf(stderr, "cannot create %s\n", r.name);
        std::exit(1);
    }
    std::vector<WFDB_Sample> v(r.nsig);
    for (long t = 0, n = frames_of(r); t < n; ++t) {
        for (int s = 0; s < r.nsig; ++s) v[s] = synthetic_sample(t, s);
        putvec(v.data());
    }
    // Must follow the last putvec, since the header records the number of samples and the
    // checksums, and must come before wfdbquit, which closes the output signals.
    newheader(const_cast<char *>(r.name));
    wfdbquit();
}

void write_annotations(const char *record, long count) {
    if (exists(g_dir + "/" + record + ".bnc")) return;
    WFDB_Anninfo ai{const_cast<char *>("bnc"), WFDB_WRITE};
    setsampfreq(kFreq);
    if (annopen(const_cast<char *>(record), &ai, 1) < 0) std::exit(1);
    WFDB_Annotation a{};
    // The first byte is the length of what follows: the two characters and the closing NUL, hence
    // 3.
    unsigned char aux[] = {3, '(', 'N', 0};
    for (long i = 0; i < count; ++i) {
        // Beats are 288 samples (0.8 s) apart with a shift of 0 to 6. The shift drops from 6 to 0
        // at most, so neighbours stay at least 282 samples apart and times keep rising, as an
        // annotation file needs.
        a.time = i * 288 + (i % 7);
        // The rhythm test comes first, so it wins where both match: annotation 550 is divisible by
        // 50 and by 11 and becomes RHYTHM, with the aux text.
        a.anntyp = (i % 50 == 0) ? RHYTHM : ((i % 11 == 0) ? PVC : NORMAL);
        a.aux = a.anntyp == RHYTHM ? aux : nullptr;
        putann(0, &a);
    }
    wfdbquit();
}

void per_vector(benchmark::State &state, double vectors) {
    // A rate divides the count by the measured time, and inverting it gives seconds per vector:
    // 648000 vectors in 6.48 ms come out as 1e-8, or 10 ns. SummaryReporter finds the figure by
    // this counter name, so the two must change together.
    state.counters["s_per_vector"] =
        benchmark::Counter(vectors, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void open_or_die(benchmark::State &state, const char *record, int nsig) {
    std::vector<WFDB_Siginfo> si(nsig > 0 ? nsig : 1);
    // A failed open is recorded in the benchmark state and control returns to the caller; the
    // process is not ended here.
    if (isigopen(const_cast<char *>(record), si.data(), nsig) != nsig)
        state.SkipWithError("isigopen failed");
}

void BM_getvec(benchmark::State &state, const RecordShape *r) {
    std::vector<WFDB_Sample> v(r->nsig);
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The library keeps its open signals in global state, so whatever the previous pass or
        // benchmark left open is closed and the record reopened. This puts each pass back at the
        // first vector, and it happens while the clock is stopped.
        wfdbquit();
        open_or_die(state, r->name, r->nsig);
        state.ResumeTiming();
        long n = 0;
        while (getvec(v.data()) > 0) ++n;
        benchmark::DoNotOptimize(v.data());
        vectors += n;
    }
    per_vector(state, vectors);
}

void BM_getframe(benchmark::State &state, const RecordShape *r) {
    // One slot per signal is enough because the generated records have one sample per signal in a
    // frame (spf is 1). A record with a higher spf would need the sum of the spf values here.
    std::vector<WFDB_Sample> v(r->nsig);
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wfdbquit();
        open_or_die(state, r->name, r->nsig);
        state.ResumeTiming();
        long n = 0;
        while (getframe(v.data()) > 0) ++n;
        vectors += n;
    }
    per_vector(state, vectors);
}

// The floor: read the whole file into memory and decode it in a plain loop.
void BM_plain_decode(benchmark::State &state, const RecordShape *r) {
    std::string path = g_dir + "/" + r->name + ".dat";
    // The generated file is preferred; the shared folder is tried only when there is none, which
    // is how record 100 is found.
    if (!exists(path) && std::getenv("VORD_RECORDS"))
        path = std::string(std::getenv("VORD_RECORDS")) + "/" + r->name + ".dat";
    std::vector<unsigned char> bytes;
    // A small buffer reused in a circle, so memory for the whole output is not part of the floor.
    // Its length is a multiple of 4096 and therefore even, which lets the format 212 loop store
    // two samples before it checks for the end.
    std::vector<int> out(static_cast<size_t>(r->nsig) * 4096);
    double vectors = 0;
    for (auto _ : state) {
        FILE *f = std::fopen(path.c_str(), "rb");
        if (!f) { state.SkipWithError("no signal file"); return; }
        std::fseek(f, 0, SEEK_END);
        // The vector outlives the loop, so later passes reuse its storage; opening and reading the
        // file are timed in every pass.
        bytes.resize(static_cast<size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        long sum = 0;
        size_t k = 0;
        if (r->fmt == 212) {
            // Three bytes hold two samples, with the high four bits of both in the middle byte: 34
            // 12 56 (hex) gives 234 and 156. The bound leaves out an incomplete group at the end.
            for (size_t i = 0; i + 2 < got; i += 3) {
                const unsigned char *b = &bytes[i];
                int s0 = b[0] | ((b[1] & 0x0f) << 8);
                int s1 = b[2] | ((b[1] & 0xf0) << 4);
                // Moves bit 11 up to the sign bit and back, extending the sign: FFF (hex) becomes
                // -1 and 7FF stays 2047.
                out[k] = (s0 << 20) >> 20;
                out[k + 1] = (s1 << 20) >> 20;
                k += 2;
                if (k >= out.size()) {
                    // Makes the compiler treat the full buffer as read; otherwise it could drop
                    // stores that the next round overwrites, and the floor would come out too low.
                    benchmark::DoNotOptimize(out.data());
                    benchmark::ClobberMemory();
                    sum += out[0];
                    k = 0;
                }
            }
        } else {
            for (size_t i = 0; i + 1 < got; i += 2) {
                // Low byte first; the cast to short supplies the sign, so FF FF (hex) becomes -1.
                out[k++] = static_cast<short>(bytes[i] | (bytes[i + 1] << 8));
                if (k >= out.size()) {
                    benchmark::DoNotOptimize(out.data());
                    benchmark::ClobberMemory();
                    sum += out[0];
                    k = 0;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        // Counted from the shape and not from the bytes decoded, so the shape has to match the
        // file for the figure to hold.
        vectors += frames_of(*r);
    }
    per_vector(state, vectors);
}

// What VORD_getvec(NSIG) asks of the library: the rows left, then all of
// them straight into a column-major double matrix.
void BM_bulk_read(benchmark::State &state, const RecordShape *r) {
    std::vector<WFDB_Sample> v(64);
    std::vector<double> matrix;
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wfdbquit();
        open_or_die(state, r->name, r->nsig);
        state.ResumeTiming();
        int end = 0, status = 0;
        long long certain = 0;
        long long n = wfdb_rows_left(getvec, &end, &certain, nullptr);
        // A negative answer means no usable count, so the length known from the shape sizes the
        // matrix instead.
        if (n < 0) n = frames_of(*r);
        matrix.resize(static_cast<size_t>(n) * r->nsig);
        // The leading dimension equals the row count, so the columns lie one after another without
        // gaps. The rows really delivered are counted below, not the rows asked for.
        long long got = wfdb_read_rows(getvec, v.data(), matrix.data(), n, r->nsig, n, 1, &status, nullptr);
        benchmark::DoNotOptimize(matrix.data());
        vectors += static_cast<double>(got);
    }
    per_vector(state, vectors);
}

// aduphys called in a C loop over one column of samples: ns per call.
void BM_aduphys(benchmark::State &state) {
    wfdbquit();
    // The conversion uses the gain and baseline of an open signal 0, so a record must be open,
    // although no sample is read from it.
    open_or_die(state, "b212s2m30", 2);
    std::vector<WFDB_Sample> a(650000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<WFDB_Sample>(i % 2048) - 1024;
    double calls = 0, sum = 0;
    for (auto _ : state) {
        for (WFDB_Sample x : a) sum += aduphys(0, x);
        calls += static_cast<double>(a.size());
    }
    benchmark::DoNotOptimize(sum);
    // One call counts as one vector here, so that the summary picks the result up under the name
    // it already looks for.
    state.counters["s_per_vector"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A variable-layout multi-segment record (3 layout signals, format 80): a
// leading gap, then 20 segments of 30000 frames alternating all three
// signals and two of them with another gain (mapped and scaled), an inner
// gap, and beside it a single-segment record of the same 3 signals, format
// and length.
const long kSegFrames = 30000;
const int kSegments = 20;
// Leading gap, segments and inner gap: 3600 + 20 * 30000 + 1800 = 605400 frames. The master header
// states this total, so it must equal the sum of the segment lengths listed there.
const long kMultiFrames = 3600 + kSegments * kSegFrames + 1800;
const RecordShape kMulti = {"bms80", 80, 3, kMultiFrames / kFreq};
const RecordShape kSingle80 = {"b80s3", 80, 3, kMultiFrames / kFreq};

// Writes one single-segment record in format 80. nsig may be at most 3, the number of names below,
// and t0 shifts the waveform so that successive segments continue it.
void write_segment(const std::string &name, int nsig, double gain, long frames, long t0) {
    std::string dat = name + ".dat";
    const char *names[] = {"II", "V", "ABP"};
    std::vector<WFDB_Siginfo> si(nsig);
    for (int s = 0; s < nsig; ++s) {
        si[s] = WFDB_Siginfo{};
        si[s].fname = const_cast<char *>(dat.c_str());
        si[s].desc = const_cast<char *>(names[s]);
        si[s].units = const_cast<char *>("mV");
        si[s].gain = gain;
        si[s].fmt = 80;
        si[s].spf = 1;
        si[s].adcres = 8;
    }
    setsampfreq(kFreq);
    if (osigfopen(si.data(), nsig) != nsig) std::exit(1);
    std::vector<WFDB_Sample> v(nsig);
    for (long t = 0; t < frames; ++t) {
        // Brings 0 to 2047 down to 0 to 127 and then to -64 to 63, inside the signed 8-bit range
        // of format 80.
        for (int s = 0; s < nsig; ++s) v[s] = (synthetic_sample(t0 + t, s) >> 4) - 64;
        putvec(v.data());
    }
    newheader(const_cast<char *>(name.c_str()));
    wfdbquit();
}

void write_multi_segment() {
    // Only these two headers are looked at; delete one of them to have the whole set written
    // again.
    if (exists(g_dir + "/bms80.hea") && exists(g_dir + "/b80s3.hea")) return;
    write_segment("b80s3", 3, 100, kMultiFrames, 0);
    // The count covers the layout segment and the two gaps besides the data segments: 20 + 3 = 23.
    // The layout comes first with length 0, which marks the record as one of variable layout.
    std::string master = "bms80/" + std::to_string(kSegments + 3) + " 3 360 " + std::to_string(kMultiFrames) +
                         "\nbms80_layout 0\n~ 3600\n";
    for (int k = 0; k < kSegments; ++k) {
        std::string name = "bms80_" + std::to_string(k);
        // Even segments have three signals at gain 100, the layout's own gain; odd ones have two
        // at gain 50, so their samples must be doubled on reading.
        write_segment(name, k % 2 ? 2 : 3, k % 2 ? 50 : 100, kSegFrames, 3600 + k * kSegFrames);
        master += name + " " + std::to_string(kSegFrames) + "\n";
        if (k == kSegments / 2) master += "~ 1800\n";
    }
    FILE *f = std::fopen("bms80.hea", "w");
    std::fputs(master.c_str(), f);
    std::fclose(f);
    f = std::fopen("bms80_layout.hea", "w");
    // Signals of a segment are matched to the layout by description, so these three names must
    // stay the same as those in write_segment.
    std::fputs("bms80_layout 3 360 0\n~ 0 100/mV 8 0 0 0 0 II\n~ 0 100/mV 8 0 0 0 0 V\n~ 0 100/mV 8 0 0 0 0 ABP\n", f);
    std::fclose(f);
}

void BM_seek(benchmark::State &state, const RecordShape *r) {
    std::vector<WFDB_Sample> v(r->nsig);
    wfdbquit();
    open_or_die(state, r->name, r->nsig);
    long n = frames_of(*r), t = 12345;
    for (auto _ : state) {
        // A fixed pseudo-random walk, the same in each run, so that seeks jump about instead of
        // moving forward. The modulus keeps t at least 10 frames before the end, where a vector
        // can still be read.
        t = (t * 1103515245 + 12345) % (n - 10);
        if (t < 0) t = -t;
        isigsettime(t);
        getvec(v.data());
    }
    benchmark::DoNotOptimize(v.data());
    state.counters["s_per_vector"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What VORD_getvec(2, 3600, T) asks of the library: a seek, then a window of
// 3600 vectors (10 s at 360 Hz); reported per vector.
void BM_window(benchmark::State &state, const RecordShape *r) {
    std::vector<WFDB_Sample> v(r->nsig);
    wfdbquit();
    open_or_die(state, r->name, r->nsig);
    const long n = frames_of(*r), width = 3600;
    long t = 0;
    double vectors = 0;
    for (auto _ : state) {
        // Windows start 6000 frames apart, skipping 2400 between them. The modulus makes each one
        // fit: with 648000 frames, 642000 is followed by 648000 % 644400 = 3600.
        t = (t + 6000) % (n - width);
        isigsettime(t);
        for (long k = 0; k < width; ++k) getvec(v.data());
        vectors += width;
    }
    benchmark::DoNotOptimize(v.data());
    per_vector(state, vectors);
}

void BM_putvec(benchmark::State &state, int fmt, int nsig) {
    const long n = 650000;
    std::vector<WFDB_Sample> v(nsig);
    // Named by format alone, so the runs with 2 and 12 signals in format 212 overwrite the same
    // file. No header is written for it.
    std::string name = "bw" + std::to_string(fmt);
    std::string dat = name + ".dat";
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wfdbquit();
        std::vector<WFDB_Siginfo> si(nsig);
        for (int s = 0; s < nsig; ++s) {
            si[s] = WFDB_Siginfo{};
            si[s].fname = const_cast<char *>(dat.c_str());
            si[s].desc = const_cast<char *>("w");
            si[s].gain = 200;
            si[s].fmt = fmt;
            si[s].spf = 1;
        }
        setsampfreq(kFreq);
        if (osigfopen(si.data(), nsig) != nsig) { state.SkipWithError("osigfopen failed"); return; }
        state.ResumeTiming();
        for (long t = 0; t < n; ++t) {
            v[0] = static_cast<int>(t & 0x3ff);
            // With up to 12 signals the values run from -11 to 1023, within the 12 bits of format
            // 212.
            for (int s = 1; s < nsig; ++s) v[s] = v[0] - s;
            putvec(v.data());
        }
        wfdbquit();  // includes the final flush and close
        vectors += n;
    }
    per_vector(state, vectors);
}

void BM_getann(benchmark::State &state) {
    double count = 0;
    // The annotator main writes before the benchmarks run; a pass reads it from start to end.
    WFDB_Anninfo ai{const_cast<char *>("bnc"), WFDB_READ};
    WFDB_Annotation a;
    for (auto _ : state) {
        state.PauseTiming();
        wfdbquit();
        if (annopen(const_cast<char *>("b212s2m30"), &ai, 1) < 0) { state.SkipWithError("annopen"); return; }
        state.ResumeTiming();
        long n = 0;
        while (getann(0, &a) == 0) ++n;
        count += n;
    }
    state.counters["s_per_annotation"] =
        benchmark::Counter(count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_putann(benchmark::State &state) {
    double count = 0;
    // A different annotator name from the one BM_getann reads, so this benchmark does not
    // overwrite that input.
    WFDB_Anninfo ai{const_cast<char *>("bnw"), WFDB_WRITE};
    WFDB_Annotation a{};
    for (auto _ : state) {
        state.PauseTiming();
        wfdbquit();
        setsampfreq(kFreq);
        if (annopen(const_cast<char *>("b212s2m30"), &ai, 1) < 0) { state.SkipWithError("annopen"); return; }
        state.ResumeTiming();
        for (long i = 0; i < 200000; ++i) {
            a.time = i * 288;
            a.anntyp = NORMAL;
            putann(0, &a);
        }
        // Inside the timed part, so writing out buffered annotations and closing the file count
        // towards the cost.
        wfdbquit();
        count += 200000;
    }
    state.counters["s_per_annotation"] =
        benchmark::Counter(count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- Layouts of the one-pass bulk read ----
//
// One generated record per layout the bulk read must keep on its fast path:
// one signal, three or more, several signal files, several samples per
// frame, skew (beside several samples per frame too), every format, a header
// without a length. Each is read whole through the bulk read (what
// VORD_getvec(NSIG) and vord_readsignals ask) beside a floor of the same
// run: the signal files read into memory and the output matrix written once
// (no decoding). Skewed and length-less headers
// share the signal file of the record they are derived from.
struct Layout {
    const char *name;
    int fmt;
    int nsig;
    int files = 1;        // signal files (signals split evenly between them)
    int last_spf = 1;     // samples per frame of the last signal (the others: 1)
    const char *base = nullptr;  // derived header: the record whose signal file it reads
    int skew = 0;         // skew of signal 1 (derived headers)
    bool no_length = false;
    double freq = kFreq;
    long frames = 650000;
    const int *spf = nullptr;   // samples per frame of each signal (instead of last_spf)
    const int *skews = nullptr; // skew of each signal in frames (generated headers)
};

// 4 signals of 1, 2, 4 and 1 samples a frame, deskewed by 0 to 3 frames.
const int kSpfSkewSpf[] = {1, 2, 4, 1}, kSpfSkewSkews[] = {0, 1, 2, 3};

const Layout kLayouts[] = {
    {"l16s1", 16, 1}, {"l212s1", 212, 1},
    {"l212s3", 212, 3}, {"l16s4", 16, 4},
    {"l16s12h1", 16, 12, 1, 1, nullptr, 0, false, 500, 1800000},
    {"l16s2f2", 16, 2, 2}, {"l212s4f2", 212, 4, 2},
    {"l16spf4", 16, 2, 1, 4},
    {"l8s2", 8, 2}, {"l16s2", 16, 2}, {"l24s2", 24, 2}, {"l32s2", 32, 2}, {"l61s2", 61, 2},
    {"l80s2", 80, 2}, {"l160s2", 160, 2}, {"l212s2", 212, 2}, {"l310s2", 310, 2}, {"l311s2", 311, 2},
    {"l310s3", 310, 3}, {"l311s3", 311, 3},
    {"l508s2", 508, 2}, {"l516s2", 516, 2}, {"l524s2", 524, 2},
    {"l212s2skew", 212, 2, 1, 1, "l212s2", 3},
    {"l212s2nolen", 212, 2, 1, 1, "l212s2", 0, true},
    {"l212spfskew", 212, 4, 1, 1, nullptr, 0, false, kFreq, 650000, kSpfSkewSpf, kSpfSkewSkews},
};

int layout_spf(const Layout &l, int s) { return l.spf ? l.spf[s] : s == l.nsig - 1 ? l.last_spf : 1; }

const Layout *layout(const char *name) {
    for (const Layout &l : kLayouts)
        if (std::strcmp(l.name, name) == 0) return &l;
    return nullptr;
}

// Sample t of signal s in the range of format fmt (format 8 stores
// differences of at most 127: a slow wave).
int layout_sample(long t, int s, int fmt) {
    if (fmt == 8) return static_cast<int>(100 * std::sin(t / 60.0 + s));
    const int v = synthetic_sample(t, s) - 1024;  // 11 bits
    if (fmt == 80 || fmt == 508) return v >> 4;
    if (fmt == 310 || fmt == 311) return v >> 1;
    return v;
}

std::string read_text(const std::string &path) {
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) text.append(b, n);
        std::fclose(f);
    }
    return text;
}

// The header of l.base with l's name, without the length, or with a skew.
void write_derived_header(const Layout &l) {
    std::string text = read_text(g_dir + "/" + l.base + ".hea"), out;
    size_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(at, end - at);
        at = end + 1;
        if (s.empty() || s[0] == '#') { out += s + "\n"; continue; }
        if (line == 0) {
            s = l.name + s.substr(s.find(' '));
            if (l.no_length) {
                // name nsig freq nsamp ...: the fourth field goes.
                size_t a = 0;
                for (int k = 0; k < 3; ++k) a = s.find(' ', a + 1);
                size_t b = s.find(' ', a + 1);
                s = s.substr(0, a) + (b == std::string::npos ? "" : s.substr(b));
            }
        } else if (static_cast<int>(line) == 2 && l.skew) {
            const size_t a = s.find(' '), b = s.find(' ', a + 1);
            const size_t fmt_end = std::min(b, s.find('x', a + 1));
            s = s.substr(0, fmt_end) + ":" + std::to_string(l.skew) + s.substr(fmt_end);
        }
        ++line;
        out += s + "\n";
    }
    FILE *f = std::fopen((g_dir + "/" + l.name + ".hea").c_str(), "wb");
    std::fputs(out.c_str(), f);
    std::fclose(f);
}

// Each signal line of l's header given its skew (in samples: frames x spf).
void write_skews(const Layout &l) {
    const std::string name = g_dir + "/" + l.name + ".hea";
    std::string text = read_text(name), out;
    int line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string s = text.substr(at, end - at);
        at = end + 1;
        if (!s.empty() && s[0] != '#') {
            const int sig = line++ - 1;
            if (sig >= 0 && sig < l.nsig && l.skews[sig]) {
                const size_t a = s.find(' '), b = s.find(' ', a + 1);
                s = s.substr(0, b) + ":" + std::to_string(l.skews[sig] * layout_spf(l, sig)) + s.substr(b);
            }
        }
        out += s + "\n";
    }
    FILE *f = std::fopen(name.c_str(), "wb");
    std::fputs(out.c_str(), f);
    std::fclose(f);
}

void write_layout(const Layout &l) {
    if (exists(g_dir + "/" + l.name + ".hea")) return;
    if (l.base) {
        write_derived_header(l);
        return;
    }
    std::vector<WFDB_Siginfo> si(l.nsig);
    std::vector<std::string> dat(l.files), desc(l.nsig);
    for (int k = 0; k < l.files; ++k)
        dat[k] = std::string(l.name) + (l.files > 1 ? "_" + std::to_string(k) : "") + ".dat";
    int frame = 0;
    for (int s = 0; s < l.nsig; ++s) {
        const int group = s * l.files / l.nsig;
        desc[s] = "lead " + std::to_string(s);
        si[s] = WFDB_Siginfo{};
        si[s].fname = const_cast<char *>(dat[group].c_str());
        si[s].desc = const_cast<char *>(desc[s].c_str());
        si[s].units = const_cast<char *>("mV");
        si[s].gain = 200;
        si[s].group = group;
        si[s].fmt = l.fmt;
        si[s].spf = layout_spf(l, s);
        si[s].adcres = 12;
        frame += si[s].spf;
    }
    setsampfreq(l.freq);
    if (osigfopen(si.data(), l.nsig) != l.nsig) {
        std::fprintf(stderr, "cannot create %s\n", l.name);
        std::exit(1);
    }
    std::vector<WFDB_Sample> v(frame);
    for (long t = 0; t < l.frames; ++t) {
        int k = 0;
        for (int s = 0; s < l.nsig; ++s)
            for (int j = 0; j < si[s].spf; ++j) v[k++] = layout_sample(t * si[s].spf + j, s, l.fmt);
        putvec(v.data());  // a whole frame: spf samples of each signal
    }
    newheader(const_cast<char *>(l.name));
    wfdbquit();
    if (l.skews) write_skews(l);
}

// One bulk read of a layout: the record, its mode and input frequency.
struct LayoutRead {
    std::string label;
    std::string record;
    int nsig;
    int mode = WFDB_LOWRES;
    double ifreq = 0;  // 0: the record's own
};

// Opens r as VORD_isigopen + VORD_setgvmode + VORD_setifreq leave it.
bool open_layout(const LayoutRead &r) {
    wfdbquit();
    setgvmode(r.mode);
    std::vector<WFDB_Siginfo> si(r.nsig);
    if (isigopen(const_cast<char *>(r.record.c_str()), si.data(), r.nsig) != r.nsig) return false;
    return r.ifreq <= 0 || setifreq(r.ifreq) == 0;
}

// The bulk read as VORD_getvec(NSIG) makes it: the rows left, then all rows
// into a column-major double matrix (grown where the length is not known).
long long bulk_read_whole(const LayoutRead &r, std::vector<double> &matrix) {
    std::vector<WFDB_Sample> v(256);
    int end = 0, status = 1;
    long long certain = 0, stated = -1;
    long long n = wfdb_rows_left(getvec, &end, &certain, &stated);
    if (n >= 0) {
        if (matrix.size() < static_cast<size_t>(n) * r.nsig) matrix.resize(static_cast<size_t>(n) * r.nsig);
        return wfdb_read_rows(getvec, v.data(), matrix.data(), n, r.nsig, n, 1, &status, nullptr);
    }
    // Unknown length: pieces of 64K rows, as the module's growing chunks.
    const long long piece = 65536;
    long long total = 0;
    for (;;) {
        if (matrix.size() < static_cast<size_t>(total + piece) * r.nsig)
            matrix.resize(static_cast<size_t>(total + piece) * r.nsig * 2);
        long long got = wfdb_read_rows(getvec, v.data(), matrix.data() + total * r.nsig, piece, r.nsig, piece, 1,
                                       &status, nullptr);
        total += got > 0 ? got : 0;
        if (got < piece) return total;
    }
}

void BM_layout_bulk(benchmark::State &state, LayoutRead r) {
    // The matrix is made (its pages touched) before the clock starts: the
    // floor writes a matrix made beforehand too.
    std::vector<double> matrix;
    if (!open_layout(r)) { state.SkipWithError("open failed"); return; }
    bulk_read_whole(r, matrix);
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_layout(r)) { state.SkipWithError("open failed"); return; }
        state.ResumeTiming();
        long long got = bulk_read_whole(r, matrix);
        benchmark::DoNotOptimize(matrix.data());
        vectors += static_cast<double>(got);
    }
    wfdbquit();
    setgvmode(WFDB_LOWRES);
    per_vector(state, vectors);
}

void BM_layout_getvec(benchmark::State &state, LayoutRead r) {
    std::vector<WFDB_Sample> v(256);
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!open_layout(r)) { state.SkipWithError("open failed"); return; }
        state.ResumeTiming();
        long n = 0;
        while (getvec(v.data()) > 0) ++n;
        benchmark::DoNotOptimize(v.data());
        vectors += n;
    }
    wfdbquit();
    setgvmode(WFDB_LOWRES);
    per_vector(state, vectors);
}

// The floor of a bulk read: its signal files read into memory and a matrix
// of its size written once, nothing decoded.
void BM_layout_floor(benchmark::State &state, LayoutRead r) {
    if (!open_layout(r)) { state.SkipWithError("open failed"); return; }
    std::vector<double> matrix;
    const long long rows = bulk_read_whole(r, matrix);
    std::vector<std::string> files;
    std::vector<WFDB_Siginfo> si(r.nsig);
    wfdbquit();
    isigopen(const_cast<char *>(r.record.c_str()), si.data(), r.nsig);
    for (int s = 0; s < r.nsig; ++s) {
        char *path = wfdbfile(si[s].fname, nullptr);
        if (path && std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
    wfdbquit();
    std::vector<unsigned char> bytes;
    matrix.assign(static_cast<size_t>(rows) * r.nsig, 0);
    double vectors = 0;
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string &p : files) {
            FILE *f = std::fopen(p.c_str(), "rb");
            if (!f) { state.SkipWithError("no signal file"); return; }
            std::fseek(f, 0, SEEK_END);
            const size_t size = static_cast<size_t>(std::ftell(f));
            std::fseek(f, 0, SEEK_SET);
            if (bytes.size() < size) bytes.resize(size);
            total += std::fread(bytes.data(), 1, size, f);
            std::fclose(f);
        }
        std::fill(matrix.begin(), matrix.end(), static_cast<double>(total & 7));
        benchmark::DoNotOptimize(matrix.data());
        benchmark::ClobberMemory();
        vectors += static_cast<double>(rows);
    }
    per_vector(state, vectors);
}

#ifdef VORD_BENCH_LIBFLAC
// The floor of any reader built on libFLAC: the FLAC layout's signal file
// decoded by libFLAC alone (its own file reading), each block's samples
// either copied to an int buffer, the least any use takes, or stored as
// doubles straight into the columns of the output matrix, the least a bulk
// read takes.
struct FlacAlone {
    int32_t *ints = nullptr;       // a block's samples, channel after channel
    double *matrix = nullptr;      // column-major, `rows` a column
    size_t rows = 0, at = 0;
};

FLAC__StreamDecoderWriteStatus flac_alone_write(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
                                                const FLAC__int32 *const channel[], void *data) {
    FlacAlone &a = *static_cast<FlacAlone *>(data);
    const size_t n = frame->header.blocksize;
    for (unsigned c = 0; c < frame->header.channels; ++c) {
        if (a.matrix) {
            double *col = a.matrix + c * a.rows + a.at;
            const size_t k = std::min(n, a.rows - a.at);
            for (size_t i = 0; i < k; ++i) col[i] = channel[c][i];
        } else {
            std::memcpy(a.ints + c * FLAC__MAX_BLOCK_SIZE, channel[c], n * sizeof(int32_t));
        }
    }
    a.at += n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flac_alone_error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

void BM_layout_libflac(benchmark::State &state, LayoutRead r, bool to_matrix) {
    if (!open_layout(r)) { state.SkipWithError("open failed"); return; }
    std::vector<WFDB_Siginfo> si(r.nsig);
    wfdbquit();
    isigopen(const_cast<char *>(r.record.c_str()), si.data(), r.nsig);
    const char *found = wfdbfile(si[0].fname, nullptr);
    const std::string path = found ? found : "";
    const long rows = strtim(const_cast<char *>("e"));
    wfdbquit();
    std::vector<int32_t> ints(static_cast<size_t>(FLAC__MAX_BLOCK_SIZE) * FLAC__MAX_CHANNELS);
    std::vector<double> matrix(static_cast<size_t>(rows) * r.nsig, 0);
    FlacAlone a;
    a.rows = static_cast<size_t>(rows);
    if (to_matrix) a.matrix = matrix.data();
    else a.ints = ints.data();
    double vectors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FLAC__StreamDecoder *d = FLAC__stream_decoder_new();
        if (!d || FLAC__stream_decoder_init_file(d, path.c_str(), flac_alone_write, nullptr, flac_alone_error, &a) !=
                      FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            state.SkipWithError("libFLAC cannot open the file");
            return;
        }
        a.at = 0;
        state.ResumeTiming();
        const bool ok = FLAC__stream_decoder_process_until_end_of_stream(d);
        benchmark::DoNotOptimize(a.ints);
        benchmark::DoNotOptimize(a.matrix);
        benchmark::ClobberMemory();
        state.PauseTiming();
        FLAC__stream_decoder_delete(d);
        state.ResumeTiming();
        if (!ok || a.at < a.rows) { state.SkipWithError("libFLAC decoding failed"); return; }
        vectors += static_cast<double>(rows);
    }
    per_vector(state, vectors);
}
#endif

// Every layout read, with the floor and the record it is best compared with.
std::vector<LayoutRead> layout_reads() {
    std::vector<LayoutRead> v;
    for (const Layout &l : kLayouts) {
        std::string n = l.name;
        v.push_back({n, n, l.nsig});
        if (l.last_spf > 1 || l.spf) v.push_back({n + "_highres", n, l.nsig, WFDB_HIGHRES});
    }
    v.push_back({"l212s2_at500", "l212s2", 2, WFDB_LOWRES, 500});
    v.push_back({"l212s2_at180", "l212s2", 2, WFDB_LOWRES, 180});
    v.push_back({"bms80", "bms80", 3});
    if (std::getenv("VORD_RECORDS")) {
        v.push_back({"100", "100", 2});
        v.push_back({"100skew", "100skew", 2});
        v.push_back({"100-no-len", "100-no-len", 2});
        v.push_back({"03700181", "03700181", 3});
        v.push_back({"03700181_highres", "03700181", 3, WFDB_HIGHRES});
    }
    return v;
}

// getvec loops of the multi-segment s25047 (shared records) and of its
// longest segment alone.
const char kS25047[] = "multi-segment/s25047/s25047-2704-05-04-10-44";
const char kS25047Longest[] = "multi-segment/s25047/3234460_0016";

// Prints, after the usual table, the figures per vector side by side: getvec
// and getframe beside the plain decode of the same file, the growth from 30
// minutes to 24 hours, and the targets. With --benchmark_repetitions the
// best repetition counts (the machine may be shared).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            for (const char *c : {"s_per_vector", "s_per_annotation"}) {
                auto it = run.counters.find(c);
                if (it == run.counters.end()) continue;
                double ns = it->second.value * 1e9;
                double &best = ns_[run.run_name.str()];
                if (best == 0 || ns < best) best = ns;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %14s %16s %13s %14s\n", "record", "getvec ns/vec", "getframe ns/vec",
                    "plain ns/vec", "getvec/plain");
        for (const RecordShape *r : kTableRows) {
            std::string n = r->name;
            double g = get("getvec/" + n), f = get("getframe/" + n), p = get("plain_decode/" + n);
            if (g > 0 && p > 0)
                std::printf("%-12s %14.2f %16.2f %13.2f %14.2f\n", r->name, g, f, p, g / p);
        }
        std::printf("\ngrowth, 30 min -> 24 h (48 times the vectors): ns per vector\n");
        for (const char *fmt : {"212", "16"}) {
            std::string a = std::string("b") + fmt + "s2m30", b = std::string("b") + fmt + "s2h24";
            for (const char *what : {"getvec/", "getframe/"}) {
                double x = get(what + a), y = get(what + b);
                if (x > 0 && y > 0)
                    std::printf("  %-9s fmt %-3s %8.2f -> %8.2f  (whole read %.1f times longer)\n", what, fmt, x,
                                y, 48 * y / x);
            }
        }
        std::printf("\ntargets\n");
        target("getvec, 2 signals, fmt 212", get("getvec/b212s2m30"), 9);
        target("getvec, 2 signals, fmt 16", get("getvec/b16s2m30"), 6);
        target("putvec, 2 signals, fmt 212", get("putvec/fmt212_2sig"), 12);
        target("putvec, 2 signals, fmt 16", get("putvec/fmt16_2sig"), 12);

        std::printf("\nbulk reads (what VORD_getvec(NSIG) asks), beside the plain decode\n");
        for (const RecordShape *r : kTableRows) {
            std::string n = r->name;
            double b = get("bulk_read/" + n), p = get("plain_decode/" + n);
            if (b > 0 && p > 0) std::printf("  %-12s %8.2f ns/vector, plain %8.2f: %5.2f\n", r->name, b, p, b / p);
        }
        ratio("12 signals fmt 212, bulk / plain decode", get("bulk_read/b212s12m30"), get("plain_decode/b212s12m30"), 1.2);
        ratio("12 signals fmt 16, bulk / plain decode", get("bulk_read/b16s12m30"), get("plain_decode/b16s12m30"), 1.2);
        ratio("multi-segment / single, getvec", get("getvec/bms80"), get("getvec/b80s3"), 1.5);
        ratio("multi-segment / single, bulk", get("bulk_read/bms80"), get("bulk_read/b80s3"), 1.5);
        layout_summary();
        std::printf("  %-42s %8.2f ns a call  (target <= 6: %s)\n", "aduphys in a C loop", get("aduphys/650000"),
                    get("aduphys/650000") <= 6 ? "met" : "MISSED");
        const double seek = get("seek_and_read/b212s2m30");
        if (seek > 0)
            std::printf("  %-42s %8.2f us  (target <= 5: %s)\n", "isigsettime + one getvec", seek / 1000,
                        seek <= 5000 ? "met" : "MISSED");
    }

private:
    // Each layout's bulk read beside its floor (files read, matrix written
    // once) and beside the two-signal format 16 read, the fast path's best.
    void layout_summary() {
        const double best = get("layout_bulk/l16s2");
        std::printf("\nlayouts, bulk read whole (ns per row) beside the floor: files read + matrix written\n");
        std::printf("  %-18s %10s %10s %12s %10s %14s\n", "layout", "bulk", "getvec", "floor", "bulk/floor",
                    "bulk/l16s2");
        for (const LayoutRead &r : layout_reads()) {
            const double b = get("layout_bulk/" + r.label), g = get("layout_getvec/" + r.label),
                         f = get("layout_floor/" + r.label);
            if (b <= 0 || f <= 0) continue;
            std::printf("  %-18s %10.2f %10.2f %12.2f %10.2f %14.2f\n", r.label.c_str(), b, g, f, b / f,
                        best > 0 ? b / best : 0.0);
        }
        // FLAC: libFLAC's decoding alone is many times the layout floor, so
        // our read is held against it (to an int buffer, and straight into
        // the matrix columns as a bulk read needs).
        for (const Layout &l : kLayouts) {
            if (l.fmt < 500) continue;
            const std::string n = l.name;
            const double b = get("layout_bulk/" + n), g = get("layout_getvec/" + n),
                         ints = get("layout_libflac/" + n), cols = get("layout_libflac_matrix/" + n),
                         f = get("layout_floor/" + n);
            if (b <= 0 || ints <= 0 || cols <= 0 || f <= 0) continue;
            std::printf("  %-18s libFLAC alone %5.2f ns/row (%5.2f x the floor), into the matrix %5.2f; bulk / "
                        "libFLAC %4.2f, / libFLAC into the matrix %4.2f (target <= 1.3: %s); getvec / libFLAC %4.2f\n",
                        l.name, ints, ints / f, cols, b / ints, b / cols, b / cols <= 1.3 ? "met" : "MISSED",
                        g / ints);
        }
        // Whole reads: the skewed record against the same record unskewed
        // (the same rows), the multi-segment loop against its longest segment.
        ratio("skew: l212s2skew / l212s2, bulk", get("layout_bulk/l212s2skew"), get("layout_bulk/l212s2"), 1.2);
        ratio("skew: 100skew / 100, bulk", get("layout_bulk/100skew"), get("layout_bulk/100"), 1.2);
        ratio("getvec loop, s25047 / its longest segment", get("layout_getvec/s25047"),
              get("layout_getvec/s25047_longest"), 1.3);
        // The longest segment has two signals, s25047 three: a loop of the
        // same width over one segment (b80s3: 3 signals, format 80).
        ratio("getvec loop, s25047 / 3 signals, one segment", get("layout_getvec/s25047"), get("getvec/b80s3"), 1.3);
        ratio("getvec loop, 3 signals / 2, one segment (b80s3 / longest)", get("getvec/b80s3"),
              get("layout_getvec/s25047_longest"), 0);
        const double g100 = get("getvec/100");
        if (g100 > 0)
            std::printf("  %-42s %8.2f ns/vector (the reference library: 11.6 in the issue's run; <= 1.7: %s)\n",
                        "getvec loop, record 100", g100, g100 <= 1.7 ? "met" : "MISSED");
        const double gs = get("layout_getvec/s25047");
        if (gs > 0)
            std::printf("  %-42s %8.2f ns/vector (the reference library: 11.8 in the issue's run; <= 3.5: %s)\n",
                        "getvec loop, s25047", gs, gs <= 3.5 ? "met" : "MISSED");
    }
    double get(const std::string &name) {
        auto it = ns_.find(name);
        return it == ns_.end() ? 0 : it->second;
    }
    static void ratio(const char *what, double a, double b, double limit) {
        if (a <= 0 || b <= 0) return;
        if (limit <= 0) {
            std::printf("  %-42s %8.2f / %8.2f = %5.2f\n", what, a, b, a / b);
            return;
        }
        std::printf("  %-42s %8.2f / %8.2f = %5.2f  (target <= %g: %s)\n", what, a, b, a / b, limit,
                    a / b <= limit ? "met" : "MISSED");
    }
    static void target(const char *what, double ns, double limit) {
        if (ns <= 0) return;
        std::printf("  %-28s %8.2f ns/vector  (target <= %g: %s)\n", what, ns, limit,
                    ns <= limit ? "met" : "MISSED");
    }
    std::map<std::string, double> ns_;
};

// The best of the repetitions, beside Google Benchmark's mean and median.
double best_of(const std::vector<double> &v) {
    double m = v.empty() ? 0 : v[0];
    for (double x : v) m = std::min(m, x);
    return m;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) g_dir = argv[i] + 10;
        else args.push_back(argv[i]);
    }
    if (g_dir.empty()) {
        char tmpl[] = "/tmp/vord-bench-XXXXXX";
        g_dir = mkdtemp(tmpl);
    }
    mkdir(g_dir.c_str(), 0755);
    if (chdir(g_dir.c_str()) != 0) return 1;
    std::string path = ".";
    if (const char *shared = std::getenv("VORD_RECORDS")) path += std::string(" ") + shared;
    setwfdb(const_cast<char *>(path.c_str()));
    wfdbquiet();
    std::fprintf(stderr, "records in %s\n", g_dir.c_str());
    for (const RecordShape &r : kShapes) write_record(r);
    write_multi_segment();
    write_annotations("b212s2m30", 200000);

    auto ms = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", best_of);
    };
    std::vector<const RecordShape *> reads;
    for (const RecordShape &r : kShapes) reads.push_back(&r);
    if (std::getenv("VORD_RECORDS")) reads.push_back(&kRecord100);
    for (const RecordShape *r : reads) {
        std::string n = r->name;
        ms(benchmark::RegisterBenchmark(("getvec/" + n).c_str(), BM_getvec, r));
        ms(benchmark::RegisterBenchmark(("getframe/" + n).c_str(), BM_getframe, r));
        ms(benchmark::RegisterBenchmark(("plain_decode/" + n).c_str(), BM_plain_decode, r));
        ms(benchmark::RegisterBenchmark(("bulk_read/" + n).c_str(), BM_bulk_read, r));
    }
    for (const RecordShape *r : {&kMulti, &kSingle80}) {
        std::string n = r->name;
        ms(benchmark::RegisterBenchmark(("getvec/" + n).c_str(), BM_getvec, r));
        ms(benchmark::RegisterBenchmark(("bulk_read/" + n).c_str(), BM_bulk_read, r));
    }
    for (const Layout &l : kLayouts) write_layout(l);
    for (const LayoutRead &r : layout_reads()) {
        ms(benchmark::RegisterBenchmark(("layout_bulk/" + r.label).c_str(), BM_layout_bulk, r));
        ms(benchmark::RegisterBenchmark(("layout_getvec/" + r.label).c_str(), BM_layout_getvec, r));
        ms(benchmark::RegisterBenchmark(("layout_floor/" + r.label).c_str(), BM_layout_floor, r));
#ifdef VORD_BENCH_LIBFLAC
        const Layout *l = layout(r.record.c_str());
        if (l && l->fmt > 500) {
            ms(benchmark::RegisterBenchmark(("layout_libflac/" + r.label).c_str(), BM_layout_libflac, r, false));
            ms(benchmark::RegisterBenchmark(("layout_libflac_matrix/" + r.label).c_str(), BM_layout_libflac, r,
                                            true));
        }
#endif
    }
    if (const char *shared = std::getenv("VORD_RECORDS")) {
        if (exists(std::string(shared) + "/" + kS25047 + ".hea")) {
            ms(benchmark::RegisterBenchmark("layout_getvec/s25047", BM_layout_getvec, LayoutRead{"s25047", kS25047, 3}));
            ms(benchmark::RegisterBenchmark("layout_getvec/s25047_longest", BM_layout_getvec,
                                            LayoutRead{"s25047_longest", kS25047Longest, 2}));
        }
    }
    benchmark::RegisterBenchmark("aduphys/650000", BM_aduphys)->ComputeStatistics("min", best_of);
    benchmark::RegisterBenchmark("seek_and_read/b212s2m30", BM_seek, &kShapes[0])
        ->ComputeStatistics("min", best_of);
    ms(benchmark::RegisterBenchmark("window_3600/b212s2m30", BM_window, &kShapes[0]));
    ms(benchmark::RegisterBenchmark("putvec/fmt212_2sig", BM_putvec, 212, 2));
    ms(benchmark::RegisterBenchmark("putvec/fmt16_2sig", BM_putvec, 16, 2));
    ms(benchmark::RegisterBenchmark("putvec/fmt212_12sig", BM_putvec, 212, 12));
    ms(benchmark::RegisterBenchmark("getann/200000", BM_getann));
    ms(benchmark::RegisterBenchmark("putann/200000", BM_putann));

    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
