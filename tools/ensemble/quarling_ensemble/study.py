"""Study files: which template deck, how many members, and the parameters.

A study is a TOML file (read with Python's own tomllib)::

    [study]
    name = "waterflood"
    template = "waterflood.tmpl"      # relative to the study file
    members = 64                      # or the rows of a table
    table = "members.csv"             # optional: one row per member
    sampling = "latin-hypercube"      # or "random"
    seed = 26

    [parameters]
    TITLE_TAG = "BASE"                                    # fixed value
    PERM_MULT = { distribution = "lognormal", median = 1.0, sigma = 0.3 }

    [derived]
    KX1 = "250.0 * PERM_MULT"          # arithmetic of earlier names

    [run]
    executable = "../../build/quarling"   # optional
    timeout = 600                         # seconds per member
    retries = 2

    [output]
    time_points = 100

Sampling is the standard library's `random` with one generator per parameter,
seeded from the study seed and the parameter's name, so a study always draws
the same values and adding a parameter does not change the others'.
"""

from __future__ import annotations

import ast
import csv
import math
import os
import random
import statistics
import tomllib
from dataclasses import dataclass, field

from .template import Template, TemplateError

# Names the collected tables use for their own columns.
RESERVED_NAMES = {"member", "status", "step", "days"}
# The placeholder of the member's own number (0001, 0002, ...), for a title card.
MEMBER = "MEMBER"

DISTRIBUTIONS = {
    "uniform": ({"low", "high"}, set()),
    "normal": ({"mean", "sd"}, {"low", "high"}),
    "lognormal": ({"sigma"}, {"mu", "median", "low", "high"}),
    "triangular": ({"low", "mode", "high"}, set()),
}
SAMPLINGS = ("random", "latin-hypercube")


class StudyError(Exception):
    """A study file that cannot be used; the message says where and why."""


@dataclass
class Study:
    path: str
    name: str
    template: Template
    template_path: str
    members: list[dict]  # one dict of values per member, in member order
    parameter_names: list[str]  # fixed, table and sampled names, in file order
    derived_names: list[str]
    varied: list[str]  # the numeric parameters that differ between members
    executable: str | None = None
    timeout: float | None = 600.0
    retries: int = 2
    time_points: int = 100
    sampling: str = "random"
    seed: int = 0
    warnings: list[str] = field(default_factory=list)

    @property
    def member_width(self) -> int:
        return max(4, len(str(len(self.members))))

    def member_name(self, number: int) -> str:
        return f"{number:0{self.member_width}d}"


# ---------------------------------------------------------------------------
# Distributions: each one is its inverse cumulative distribution function, so
# plain random draws and Latin hypercube strata map the same way.

def _number(spec: dict, key: str, where: str) -> float:
    v = spec[key]
    if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
        raise StudyError(f"{where}: {key} must be a number, not {v!r}")
    return float(v)


def make_quantile(spec: dict, where: str):
    """The inverse distribution function u -> value of one sampled parameter."""
    kind = spec["distribution"]
    if kind not in DISTRIBUTIONS:
        raise StudyError(f"{where}: unknown distribution {kind!r} (one of "
                         f"{', '.join(sorted(DISTRIBUTIONS))})")
    required, optional = DISTRIBUTIONS[kind]
    keys = set(spec) - {"distribution"}
    missing = required - keys
    extra = keys - required - optional
    if missing:
        raise StudyError(f"{where}: a {kind} distribution needs {', '.join(sorted(missing))}")
    if extra:
        raise StudyError(f"{where}: a {kind} distribution has no {', '.join(sorted(extra))}")
    g = {k: _number(spec, k, where) for k in keys}

    if kind == "uniform":
        lo, hi = g["low"], g["high"]
        if not lo <= hi:
            raise StudyError(f"{where}: low must not be above high")
        return lambda u: lo + u * (hi - lo)

    if kind == "triangular":
        a, c, b = g["low"], g["mode"], g["high"]
        if not (a <= c <= b and a < b):
            raise StudyError(f"{where}: needs low <= mode <= high and low < high")
        fc = (c - a) / (b - a)

        def tri(u):
            if u < fc:
                return a + math.sqrt(u * (b - a) * (c - a))
            return b - math.sqrt((1.0 - u) * (b - a) * (b - c))
        return tri

    if kind == "normal":
        if g["sd"] <= 0.0:
            raise StudyError(f"{where}: sd must be greater than 0")
        base = statistics.NormalDist(g["mean"], g["sd"])
        to_value = lambda z: z  # noqa: E731
        lo, hi = g.get("low"), g.get("high")
    else:  # lognormal: ln(value) is normal with mean mu (= ln median) and sd sigma
        if ("mu" in g) == ("median" in g):
            raise StudyError(f"{where}: a lognormal distribution needs mu or median (one of them)")
        if "median" in g and g["median"] <= 0.0:
            raise StudyError(f"{where}: median must be greater than 0")
        if g["sigma"] <= 0.0:
            raise StudyError(f"{where}: sigma must be greater than 0")
        mu = g["mu"] if "mu" in g else math.log(g["median"])
        base = statistics.NormalDist(mu, g["sigma"])
        to_value = math.exp
        lo, hi = g.get("low"), g.get("high")
        for bound in (lo, hi):
            if bound is not None and bound <= 0.0:
                raise StudyError(f"{where}: the bounds of a lognormal value must be above 0")
        lo = math.log(lo) if lo is not None else None
        hi = math.log(hi) if hi is not None else None
    # Optional truncation to [low, high]: the draw is spread over the part of
    # the distribution that lies between the bounds.
    flo = base.cdf(lo) if lo is not None else 0.0
    fhi = base.cdf(hi) if hi is not None else 1.0
    if not flo < fhi:
        raise StudyError(f"{where}: no probability lies between low and high")
    tiny = 1e-12

    def trunc(u):
        p = min(max(flo + u * (fhi - flo), tiny), 1.0 - tiny)
        return to_value(base.inv_cdf(p))
    return trunc


def draw_uniforms(name: str, n: int, seed: int, sampling: str) -> list[float]:
    """n numbers in [0, 1) for one parameter. A Latin hypercube puts exactly
    one of them in each of the n equal strata, in a random order."""
    rng = random.Random(f"{seed}:{name}")
    if sampling == "random":
        return [rng.random() for _ in range(n)]
    strata = list(range(n))
    rng.shuffle(strata)
    return [(k + rng.random()) / n for k in strata]


# ---------------------------------------------------------------------------
# Derived values: arithmetic of earlier names, without Python's eval.

_FUNCTIONS = {"exp": math.exp, "log": math.log, "log10": math.log10, "sqrt": math.sqrt,
              "min": min, "max": max, "abs": abs, "round": round}
_BINARY = {ast.Add: lambda a, b: a + b, ast.Sub: lambda a, b: a - b,
           ast.Mult: lambda a, b: a * b, ast.Div: lambda a, b: a / b,
           ast.Pow: lambda a, b: a ** b, ast.Mod: lambda a, b: a % b}


def parse_expression(text: str, where: str):
    try:
        tree = ast.parse(text, mode="eval")
    except SyntaxError as e:
        raise StudyError(f"{where}: not an expression: {text!r} ({e.msg})") from None
    names: set[str] = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Name):
            names.add(node.id)
        elif isinstance(node, ast.Call):
            if not isinstance(node.func, ast.Name) or node.func.id not in _FUNCTIONS or node.keywords:
                raise StudyError(f"{where}: only the functions {', '.join(_FUNCTIONS)} may be "
                                 f"called: {text!r}")
        elif not isinstance(node, (ast.Expression, ast.BinOp, ast.UnaryOp, ast.Constant,
                                   ast.Load, ast.USub, ast.UAdd, *_BINARY)):
            raise StudyError(f"{where}: only numbers, names, + - * / ** % and function calls "
                             f"may be used: {text!r}")
        if isinstance(node, ast.Constant) and not isinstance(node.value, (int, float)):
            raise StudyError(f"{where}: only numbers may be written in an expression: {text!r}")
    names -= set(_FUNCTIONS)
    return tree.body, names


def evaluate(node, values: dict):
    if isinstance(node, ast.Constant):
        return node.value
    if isinstance(node, ast.Name):
        return values[node.id]
    if isinstance(node, ast.UnaryOp):
        v = evaluate(node.operand, values)
        return -v if isinstance(node.op, ast.USub) else +v
    if isinstance(node, ast.BinOp):
        return _BINARY[type(node.op)](evaluate(node.left, values), evaluate(node.right, values))
    if isinstance(node, ast.Call):
        return _FUNCTIONS[node.func.id](*(evaluate(a, values) for a in node.args))
    raise ValueError("unexpected expression")


# ---------------------------------------------------------------------------

def _cell(text: str):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def read_table(path: str) -> tuple[list[str], list[dict]]:
    """A CSV file with a header row of parameter names and one row per member."""
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
    except OSError as e:
        raise StudyError(f"cannot read the member table {path}: {e.strerror}") from None
    rows = [r for r in rows if any(c.strip() for c in r)]
    if not rows:
        raise StudyError(f"{path}: the member table is empty")
    header = [h.strip() for h in rows[0]]
    for h in header:
        if not h.isidentifier():
            raise StudyError(f"{path}: column {h!r} is not a parameter name (letters, digits, _)")
    if len(set(header)) != len(header):
        raise StudyError(f"{path}: a column name appears twice")
    members = []
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != len(header) or any(not c.strip() for c in row):
            raise StudyError(f"{path}, line {number}: {len(header)} values expected, "
                             "none of them empty")
        members.append({h: _cell(c.strip()) for h, c in zip(header, row)})
    if not members:
        raise StudyError(f"{path}: the member table has a header but no members")
    return header, members


def _keys(table: dict, allowed: set, where: str) -> None:
    extra = set(table) - allowed
    if extra:
        raise StudyError(f"{where}: unknown key(s) {', '.join(sorted(extra))} "
                         f"(known: {', '.join(sorted(allowed))})")


def load_study(path: str) -> Study:
    try:
        with open(path, "rb") as f:
            doc = tomllib.load(f)
    except OSError as e:
        raise StudyError(f"cannot read the study file {path}: {e.strerror}") from None
    except tomllib.TOMLDecodeError as e:
        raise StudyError(f"{path}: {e}") from None
    here = os.path.dirname(os.path.abspath(path))
    _keys(doc, {"study", "parameters", "derived", "run", "output"}, path)
    head = doc.get("study", {})
    _keys(head, {"name", "template", "members", "table", "sampling", "seed"}, f"{path} [study]")
    if "template" not in head:
        raise StudyError(f"{path} [study]: template (the template deck) is missing")
    template_path = os.path.join(here, head["template"])
    try:
        with open(template_path, encoding="utf-8") as f:
            template_text = f.read()
    except OSError as e:
        raise StudyError(f"cannot read the template deck {template_path}: {e.strerror}") from None
    try:
        template = Template(template_text, os.path.basename(template_path))
    except TemplateError as e:
        raise StudyError(str(e)) from None

    sampling = head.get("sampling", "random")
    if sampling not in SAMPLINGS:
        raise StudyError(f"{path} [study]: sampling is one of {', '.join(SAMPLINGS)}")
    seed = head.get("seed", 0)
    if not isinstance(seed, int) or isinstance(seed, bool):
        raise StudyError(f"{path} [study]: seed must be a whole number")

    table_names: list[str] = []
    members: list[dict] | None = None
    if "table" in head:
        table_names, members = read_table(os.path.join(here, head["table"]))
    count = head.get("members")
    if count is not None:
        if not isinstance(count, int) or isinstance(count, bool) or count < 1:
            raise StudyError(f"{path} [study]: members must be a whole number of at least 1")
        if members is not None and count != len(members):
            raise StudyError(f"{path} [study]: members = {count}, but the table has "
                             f"{len(members)} rows")
    elif members is None:
        raise StudyError(f"{path} [study]: give members (how many) or a table of members")
    n = len(members) if members is not None else count
    if members is None:
        members = [{} for _ in range(n)]

    names: list[str] = list(table_names)
    sampled: list[str] = []
    for name, spec in doc.get("parameters", {}).items():
        where = f"{path} [parameters] {name}"
        if not name.isidentifier():
            raise StudyError(f"{where}: a parameter name is letters, digits and _")
        if name in names:
            raise StudyError(f"{where}: also a column of the member table")
        names.append(name)
        if isinstance(spec, dict) and "distribution" in spec:
            quantile = make_quantile(spec, where)
            for m, u in zip(members, draw_uniforms(name, n, seed, sampling)):
                m[name] = quantile(u)
            sampled.append(name)
            continue
        if isinstance(spec, dict):
            _keys(spec, {"value"}, where)
            if "value" not in spec:
                raise StudyError(f"{where}: give a value or a distribution")
            spec = spec["value"]
        if not isinstance(spec, (int, float, str)) or isinstance(spec, bool):
            raise StudyError(f"{where}: a fixed value is a number or a text, not {spec!r}")
        for m in members:
            m[name] = spec

    derived: list[str] = []
    for name, text in doc.get("derived", {}).items():
        where = f"{path} [derived] {name}"
        if not name.isidentifier():
            raise StudyError(f"{where}: a name is letters, digits and _")
        if name in names or name in derived:
            raise StudyError(f"{where}: the name is already a parameter")
        if not isinstance(text, str):
            raise StudyError(f"{where}: an expression is written as a text, e.g. \"2.0 * X\"")
        node, used = parse_expression(text, where)
        unknown = used - set(names) - set(derived)
        if unknown:
            raise StudyError(f"{where}: {', '.join(sorted(unknown))} is not a parameter or an "
                             "earlier derived name")
        for number, m in enumerate(members, start=1):
            try:
                m[name] = evaluate(node, m)
            except (ArithmeticError, ValueError, TypeError) as e:
                raise StudyError(f"{where}: member {number}: {text} cannot be computed ({e})") \
                    from None
        derived.append(name)

    for name in names + derived:
        if name in RESERVED_NAMES or name == MEMBER:
            raise StudyError(f"{path}: {name!r} is the name of a column of the collected "
                             "results or a name of the tool itself; give the parameter another name")

    width = max(4, len(str(n)))
    for number, m in enumerate(members, start=1):
        m[MEMBER] = f"{number:0{width}d}"
    try:
        template.check_names(set(names) | set(derived) | {MEMBER})
    except TemplateError as e:
        raise StudyError(str(e)) from None

    run = doc.get("run", {})
    _keys(run, {"executable", "timeout", "retries"}, f"{path} [run]")
    executable = run.get("executable")
    if executable is not None:
        executable = os.path.join(here, executable)
    timeout = run.get("timeout", 600.0)
    if timeout is not None and (not isinstance(timeout, (int, float)) or timeout <= 0):
        raise StudyError(f"{path} [run]: timeout is a number of seconds greater than 0")
    retries = run.get("retries", 2)
    if not isinstance(retries, int) or retries < 0:
        raise StudyError(f"{path} [run]: retries is a whole number of at least 0")
    output = doc.get("output", {})
    _keys(output, {"time_points"}, f"{path} [output]")
    time_points = output.get("time_points", 100)
    if not isinstance(time_points, int) or time_points < 2:
        raise StudyError(f"{path} [output]: time_points is a whole number of at least 2")

    varied = []
    for name in names:
        values = [m[name] for m in members]
        numeric = all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values)
        if numeric and len(set(values)) > 1:
            varied.append(name)

    warnings = []
    used_by_derived = set()
    for text in doc.get("derived", {}).values():
        used_by_derived |= parse_expression(text, "")[1]
    for name in names + derived:
        if name not in template.names and name not in used_by_derived:
            warnings.append(f"{path}: {name} is not used by the template")

    return Study(path=os.path.abspath(path), name=head.get("name", os.path.basename(path)),
                 template=template, template_path=template_path, members=members,
                 parameter_names=names, derived_names=derived, varied=varied,
                 executable=executable, timeout=float(timeout) if timeout else None,
                 retries=retries, time_points=time_points, sampling=sampling, seed=seed,
                 warnings=warnings)


def render_all(study: Study) -> list[str]:
    """Every member's deck; refuses the study (TemplateError naming member,
    placeholder and deck line) when any value does not fit."""
    decks, problems = [], []
    for number, values in enumerate(study.members, start=1):
        deck, p = study.template.render(values, study.member_name(number))
        decks.append(deck)
        problems += p
    if problems:
        shown = problems[:20]
        more = len(problems) - len(shown)
        raise TemplateError("\n".join(shown) + (f"\n... and {more} more" if more else ""))
    return decks
