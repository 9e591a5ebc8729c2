% [R, OK] = hl_map_pool(FUN, RECORDS, WORKERS): vord_map's worker pool in
% Octave. Calls vord_map_call(FUN, RECORDS{i}) for every record in WORKERS
% forked copies of this process and returns the values in R and whether the
% call succeeded in OK (both N-by-1).
%
% Each worker is watched by a process of its own (its supervisor) that waits
% for it to end and reports how it ended, so a worker killed by a signal, or
% crashed by user code, costs only the record it was on: that record fails
% with the reason, a fresh worker takes its place, and no process is left
% behind when this returns (or is interrupted).
%
% The messages, three 32-bit integers each on a pipe all children share
% (fixed-size reads: Octave's line reads wait for more than a line on a
% pipe):
%   WORKER K PID      the supervisor of slot K started its worker PID
%   RESULT K I        the worker of slot K saved the result of record I
%   ENDED K STATUS    the worker of slot K ended with the wait status STATUS
% The workers get their record numbers as 32-bit integers on a pipe of
% their own (0 or the end of the pipe: stop) and save each result into a
% scratch folder.
function [R, ok] = hl_map_pool(fun, records, workers)
  n = numel(records);
  R = cell(n, 1);
  ok = false(n, 1);
  scratch = tempname(tempdir(), 'vord-map-');
  [made, msg] = mkdir(scratch);
  if ~made
    error('vord:map:scratch', 'vord_map: cannot make a scratch folder for the workers (%s)', msg);
  end
  [done_r, done_w] = pipe();
  job = struct('fun', fun, 'records', {records}, 'scratch', scratch, 'done_r', done_r, 'done_w', done_w);
  slots = struct('supervisor', num2cell(zeros(workers, 1)), 'worker', 0, 'tasks', -1, 'record', 0);
  collected = false(n, 1);
  next = 1;
  unwind_protect
    for k = 1:workers
      slots = spawn(slots, k, job);
      [slots, next] = assign(slots, k, next, n);
    end
    while ~all(collected)
      msg = fread(done_r, 3, 'int32');
      if numel(msg) < 3
        error('vord:map:lostWorkers', 'vord_map: the workers'' messages ended before every record was done');
      end
      k = msg(2);
      switch msg(1)
        case WORKER
          slots(k).worker = msg(3);
        case RESULT
          i = msg(3);
          [R{i}, ok(i)] = take(scratch, i);
          collected(i) = true;
          slots(k).record = 0;
          [slots, next] = assign(slots, k, next, n);
        case ENDED
          waitpid(slots(k).supervisor);
          slots(k).supervisor = 0;
          slots(k).worker = 0;
          i = slots(k).record;
          slots(k).record = 0;
          if i > 0
            % It may have saved the result before it ended.
            if exist(result_file(scratch, i), 'file')
              [R{i}, ok(i)] = take(scratch, i);
            else
              R{i} = struct('record', records{i}, 'message', ended_text(msg(3)), ...
                            'identifier', 'vord:map:workerEnded');
            end
            collected(i) = true;
          end
          slots = close_tasks(slots, k);
          if next <= n
            slots = spawn(slots, k, job);
            [slots, next] = assign(slots, k, next, n);
          end
      end
    end
  unwind_protect_cleanup
    stop(slots);
    fclose(done_r);
    fclose(done_w);
    remove_scratch(scratch);
  end_unwind_protect
end

% Forks the supervisor of slot K, which forks the worker and waits for it.
function slots = spawn(slots, k, job)
  [task_r, task_w] = pipe();
  fflush(stdout);
  fflush(stderr);
  pid = fork();
  if pid == 0
    unwind_protect
      % Only the pipes this process and its worker use stay open here.
      fclose(job.done_r);
      fclose(task_w);
      for j = find([slots.tasks] >= 0)
        fclose(slots(j).tasks);
      end
      crash_dumps_octave_core(false);
      worker = fork();
      if worker == 0
        serve(job, task_r, k);
      else
        fclose(task_r);
        send(job.done_w, [WORKER k worker]);
        [~, status] = waitpid(worker);
        send(job.done_w, [ENDED k status]);
      end
    unwind_protect_cleanup
      end_process();
    end_unwind_protect
  elseif pid < 0
    fclose(task_r);
    fclose(task_w);
    error('vord:map:fork', 'vord_map: cannot start a worker process');
  end
  fclose(task_r);
  slots(k).supervisor = pid;
  slots(k).tasks = task_w;
end

% A worker's loop: the records named on TASKS, one after the other.
function serve(job, tasks, k)
  records = job.records;
  try
    while true
      i = fread(tasks, 1, 'int32');
      if isempty(i) || i < 1
        break;
      end
      [value, ok] = vord_map_call(job.fun, records{i});
      file = result_file(job.scratch, i);
      try
        save('-binary', [file '.part'], 'value', 'ok');
      catch err
        value = struct('record', records{i}, ...
                       'message', ['vord_map: the result could not be passed back: ' err.message], ...
                       'identifier', 'vord:map:resultNotPassed');
        ok = false;
        save('-binary', [file '.part'], 'value', 'ok');
      end
      rename([file '.part'], file);
      send(job.done_w, [RESULT k i]);
    end
  catch
  end
end

% Slot K's next record, or the end of its records when none is left.
function [slots, next] = assign(slots, k, next, n)
  if next <= n
    slots(k).record = next;
    send(slots(k).tasks, next);
    next = next + 1;
  else
    slots = close_tasks(slots, k);
  end
end

% Message kinds.
function t = WORKER()
  t = 1;
end

function t = RESULT()
  t = 2;
end

function t = ENDED()
  t = 3;
end

function send(fid, values)
  fwrite(fid, values, 'int32');
  fflush(fid);
end

function slots = close_tasks(slots, k)
  if slots(k).tasks >= 0
    fclose(slots(k).tasks);
    slots(k).tasks = -1;
  end
end

% Ends every worker and supervisor still running and waits for them: none
% is left behind, not even after an error or an interrupt.
function stop(slots)
  for k = 1:numel(slots)
    if slots(k).tasks >= 0
      fclose(slots(k).tasks);
    end
  end
  live = [slots.supervisor] > 0;
  if ~any(live)
    return;
  end
  % Workers still on a record are stopped; idle ones have seen the end of
  % their records and end by themselves.
  for k = find(live & [slots.record] > 0 & [slots.worker] > 0)
    kill(slots(k).worker, 9);
  end
  for k = find(live)
    waitpid(slots(k).supervisor);
  end
end

function [value, ok] = take(scratch, i)
  file = result_file(scratch, i);
  saved = load(file);
  delete(file);
  value = saved.value;
  ok = saved.ok;
end

function file = result_file(scratch, i)
  file = fullfile(scratch, sprintf('%d', i));
end

function text = ended_text(status)
  if WIFSIGNALED(status)
    text = sprintf('worker process ended: signal %d', WTERMSIG(status));
  else
    text = sprintf('worker process ended: exit status %d', WEXITSTATUS(status));
  end
end

% Ends a forked process at once, with nothing of the Octave it was copied
% from run a second time: exit handlers (and exec) would flush that
% session's open files, records and connections (a cluster server's
% command channel among them) from this copy too.
function end_process()
  kill(getpid(), 9);
end

function remove_scratch(scratch)
  left = dir(scratch);
  for j = 1:numel(left)
    if ~left(j).isdir
      delete(fullfile(scratch, left(j).name));
    end
  end
  rmdir(scratch);
end
