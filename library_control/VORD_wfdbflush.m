% VORD_WFDBFLUSH  Write out everything the library holds in its output buffers.
%
%   VORD_wfdbflush()
%
%   Writes buffered output samples and annotations to their files without
%   closing them; writing can continue afterwards. When it raises nothing,
%   every sample and annotation written so far is in its file.
%
%   Inputs given are ignored; nothing is returned.
%
%   Write failures: samples, headers, info texts and annotations that the
%   library could not write are never reported as written. A failure the call
%   that met it could not raise (the library buffers samples and annotations)
%   is raised at the latest by the next VORD_newheader, VORD_setheader,
%   VORD_wfdbflush, VORD_oannclose or VORD_wfdbquit, as "Failure: <the
%   library's message naming the file>", once. With a WFDB library other than
%   VORD's own, only failures that library returns as a status are raised.
%
%   Another process reading the record (see "Two processes, one record" in
%   the README): once VORD_wfdbflush returns, every sample vector and
%   annotation written before it is in its file, and a reader that opens the
%   record gets them: whole sample vectors only, exactly as written, and every
%   one in the file (a header's length is no limit). A header is written by
%   VORD_newheader (after a flush it states no more vectors than the file
%   holds); while the writer rewrites it a reader's VORD_isigopen can fail,
%   never succeed with a mixed header. An annotation file has no end marker
%   until VORD_oannclose or VORD_wfdbquit: the reader gets all but its last
%   annotation, then "Failure: unexpected physical end of file".
%
%   See also VORD_wfdbquit, VORD_putvec, VORD_putann.

%!test
%! VORD_wfdbflush();
%! VORD_wfdbflush(1, 'x');

%!test
%! if ! isempty(stat('/dev/full'))
%!   VORD_osigfopen(struct('fname', '/dev/full', 'desc', 'a', 'units', 'mV', 'gain', 200, ...
%!                         'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!                         'adcres', 12, 'adczero', 0, 'baseline', 0));
%!   VORD_putvec(ones(10, 1));
%!   try
%!     VORD_wfdbflush();
%!     error('no error raised');
%!   catch err
%!     assert(regexprep(err.message, '^VORD_\w+: ', ''), 'Failure: write error in signal group 0: /dev/full: No space left on device');
%!   end
%!   VORD_wfdbquit();   % reported once
%! end
