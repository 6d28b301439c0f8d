"""Ensemble statistics: values of every member on one time axis, their mean
and percentiles, and each parameter's effect on a final value (tornado)."""

from __future__ import annotations

import math

# How a history column is read between the ends of the steps:
# "rate": a step's rate holds over the whole step (t(i-1), t(i)];
# "cumulative": linear in time within a step (the rate is constant), from 0 at day 0;
# "level": linear between the ends of the steps, the first value before the first end.
RATE, CUMULATIVE, LEVEL = "rate", "cumulative", "level"


def _between(times, values, i, t, how):
    """The value at t, where times[i] is the first end of a step at or after t."""
    if times[i] == t or how == RATE:
        return values[i]
    if i == 0:
        if how == CUMULATIVE and times[0] > 0.0:
            return values[0] * t / times[0]
        return values[0]
    t0, t1 = times[i - 1], times[i]
    if t1 == t0:
        return values[i]
    return values[i - 1] + (values[i] - values[i - 1]) * (t - t0) / (t1 - t0)


def value_at(times: list[float], values: list[float], t: float, how: str) -> float | None:
    """The value of one member's series at time t; None after its last step."""
    return resample(times, values, [t], how)[0]


def resample(times: list[float], values: list[float], axis: list[float],
             how: str) -> list[float | None]:
    """value_at for every time of an increasing axis, in one pass."""
    out: list[float | None] = []
    if not times:
        return [None] * len(axis)
    i, n = 0, len(times)
    limit = times[-1] + 1e-9 * max(1.0, abs(times[-1]))
    for t in axis:
        if t > limit:
            out.extend([None] * (len(axis) - len(out)))
            break
        while i < n - 1 and times[i] < t:
            i += 1
        out.append(values[i] if how == RATE else _between(times, values, i, t, how))
    return out


def quantile(sorted_values: list[float], p: float) -> float:
    """The p-quantile, linear between order statistics ((n-1)p-th value)."""
    n = len(sorted_values)
    h = (n - 1) * p
    lo = math.floor(h)
    if lo >= n - 1:
        return sorted_values[-1]
    return sorted_values[lo] + (h - lo) * (sorted_values[lo + 1] - sorted_values[lo])


def summarize(values: list[float]) -> dict:
    """Mean, P10, P50, P90 in the reservoir engineers' sense: Pxx is the value
    exceeded by xx percent of the members, so P90 <= P50 <= P10."""
    xs = sorted(values)
    return {"mean": math.fsum(xs) / len(xs), "P10": quantile(xs, 0.9),
            "P50": quantile(xs, 0.5), "P90": quantile(xs, 0.1)}


def time_axis(end: float, points: int) -> list[float]:
    """points equal steps from end/points to end."""
    return [end if k == points else end * k / points for k in range(1, points + 1)]


def _solve(a: list[list[float]], b: list[float]) -> list[float] | None:
    """Gaussian elimination with partial pivoting; None when singular."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    scale = max((abs(x) for row in a for x in row), default=0.0) or 1.0
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        if abs(m[p][c]) <= 1e-10 * scale:
            return None
        m[c], m[p] = m[p], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (m[r][n] - sum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def slopes(xs: dict[str, list[float]], y: list[float]) -> dict[str, float]:
    """Least-squares slopes of y on all the parameters together; where the
    parameters cannot be told apart (too few members, or one parameter a
    combination of others), each parameter's slope on its own."""
    names = [k for k, v in xs.items() if len(set(v)) > 1]
    n = len(y)
    if not names or n < 2:
        return {}
    ybar = math.fsum(y) / n
    means = {k: math.fsum(xs[k]) / n for k in names}
    cols = [[x - means[k] for x in xs[k]] for k in names]
    dy = [v - ybar for v in y]
    result = None
    if n > len(names) + 1:
        a = [[math.fsum(ci[r] * cj[r] for r in range(n)) for cj in cols] for ci in cols]
        b = [math.fsum(c[r] * dy[r] for r in range(n)) for c in cols]
        result = _solve(a, b)
    if result is None:
        result = [math.fsum(c[r] * dy[r] for r in range(n)) / math.fsum(v * v for v in c)
                  for c in cols]
    return dict(zip(names, result))


def tornado(xs: dict[str, list[float]], y: list[float]) -> tuple[float, list[dict]]:
    """Each parameter's swing of y: y at the mean of everything, moved by the
    parameter's slope from its mean to its 10th and 90th percentile values.
    Returns (base, bars) with the bars largest swing first."""
    if not y:
        return 0.0, []
    base = math.fsum(y) / len(y)
    bars = []
    for name, b in slopes(xs, y).items():
        values = sorted(xs[name])
        mean = math.fsum(values) / len(values)
        low_x, high_x = quantile(values, 0.1), quantile(values, 0.9)
        bars.append({"parameter": name, "low_value": low_x, "high_value": high_x,
                     "at_low": base + b * (low_x - mean), "at_high": base + b * (high_x - mean),
                     "slope": b})
    bars.sort(key=lambda r: -abs(r["at_high"] - r["at_low"]))
    return base, bars
