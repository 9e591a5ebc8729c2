% hl_set_basetime(HDR): the library's base time and date become those of the
% header HDR (hl_header), or none. The library keeps the first base time it
% read until wfdbquit, so time-of-day texts of a later record would count
% from it otherwise.
function hl_set_basetime(hdr)
  if ~isempty(hdr.time)
    try
      VORD_setbasetime(strtrim([hdr.time ' ' hdr.date]));
    catch
    end
  elseif hdr.found
    vord_clear_basetime();
  end
end
