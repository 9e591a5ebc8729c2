% [X, failure] = hl_plain_rows(NSIG, SEL, FROM, TO, PHYSICAL): rows FROM up
% to TO (-1: the end) of the NSIG open input signals, the columns SEL
% (numbers from 1), read with VORD_getvec and converted with VORD_aduphys
% (invalid samples as NaN): vord_read's path over a WFDB library without
% bulk reads. VORD_getvec returns every row it is asked for or raises, so a
% failure gives no rows: X is then empty and FAILURE the reason ('' when
% every row is there).
function [X, failure] = hl_plain_rows(nsig, sel, from, to, physical)
  failure = '';
  X = zeros(0, nsig);
  try
    if to >= 0
      if to > from
        X = VORD_getvec(nsig, to - from, from);
      end
    else
      X = VORD_getvec(nsig);
      X = X(min(from, size(X, 1)) + 1:end, :);
    end
  catch err
    failure = regexprep(err.message, '^VORD_getvec: ', '');
    X = zeros(0, nsig);
  end
  if ~isequal(sel, 1:nsig)
    X = X(:, sel);
  end
  if physical
    for j = 1:numel(sel)
      invalid = find(X(:, j) == -32768);
      % One conversion per signal, over its whole column.
      X(:, j) = VORD_aduphys(sel(j) - 1, X(:, j));
      if ~isempty(invalid)
        X(invalid, j) = NaN;
      end
    end
  end
end
