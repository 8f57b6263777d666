/* A fixture plug-in as a table of named probes: its first argument names the
 * probe to run, so a probe is one function and one row of its table. For C
 * and C++ fixtures alike. */
#ifndef PROBE_TABLE_H
#define PROBE_TABLE_H

#include <stddef.h>
#include <string.h>

#include "mex.h"

/* Every probe has the entry's shape and uses of it what it needs (C has no
 * unnamed parameters). */
#pragma GCC diagnostic ignored "-Wunused-parameter"

typedef void (*Probe)(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

typedef struct {
  const char *name;
  Probe run;
} NamedProbe;

/* The probe called name among the count in probes; null when none is. */
static inline Probe find_probe(const NamedProbe *probes, size_t count, const char *name) {
  size_t i;
  for (i = 0; i < count; ++i)
    if (strcmp(probes[i].name, name) == 0) return probes[i].run;
  return NULL;
}

#endif
