% VORD_WFDBQUIT  Close every open record and annotator and reset the library.
%
%   VORD_wfdbquit()
%
%   Closes all annotators (writing their end marks), the input signals and the
%   output signals with their headers, and resets the record parameters
%   (frequencies, counter frequency and base count, base time and date,
%   length, positions). The resolution mode and the quiet setting are kept.
%   Programs that write signals or annotations must call it (or the close
%   functions) for their files to be complete.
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
%   Here the failure is raised after everything is closed and reset.
%
%   See also VORD_wfdbflush, VORD_isigopen, VORD_osigopen, VORD_annopen.

%!test
%! VORD_setcfreq(0);
%! VORD_wfdbquit();
%! % With no record known the counter frequency falls back to the frame
%! % frequency, which wfdbquit reset to 0.
%! assert(VORD_getcfreq(), 0);
%! assert(VORD_getifreq(), 0);

%!test
%! % Inputs of any kind are ignored.
%! VORD_wfdbquit(1, 'x', {2});

%!test
%! VORD_setbasecount(12.5);
%! VORD_wfdbquit();
%! assert(VORD_getbasecount(), 0);

%!test
%! % Samples the disk did not take: raised here, naming the file.
%! if ! isempty(stat('/dev/full'))
%!   VORD_osigfopen(struct('fname', '/dev/full', 'desc', 'a', 'units', 'mV', 'gain', 200, ...
%!                         'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!                         'adcres', 12, 'adczero', 0, 'baseline', 0));
%!   VORD_putvec(ones(10, 1));
%!   try
%!     VORD_wfdbquit();
%!     error('no error raised');
%!   catch err
%!     assert(regexprep(err.message, '^VORD_\w+: ', ''), 'Failure: osigclose: write error in signal group 0: /dev/full: No space left on device');
%!   end
%!   VORD_wfdbquit();   % reported once
%! end
