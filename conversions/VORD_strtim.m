% VORD_STRTIM  Convert a time text to a time in sample intervals.
%
%   T = VORD_strtim(TXT)
%
%   TXT is read by the library, at its current frequency (the input
%   frequency set by VORD_setifreq, else the sampling frequency, else 1 Hz):
%     'hh:mm:ss', 'mm:ss', 'ss' (fractions allowed; a plain number is
%       seconds, not a sample number)
%     's<n>'   sample number n as it is
%     'f<n>'   frame number n
%     'c<x>'   counter value x (counter frequency and base count)
%     'e'      the record's length;  'i' the next input sample;
%     'o'      the number of sample vectors written
%     '[hh:mm:ss]', '[hh:mm:ss <days>]', '[hh:mm:ss dd/mm/yyyy]'  a time of
%       day; the result is minus the intervals since the base time (0 or
%       negative for times at or after the base).
%   Text the library cannot read gives 0 or whatever number it could read;
%   no error is raised for it. T is a double.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given (tested first); 'Input must be a string' when TXT is not a char
%   array.
%
%   See also VORD_timstr, VORD_mstimstr, VORD_setsampfreq, VORD_setbasetime.

%!test
%! VORD_wfdbquit();
%! VORD_setsampfreq(250);
%! assert(VORD_strtim('1:00'), 15000);
%! assert(VORD_strtim('1:30'), 22500);
%! assert(VORD_strtim('12345'), 3086250);
%! assert(VORD_strtim('s12345'), 12345);
%! assert(VORD_strtim('-1'), -249);
%! assert(VORD_strtim('2:14.875'), 33719);
%! assert(VORD_strtim('[10:00:00]'), -9000000);
%! assert(VORD_strtim(''), 0);
%! assert(VORD_strtim('abc'), 0);
%! VORD_wfdbquit();
%!test
%! VORD_wfdbquit();
%! assert(VORD_strtim('90'), 90);
%!error <One input argument required.> VORD_strtim()
%!error <One input argument required.> VORD_strtim('1', '2')
%!error <Input must be a string> VORD_strtim(5)
