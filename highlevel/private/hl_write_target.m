% T = hl_write_target(FNAME, RECORD): where a writer puts record RECORD.
% RECORD is a record name, optionally after a folder, relative or absolute
% ('x', 'sub/x', '../x', '/data/x'; a trailing '.hea' is dropped). T has:
%   folder  the folder the files go into ('.' for the current one)
%   name    the record name the files are named after and the header
%           states: letters, digits, '_', '~' and '-' only (what the
%           library writes)
%   record  RECORD as given, without '.hea' (the name to read it back by)
% Nothing is made here: the writer makes the folder (hl_write_replace) once
% every argument is checked.
function t = hl_write_target(fname, record)
  record = hl_record_name(fname, record);
  slash = find(record == '/', 1, 'last');
  if isempty(slash)
    folder = '.';
    name = record;
  else
    folder = record(1:slash);
    name = record(slash + 1:end);
  end
  if isempty(regexp(name, '^[A-Za-z0-9_~-]+$', 'once'))
    hl_write_error(fname, 'badArgument', ['RECORD ''%s'': a record name may hold only letters, digits, ' ...
                   '''_'', ''~'' and ''-'' (after a folder and ''/'')'], record);
  end
  if any(folder == 0)
    hl_write_error(fname, 'badArgument', 'RECORD ''%s'': the folder name holds a NUL character', record);
  end
  t = struct('folder', folder, 'name', name, 'record', record);
end
