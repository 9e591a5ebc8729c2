% VORD_OANNCLOSE  Close one output annotator, completing its file.
%
%   VORD_oannclose(AN)
%
%   AN is the number of an output annotator opened by VORD_annopen (truncated
%   toward zero). Its file is completed (annotations written out of order are
%   put in order) and closed; the output annotators after it are renumbered
%   one down. A number that designates no open output annotator is ignored.
%   Nothing is returned.
%
%   The sorted file is written beside the old one and renamed over it once
%   complete: if that fails, the failure is raised and the file stays as it
%   was written (out of order, complete). A file that lost a piece earlier
%   is closed as far as it was written: no end word, no sort, nothing after
%   the gap (see VORD_putann).
%
%   Write failures: samples, headers, info texts and annotations that the
%   library could not write are never reported as written. A failure the call
%   that met it could not raise (the library buffers samples and annotations)
%   is raised at the latest by the next VORD_newheader, VORD_setheader,
%   VORD_wfdbflush, VORD_oannclose or VORD_wfdbquit, as "Failure: <the
%   library's message naming the file>", once. With a WFDB library other than
%   VORD's own, only failures that library returns as a status are raised.
%
%   Errors:
%     "One input required"  unless called with one input.
%     "Failure: <message>"  a write failure (see above).
%
%   See also VORD_annopen, VORD_iannclose, VORD_putann.

%!error <One input required> VORD_oannclose()
%!error <One input required> VORD_oannclose(0, 1)

%!test
%! VORD_annopen('vord_oc', struct('name', 'q', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', {30, 10}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_oannclose(0);
%! VORD_oannclose(0);
%! f = fopen('vord_oc.q', 'r'); b = fread(f, Inf, 'uint8')'; fclose(f);
%! % Sorted when closed: N at 10, N at 30, end of file.
%! assert(b, [10 4 20 4 0 0]);
%! delete('vord_oc.q');
