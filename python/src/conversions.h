// Values between Python and the host, both ways (the README's table):
// NumPy arrays of the numeric classes, logical and complex, Python scalars,
// text, lists and tuples as cells, dicts as structs, object and record arrays.
#pragma once

#include <pybind11/pybind11.h>

#include "mx_host.h"

namespace mexhost::python {

// A new host array holding value. Raises TypeError for what has no host
// class, OverflowError for an int that no double holds exactly, ValueError
// for a dict key that is no field name.
ArrayPtr to_host(pybind11::handle value);
// The same, but a NumPy array whose layout the host can read as it is (real,
// of a host class, native order, aligned, Fortran-contiguous) lends its
// data: no copy. value must outlive the array.
ArrayPtr to_host_lent(pybind11::handle value);

// The Python value of a: NumPy arrays of at least two dimensions in the
// host's shape, str or a list of rows for char, dict for a 1-by-1 struct.
// Null (an empty cell element) is the empty double.
pybind11::object to_python(const mxArray* a);
// The same for an array the caller owns: a real numeric or logical one hands
// its data block to the NumPy array, which frees it when its last reference
// goes; the rest are converted as to_python does.
pybind11::object to_python(ArrayPtr a);

}  // namespace mexhost::python
