% VORD_SETSAMPFREQ  Set the sampling (frame) frequency of the record.
%
%   VORD_setsampfreq(SAMPFREQ)
%
%   Sets the frame frequency, in Hz, that VORD_newheader and VORD_setheader
%   write and that time conversions use. 0 lets the next header read take its
%   own frequency. Nothing already written changes.
%
%   Input:
%     SAMPFREQ  real double scalar, passed unchanged.
%
%   Errors:
%     "One input argument required"                unless exactly one input.
%     "SAMPFREQ must be a non-complex scalar double"  not a real double scalar.
%     "Failure: illegal sampling frequency specified"  a negative frequency.
%     "Unknown error"                              another failure status.
%
%   See also VORD_sampfreq, VORD_setbasetime, VORD_newheader.

%!error <One input argument required> VORD_setsampfreq()
%!error <One input argument required> VORD_setsampfreq(1, 2)
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(int32(250))
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(single(250))
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq('a')
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(1 + 2i)
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq([])
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq([1 2])
%!error <Failure: illegal sampling frequency specified> VORD_setsampfreq(-1)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setsampfreq(128.5);
%!   assert(VORD_sampfreq([]), 128.5);
%!   VORD_setsampfreq(0);
%!   assert(VORD_sampfreq([]), 0);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%! end_unwind_protect
