% VORD_STRANN  Annotation codes of mnemonics.
%
%   CODE = VORD_strann(TXT)
%   CODES = VORD_strann(C)
%
%   TXT is a text, or a cell array of texts (taken column by column; a
%   cell that holds no text counts as the empty text). For a text the
%   result is one double; for a cell array a column of doubles, one per
%   cell. A text that names no code gives 0.
%   The code is the first of 1..49 whose mnemonic in the library's
%   annotation table equals the text exactly.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given.
%
%   See also VORD_annstr, VORD_strecg.

%!assert (VORD_strann({'N', 'V'}), [1; 5])
%!assert (VORD_strann('N'), 1)
%!assert (VORD_strann({'+'}), 28)
%!assert (VORD_strann({'N', 'V'; 'A', '/'}), [1; 8; 5; 12])
%!assert (VORD_strann({}), zeros(0, 1))
%!assert (VORD_strann('[15]'), 15)
%!assert (VORD_strann(' '), 0)
%!assert (VORD_strann('zz'), 0)
%!assert (VORD_strann({'N', 7}), [1; 0])
%!error <One input argument required.> VORD_strann()
%!error <One input argument required.> VORD_strann('N', 'V')
