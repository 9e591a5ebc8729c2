% VORD_SETBASETIME  Set the base time (and date) of the record.
%
%   VORD_setbasetime(BASETIME)
%   VORD_setbasetime()
%
%   BASETIME is 'hh:mm:ss[.fff]', 'mm:ss' or seconds, optionally followed by
%   a space and a date 'dd/mm/yyyy'. With no input the current local time and
%   date are used. The base time and date are written by VORD_newheader and
%   VORD_setheader and used by the time conversions.
%
%   Errors:
%     "One or no input argument"         more than one input.
%     "BASETIME must be a string."       BASETIME is not a char array.
%     "Failure: incorrect string format"  the library cannot read the text
%                                        (e.g. '0:00:00' without a date).
%     "Unknown error"                    another failure status.
%
%   See also VORD_setsampfreq, VORD_newheader, VORD_timstr, VORD_strtim.

%!error <One or no input argument> VORD_setbasetime('1:00', '2:00')
%!error <BASETIME must be a string.> VORD_setbasetime(5)
%!error <Failure: incorrect string format> VORD_setbasetime('abc')
%!error <Failure: incorrect string format> VORD_setbasetime('0:00:00')

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_setsampfreq(360);
%!   VORD_setbasetime(' 9:05:00');
%!   VORD_setheader('vsbt', struct([]), 0);
%!   VORD_setbasetime('0:00:00 1/1/2000');
%!   VORD_setheader('vsbt2', struct([]), 0);
%!   VORD_setbasetime();
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   assert(fileread('vsbt.hea'), "vsbt 0 360 0  9:05:00\r\n");
%!   assert(fileread('vsbt2.hea'), "vsbt2 0 360 0 0:00 01/01/2000\r\n");
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vsbt.hea', 'vsbt2.hea');
%! end_unwind_protect
