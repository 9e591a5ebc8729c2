% VORD_INPUT_STATE  The caller's open input record, kept across a layer read.
%
%   INPUT = vord_input_state()
%   vord_input_state(INPUT)
%
%   The library holds one input record at a time, so vord_read, which opens
%   the record it reads, closes the caller's. INPUT names the record open
%   for input now (as VORD_isigopen was given it), its input position and
%   its resampling frequency; vord_input_state(INPUT) opens it again,
%   resampled as it was (VORD_setifreq) and at that position
%   (VORD_isigsettime), so that the caller's next VORD_getvec gives what it
%   would have given. With no input record open, or signals of several
%   records open together ('+'), INPUT names none and nothing is opened.
%   The position is exact in low and high resolution at a frame's start;
%   inside a frame in high resolution it restarts at that frame, and a
%   resampled record (whose resampler reads ahead) starts again at the
%   frame the resampler had reached, a vector or two from where it was. The
%   checksum test of a whole read, which a seek turns off, is not made
%   again.
%
%   See also vord_read, vord_libstate.

%!test
%! f = fopen('is.dat', 'w'); fwrite(f, 1:10, 'int16'); fclose(f);
%! f = fopen('is.hea', 'w'); fputs(f, sprintf('is 1 10 10\nis.dat 16 1 16 0 1 55 0 x\n')); fclose(f);
%! VORD_wfdbquit();
%! s = vord_input_state();
%! assert(s{1}, '');
%! VORD_isigopen('is');
%! VORD_getvec(1, 3);
%! s = vord_input_state();
%! assert(s{1}, 'is');
%! VORD_wfdbquit();
%! vord_input_state(s);
%! assert(VORD_getvec(1, 2), [4; 5]);
%! % Resampled at twice the frequency: open again at that frequency, at
%! % the frame the resampler had reached.
%! VORD_isigopen('is');
%! VORD_setifreq(20);
%! VORD_getvec(1, 5);
%! s = vord_input_state();
%! VORD_wfdbquit();
%! vord_input_state(s);
%! assert(VORD_getifreq(), 20);
%! assert(rows(VORD_getvec(1, 4)), 4);
%! VORD_wfdbquit();

%!error <INPUT must be what vord_input_state\(\) returned>
%! vord_input_state({1});

%!test
%! % A position that is no sample number is refused before the record opens.
%! f = fopen('is.dat', 'w'); fwrite(f, 1:10, 'int16'); fclose(f);
%! f = fopen('is.hea', 'w'); fputs(f, sprintf('is 1 10 10\nis.dat 16 1 16 0 1 55 0 x\n')); fclose(f);
%! for at = {NaN, Inf, -1, 1e300}
%!   VORD_wfdbquit();
%!   msg = '';
%!   try
%!     vord_input_state({'is', at{1}, 10, 10});
%!   catch e
%!     msg = e.message;
%!   end
%!   assert(! isempty(regexp(msg, 'INPUT must be what vord_input_state\(\) returned', 'once')), msg);
%!   s = vord_input_state();
%!   assert(s{1}, '');
%! end
%! VORD_wfdbquit();
