/* ecgmap.h: annotation code mapping macros of the WFDB library. */
#ifndef wfdb_ECGMAP_H
#define wfdb_ECGMAP_H

#include <wfdb/wfdb.h>

/* Annotation positions (wfdb_annpos) */
#define APUNDEF 0
#define APSTD   1
#define APHIGH  2
#define APLOW   3
#define APATT   4
#define APAHIGH 5
#define APALOW  6

/* Function-like macros over real functions, so an argument such as i++ is evaluated once; any
   later identifier named map1 or annpos is also rewritten when a parenthesis follows it. */
#define isann(A)      wfdb_isann(A)
#define isqrs(A)      wfdb_isqrs(A)
#define setisqrs(A, X) wfdb_setisqrs(A, X)
#define map1(A)       wfdb_map1(A)
#define setmap1(A, X) wfdb_setmap1(A, X)
#define map2(A)       wfdb_map2(A)
#define setmap2(A, X) wfdb_setmap2(A, X)
#define ammap(A)      wfdb_ammap(A)
/* Unlike ammap, this direction needs the subtype S as well as the code A. */
#define mamap(A, S)   wfdb_mamap(A, S)
#define annpos(A)     wfdb_annpos(A)
#define setannpos(A, X) wfdb_setannpos(A, X)

#endif /* wfdb_ECGMAP_H */
