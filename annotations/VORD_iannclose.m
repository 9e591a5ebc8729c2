% VORD_IANNCLOSE  Close one input annotator.
%
%   VORD_iannclose(AN)
%
%   AN is the number of an input annotator opened by VORD_annopen (truncated
%   toward zero). The input annotators after it are renumbered one down. A
%   number that designates no open input annotator is ignored. Nothing is
%   returned.
%
%   Errors:
%     "One input required"  unless called with one input.
%
%   See also VORD_annopen, VORD_oannclose.

%!error <One input required> VORD_iannclose()
%!error <One input required> VORD_iannclose(0, 1)

%!test
%! VORD_annopen('vord_ic', struct('name', {'a', 'b'}, 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_putann(1, struct('time', 2, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_annopen('vord_ic', struct('name', {'a', 'b'}, 'stat', 'WFDB_READ'));
%! VORD_iannclose(0.9);
%! a = VORD_getann(0);
%! assert(a.time, 2);
%! VORD_iannclose(7);
%! VORD_iannclose(0);
%! try
%!   VORD_getann(0);
%!   error('not raised');
%! catch err
%!   assert(regexp(err.message, 'Failure: incorrect annotator number specified$', 'once') > 0);
%! end
%! delete('vord_ic.a'); delete('vord_ic.b');
