#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <Errors.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
// On 32-bit x86 the platform keeps the BeOS types: 32-bit integers (and so
// status_t, type_code and the ids) are long, which changes overloads,
// mangled names and printf formats.
#if defined(__i386__)
typedef long int32;
typedef unsigned long uint32;
#else
typedef int32_t int32;
typedef uint32_t uint32;
#endif
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;
typedef int32 area_id;
typedef int32 sem_id;
typedef uint32 type_code;
typedef uint32 perform_code;

#define min_c(a, b) ((a) > (b) ? (b) : (a))
#define max_c(a, b) ((a) > (b) ? (a) : (b))

#endif // _SUPPORT_DEFS_H
