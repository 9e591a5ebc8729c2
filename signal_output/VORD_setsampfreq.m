% VORD_SETSAMPFREQ  Set the sampling (frame) frequency of the record.
%
%   VORD_setsampfreq(SAMPFREQ)
%
%   Sets the frame frequency, in Hz, that VORD_newheader and VORD_setheader
%   write and that time conversions use. 0 lets the next header read take its
%   own frequency (and leaves no frequency for a header to be written).
%   Nothing already written changes.
%
%   Input:
%     SAMPFREQ  real double scalar, passed unchanged.
%
%   Errors:
%     "One input argument required"                unless exactly one input.
%     "SAMPFREQ must be a non-complex scalar double"  not a real double scalar.
%     "SAMPFREQ must not be sparse."               a sparse scalar.
%     "Failure: illegal sampling frequency specified"  a negative frequency.
%     "Unknown error"                              another failure status.
%
%   See also VORD_sampfreq, VORD_setbasetime, VORD_newheader, VORD_setcfreq.

%!error <One input argument required> VORD_setsampfreq()
%!error <One input argument required> VORD_setsampfreq(1, 2)
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(int32(250))
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(single(250))
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq('a')
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq(1 + 2i)
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq([])
%!error <SAMPFREQ must be a non-complex scalar double> VORD_setsampfreq([1 2])
%!error <SAMPFREQ must not be sparse.> VORD_setsampfreq(sparse(250))
%!error <Failure: illegal sampling frequency specified> VORD_setsampfreq(-1)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_setsampfreq(128.5);
%!   VORD_setheader('vssf', struct([]), 0);
%!   VORD_setsampfreq(0);
%!   try
%!     VORD_setheader('vssf0', struct([]), 0);
%!     error('no error raised');
%!   catch err
%!     assert(! isempty(strfind(err.message, 'No sampling frequency is set')), err.message);
%!   end
%!   VORD_wfdbquit();
%!   assert(fileread('vssf.hea'), "vssf 0 128.5 0\r\n");
%!   assert(! exist('vssf0.hea', 'file'));
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vssf.hea');
%! end_unwind_protect
