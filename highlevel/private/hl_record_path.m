% [name, restore] = hl_record_path(FNAME, RECORD): a record named by its
% path. A RECORD that begins with '/', './' or '../' (or '~/') names a record
% in that folder: its header, signal and annotation files are read from
% there and from nowhere else. NAME is then the record's name within the
% folder, and the folder is the library's database path until RESTORE (an
% onCleanup object) is cleared, which sets the caller's path again: the
% folder is never left on it. Any other RECORD is a record name searched along the
% database path as the library searches it; NAME is RECORD and RESTORE [].
function [name, restore] = hl_record_path(fname, record)
  name = record;
  restore = [];
  if ~(record(1) == '/' || strncmp(record, './', 2) || strncmp(record, '../', 3) || strncmp(record, '~/', 2))
    return;
  end
  slash = find(record == '/', 1, 'last');
  folder = record(1:slash);
  name = record(slash + 1:end);
  if isempty(name)
    hl_error(fname, 'badArgument', 'RECORD ''%s'' names a folder, not a record', record);
  end
  if folder(1) == '~'
    folder = [getenv('HOME') folder(2:end)];
  end
  % The folder itself, without '.' or '..' steps (which the library's path
  % does not take).
  [real, ok] = canonicalize_file_name(folder);
  if ok == 0
    folder = real;
  end
  % The library's path splits at blanks and (outside a URL) colons.
  if any(isspace(folder)) || any(folder == ':') || any(folder == ';')
    hl_error(fname, 'badArgument', ...
             'the folder of RECORD ''%s'' has a blank, '':'' or '';'' in its name, which the database path cannot hold', record);
  end
  if ok ~= 0 || ~isfolder(folder)
    hl_error(fname, 'noRecord', 'cannot open record ''%s'': there is no folder ''%s''', record, folder);
  end
  old = VORD_getwfdb();
  vord_setwfdb(folder);
  restore = onCleanup(@() vord_setwfdb(old));
end
