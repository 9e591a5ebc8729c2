% VORD_GETSPF  Samples per frame delivered by each getvec read.
%
%   N = VORD_getspf()
%
%   N is the largest samples-per-frame value of the open record's signals in
%   high-resolution mode (VORD_setgvmode), and 1 otherwise or with no record
%   open.
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_setgvmode, VORD_getifreq, VORD_sampfreq.

%!test
%! VORD_wfdbquit();
%! assert(VORD_getspf(), 1);
%! assert(VORD_getspf(1, 'x'), 1);
