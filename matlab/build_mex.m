function build_mex(outdir)
% BUILD_MEX  Build the WFDB library, the 54 VORD modules and the high-level layer from inside MATLAB.
%
%   build_mex          builds into <project>/build/matlab
%   build_mex(OUTDIR)  builds into OUTDIR
%
%   The library goes to OUTDIR/lib/libwfdb.so.10 (linked -z nodelete, so that
%   `clear all` or `clear mex` keeps open records and unwritten data), the
%   modules, their help files, Contents.m and the high-level functions
%   (highlevel/: vord_read, vord_plot, ..., with their own modules) to
%   OUTDIR/mex. The modules use
%   the 32-bit compatible array API (mex -compatibleArrayDims) and find the
%   library through an $ORIGIN-relative RPATH. Then:
%
%       addpath(fullfile(OUTDIR, 'mex'))
%
%   Linux with a C++17 compiler configured for mex (mex -setup C++), and the
%   development files of libcurl and libFLAC. The CMake build
%   (-DVORD_MEX_HOST=matlab) does the same through matlab_add_mex.
root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1
  outdir = fullfile(root, 'build', 'matlab');
end
libdir = fullfile(outdir, 'lib');
objdir = fullfile(outdir, 'obj');
mexdir = fullfile(outdir, 'mex');
for d = {libdir, objdir, mexdir}
  if ~exist(d{1}, 'dir')
    mkdir(d{1});
  end
end
inc = ['-I' fullfile(root, 'wfdb', 'include')];

% The library: its objects through mex -c, then one shared library.
sources = dir(fullfile(root, 'wfdb', 'src', '*.cpp'));
objects = cell(1, numel(sources));
for i = 1:numel(sources)
  mex('-c', '-outdir', objdir, inc, ['-I' fullfile(root, 'wfdb', 'src')], ...
      'CXXFLAGS=$CXXFLAGS -std=c++17 -fPIC -fvisibility=hidden', ...
      fullfile(sources(i).folder, sources(i).name));
  [~, base] = fileparts(sources(i).name);
  objects{i} = fullfile(objdir, [base '.o']);
end
lib = fullfile(libdir, 'libwfdb.so.10');
run_shell(sprintf('c++ -shared -o ''%s'' %s -Wl,-soname,libwfdb.so.10 -Wl,-z,nodelete -lcurl -lFLAC', ...
                  lib, sprintf('''%s'' ', objects{:})));
run_shell(sprintf('ln -sf libwfdb.so.10 ''%s''', fullfile(libdir, 'libwfdb.so')));

% The modules, one per source file of the subsystem folders, and those of
% the high-level layer.
subsystems = {'signal_input', 'signal_output', 'annotations', 'conversions', 'library_control', ...
              fullfile('highlevel', 'module')};
n = 0;
for s = subsystems
  modules = [dir(fullfile(root, s{1}, 'VORD_*.cpp')); dir(fullfile(root, s{1}, 'vord_*.cpp'))];
  for i = 1:numel(modules)
    src = fullfile(modules(i).folder, modules(i).name);
    mex('-compatibleArrayDims', '-outdir', mexdir, inc, ['-I' fullfile(root, 'frame')], ...
        'CXXFLAGS=$CXXFLAGS -std=c++17', ...
        'LDFLAGS=$LDFLAGS -Wl,-rpath,\$ORIGIN/../lib', ...
        src, ['-L' libdir], '-lwfdb');
    help = [src(1:end - 4) '.m'];
    if exist(help, 'file')
      copyfile(help, mexdir);
    end
    n = n + 1;
  end
end
copyfile(fullfile(root, 'matlab', 'Contents.m'), mexdir);
% The high-level functions beside the modules they call.
copyfile(fullfile(root, 'highlevel', 'vord_*.m'), mexdir);
if ~exist(fullfile(mexdir, 'private'), 'dir')
  mkdir(fullfile(mexdir, 'private'));
end
copyfile(fullfile(root, 'highlevel', 'private', '*.m'), fullfile(mexdir, 'private'));
fprintf('built %d modules in %s\n', n, mexdir);
end

function run_shell(command)
[status, out] = system(command);
if status ~= 0
  error('build_mex:shell', 'build_mex: "%s" failed:\n%s', command, out);
end
end
