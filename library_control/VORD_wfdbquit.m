% VORD_WFDBQUIT  Close every open record and annotator and reset the library.
%
%   VORD_wfdbquit()
%
%   Closes all annotators (writing their end marks), the input signals and the
%   output signals with their headers, and resets the record parameters
%   (frequencies, base time and date, length, positions). The counter
%   frequency, base count, resolution mode and the quiet setting are kept.
%   Programs that write signals or annotations must call it (or the close
%   functions) for their files to be complete.
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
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
%! assert(VORD_getbasecount(), 12.5);
%! VORD_setbasecount(0);
