% VORD_ANNDESC  Descriptions of annotation codes.
%
%   TXT = VORD_anndesc(CODE)
%   C = VORD_anndesc(CODES)
%
%   CODES is a double array of annotation codes, each truncated toward zero
%   to a signed 32-bit integer. With one element the result is one string;
%   otherwise (no elements included) it is a column cell array with the
%   string of every element, taken column by column.
%   The descriptions are those of the library's annotation table
%   ('Normal beat' for 1, ...), as changed by annotation files that define
%   codes. Code 0 and codes without a description give ''; codes outside
%   0..49 give 'illegal annotation code'.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; codes that are not a double array are refused (an empty array
%   of any class gives the empty cell column).
%
%   See also VORD_annstr, VORD_strann, VORD_ecgstr.

%!assert (VORD_anndesc(1), 'Normal beat')
%!assert (VORD_anndesc(1.9), 'Normal beat')
%!assert (VORD_anndesc([5 28]), {'Premature ventricular contraction'; 'Rhythm change'})
%!assert (VORD_anndesc(-0.5), '')
%!assert (VORD_anndesc(42), '')
%!assert (VORD_anndesc(50), 'illegal annotation code')
%!assert (VORD_anndesc(-1.5), 'illegal annotation code')
%!error <One input argument required.> VORD_anndesc()
