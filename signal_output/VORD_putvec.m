% VORD_PUTVEC  Write sample vectors to the open output signals.
%
%   VORD_putvec(DATA)
%
%   Writes each row of DATA as one sample vector (one putvec call per row, in
%   row order; over VORD's own library the whole matrix in one call that
%   gives the same values, statuses and messages): column k holds the sample
%   of output signal k (a signal with spf samples per frame takes spf
%   consecutive columns). Values are truncated toward zero; values outside
%   the signed 32-bit range, infinities and NaN become -2^31. Rows handed
%   over before a failure stay written.
%
%   The library buffers the samples: a call that raises nothing has handed
%   them over, not yet put them on the disk. A failure to write them is
%   raised by the call that meets it ("Failure: write error"), or else at the
%   latest by the next VORD_newheader, VORD_setheader, VORD_wfdbflush or
%   VORD_wfdbquit, naming the file.
%
%   Input:
%     DATA  real double matrix, one row per sample vector, with at least as
%           many rows as columns. An empty matrix writes nothing.
%
%   Errors:
%     "VORD_putvec needs a matrix of samples."  no input.
%     "DATA must be a real double matrix."      DATA is not real double, or
%                                               is sparse.
%     "Input signals must be stored in columns"  more columns than rows.
%     "DATA has fewer columns than the samples the open output signals take
%      per row."                                 checked before writing.
%     "No output signals are open: the samples would be lost."  (VORD's
%                                               library; DATA has rows)
%     "Failure: write error"                    the library could not write.
%     "Unknown error"                           another failure status.
%
%   See also VORD_osigfopen, VORD_osigopen, VORD_newheader, VORD_getvec.

%!error <needs a matrix of samples> VORD_putvec()
%!error <Input signals must be stored in columns> VORD_putvec([1 2 3; 4 5 6])
%!error <Input signals must be stored in columns> VORD_putvec(zeros(0, 2))
%!error <DATA must be a real double matrix> VORD_putvec(int32([1; 2]))
%!error <DATA must be a real double matrix> VORD_putvec(sparse([1; 0; 2]))
%!error <No output signals are open> VORD_wfdbquit(), VORD_putvec([1; 2])

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   s = struct('fname', 'vpv.dat', 'desc', {'a', 'b'}, 'units', 'mV', 'gain', 200, 'initval', 0, ...
%!              'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, 'adczero', 0, 'baseline', 0);
%!   VORD_osigfopen(s);
%!   VORD_putvec([]);                       % nothing
%!   VORD_putvec([12.9 -12.9; 1 2; 3e9 -Inf]);
%!   try
%!     VORD_putvec([1; 2; 3]);              % one column for two signals
%!     error('no error raised');
%!   catch err
%!     assert(! isempty(strfind(err.message, 'fewer columns')), err.message);
%!   end
%!   VORD_wfdbquit();
%!   f = fopen('vpv.dat', 'r'); v = fread(f, Inf, 'int16')'; fclose(f);
%!   assert(v, [12 -12 1 2 0 0]);         % -2^31 keeps its low 16 bits
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vpv.dat');
%! end_unwind_protect

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   s = struct('fname', 'vpv2.dat', 'desc', 'a', 'units', 'mV', 'gain', 200, 'initval', 0, ...
%!              'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, 'adczero', 0, 'baseline', 0);
%!   VORD_osigfopen(s);
%!   X = round(1000 * sin((1:5000)' / 50));
%!   VORD_putvec(X);
%!   VORD_setsampfreq(250);
%!   VORD_newheader('vpv2');
%!   VORD_wfdbquit();
%!   f = fopen('vpv2.dat', 'r'); v = fread(f, Inf, 'int16'); fclose(f);
%!   assert(v, X);
%!   S = VORD_isigopen('vpv2');
%!   assert([S.nsamp S.initval S.cksum], [5000 X(1) mod(sum(X) + 32768, 65536) - 32768]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vpv2.dat', 'vpv2.hea');
%! end_unwind_protect

%!test
%! % Nothing written is lost when Octave ends without VORD_wfdbquit.
%! unwind_protect
%!   f = fopen('vpvx_child.m', 'w');
%!   fprintf(f, 'addpath(''%s'');\n', fileparts(which('VORD_putvec')));
%!   fprintf(f, ['VORD_osigfopen(struct(''fname'', ''vpvx.dat'', ''desc'', ''a'', ''units'', ''mV'', ' ...
%!               '''gain'', 200, ''initval'', 0, ''group'', 0, ''fmt'', 212, ''spf'', 1, ''bsize'', 0, ' ...
%!               '''adcres'', 12, ''adczero'', 0, ''baseline'', 0));\n']);
%!   fprintf(f, 'VORD_putvec((1:999)''); VORD_setsampfreq(100); VORD_newheader(''vpvx''); exit(0);\n');
%!   fclose(f);
%!   status = system('timeout 60 octave-cli --no-history --norc --no-gui vpvx_child.m');
%!   assert(status, 0);
%!   f = fopen('vpvx.dat', 'r'); b = fread(f, Inf, 'uint8'); fclose(f);
%!   assert(numel(b), 1499);   % 499 whole units and the last sample's two bytes
%!   assert(strncmp(fileread('vpvx.hea'), "vpvx 1 100", 10));
%! unwind_protect_cleanup
%!   delete('vpvx_child.m');
%!   if exist('vpvx.dat', 'file'), delete('vpvx.dat'); end
%!   if exist('vpvx.hea', 'file'), delete('vpvx.hea'); end
%! end_unwind_protect

%!test
%! % A full disk is a failure, not a silent success.
%! if ! isempty(stat('/dev/full'))
%!   unwind_protect
%!     VORD_wfdbquit();
%!     VORD_osigfopen(struct('fname', '/dev/full', 'desc', 'a', 'units', 'mV', 'gain', 200, ...
%!                           'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!                           'adcres', 12, 'adczero', 0, 'baseline', 0));
%!     try
%!       VORD_putvec(zeros(2^19, 1));
%!       error('no error raised');
%!     catch err
%!       assert(! isempty(strfind(err.message, 'Failure: write error')), err.message);
%!     end
%!   unwind_protect_cleanup
%!     VORD_wfdbquit();
%!   end_unwind_protect
%! end
