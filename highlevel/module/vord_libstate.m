% VORD_LIBSTATE  The library settings a layer function keeps for its caller.
%
%   STATE = vord_libstate()
%   vord_libstate(STATE)
%
%   STATE holds the settings a read changes on its way: the frame and
%   counter frequencies, the base count, the getvec mode (low or high
%   resolution), the annotation frequency (which VORD_setifreq also sets) and
%   the base time and date. vord_libstate(STATE) sets them again, so that
%   vord_read and vord_read_annotations leave the caller's settings as they
%   found them. The input record's own resampling frequency ends with that
%   record and is not part of STATE.
%
%   See also vord_read, vord_read_annotations.

%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(50);
%! VORD_setcfreq(77);
%! VORD_setbasecount(3);
%! VORD_setbasetime('08:00:00 01/02/2003');
%! s = vord_libstate();
%! assert(s{1}([1 2 3]), [50 77 3]);
%! assert(s{2}, '08:00:00.000 01/02/2003');
%! VORD_setsampfreq(10);
%! VORD_setcfreq(0);
%! VORD_setbasecount(0);
%! VORD_setbasetime('12:00:00');
%! vord_libstate(s);
%! assert({VORD_sampfreq(), VORD_getcfreq(), VORD_getbasecount(), VORD_mstimstr(0)}, ...
%!        {50, 77, 3, '[08:00:00.000 01/02/2003]'});
%! % No base time: none again.
%! VORD_wfdbquit();
%! VORD_setsampfreq(10);
%! s = vord_libstate();
%! assert(s{2}, '');
%! VORD_setbasetime('12:00:00');
%! vord_libstate(s);
%! assert(isempty(strfind(VORD_mstimstr(0), '[')));
%! VORD_wfdbquit();

%!error <STATE must be what vord_libstate\(\) returned>
%! vord_libstate({1, 2});

%!test
%! % STATEs vord_libstate() never gives (a sparse list, getvec modes that
%! % are none: NaN, negative, fractional, beyond int) are refused, nothing set.
%! VORD_wfdbquit();
%! VORD_setsampfreq(10);
%! bad = {sparse([250 0 0 0 0]), [250 0 0 NaN 0], [250 0 0 -1 0], [250 0 0 0.5 0], [250 0 0 1e10 0]};
%! for i = 1:numel(bad)
%!   msg = '';
%!   try
%!     vord_libstate({bad{i}, ''});
%!   catch e
%!     msg = e.message;
%!   end
%!   assert(! isempty(regexp(msg, 'STATE must be what vord_libstate\(\) returned', 'once')), sprintf('case %d: %s', i, msg));
%!   assert(VORD_sampfreq(), 10);
%! end
%! VORD_wfdbquit();
