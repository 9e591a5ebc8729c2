% VORD_ISIGCLOSE  Close the input signals, and nothing else.
%
%   vord_isigclose()
%
%   Closes every input signal opened by VORD_isigopen (or by vord_read).
%   Unlike VORD_wfdbquit it leaves the output signals, the annotators and
%   the record parameters read from the header (sampling and counter
%   frequency, base time and date) as they are, so a record being written
%   stays open. Resampling set by VORD_setifreq ends with the signals. The
%   high-level functions (vord_read) use it to leave no input record open.
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
%
%   See also vord_read, VORD_isigopen, VORD_wfdbquit.

%!test
%! % A one-signal input record: format 16, gain 100, samples 5, -7, 9.
%! f = fopen('ic.hea', 'w'); fprintf(f, 'ic 1 100 3\nic.dat 16 100 16 0 5 7 0 x\n'); fclose(f);
%! f = fopen('ic.dat', 'w'); fwrite(f, [5 -7 9], 'int16', 0, 'ieee-le'); fclose(f);
%! VORD_wfdbquit();
%! VORD_osigfopen(struct('fname', 'ico.dat', 'desc', 'o', 'units', 'mV', 'gain', 200, ...
%!   'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, ...
%!   'adczero', 0, 'baseline', 0));
%! VORD_annopen('ico', struct('name', 'hl', 'stat', 'WFDB_WRITE'));
%! VORD_isigopen('ic');
%! assert(VORD_getvec(1, 1), 5);
%! assert(VORD_aduphys(0, 400), 4);
%! vord_isigclose(1, 'ignored');
%! % The input is gone: signal 0 has the default gain again.
%! assert(VORD_aduphys(0, 400), 2);
%! % The output record and its annotator are still open and complete.
%! VORD_putvec([300; -2]);
%! VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_newheader('ico');
%! VORD_wfdbquit();
%! f = fopen('ico.dat'); d = fread(f, Inf, 'int16', 0, 'ieee-le'); fclose(f);
%! assert(d, [300; -2]);
%! f = fopen('ico.hl'); a = fread(f, Inf, 'uint8'); fclose(f);
%! assert(a(end - 3:end), [1; 4; 0; 0]);   % after a resolution note, if any
