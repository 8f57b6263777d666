"""Values both ways: each sent to the host, checked there by the language
(class and size), and brought back, through the workspace and through a
plug-in's call."""
import numpy as np
import pytest

import mexhost

rng = np.random.default_rng(7)


def numbers(dtype, shape):
    info = np.iinfo(dtype) if np.issubdtype(dtype, np.integer) else None
    if info is not None:
        values = rng.integers(info.min, info.max, size=shape, dtype=dtype, endpoint=True)
        values.flat[:2] = [info.min, info.max][: values.size]
        return values
    if dtype == np.bool_:
        return rng.random(shape) > 0.5
    values = rng.standard_normal(shape).astype(dtype)
    if np.issubdtype(dtype, np.complexfloating):
        values = values + 1j * rng.standard_normal(shape).astype(dtype)
    return values


def records():
    r = np.empty((2, 3), dtype=[("name", object), ("value", object)])
    for k in range(6):
        r.flat[k] = (f"item {k}", float(k))
    return r


HOST_CLASS = {"float64": "double", "float32": "single", "bool": "logical", "complex128": "double",
              "complex64": "single"}

NUMERIC = [(dtype, shape) for dtype in (np.float64, np.float32, np.int8, np.uint8, np.int16, np.uint16, np.int32,
                                        np.uint32, np.int64, np.uint64, np.bool_, np.complex128, np.complex64)
           for shape in ((2, 3), (3, 1, 4), (0, 2))]

# (value, the host's class and size of it, what comes back)
CASES = [
    *[(numbers(dtype, shape), (HOST_CLASS.get(np.dtype(dtype).name, np.dtype(dtype).name), shape), numbers)
      for dtype, shape in NUMERIC],
    (np.arange(5.0), ("double", (1, 5)), np.arange(5.0).reshape(1, 5)),
    (np.arange(6.0, dtype=">f8").reshape(2, 3), ("double", (2, 3)), np.arange(6.0).reshape(2, 3)),
    (np.arange(4, dtype=">i2"), ("int16", (1, 4)), np.arange(4, dtype=np.int16).reshape(1, 4)),
    (np.array(2.5), ("double", (1, 1)), np.array([[2.5]])),
    (np.float32(1.5), ("single", (1, 1)), np.array([[1.5]], dtype=np.float32)),
    (np.ones((2, 3, 1, 1)), ("double", (2, 3)), np.ones((2, 3))),
    (2.5, ("double", (1, 1)), np.array([[2.5]])),
    (7, ("double", (1, 1)), np.array([[7.0]])),
    (-2**53, ("double", (1, 1)), np.array([[-2.0**53]])),
    (2**60, ("double", (1, 1)), np.array([[2.0**60]])),
    (True, ("logical", (1, 1)), np.array([[True]])),
    (1 - 2j, ("double", (1, 1)), np.array([[1 - 2j]])),
    ("naïve ☃ 𝄞", ("char", (1, 10)), "naïve ☃ 𝄞"),
    ("", ("char", (1, 0)), ""),
    (np.array(["ab", "é", "cde"]), ("char", (3, 3)), ["ab ", "é  ", "cde"]),
    ([1.0, "two", [3.0]], ("cell", (1, 3)), None),
    ((), ("cell", (1, 0)), None),
    ({"a": 1.0, "text": "x", "inner": {"b": np.int16(3)}}, ("struct", (1, 1)), None),
    ({}, ("struct", (1, 1)), {}),
    (records(), ("struct", (2, 3)), None),
    (None, ("double", (0, 0)), np.zeros((0, 0))),
    (np.ma.masked_array([[1.0, 2.0]]), ("double", (1, 2)), np.array([[1.0, 2.0]])),
]


def case_name(case):
    text = repr(case) if not isinstance(case, np.ndarray) else f"{case.dtype}{list(case.shape)}"
    return text[:40]


def same(got, expected):
    """Equal values of equal types; arrays of equal dtype and shape."""
    if isinstance(expected, np.ndarray) and expected.dtype.names:
        assert got.dtype.names == expected.dtype.names and got.shape == expected.shape
        for k in range(expected.size):
            for name in expected.dtype.names:
                same(got.flat[k][name], np.asarray(expected.flat[k][name]).reshape(1, 1)
                     if not isinstance(expected.flat[k][name], str) else expected.flat[k][name])
    elif isinstance(expected, np.ndarray) and expected.dtype == object:
        assert got.dtype == object and got.shape == expected.shape
        for g, e in zip(got.flat, expected.flat):
            same(g, e)
    elif isinstance(expected, np.ndarray):
        assert isinstance(got, np.ndarray) and got.dtype == expected.dtype and got.shape == expected.shape
        assert np.array_equal(got, expected)
    elif isinstance(expected, dict):
        assert isinstance(got, dict) and list(got) == list(expected)
        for key in expected:
            same(got[key], expected[key])
    else:
        assert type(got) is type(expected) and got == expected


def expected_back(value, kind):
    """What the host gives back for value: at least two dimensions, as the host keeps them."""
    if isinstance(value, (list, tuple)):
        cell = np.empty((1, len(value)), dtype=object)
        for k, v in enumerate(value):
            cell[0, k] = expected_back(v, None)
        return cell
    if isinstance(value, dict):
        return {key: expected_back(v, None) for key, v in value.items()}
    if isinstance(value, str):
        return value
    if isinstance(value, np.ndarray) and value.dtype.names:
        return value
    if isinstance(value, float):
        return np.array([[value]])
    return np.asarray(value).reshape(1, -1) if np.ndim(value) < 2 else np.asarray(value)


@pytest.mark.parametrize("value, host_kind, back", CASES, ids=case_name)
def test_round_trip(host, value, host_kind, back):
    if back is numbers or back is None:
        back = expected_back(value, host_kind)
    host.put("x", value)
    host.eval("c = class(x); d = size(x);")
    host_class, host_size = host_kind
    assert host.get("c") == host_class
    assert tuple(host.get("d").astype(int).ravel()) == host_size
    same(host.get("x"), back)
    # Through a plug-in: gridflip of a 1-by-1 cell gives the element back.
    cell = np.empty((1, 1), dtype=object)
    cell[0, 0] = value
    same(host.gridflip(cell)[0, 0], back)


def test_column_major_on_the_host_side(host):
    a = np.arange(6.0).reshape(2, 3)
    for order in ("C", "F"):
        host.put("a", np.array(a, order=order))
        host.eval("v = a(:)'; e = a(2, 1);")
        assert np.array_equal(host.get("v"), a.ravel(order="F").reshape(1, 6))
        assert host.get("e")[0, 0] == a[1, 0]
    strided = np.arange(24.0).reshape(4, 6)[::2, ::-3]
    host.put("s", strided)
    assert np.array_equal(host.get("s"), strided)


def test_results_are_column_major_arrays_of_the_hosts_shape(host):
    host.eval("x = reshape(1:24, 2, 3, 4); y = 5;")
    x = host.get("x")
    assert x.shape == (2, 3, 4) and x.flags.f_contiguous
    assert x[1, 2, 3] == 24 and x[1, 0, 0] == 2
    assert host.get("y").shape == (1, 1)


def test_char_arrays_of_several_rows_and_pages_are_lists_of_rows(host):
    host.eval("m = ['ab'; 'cd']; e = ''; r = char(zeros(0, 3)); p = reshape('abcdefgh', 2, 2, 2);")
    assert host.get("m") == ["ab", "cd"]
    assert host.get("e") == ""
    assert host.get("r") == []
    assert host.get("p") == ["ac", "bd", "eg", "fh"]


def test_cells_become_object_arrays_of_their_shape(host):
    host.eval("c = {1, 'two'; {}, int8(3)}; e = cell(0, 2); m = {['ab'; 'cd']};")
    c = host.get("c")
    assert c.dtype == object and c.shape == (2, 2)
    assert c[0, 1] == "two" and c[1, 0].shape == (0, 0) and c[1, 1].dtype == np.int8
    assert host.get("m")[0, 0] == ["ab", "cd"]  # a list stays one element
    assert host.get("e").shape == (0, 2)


def test_struct_arrays_become_record_arrays_of_their_shape(host):
    host.eval("s = struct('a', {1, 2, ['ab'; 'cd']}); s(2).b = 'x'; z = struct('a', {});")
    s = host.get("s")
    assert s.dtype.names == ("a", "b") and s.shape == (1, 3)
    assert s[0, 1]["b"] == "x" and s[0, 2]["a"] == ["ab", "cd"] and s[0, 0]["b"].shape == (0, 0)
    assert host.get("z").shape == (0, 0) and host.get("z").dtype.names == ("a",)


def holding_itself(container):
    container.append(container) if isinstance(container, list) else container.update(me=container)
    return container


REFUSED = [
    (2**53 + 1, OverflowError, "does not fit a double exactly"),
    (10**400, OverflowError, "does not fit a double exactly"),
    (np.ones(2, dtype=np.float16), TypeError, "float16 has no host class"),
    ({1: 2.0}, TypeError, "field names are str"),
    ({"not a name": 1.0}, ValueError, "not a name"),
    ({"a" * 64: 1.0}, ValueError, '^"a{64}" is no field name: .* at most 63 of them.$'),
    (np.zeros(2, dtype=[("x", "f8"), ("_y", "f8")]), ValueError, '^"_y" is no field name: use a letter, then'),
    ({1, 2}, TypeError, "A set has no host class"),
    (np.array([["ab"]]), TypeError, "from one dimension of rows"),
    ([1.0, object()], TypeError, "A object has no host class"),
    (holding_itself([1.0]), RecursionError, "maximum recursion depth exceeded"),
    (holding_itself({}), RecursionError, "maximum recursion depth exceeded"),
    (np.ma.masked_array([1.0, 2.0], mask=[False, True]), TypeError, "masked elements has no host value"),
    ([np.ma.masked_array([[1, 2]], mask=[[True, False]])], TypeError, r"pass a\.filled\(value\)"),
]


@pytest.mark.parametrize("value, error, words", REFUSED, ids=case_name)
def test_what_has_no_host_value_is_refused_clearly(host, value, error, words):
    with pytest.raises(error, match=words):
        host.put("x", value)
    with pytest.raises(KeyError):
        host.get("x")


def test_a_function_handle_has_no_python_value(host):
    """Python cannot make a handle; one a plug-in or the language gives it is refused by class, and the session
    goes on."""
    refusal = "^A host array of class function_handle has no Python value.$"
    with pytest.raises(TypeError, match=refusal):
        host.callbacks("by_name", "str2func", "sin")
    host.eval("f = @(x) x + 1; c = {2, @sin};")
    for name in ("f", "c"):
        with pytest.raises(TypeError, match=refusal):
            host.get(name)
    host.eval("q = callbacks('trapezoid', f, 0, 1, 2);")
    assert host.get("q")[0, 0] == 1.5
    assert host.callbacks("trapezoid", "cos", 0.0, 0.0, 1.0)[0, 0] == 0

