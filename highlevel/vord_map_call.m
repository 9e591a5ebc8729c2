% VORD_MAP_CALL  One record's call of vord_map (run by its workers).
%
%   [R, OK] = vord_map_call(FUN, RECORD)
%
%   R is FUN(RECORD) and OK is true; when FUN raised an error, OK is false
%   and R is a struct with the fields record, message and identifier, so
%   that the error of one record does not end the others. Whether the call
%   failed is told by OK alone: a value of FUN that looks like a failure is
%   still a value. vord_map's worker processes call it by name, which is why
%   it is not private.
%
%   See also vord_map.
function [r, ok] = vord_map_call(fun, record)
  try
    r = fun(record);
    ok = true;
  catch err
    r = struct('record', record, 'message', err.message, 'identifier', err.identifier);
    ok = false;
  end
end

%!test
%! [r, ok] = vord_map_call(@numel, 'abc');
%! assert(r, 3);
%! assert(ok, true);
%! [r, ok] = vord_map_call(@(x) error('my:id', 'no %s', x), 'rec');
%! assert(r, struct('record', 'rec', 'message', 'no rec', 'identifier', 'my:id'));
%! assert(ok, false);
%! % A value shaped like a failure is a value.
%! [r, ok] = vord_map_call(@(x) struct('record', x, 'message', 'm', 'identifier', '', 'vord_map_error', true), 'rec');
%! assert(ok, true);
%! assert(r.vord_map_error, true);
