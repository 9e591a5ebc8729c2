% r = hl_annotation_resolution(FILE): the time resolution (ticks per second)
% that the annotation file FILE states in its opening note
% ("## time resolution: R"), or 0 when it states none or is not a local
% file. The note sits among the first annotations, so the first bytes tell.
function r = hl_annotation_resolution(file)
  r = 0;
  if hl_is_url(file)
    return;
  end
  fid = fopen(file, 'r');
  if fid < 0
    return;
  end
  head = fread(fid, 512, 'uint8=>char').';
  fclose(fid);
  note = '## time resolution:';
  k = strfind(head, note);
  if isempty(k)
    return;
  end
  v = sscanf(head(k(1) + numel(note):end), '%f', 1);
  if ~isempty(v) && isfinite(v) && v > 0
    r = v;
  end
end
