% VORD_GETVEC  Read sample vectors of the open input signals.
%
%   A = VORD_getvec(NSIG)
%   A = VORD_getvec(NSIG, COUNT)
%   A = VORD_getvec(NSIG, COUNT, TIME)
%
%   Reads sample vectors (one value per open input signal) with the
%   library's getvec. With NSIG alone, every vector of the record is read,
%   from sample 0 to the end of the data (the record is counted first, then
%   read). With COUNT, COUNT vectors are read from the current input
%   position; with TIME as well, the input is first positioned at sample
%   TIME (a positioning failure is not reported).
%
%   Inputs:
%     NSIG    number of values per vector: the width of A (usually the
%             number of signals VORD_isigopen returned)
%     COUNT   number of vectors to read (truncated toward zero)
%     TIME    sample number to start from
%
%   Output:
%     A       COUNT-by-NSIG double matrix; row j holds vector j, column k
%             the samples of signal k.
%
%   Errors:
%     'At least one input argument.'              no input
%     'Too many input arguments'                  more than three inputs
%     'Failure: checksum error'                   a checksum mismatch was read
%     'Failure: unexpected physical end of file'  a signal file is too short
%     'Unexpected Failure'                        any other failure, end of
%                                                 data included (its code is
%                                                 printed first as "Error code: N")
%     'COUNT is too large: the matrix cannot be made.'
%
%   See also VORD_isigopen, VORD_getframe, VORD_isigsettime, VORD_setgvmode.

%!error <At least one input argument.> VORD_getvec()
%!error <Too many input arguments> VORD_getvec(1, 2, 3, 4)
%!test
%! S = VORD_isigopen('100s');
%! A = VORD_getvec(2, 3, 100);
%! assert(size(A), [3 2]);
%! B = VORD_getvec(2);
%! assert(size(B), [21600 2]);
%! assert(A, B(101:103, :));
%! VORD_wfdbquit();
