"""rotation_suite.read against the files of the main job and the bundled data, and its
failures against the programs' own reports."""
import dataclasses
import errno
import os
import re
import shutil
import subprocess

import numpy as np
import pytest

import rotation_suite as rs
from conftest import BIN, DATA, EXPECTED, REPO

# The columns of each layout (first and last, counting from 1) as the layout headers of
# the programs give them, field by field: the reference reads them without the record
# layer. Fields of the EOP series that oskarn does not use are left out.
POLE_DATED = [("n", 2, 6), ("year", 7, 11), ("month", 12, 16), ("day", 17, 21), ("t", 22, 31), ("x", 32, 42),
              ("y", 43, 53), ("sigma_x", 54, 64), ("sigma_y", 65, 75)]
COLUMNS = {
    "eops": [("epoch", 2, 13), ("x", 14, 22), ("y", 23, 31), ("sigma_x", 61, 69), ("sigma_y", 70, 78)],
    "extracted": [("n", 2, 5), ("t", 6, 21), ("x", 22, 31), ("sigma_x", 32, 41), ("y", 42, 51),
                  ("sigma_y", 52, 61)],
    "dated": POLE_DATED,
    "interpolated": [("n", 2, 6), ("year", 7, 11), ("month", 12, 16), ("day", 17, 21), ("t", 22, 33),
                     ("x", 34, 45), ("y", 46, 57)],
    "spectrum": [("frequency", 2, 16), ("power", 17, 42)],
    "sv": [("value", 2, 24)],
    "rec": [("t", 2, 13), ("g_re", 14, 28), ("g_im", 29, 43), ("gp_re", 44, 58), ("gp_im", 59, 73)],
    "err": [("nsve", 2, 11), ("err", 12, 26), ("pfrac", 27, 41)],
    "dft": [("frequency", 2, 16), ("re", 17, 42), ("im", 43, 68)],
    "nutation": [("n", 2, 5), ("t", 6, 20), ("dx", 21, 30), ("sigma_dx", 31, 40), ("dy", 41, 50),
                 ("sigma_dy", 51, 60)],
    "model": [("radius", 2, 11), ("rho", 12, 21), ("lambda", 22, 31), ("mu", 32, 41), ("g", 42, 51)],
    "solution": [("radius", 1, 7)] + [("z%d" % i, 8 + 14 * (i - 1), 21 + 14 * (i - 1)) for i in range(1, 7)],
    "love": [("n", 1, 6), ("period", 7, 20), ("m", 21, 25)]
            + [(f, 26 + 23 * i, 48 + 23 * i) for i, f in enumerate(["h", "k", "l", "hp", "kp", "lp"])],
    "love_rounding": [("n", 1, 6)] + [(f, 7 + 10 * i, 16 + 10 * i)
                                      for i, f in enumerate(["h", "k", "l", "hp", "kp", "lp"])],
}


def number(text, digits=0):
    """A fixed-column number as a Fortran-style reader takes it: blanks ignored, D or E
    or a bare sign before the exponent, the last `digits` digits the fraction when the
    field has no point."""
    s = text.replace(" ", "")
    if not s:
        return 0.0
    m = re.fullmatch(r"([-+]?)(\d*)(\.?)(\d*)(?:[EeDd]([-+]?\d+)|([-+]\d+))?", s)
    assert m, "not a number: %r" % text
    sign, whole, point, frac, exp1, exp2 = m.groups()
    if not point and digits:
        whole, frac = whole[:-digits] if len(whole) > digits else "", whole[-digits:]
    exp = exp1 or exp2 or "0"
    return float("%s%s.%se%s" % (sign, whole or "0", frac or "0", exp))


def reference(path, layout):
    """The records of a file by the columns above."""
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if layout == "sv":
        lines = lines[1:]
    if layout == "model":
        count = int(lines[2][:10])
        lines = lines[3:3 + count]
    return [{name: number(line[a - 1:b]) for name, a, b in COLUMNS[layout]} for line in lines]


def same_bits(a, b):
    return np.array_equal(np.asarray(a, dtype=np.float64).view(np.uint64),
                          np.asarray(b, dtype=np.float64).view(np.uint64))


# Console transcripts (the .log files) are no files of the suite and have no layout.
FILES = sorted(os.path.join(EXPECTED, f) for f in os.listdir(EXPECTED) if not f.endswith(".log")) + \
    [os.path.join(DATA, f) for f in ("2009a.eops", "nut.dat", "homogeneous.mod", "prem_ic.mod")]


def table_reference(path, names):
    """The rows of a '#'-headed table: its numbers separated by blanks ("none": NaN)."""
    rows = [line.split() for line in open(path) if line.strip() and not line.startswith("#")]
    return {name: [float("nan") if r[k] == "none" else float(r[k]) for r in rows] for k, name in names}


@pytest.mark.parametrize("path", FILES, ids=os.path.basename)
def test_every_field_as_the_columns_give_it(path):
    layout = rs.layout_of(path)
    assert layout is not None
    got = rs.read(path)
    if layout == "fsolns":
        # The eighteen records of three series terms, in file order, solution by
        # solution and component by component.
        with open(path) as f:
            rows = [line for line in f if re.fullmatch(r"(\s+-?0\.\d{8}D[-+]\d\d){3}\s*", line)]
        assert len(rows) == 18 == len(got)
        for k, line in enumerate(rows):
            assert (got["solution"][k], got["component"][k]) == (k // 6 + 1, k % 6 + 1)
            for name, a in (("first", 6), ("second", 26), ("third", 46)):
                assert same_bits(got[name][k], number(line[a - 1:a + 14]))
        assert got.dtype.metadata["degree"] == 2 and got.dtype.metadata["m"] == 2
        return
    if layout in ("green", "chandler", "love_solver", "load_response"):
        names = [(1, "value")] if layout == "chandler" else list(enumerate(got.dtype.names))
        if layout == "load_response":
            assert list(got["station"]) == [line.split()[0] for line in open(path) if not line.startswith("#")]
            names = names[1:]
        for name, want in table_reference(path, names).items():
            assert len(want) == len(got) and same_bits(got[name], want), name
        return
    ref = reference(path, layout)
    assert len(got) == len(ref)
    for name, _, _ in COLUMNS[layout]:
        assert same_bits(got[name], [r[name] for r in ref]), name
    if layout == "model":
        with open(path) as f:
            assert got.dtype.metadata["title"] == f.readline().rstrip("\n").ljust(70)[:70]


def test_exponents_without_letter_and_fields_run_together(tmp_path):
    # fs1.dat layout (F7.2,6D14.6): an F field without a point takes its last two
    # digits as the fraction; an exponent may stand without its letter, in either case
    # of D or E, and fields may fill their columns with no blank between them.
    records = [["   1234", "  0.123456+105", "-0.1000000D+01", "-0.2500000d-03", "       0.5E+01", " " * 14],
               ["6371.00", " " * 14, "       0.1-10 ", "1.5"]]
    assert all(len(f) == 14 for r in records for f in r[1:-1]) and records[0][1] + records[0][2] == \
        "  0.123456+105-0.1000000D+01"
    path = tmp_path / "fs1.dat"
    path.write_text("".join("".join(r) + "\n" for r in records))
    got = rs.read(path)
    assert got["radius"].tolist() == [12.34, 6371.0]
    assert got[0][["z1", "z2", "z3", "z4", "z5", "z6"]].tolist() == (0.123456e105, -1.0, -0.25e-3, 5.0, 0.0, 0.0)
    assert got[1][["z1", "z2", "z3", "z4", "z5", "z6"]].tolist() == (0.0, 0.1e-10, 1.5, 0.0, 0.0, 0.0)


@pytest.mark.parametrize("name", ["fsolns.dat", "green.dat"])
def test_a_file_read_keeps_its_metadata_through_slicing(name):
    r = rs.read(os.path.join(EXPECTED, name))
    assert isinstance(r, rs.FileTable) and r.file == os.path.join(EXPECTED, name)
    assert r.layout == rs.layout_of(name) and r.records == len(r.values) > 3
    assert r.metadata == dict(r.values.dtype.metadata) and r.metadata["layout"] == r.layout
    part = r[1:4]
    assert (part.layout, part.file, part.metadata, part.records) == (r.layout, r.file, r.metadata, 3)
    assert part.values.tobytes() == r.values[1:4].tobytes() and r[1] == r.values[1]
    fields = {f[0]: f for f in rs.layouts()[r.layout][2]}
    assert part.units() == {k: fields[k][2] for k in r.fields} and part.meanings()[r.fields[0]] == fields[r.fields[0]][3]
    with pytest.raises(dataclasses.FrozenInstanceError):
        r.layout = "sv"
    with pytest.raises(ValueError, match="a file read"):
        r.to_table()
    if name == "fsolns.dat":
        assert r.metadata["degree"] == 2 and r.metadata["title"]


def test_names_and_layouts(tmp_path):
    assert rs.layout_of("/some/where/dft2009a.dat") == "dft"
    # lovenum's Love number table has no name of its own: its first line tells it.
    table = tmp_path / "prem.txt"
    subprocess.run([os.path.join(BIN, "lovenum"), "--degrees", "1-3,1000", "--out", str(table), "prem"], check=True)
    got = rs.read(table)
    assert got.dtype.metadata["layout"] == "love_solver" and got["n"].tolist() == [1, 2, 3, 1000]
    want = rs.love_numbers("prem", [1, 2, 3, 1000])
    assert got.dtype.names == want.fields and got.tobytes() == want.values.tobytes()
    assert table.read_text() == want.to_table()
    assert rs.layout_of("notes.txt") is None
    with pytest.raises(ValueError, match="no layout is known"):
        rs.read(os.path.join(DATA, "README.md"))
    with pytest.raises(ValueError, match="no layout named"):
        rs.read(os.path.join(EXPECTED, "sv.dat"), layout="nonesuch")
    # Every layout lists its fields with a unit string and a meaning for the docs.
    for name, (description, fmt, fields) in rs.layouts().items():
        assert description and fmt.startswith(("(", "'#'", "FORMAT(")) and all(f[3] for f in fields), name


def damage(text, record, first, last, field):
    """text with columns first..last of record (from 1) replaced by field."""
    lines = text.split("\n")
    line = lines[record - 1].ljust(last)
    assert len(field) == last - first + 1
    lines[record - 1] = line[:first - 1] + field + line[last:]
    return "\n".join(lines)


# A damaged file given to the program that reads it, and to read(): the program's report
# is "<program>: " and then read()'s.
DAMAGED = [
    ("oskarn", "2009a.eops", DATA, 17, 14, 22, "  0.1x23 ", None),
    ("marlune", "oskarn.dat", EXPECTED, 5, 6, 21, "       1.2.3    ", None),
    ("veltrop", "ppy2009a.dat", EXPECTED, 100, 12, 16, "  1.5", None),
    ("gannix", "veltrop.dat", EXPECTED, 3513, 46, 57, " -28.3-38+-1", None),
    ("zumfel", "nut.dat", DATA, 3343, 41, 50, "    --1.0 ", None),
    ("brindor", "homogeneous.mod", DATA, 9, 22, 31, "   1e5e5  ", "brindor.answers"),
    ("brindor", "homogeneous.mod", DATA, 3, 1, 10, "       200", "brindor.answers"),
]


def test_damaged_tables_name_line_and_field(tmp_path):
    text = open(os.path.join(EXPECTED, "green.dat")).read().split("\n")
    first = next(k for k, line in enumerate(text) if not line.startswith("#"))
    text[0] += "\r# a carriage return alone ends no line"
    fields = text[first + 2].split()
    fields[3] = "1.2.3x"
    text[first + 2] = " ".join(fields)
    (tmp_path / "green.dat").write_text("\n".join(text))
    with pytest.raises(rs.RecordError, match=r'^green.dat, line %d, field 4: "1.2.3x" is not a number$'
                       % (first + 3)):
        rs.read(tmp_path / "green.dat")
    (tmp_path / "peaks.txt").write_text("# a table\n1 0.5 2.0\n")
    with pytest.raises(rs.RecordError, match="line 2: 3 fields where the table has 8"):
        rs.read(tmp_path / "peaks.txt")
    with pytest.raises(FileNotFoundError, match="^file wobbles.txt not found$"):
        rs.read(tmp_path / "wobbles.txt")
    (tmp_path / "spectrum.txt").mkdir()
    with pytest.raises(IsADirectoryError, match="^cannot read spectrum.txt: Is a directory$"):
        rs.read(tmp_path / "spectrum.txt")


# A line beyond the readers' cap, in files of every kind of reader: the record layer's
# units, brindor's model reader, the C04 reader and the tables' line reader.
LONG_LINE_FILES = ["2009a.eops", "fs1.dat", "sv.dat", "m.mod", "eopc04.txt", "green.dat"]


@pytest.mark.parametrize("name", LONG_LINE_FILES)
def test_a_line_beyond_the_cap_is_refused_after_reading_no_more(tmp_path, name):
    too_long = r"^(record|line) %%d of (C04 file .*/)?%s( \(unit \d\))? is too long: more than %d characters$" % (
        re.escape(name), rs._core.MAX_RECORD)
    # An endless line: a link to /dev/zero (read to its end, it would never end).
    os.symlink("/dev/zero", tmp_path / name)
    with pytest.raises(rs.RecordError, match=too_long % 1):
        rs.read(tmp_path / name)
    # A second line one character too long.
    os.unlink(tmp_path / name)
    (tmp_path / name).write_text("1\n" + "9" * (rs._core.MAX_RECORD + 1) + "\n")
    with pytest.raises(rs.RecordError, match=too_long % 2):
        rs.read(tmp_path / name)


def test_a_line_of_just_the_cap_is_read(tmp_path):
    (tmp_path / "sv.dat").write_text("1\n" + " 2.5".ljust(rs._core.MAX_RECORD) + "\n")
    assert rs.read(tmp_path / "sv.dat")["value"].tolist() == [2.5]
    (tmp_path / "green.dat").write_text("#\n" + " ".join(["1"] * 8).ljust(rs._core.MAX_RECORD) + "\n")
    assert len(rs.read(tmp_path / "green.dat")) == 1


def test_an_endless_line_reported_as_the_program_reports_it(tmp_path):
    os.symlink("/dev/zero", tmp_path / "2009a.eops")
    run = subprocess.run([os.path.join(BIN, "oskarn")], cwd=tmp_path, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=60)
    with pytest.raises(rs.RecordError) as caught:
        rs.read(tmp_path / "2009a.eops")
    assert run.returncode == 2 and run.stderr.strip().splitlines()[-1] == "oskarn: %s" % caught.value


@pytest.mark.parametrize("program,name,source,record,first,last,field,answers", DAMAGED,
                         ids=["%s-%s-%d" % (c[0], c[1], c[3]) for c in DAMAGED])
def test_damaged_file_reported_as_the_program_reports_it(tmp_path, program, name, source, record, first, last,
                                                         field, answers):
    with open(os.path.join(source, name)) as f:
        text = f.read()
    (tmp_path / name).write_text(damage(text, record, first, last, field))
    stdin = subprocess.DEVNULL
    if answers:
        shutil.copy(os.path.join(DATA, answers), tmp_path)
        stdin = open(tmp_path / answers, "rb")
    run = subprocess.run([os.path.join(BIN, program)], cwd=tmp_path, stdin=stdin, capture_output=True, text=True)
    assert run.returncode == 2
    report = run.stderr.strip().splitlines()[-1]
    with pytest.raises(rs.RecordError) as caught:
        rs.read(tmp_path / name)
    assert report == "%s: %s" % (program, caught.value)
    assert "record %d" % record in report


def test_missing_file_reported_as_the_program_reports_it(tmp_path):
    run = subprocess.run([os.path.join(BIN, "marlune")], cwd=tmp_path, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True)
    with pytest.raises(FileNotFoundError) as caught:
        rs.read(tmp_path / "oskarn.dat")
    assert run.stderr.strip() == "marlune: %s" % caught.value and caught.value.errno == errno.ENOENT


@pytest.mark.skipif(os.geteuid() == 0, reason="root opens any file")
def test_a_file_that_may_not_be_read_is_a_permission_error(tmp_path):
    (tmp_path / "sv.dat").write_text("1\n 2.5\n")
    os.chmod(tmp_path / "sv.dat", 0)
    with pytest.raises(PermissionError):
        rs.read(tmp_path / "sv.dat")


def test_docs_name_every_layout_and_field(paths):
    with open(os.path.join(paths["repo"], "docs", "python.md")) as f:
        docs = f.read()
    for name, (_, fmt, fields) in rs.layouts().items():
        assert "**`%s`**" % name in docs and fmt in docs, name
        for field in fields:
            if not re.fullmatch(r"field\d+", field[0]):
                assert "| `%s` | %s | %s |" % field[:3] in docs, (name, field[0])



def format_items(fmt):
    """The dtypes of the data items of a record format, in order: Iw <i4, Fw.d/Dw.d/Ew.d <f8, Aw <Uw."""
    body = re.sub(r"'[^']*'", "", fmt[len("FORMAT"):] if fmt.startswith("FORMAT") else fmt)
    group = re.compile(r"(\d*)\(([^()]*)\)")
    while "(" in body:  # repeated groups written out, innermost first
        body = group.sub(lambda m: ",".join([m.group(2)] * int(m.group(1) or 1)), body)
    items = []
    for repeat, letter, width in re.findall(r"(\d*)([IFDEA])(\d+)", body):
        kind = {"I": "<i4", "A": "<U" + width}.get(letter, "<f8")
        items += [kind] * int(repeat or 1)
    return items


# The fields of a layout that its format does not read: fsolns's solution and component
# numbers come from the records' place, c04's line from the file.
NOT_IN_FORMAT = {"fsolns": slice(2, None), "c04": slice(0, -1)}


def test_the_fields_are_the_items_of_the_formats():
    # The fields beside each format in formats/ are one per data item of the format that
    # the programs read and write the file by, of its kind: a field added, lost or of
    # another kind fails here.
    for name, (_, fmt, fields) in rs.layouts().items():
        if fmt.startswith("'#'"):
            continue
        kinds = [f[1] for f in fields][NOT_IN_FORMAT.get(name, slice(None))]
        assert kinds == format_items(fmt), name


C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now"
C04_COLUMNS = [("year", 1, 4), ("month", 5, 8), ("day", 9, 12), ("mjd", 13, 19), ("x", 20, 30), ("y", 31, 41),
               ("ut1", 42, 53), ("lod", 54, 65), ("dX", 66, 76), ("dY", 77, 87), ("sigma_x", 88, 98),
               ("sigma_y", 99, 109), ("sigma_ut1", 110, 120), ("sigma_lod", 121, 131), ("sigma_dX", 132, 143),
               ("sigma_dY", 144, 155)]


@pytest.mark.parametrize("path", [os.path.join(REPO, "tools", "c04_sample.txt"), C04], ids=["sample", "astropy"])
def test_c04_series_by_its_columns(path):
    if not os.path.exists(path):
        pytest.skip("the C04 file of python3-astropy is not installed")
    got = rs.read(path, layout="c04")
    with open(path) as f:
        lines = [(k, line) for k, line in enumerate(f, 1) if line[:4].strip().isdigit()]
    assert got["line"].tolist() == [k for k, _ in lines]
    for name, a, b in C04_COLUMNS:
        assert same_bits(got[name], [number(line[a - 1:b]) for _, line in lines]), name


def test_damaged_c04_line_reported_as_c04eops_reports_it(tmp_path):
    text = open(os.path.join(REPO, "tools", "c04_sample.txt")).read().split("\n")
    row = next(k for k, line in enumerate(text) if line[:4].strip().isdigit()) + 2
    text[row] = text[row][:25] + "x" + text[row][26:]
    (tmp_path / "c04.txt").write_text("\n".join(text))
    run = subprocess.run([os.path.join(BIN, "c04eops"), "c04.txt", "a.eops", "nut.dat"], cwd=tmp_path,
                         capture_output=True, text=True)
    assert run.returncode == 2
    cwd = os.getcwd()
    os.chdir(tmp_path)  # the name as c04eops was given it
    try:
        with pytest.raises(rs.RecordError) as caught:
            rs.read("c04.txt", layout="c04")
    finally:
        os.chdir(cwd)
    assert run.stderr.strip() == "c04eops: %s" % caught.value


@pytest.fixture(scope="module")
def written_tables(tmp_path_factory):
    """Every '#'-headed table that the tools write, by its layout: {layout: path}."""
    folder = tmp_path_factory.mktemp("tables")
    subprocess.run([os.path.join(BIN, "polespec"), "--no-plot", "--out", str(folder), "--from", "1985-01-01",
                    "--to", "2005-06-30", "--sliding", "6,2", os.path.join(DATA, "2009a.eops")], check=True,
                   capture_output=True)
    out = {"polespec_" + name: folder / (name + ".txt")
           for name in ("spectrum", "peaks", "wobbles", "sliding_spectrum", "sliding_wobbles")}
    for layout, args in (("green", ["--green", "1,10,90", "prem-noocean"]), ("chandler", ["--chandler", "prem"]),
                         ("love_solver", ["--degrees", "1,2", "prem"])):
        out[layout] = folder / (layout + ".dat")
        out[layout].write_text(subprocess.run([os.path.join(BIN, "lovenum")] + args, check=True, capture_output=True,
                                              text=True).stdout)
    # lovenum --convolve's table as the main job writes it (it needs a grid and stations).
    import pathlib
    out["load_response"] = pathlib.Path(EXPECTED) / "loading_ocean.dat"
    return out


def test_the_tables_layouts_are_the_columns_the_tools_write(written_tables):
    # The layouts of the tables are the C++'s (python/src/layouts.cpp): a writer whose
    # columns drift from them fails here, where the header names the columns one by one.
    tables = {name for name, (_, fmt, _) in rs.layouts().items() if fmt.startswith("'#'")}
    assert tables == set(written_tables)
    for layout, path in written_tables.items():
        fields = [f[0] for f in rs.layouts()[layout][2]]
        lines = path.read_text().splitlines()
        data = [line for line in lines if line.strip() and not line.startswith("#")]
        head = [line for line in lines if line.startswith("# columns:")] or \
            [line for line in lines[:lines.index(data[0])] if line.startswith("#")][-1:]
        text = head[0].split(":", 1)[1] if head[0].startswith("# columns:") else head[0][1:]
        columns = [c.strip() for c in text.split(",")] if "," in text else text.split()
        if layout == "love_solver":
            got = rs.read(path)
            assert list(got.dtype.names) == [rs._tables.LOVE_COLUMNS[c][0] for c in columns]
            continue
        assert len(columns) == len(fields), layout
        if all(" " not in c for c in columns):
            assert all(c == f or c.startswith(f + "_") for c, f in zip(columns, fields)), (layout, columns)
        assert len(rs.read(path, layout=layout)) == len(data), layout
