"""Every module called from Python against a NumPy oracle."""
import numpy as np
import pytest

import mexhost

rng = np.random.default_rng(25)


def plain_product(a, b):
    """Each element's terms added in order, as the modules promise bit for bit."""
    m, n = a.shape[0], b.shape[1]
    c = np.zeros((m, n))
    for i in range(m):
        for j in range(n):
            total = 0.0
            for k in range(a.shape[1]):
                total += float(a[i, k]) * float(b[k, j])
            c[i, j] = total
    return c


@pytest.mark.parametrize("m, k, n", [(1, 1, 1), (7, 5, 9), (33, 17, 65), (0, 3, 2), (3, 0, 2)])
def test_matmul_equals_the_plain_loop_bit_for_bit(host, m, k, n):
    a = rng.standard_normal((m, k))
    b = rng.standard_normal((k, n))
    c = host.matmul(a, b)
    assert c.dtype == np.float64 and c.shape == (m, n)
    assert np.array_equal(c.view(np.uint64), plain_product(a, b).view(np.uint64))


def test_matmul_takes_c_ordered_fortran_ordered_and_strided_inputs_alike(host):
    a = rng.standard_normal((6, 8))
    expected = host.matmul(np.asfortranarray(a), a.T)
    for view in (np.ascontiguousarray(a), np.asfortranarray(a)):
        assert np.array_equal(host.matmul(view, a.T), expected)
    wide = rng.standard_normal((12, 16))
    assert np.array_equal(host.matmul(wide[::2, ::2], wide[::2, ::2].T), plain_product(wide[::2, ::2], wide[::2, ::2].T))


def test_matmul_refuses_what_is_not_a_real_double_matrix(host):
    with pytest.raises(mexhost.PluginError) as raised:
        host.matmul(np.ones((2, 2), dtype=complex), np.ones((2, 2)))
    assert raised.value.plugin == "matmul"
    with pytest.raises(mexhost.PluginError):
        host.matmul(np.ones((2, 3)), np.ones((2, 3)))


@pytest.mark.parametrize("shape", [(1, 1), (3, 5), (2, 3, 4), (4, 1, 2, 3), (0, 4), (5, 0, 2)])
def test_pageflip_swaps_the_first_two_axes(host, shape):
    a = rng.standard_normal(shape)
    flipped = host.pageflip(a)
    expected = np.swapaxes(a, 0, 1)
    # The host drops trailing singleton dimensions beyond the second.
    while expected.ndim > 2 and expected.shape[-1] == 1:
        expected = expected[..., 0]
    assert flipped.shape == expected.shape
    assert np.array_equal(flipped, expected)
    assert np.array_equal(host.pageflip(flipped), a.reshape(host.pageflip(flipped).shape))


def test_gridflip_is_the_transpose_of_an_object_array(host):
    grid = np.empty((2, 3), dtype=object)
    values = [1.5, "two", np.arange(3.0), {"f": 1.0}, [1.0, "x"], np.int8(7)]
    for k, v in enumerate(values):
        grid.flat[k] = v
    flipped = host.gridflip(grid)
    assert flipped.dtype == object and flipped.shape == (3, 2)
    for i in range(3):
        for j in range(2):
            assert_same_value(flipped[i, j], grid.T[i, j])


def assert_same_value(got, sent):
    """A value as the host gives it back: numbers as 2-d arrays, text as str."""
    if isinstance(sent, str):
        assert got == sent
    elif isinstance(sent, dict):
        assert list(got) == list(sent)
        for key in sent:
            assert_same_value(got[key], sent[key])
    elif isinstance(sent, list):
        assert got.shape == (1, len(sent))
        for g, s in zip(got.flat, sent):
            assert_same_value(g, s)
    else:
        sent = np.asarray(sent)
        assert got.dtype == sent.dtype
        assert np.array_equal(got, sent.reshape(got.shape))


TEXTS = ["plain", "héllo wörld", "☃ snow", "clef 𝄞 outside the 16-bit range", ""]


@pytest.mark.parametrize("text", TEXTS)
def test_echotext_gives_the_text_back(host, text):
    assert host.echotext(text) == text


def test_echotext_reads_a_char_matrix_column_by_column(host):
    assert host.echotext(np.array(["ab", "cd"])) == "acbd"


def test_echotext_prints_to_sys_stdout_without_a_result(host, capsys):
    assert host.echotext("naïve ☃", nargout=0) is None
    assert capsys.readouterr().out == "naïve ☃\n"


def test_charrows_gives_the_rows_of_a_char_matrix(host):
    rows = ["añb", "c☃d"]
    assert host.charrows(np.array(rows)) == rows
    assert host.charrows("één") == "één"


def test_charrows_prints_each_row(host, capsys):
    host.charrows(np.array(["ab", "çd"]), nargout=0)
    assert capsys.readouterr().out == "ab\nçd\n"


@pytest.mark.parametrize("module, width", [("trigcurves", 0.5), ("widecurves", 5.0)])
def test_curves_draw_lines_whose_properties_the_language_reads(host, tmp_path, module, width):
    host.call(module, nargout=0)
    host.eval("h = get(gca, 'Children');")
    host.eval("w = get(h(1), 'LineWidth'); n = numel(get(h(2), 'YData'));")
    assert host.get("w")[0, 0] == width
    assert host.get("n")[0, 0] == 63
    files = host.export_figures(tmp_path, resolution=36)
    assert sorted(p.rsplit("/", 1)[1] for p in files) == ["figure1.pdf", "figure1.png", "figure1.svg"]
    host.eval("close all")
