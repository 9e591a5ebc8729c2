% VORD_MSTIMSTR  Convert a time to text with milliseconds.
%
%   TXT = VORD_mstimstr(T)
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
%   The seconds carry three decimals ('    0:00.997', '[10:20:30.003]'),
%   rounded to the nearest millisecond.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; a T that is empty or not a double is refused.
%
%   See also VORD_timstr, VORD_strtim, VORD_setbasetime, VORD_setsampfreq.

%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(250);
%! assert(VORD_mstimstr(1), '    0:00.004');
%! assert(VORD_mstimstr(0), '    0:00.000');
%! assert(VORD_mstimstr(900000), ' 1:00:00.000');
%! VORD_wfdbquit();
%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(360);
%! VORD_setbasetime('10:20:30');
%! assert(VORD_mstimstr(-1), '[10:20:30.003]');
%! VORD_wfdbquit();
%!error <One input argument required.> VORD_mstimstr()
%!error <The time must be a double.> VORD_mstimstr(int16(4))
