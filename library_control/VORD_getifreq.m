% VORD_GETIFREQ  Frequency at which the input signals are delivered.
%
%   F = VORD_getifreq()
%
%   F is the input frequency set by VORD_setifreq, or, when none is set, the
%   sampling frequency of the open record (0 with no record open).
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_setifreq, VORD_sampfreq.

%!test
%! VORD_wfdbquit();
%! assert(VORD_getifreq(), 0);
%! assert(VORD_getifreq('ignored'), 0);
