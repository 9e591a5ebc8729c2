% VORD_MAP_CALL  One record's call of vord_map (run by its workers).
%
%   R = vord_map_call(FUN, RECORD)
%
%   R is FUN(RECORD), or, when FUN raised an error, a struct with the fields
%   record, message, identifier and vord_map_error, so that the error of one
%   record does not end the others. vord_map's worker processes call it by
%   name, which is why it is not private.
%
%   See also vord_map.
function r = vord_map_call(fun, record)
  try
    r = fun(record);
  catch err
    r = struct('record', record, 'message', err.message, 'identifier', err.identifier, ...
               'vord_map_error', true);
  end
end

%!test
%! assert(vord_map_call(@numel, 'abc'), 3);
%! r = vord_map_call(@(x) error('my:id', 'no %s', x), 'rec');
%! assert(r, struct('record', 'rec', 'message', 'no rec', 'identifier', 'my:id', 'vord_map_error', true));
