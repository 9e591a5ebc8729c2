# Sourced by fuzz/run.sh and fuzz/campaign.sh: the libFuzzer options and the
# ASAN_OPTIONS prefix of one target, in the arrays `options` and the text `asan`.
# Library targets: any allocation above 512 MB is a finding. Module targets:
# the MATLAB values themselves may ask for large results, which the host
# refuses with its out-of-memory error (the stand-in raises when malloc
# returns null).
target_options() {
  options=(-max_len=65536 -malloc_limit_mb=512 -rss_limit_mb=3072 -timeout=10)
  asan=""
  if [ "$1" = modules ]; then
    options=(-max_len=4096 -malloc_limit_mb=2048 -rss_limit_mb=3072 -timeout=10)
    asan="allocator_may_return_null=1:max_allocation_size_mb=1024"
  fi
}
