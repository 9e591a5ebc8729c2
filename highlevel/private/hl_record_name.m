% r = hl_record_name(FNAME, R): the record name R as a text without '.hea'.
function r = hl_record_name(fname, r)
  if ~ischar(r) || isempty(r) || size(r, 1) ~= 1
    hl_error(fname, 'badArgument', 'RECORD must be a record name (text)');
  end
  if numel(r) > 4 && strcmp(r(end - 3:end), '.hea')
    r = r(1:end - 4);
  end
end
