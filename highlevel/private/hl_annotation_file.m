% file = hl_annotation_file(FNAME, RECORD, NAME, ANNOTATOR): the file of
% annotator ANNOTATOR of record NAME (RECORD as the caller gave it, for the
% message), as the library finds it. The library, when a file of a longer
% annotator name is missing, opens the one of its first three letters
% ('atr_reviewed' reads RECORD.atr); the layer reads the annotator asked for
% or raises vord:NAME:noAnnotator.
function file = hl_annotation_file(fname, record, name, annotator)
  file = VORD_wfdbfile(annotator, name);
  slash = find(name == '/', 1, 'last');
  wanted = [name(max([slash, 0]) + 1:end) '.' annotator];
  n = numel(wanted);
  if isempty(file) || numel(file) < n || ~strcmp(file(end - n + 1:end), wanted) ...
     || (numel(file) > n && file(end - n) ~= '/')
    hl_error(fname, 'noAnnotator', 'record ''%s'' has no annotator ''%s''', record, annotator);
  end
end
