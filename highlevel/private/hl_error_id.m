% id = hl_error_id(FNAME, KIND): the identifier of the layer function FNAME's
% failures of kind KIND: vord_read, 'damaged' gives 'vord:read:damaged'.
function id = hl_error_id(fname, kind)
  id = ['vord:' regexprep(fname, '^vord_', '') ':' kind];
end
