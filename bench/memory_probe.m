% memory_probe: peak resident memory of a whole-record read, beside the size
% of the returned matrix. Run in a fresh Octave process:
%   octave-cli --no-history --norc --eval "addpath(MEXDIR); addpath(BENCHDIR); cd(RECORDS_DIR); memory_probe('b212s2m30', 2)"
% The modules and the library are loaded first by a short read, then the
% kernel's peak counter is reset (where it allows that), so the figure is what
% the whole read itself adds on top of the resident memory before it.
function memory_probe(record, nsig)
  VORD_isigopen(record);
  X = VORD_getvec(nsig, 10);
  clear X
  VORD_isigsettime(0);
  reset = reset_peak();
  before = status_kb('VmRSS');
  X = VORD_getvec(nsig);
  peak = status_kb('VmHWM');
  info = whos('X');
  matrix = info.bytes / 2^20;
  extra = (peak - before) / 1024 - matrix;
  if reset
    how = 'peak counter reset before the read';
  else
    how = 'peak counter not resettable: growth of the peak';
  end
  printf('%s getvec(%d): matrix %.1f MB, peak above the resident memory before %.1f MB: matrix + %.1f MB (target <= matrix + 5 MB: %s) [%s]\n', ...
         record, nsig, matrix, (peak - before) / 1024, extra, ifelse(extra <= 5, 'met', 'MISSED'), how);
end

% Resets VmHWM to the current resident size (Linux: 5 > /proc/PID/clear_refs).
function ok = reset_peak()
  ok = false;
  [fid, msg] = fopen('/proc/self/clear_refs', 'w');
  if fid < 0, return; end
  ok = fprintf(fid, '5') == 1;
  ok = (fclose(fid) == 0) && ok;
end

function kb = status_kb(field)
  text = fileread('/proc/self/status');
  kb = str2double(regexp(text, [field ':\s*(\d+)'], 'tokens', 'once'){1});
end

function s = ifelse(c, a, b)
  if c, s = a; else, s = b; end
end
