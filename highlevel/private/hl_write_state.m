% The library settings a writer changes and gives back (vord_libstate):
% the frame and counter frequencies, the base count, the getvec mode, the
% annotation time resolution and the base time and date. The caller's record
% open for input counts its times with them.
%
%   S = hl_write_state()            the settings now
%   hl_write_state(S)               sets them back to S
%   hl_write_state(S, 'afreq', F)   the settings of S with the annotation
%                                   time resolution F (0: none is noted in
%                                   new annotation files)
function s = hl_write_state(s, ~, afreq)
  if nargin == 0
    s = vord_libstate();
    return;
  end
  if nargin == 3
    s{1}(5) = afreq;   % {[frame, cfreq, base count, mode, afreq], base time}
  end
  vord_libstate(s);
end
