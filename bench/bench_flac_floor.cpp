// X = bench_flac_floor(FILE, ROWS, NSIG): the FLAC signal file FILE decoded
// by libFLAC alone (its own file reading) straight into the columns of a
// ROWS-by-NSIG double matrix made as VORD_getvec makes its own. Its time is
// the floor of any whole read of a FLAC file built on libFLAC: the benchmark
// shows VORD_getvec(NSIG) of the FLAC layouts beside it.
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <string>

#include "vord_frame.h"

namespace {

struct Columns {
    double *matrix;
    size_t rows, nsig, at;
};

FLAC__StreamDecoderWriteStatus write_columns(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
                                             const FLAC__int32 *const channel[], void *data) {
    Columns &m = *static_cast<Columns *>(data);
    const size_t n = std::min<size_t>(frame->header.blocksize, m.rows - std::min(m.at, m.rows));
    for (unsigned c = 0; c < frame->header.channels && c < m.nsig; ++c) {
        double *col = m.matrix + c * m.rows + m.at;
        for (size_t i = 0; i < n; ++i) col[i] = channel[c][i];
    }
    m.at += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignore_error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

}  // namespace

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs < 3 || !mxIsChar(prhs[0]) || !mxIsDouble(prhs[1]) || !mxIsDouble(prhs[2]))
        mexErrMsgTxt("bench_flac_floor(FILE, ROWS, NSIG) needs a file name and two numbers.");
    char *name = mxArrayToString(prhs[0]);
    const std::string path = name ? name : "";
    mxFree(name);
    const double rows = mxGetScalar(prhs[1]), nsig = mxGetScalar(prhs[2]);
    if (!(rows >= 0 && rows < 1e9 && nsig >= 1 && nsig <= 8)) mexErrMsgTxt("bench_flac_floor: bad size.");
    Columns m{nullptr, static_cast<size_t>(rows), static_cast<size_t>(nsig), 0};
    plhs[0] = vord::make_filled_matrix(m.rows, m.nsig);
    m.matrix = mxGetPr(plhs[0]);
    FLAC__StreamDecoder *d = FLAC__stream_decoder_new();
    if (!d) mexErrMsgTxt("bench_flac_floor: no decoder.");
    const bool ok = FLAC__stream_decoder_init_file(d, path.c_str(), write_columns, nullptr, ignore_error, &m) ==
                        FLAC__STREAM_DECODER_INIT_STATUS_OK &&
                    FLAC__stream_decoder_process_until_end_of_stream(d);
    FLAC__stream_decoder_delete(d);
    if (!ok || m.at < m.rows) mexErrMsgTxt("bench_flac_floor: libFLAC cannot decode the file.");
}
