"""SciPy sparse matrices both ways: compressed columns on the host side."""
import numpy as np
import pytest

sparse = pytest.importorskip("scipy.sparse")


def random_sparse(shape, dtype, density=0.3, seed=3):
    rng = np.random.default_rng(seed)
    dense = rng.standard_normal(shape) * (rng.random(shape) < density)
    if dtype == np.bool_:
        dense = dense != 0
    elif dtype == np.complex128:
        dense = dense + 1j * dense[::-1, ::-1] if dense.size else dense.astype(complex)
    return sparse.csc_matrix(dense.astype(dtype))


CASES = [
    (random_sparse((5, 7), np.float64), "double"),
    (random_sparse((6, 4), np.bool_), "logical"),
    (random_sparse((4, 4), np.complex128), "double"),
    (sparse.csc_matrix((0, 0)), "double"),
    (sparse.csc_matrix((3, 0)), "double"),
    (sparse.csc_matrix((2, 5)), "double"),
]


@pytest.mark.parametrize("value, host_class", CASES, ids=lambda c: getattr(c, "shape", c))
def test_round_trip(host, value, host_class):
    host.put("x", value)
    host.eval("c = class(x); d = size(x);")
    assert host.get("c") == host_class
    assert tuple(host.get("d").astype(int).ravel()) == value.shape
    # Through the workspace, and through a plug-in (gridflip of a 1-by-1 cell gives the element back).
    for back in (host.get("x"), host.gridflip([value])[0, 0]):
        assert sparse.isspmatrix_csc(back) and back.shape == value.shape and back.dtype == value.dtype
        assert (back != value).nnz == 0


def test_other_layouts_and_numbers_are_converted(host):
    dense = np.array([[0, 2, 0], [1, 0, 3]])
    for value in (sparse.csr_matrix(dense), sparse.coo_matrix(dense), sparse.csc_matrix(dense.astype(np.int32))):
        back = host.gridflip([value])[0, 0]
        assert back.dtype == np.float64 and np.array_equal(back.toarray(), dense)


def test_duplicates_are_summed_and_rows_sorted(host):
    back = host.gridflip([sparse.coo_matrix(([1.0, 2.0, 4.0], ([1, 0, 1], [0, 0, 0])), shape=(2, 1))])[0, 0]
    assert back.toarray().tolist() == [[2.0], [5.0]]
    assert back.indices.tolist() == [0, 1]


@pytest.mark.parametrize("dtype, value", [(np.int64, 2**53 + 1), (np.int64, 2**63 - 1), (np.uint64, 2**64 - 1)])
def test_a_64_bit_integer_no_double_holds_is_refused_not_rounded(host, dtype, value):
    """The host's sparse matrices are double: a value that would round is refused, as an int is."""
    m = sparse.csc_matrix(np.array([[0, value]], dtype=dtype))
    with pytest.raises(OverflowError, match=f"value {value} does not fit a double exactly"):
        host.gridflip([m])
    exact = sparse.csc_matrix(np.array([[-2**63, 2**53]], dtype=np.int64))
    assert host.gridflip([exact])[0, 0].toarray().tolist() == [[-2.0**63, 2.0**53]]
