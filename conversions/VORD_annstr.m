% VORD_ANNSTR  Mnemonics of annotation codes.
%
%   TXT = VORD_annstr(CODE)
%   C = VORD_annstr(CODES)
%
%   CODES is a double array of annotation codes, each truncated toward zero
%   to a signed 32-bit integer. With one element the result is one string;
%   otherwise (no elements included) it is a column cell array with the
%   string of every element, taken column by column.
%   The mnemonics are those of the library's annotation table ('N' for 1,
%   'V' for 5, ...), as changed by annotation files that define codes;
%   codes outside 0..49 give '[<code>]'.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; codes that are not a double array are refused (an empty array
%   of any class gives the empty cell column).
%
%   See also VORD_anndesc, VORD_strann, VORD_ecgstr.

%!assert (VORD_annstr([1 5 28]), {'N'; 'V'; '+'})
%!assert (VORD_annstr(1), 'N')
%!assert (VORD_annstr([1; 5]), {'N'; 'V'})
%!assert (VORD_annstr([1 8; 5 12]), {'N'; 'V'; 'A'; '/'})
%!assert (VORD_annstr(zeros(0, 0)), cell(0, 1))
%!assert (VORD_annstr(50), '[50]')
%!assert (VORD_annstr(-1), '[-1]')
%!assert (VORD_annstr(15), '[15]')
%!assert (VORD_annstr(0), ' ')
%!error <One input argument required.> VORD_annstr()
%!error <One input argument required.> VORD_annstr(1, 2)
%!error <must be a double array> VORD_annstr(int8(1))
