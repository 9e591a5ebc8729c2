% VORD_STRDAT  Convert a date text to a Julian day number.
%
%   D = VORD_strdat(TXT)
%
%   TXT is 'dd/mm/yyyy' (leading blanks and trailing text are tolerated; the
%   day must be 1 to 31, the month 1 to 12 and the year not 0). D is the
%   Julian day number as a double, or 0 when TXT is not such a date (no
%   error is raised for it).
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given (tested first); 'Input must be a string' when TXT is not a char
%   array.
%
%   See also VORD_datstr, VORD_setbasetime.

%!assert (VORD_strdat('1/1/2000'), 2451545)
%!assert (VORD_strdat(' 25/12/2020'), 2459209)
%!assert (VORD_strdat('25/12/2020xyz'), 2459209)
%!assert (VORD_strdat('15/3/89'), 1753639)
%!assert (VORD_strdat('1/1/-1'), 1720785)
%!assert (VORD_strdat('1/13/2000'), 0)
%!assert (VORD_strdat('2000'), 0)
%!assert (VORD_strdat(''), 0)
%!error <One input argument required.> VORD_strdat()
%!error <Input must be a string> VORD_strdat(2000)
