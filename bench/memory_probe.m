% memory_probe: peak resident memory of a whole-record read, beside the size
% of the returned matrix. Run in a fresh Octave process:
%   octave-cli --no-history --norc --eval "addpath(MEXDIR); cd(RECORDS_DIR); memory_probe('b212s2m30', 2)"
function memory_probe(record, nsig)
  before = vm_hwm_kb();
  VORD_isigopen(record);
  X = VORD_getvec(nsig);
  after = vm_hwm_kb();
  info = whos('X');
  printf('matrix %.1f MB, peak resident growth %.1f MB (peak %.1f MB)\n', ...
         info.bytes / 2^20, (after - before) / 1024, after / 1024);
end

function kb = vm_hwm_kb()
  text = fileread('/proc/self/status');
  kb = str2double(regexp(text, 'VmHWM:\s*(\d+)', 'tokens', 'once'){1});
end
