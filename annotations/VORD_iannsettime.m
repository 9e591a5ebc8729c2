% VORD_IANNSETTIME  Move the input annotators to a time.
%
%   VORD_iannsettime(T)
%
%   T is a sample number (truncated toward zero to the library's 64-bit time,
%   so annotations at and beyond 2^31 are reached; a negative T counts by its
%   magnitude). Every open input annotator is positioned at its first
%   annotation at or after T. Nothing is returned.
%
%   Errors:
%     "One input argument required"            unless called with one input.
%     "Failure: EOF reached or improper seek"  no annotator has an annotation
%                                              at or after T (or none is open).
%     "Unknown error code"                     any other failure.
%     "The time is out of range: ..."          NaN, Inf or 2^63 or more.
%
%   See also VORD_getann, VORD_annopen.

%!error <One input argument required> VORD_iannsettime()
%!error <One input argument required> VORD_iannsettime(1, 2)

%!test
%! VORD_annopen('vord_st', struct('name', 'a', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', {100, 200, 300}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_annopen('vord_st', struct('name', 'a', 'stat', 'WFDB_READ'));
%! VORD_iannsettime(150.9);
%! a = VORD_getann(0);
%! assert([a.time], [200 300]);
%! VORD_iannsettime(0);
%! a = VORD_getann(0, 1);
%! assert(a.time, 100);
%! try
%!   VORD_iannsettime(1000);
%!   error('not raised');
%! catch err
%!   assert(regexp(err.message, 'Failure: EOF reached or improper seek$', 'once') > 0);
%! end
%! VORD_iannclose(0);
%! delete('vord_st.a');
