% hl_annotation_file(FNAME, RECORD, NAME, ANNOTATOR): raises
% vord:NAME:noAnnotator unless the file of annotator ANNOTATOR of record
% NAME (RECORD as the caller gave it, for the message) is there. The
% library, when the file of a name longer than three letters is missing,
% opens the one of its first three letters ('atr_reviewed' reads
% RECORD.atr); the layer reads the annotator asked for or none. Names of
% three letters or fewer need no look-up: the library opens them or fails.
function hl_annotation_file(fname, record, name, annotator)
  if numel(annotator) <= 3
    return;
  end
  file = VORD_wfdbfile(annotator, name);
  slash = find(name == '/', 1, 'last');
  wanted = [name(max([slash, 0]) + 1:end) '.' annotator];
  n = numel(wanted);
  if isempty(file) || numel(file) < n || ~strcmp(file(end - n + 1:end), wanted) ...
     || (numel(file) > n && file(end - n) ~= '/')
    hl_error(fname, 'noAnnotator', 'record ''%s'' has no annotator ''%s''', record, annotator);
  end
end
