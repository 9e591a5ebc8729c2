% VORD_SETIFREQ  Resample the input signals to another frequency.
%
%   VORD_setifreq(FREQ)
%
%   From now on getvec delivers the open record's samples at FREQ Hz,
%   interpolated from the stored samples; times given to and returned by
%   other modules count samples at FREQ, and annotation files opened
%   afterwards are scaled to it. The call reads two sample vectors to prime
%   the resampler; VORD_isigsettime repositions.
%
%   The library resamples by an integer ratio M:N of the two frequencies
%   (their common step to 0.005 Hz). It refuses FREQ when no record is open,
%   when FREQ <= 0 or NaN, and when it cannot resample to FREQ: no common step
%   is found (Inf, 1e300, realmin, 1e9 for a 360 Hz record), or M:N would
%   miss FREQ or overflow the resampler. A refused FREQ raises; the record's
%   own frequency is then in force again (VORD_getifreq gives it), and no
%   sample vector has been read.
%
%   FREQ is a double; only its first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "FREQ must be numeric."  when FREQ is a cell or struct array.
%     "FREQ must not be empty."  when FREQ is empty.
%     "The input frequency was refused: <reason>"  when the library refuses
%       FREQ; <reason> is its message (also given by VORD_wfdberror), e.g.
%       "setifreq: can't resample 360 Hz to 1e+09 Hz".
%
%   See also VORD_getifreq, VORD_getvec, VORD_isigsettime.

%!error <One input argument required> VORD_setifreq()
%!error <One input argument required> VORD_setifreq(1, 2)
%!error <FREQ must not be empty.> VORD_setifreq([])
%!error <FREQ must be numeric.> VORD_setifreq(struct())

%!test
%! VORD_wfdbquit();
%! VORD_wfdbquiet();
%! try
%!   VORD_setifreq(100);
%!   error('not raised');
%! catch err
%!   assert(regexp(err.message, 'The input frequency was refused: setifreq: no open input record$', 'once') > 0);
%! end
%! VORD_wfdbverbose();
%! assert(VORD_wfdberror(), sprintf("setifreq: no open input record\n"));
%! assert(VORD_getifreq(), 0);

%!test
%! % Doubling the rate of x = 0, 1, -1, 100, -100, 200, ... interpolates
%! % between neighbours in integer arithmetic.
%! fid = fopen('vrf.hea', 'w');
%! fprintf(fid, 'vrf 1 100 10\r\nvrf.dat 16 200 12 0 0\r\n');
%! fclose(fid);
%! fid = fopen('vrf.dat', 'w');
%! fwrite(fid, [0 1 -1 100 -100 200 -300 400 -500 600], 'int16', 0, 'ieee-le');
%! fclose(fid);
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_isigopen('vrf');
%!   VORD_setifreq(200);
%!   assert(VORD_getifreq(), 200);
%!   assert(VORD_getvec(1, 11)', [0 1 1 0 -1 49 100 0 -100 50 200]);
%!   VORD_wfdbquit();
%!   VORD_isigopen('vrf');
%!   VORD_setifreq(50);
%!   assert(VORD_getvec(1, 4)', [0 1 100 200]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vrf.hea', 'vrf.dat');
%! end_unwind_protect

%!test
%! % Half the rate of a real record.
%! if ! isempty(getenv('VORD_SHARED_RECORDS'))
%!   VORD_wfdbquit();
%!   VORD_isigopen('100s');
%!   raw = VORD_getvec(2, 20);
%!   VORD_wfdbquit();
%!   VORD_isigopen('100s');
%!   VORD_setifreq(180);
%!   assert(VORD_getifreq(), 180);
%!   assert(VORD_getvec(2, 10), raw([1 2 4:2:18], :));
%!   VORD_wfdbquit();
%! end

%!test
%! % Frequencies the resampler cannot serve are refused, and the record's
%! % own frequency stays in force.
%! fid = fopen('vrg.hea', 'w');
%! fprintf(fid, 'vrg 1 360 10\r\nvrg.dat 16 200 12 0 0\r\n');
%! fclose(fid);
%! fid = fopen('vrg.dat', 'w');
%! fwrite(fid, 0:10:90, 'int16', 0, 'ieee-le');
%! fclose(fid);
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_isigopen('vrg');
%!   VORD_wfdbquiet();
%!   for f = {1e9, Inf, 1e300, realmin, -1, NaN}
%!     try
%!       VORD_setifreq(f{1});
%!       error('not raised for %g', f{1});
%!     catch err
%!       assert(regexp(err.message, 'The input frequency was refused: setifreq: ', 'once') > 0, err.message);
%!     end
%!     assert(VORD_getifreq(), 360);
%!     assert(VORD_strtim('1'), 360);
%!   end
%!   VORD_wfdbverbose();
%!   assert(VORD_getvec(1, 3)', [0 10 20]);
%! unwind_protect_cleanup
%!   VORD_wfdbverbose();
%!   VORD_wfdbquit();
%!   delete('vrg.hea', 'vrg.dat');
%! end_unwind_protect
