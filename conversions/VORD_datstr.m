% VORD_DATSTR  Convert a Julian day number to a date text.
%
%   TXT = VORD_datstr(D)
%
%   D is a Julian day number (1 January 2000 is 2451545); its first element
%   is used, truncated toward zero to a signed 32-bit integer. TXT is
%   ' dd/mm/yyyy' with a leading blank; the year is not padded and is
%   negative before year 1 (there is no year 0). Dates before 15 October
%   1582 are in the Julian calendar, later ones in the Gregorian.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; a D that is empty or not a double is refused.
%
%   See also VORD_strdat, VORD_setbasetime, VORD_timstr.

%!assert (VORD_datstr(2451545), ' 01/01/2000')
%!assert (VORD_datstr([2459209 0 1]), ' 25/12/2020')
%!assert (VORD_datstr(0), ' 01/01/-4713')
%!assert (VORD_datstr(2299160), ' 04/10/1582')
%!assert (VORD_datstr(2299161), ' 15/10/1582')
%!assert (VORD_datstr(2440588.9), ' 01/01/1970')
%!error <One input argument required.> VORD_datstr()
%!error <The date must be a double.> VORD_datstr('2451545')
