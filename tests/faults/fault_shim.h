// Control of the I/O fault shim (fault_shim.cpp) from a test program.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VORD_FAULT_OPEN,
    VORD_FAULT_READ,
    VORD_FAULT_WRITE,
    VORD_FAULT_FLUSH,
    VORD_FAULT_CLOSE,
    VORD_FAULT_RENAME,
    VORD_FAULT_KINDS
};

// Re-reads VORD_FAULT_DIR and VORD_FAULT and zeroes the counts.
void vord_fault_reset(void);
unsigned long vord_fault_calls(int kind);
unsigned long vord_fault_injected(void);
// Files inside VORD_FAULT_DIR opened and not yet closed.
int vord_fault_open_files(void);
const char *vord_fault_kind_name(int kind);

#ifdef __cplusplus
}
#endif
