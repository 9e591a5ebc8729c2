% hl_clear_basetime(): sets the library's base time and date to none (0),
% what a record without base time needs before time-of-day texts are read or
% a header is written. The library has no call for it: setbasetime clears
% both when given a text it refuses, and reports it; that report is expected
% here and kept quiet. The library's messages are on afterwards.
function hl_clear_basetime()
  if isempty(regexp(VORD_mstimstr(0), '^\s*\[', 'once'))
    return;   % nothing set
  end
  VORD_wfdbquiet();
  try
    VORD_setbasetime('-');
  catch
  end
  VORD_wfdbverbose();
end
