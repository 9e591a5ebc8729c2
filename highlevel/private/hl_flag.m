% v = hl_flag(FNAME, NAME, V): option NAME as a logical scalar.
function v = hl_flag(fname, name, v)
  if ~((islogical(v) || isnumeric(v)) && isscalar(v) && (v == 0 || v == 1))
    hl_error(fname, 'badOption', '''%s'' must be true or false', name);
  end
  v = logical(v);
end
