% VORD_TIMSTR  Convert a time to text.
%
%   TXT = VORD_timstr(T)
%
%   T is a time in sample intervals at the library's current frequency (the
%   input frequency set by VORD_setifreq, else the sampling frequency, else
%   1 Hz so that times are seconds); its first element is used, truncated
%   toward zero to the library's 64-bit time (times at and beyond 2^31 as
%   given; NaN, Inf and 2^63 or more raise 'The time is out of range: ...').
%   For T > 0, or when no base time or date is set, the text is an elapsed
%   time of |T|: '   mm:ss' (three leading blanks and a blank-padded minute)
%   under an hour, 'hh:mm:ss' from an hour on (hours may exceed 24).
%   For T <= 0 once a base time or date is set, it is the time of day -T
%   intervals after the base: '[hh:mm:ss]', followed inside the brackets by
%   ' dd/mm/yyyy' when a base date is set, or by ' <days>' for times on a
%   later day without one.
%   Seconds are rounded to the millisecond as VORD_mstimstr does, then the
%   milliseconds are dropped.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; a T that is empty or not a double is refused.
%
%   See also VORD_mstimstr, VORD_strtim, VORD_setbasetime, VORD_setsampfreq.

%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(360);
%! assert(VORD_timstr(0), '    0:00');
%! assert(VORD_timstr(360), '    0:01');
%! assert(VORD_timstr(359), '    0:00');
%! assert(VORD_timstr([21600 0]), '    1:00');
%! assert(VORD_timstr(1296000), ' 1:00:00');
%! assert(VORD_timstr(32400000), '25:00:00');
%! assert(VORD_timstr(-361), '    0:01');
%! assert(VORD_timstr(360.9), '    0:01');
%! assert(VORD_timstr(2^32 * 360), '1193046:28:16');   % 2^32 seconds
%! assert(VORD_timstr(-(2^31 + 360)), '1657:00:33');     % beyond 2^31 samples
%!error <The time is out of range> VORD_timstr(NaN)
%! VORD_wfdbquit();
%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(360);
%! VORD_setbasetime('10:20:30 25/12/2020');
%! assert(VORD_timstr(0), '[10:20:30 25/12/2020]');
%! assert(VORD_timstr(-32400000), '[11:20:30 26/12/2020]');
%! assert(VORD_timstr(1), '    0:00');
%! VORD_wfdbquit();
%!test
%! VORD_wfdbquit();
%! assert(VORD_timstr(90), '    1:30');
%! assert(VORD_timstr(3725), ' 1:02:05');
%!error <One input argument required.> VORD_timstr()
%!error <One input argument required.> VORD_timstr(1, 2)
%!error <The time must be a double.> VORD_timstr('10')
%!error <The time must not be empty.> VORD_timstr([])
