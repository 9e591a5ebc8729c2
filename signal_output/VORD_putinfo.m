% VORD_PUTINFO  Add info strings to the open output header.
%
%   VORD_putinfo(INFO)
%
%   Appends each text as a line '#<text>' to the header opened by the last
%   VORD_newheader or VORD_setheader (or to the info file of the record set
%   by the library's setinfo). INFO is one text or a cell array of texts,
%   taken in element order. A numeric INFO gives one empty info string.
%   The first text the library cannot write (no open header, a full disk) is
%   raised; the texts before it are written, those after it are not tried.
%
%   Errors:
%     "VORD_putinfo needs an info text or a cell array of texts."  no input.
%     "Failure: info text not written: <message>"  the library refused it.
%
%   See also VORD_newheader, VORD_setheader, VORD_getinfo.

%!error <needs an info text> VORD_putinfo()

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_setsampfreq(100);
%!   VORD_setheader('vpi', struct([]), 0);
%!   VORD_putinfo('first');
%!   VORD_putinfo({'a', 'c'; 'b', 'd'});
%!   VORD_putinfo({});
%!   VORD_putinfo(7);
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   try
%!     VORD_putinfo('no header open');
%!     error('no error raised');
%!   catch err
%!     assert(regexprep(err.message, '^VORD_\w+: ', ''), 'Failure: info text not written: putinfo: caller has not specified a record name');
%!   end
%!   assert(fileread('vpi.hea'), "vpi 0 100 0\r\n#first\r\n#a\r\n#b\r\n#c\r\n#d\r\n#\r\n");
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vpi.hea');
%! end_unwind_protect
