% VORD_SETIFREQ  Resample the input signals to another frequency.
%
%   VORD_setifreq(FREQ)
%
%   From now on getvec delivers the open record's samples at FREQ Hz,
%   interpolated from the stored samples; times given to and returned by
%   other modules count samples at FREQ, and annotation files opened
%   afterwards are scaled to it. The library refuses FREQ <= 0 or a call
%   without an open record (with a message, see VORD_wfdberror) and then
%   delivers samples at the record's own frequency. The call reads two
%   sample vectors to prime the resampler; VORD_isigsettime repositions.
%
%   FREQ is a double; only its first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "FREQ must be numeric."  when FREQ is a cell or struct array.
%     "FREQ must not be empty."  when FREQ is empty.
%
%   See also VORD_getifreq, VORD_getvec, VORD_isigsettime.

%!error <One input argument required> VORD_setifreq()
%!error <One input argument required> VORD_setifreq(1, 2)
%!error <FREQ must not be empty.> VORD_setifreq([])
%!error <FREQ must be numeric.> VORD_setifreq(struct())

%!test
%! VORD_wfdbquit();
%! VORD_wfdbquiet();
%! VORD_setifreq(100);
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
