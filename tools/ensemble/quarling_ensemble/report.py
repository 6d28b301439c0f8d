"""ensemble.html: one self-contained page of inline SVG (no scripts, nothing
fetched) with a fan chart per field quantity and a tornado chart of each
parameter's effect on the final FOPT. The plots follow the look of the
program's own plots.html: same page size, margins, ticks, fonts and colours."""

from __future__ import annotations

import html
import math

WIDTH, HEIGHT = 760.0, 400.0
MARGIN_LEFT, MARGIN_RIGHT, MARGIN_TOP, MARGIN_BOTTOM = 86.0, 28.0, 66.0, 56.0
TICK = 5.0
CHAR_WIDTH = 7.0  # approximate width of a 12 px character
COLOURS = {"FOPT": "#2e7d32", "FOPR": "#2e7d32", "FWCT": "#1565c0", "FGOR": "#c62828",
           "FPR": "#212121"}
LOW_COLOUR, HIGH_COLOUR = "#90caf9", "#1565c0"


def esc(text) -> str:
    return html.escape(str(text), quote=True).replace("&#x27;", "&#39;")


def num(v: float) -> str:
    return f"{v:.2f}"


class Ticks:
    def __init__(self, lo, hi, step, values, decimals):
        self.lo, self.hi, self.step, self.values, self.decimals = lo, hi, step, values, decimals


def nice_ticks(lo: float, hi: float, include_zero: bool, extend: bool = True,
               target: int = 5) -> Ticks:
    """Tick values at 1, 2, 2.5 or 5 times a power of ten."""
    if not (math.isfinite(lo) and math.isfinite(hi)):
        lo = hi = 0.0
    if lo > hi:
        lo, hi = hi, lo
    if include_zero:
        lo, hi = min(lo, 0.0), max(hi, 0.0)
    if hi == lo:
        half = 0.5 if lo == 0.0 else abs(lo) * 0.05
        lo, hi = (0.0 if lo == 0.0 and include_zero else lo - half,
                  1.0 if hi == 0.0 and include_zero else hi + half)
    raw = (hi - lo) / max(target, 1)
    magnitude = 10.0 ** math.floor(math.log10(raw))
    f = raw / magnitude
    step = (1.0 if f <= 1.0 else 2.0 if f <= 2.0 else 2.5 if f <= 2.5 else
            5.0 if f <= 5.0 else 10.0) * magnitude
    eps = 1e-9
    first = math.floor(lo / step + eps) if extend else math.ceil(lo / step - eps)
    last = math.ceil(hi / step - eps) if extend else math.floor(hi / step + eps)
    t_lo = first * step if extend else lo
    t_hi = last * step if extend else hi
    values = []
    for n in range(round(last - first) + 1):
        v = (first + n) * step
        values.append(0.0 if abs(v) < step * 1e-9 else v)
    decimals = max(0, -math.floor(math.log10(step) + eps))
    scaled = step * 10.0 ** decimals
    if abs(scaled - round(scaled)) > 1e-6:
        decimals += 1
    return Ticks(t_lo, t_hi, step, values, decimals)


def tick_label(v: float, decimals: int) -> str:
    s = f"{v:.{decimals}f}"
    if s.startswith("-") and not s.strip("-0."):
        s = s[1:]
    return s


def line(cls, x1, y1, x2, y2, stroke, width=1.0, extra=""):
    return (f'<line class="{cls}" x1="{num(x1)}" y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}" '
            f'stroke="{stroke}" stroke-width="{num(width)}"{extra}/>\n')


def text(cls, x, y, anchor, content, extra=""):
    return (f'<text class="{cls}" x="{num(x)}" y="{num(y)}" text-anchor="{anchor}"{extra}>'
            f'{esc(content)}</text>\n')


def svg_open(ident: str, title: str, height: float = HEIGHT) -> str:
    out = (f'<svg class="plot" id="{esc(ident)}" width="{num(WIDTH)}" height="{num(height)}" '
           f'viewBox="0 0 {num(WIDTH)} {num(height)}" role="img" '
           f'aria-labelledby="{esc(ident)}-title" font-family="sans-serif" font-size="12">\n')
    out += f'<title id="{esc(ident)}-title">{esc(title)}</title>\n'
    out += f'<rect x="0" y="0" width="{num(WIDTH)}" height="{num(height)}" fill="#ffffff"/>\n'
    out += text("plot-title", WIDTH / 2.0, 22.0, "middle", title,
                ' font-size="16" font-weight="bold"')
    return out


def legend(entries, x: float) -> str:
    """entries: (kind, colour, label) with kind 'swatch', 'band', 'line' or
    'dashed'."""
    out = ""
    for kind, colour, label in entries:
        if kind == "swatch":
            out += (f'<rect class="legend-swatch" x="{num(x)}" y="36.00" width="24.00" '
                    f'height="12.00" fill="{colour}" stroke="none"/>\n')
        elif kind == "band":
            out += (f'<rect class="legend-band" x="{num(x)}" y="36.00" width="24.00" '
                    f'height="12.00" fill="{colour}" fill-opacity="0.25" stroke="none"/>\n')
        else:
            dash = ' stroke-dasharray="6 4"' if kind == "dashed" else ""
            out += line("legend-line", x, 42.0, x + 24.0, 42.0, colour, 2.5, dash)
        out += text("legend-label", x + 30.0, 46.0, "start", label)
        x += 30.0 + CHAR_WIDTH * len(label) + 22.0
    return out


def fan_chart(ident: str, quantity: str, title: str, unit: str, fan) -> str:
    """fan: (days, members, {mean, P10, P50, P90}) per time of the common axis."""
    colour = COLOURS.get(quantity, "#212121")
    full_title = f"{quantity}: {title}" + (f" ({unit})" if unit else "")
    ml, pw = MARGIN_LEFT, WIDTH - MARGIN_LEFT - MARGIN_RIGHT
    top, ph = MARGIN_TOP, HEIGHT - MARGIN_TOP - MARGIN_BOTTOM
    bottom, right = top + ph, ml + pw
    times = [t for t, _, _ in fan]
    values = [s[k] for _, _, s in fan for k in ("mean", "P10", "P50", "P90")]
    tx = nice_ticks(0.0, max(times), True, extend=False)
    ty = nice_ticks(min(values), max(values), include_zero=quantity != "FPR")

    def X(t):
        return ml + (t - tx.lo) / (tx.hi - tx.lo) * pw

    def Y(v):
        return bottom - (v - ty.lo) / (ty.hi - ty.lo) * ph

    out = svg_open(ident, full_title)
    out += legend([("band", colour, "P90 to P10"), ("line", colour, "P50"),
                   ("dashed", colour, "mean")], ml)
    for v in ty.values:
        out += line("grid", ml, Y(v), right, Y(v), "#e4e4e4")
    for t in tx.values:
        out += line("grid", X(t), top, X(t), bottom, "#e4e4e4")
    if ty.lo < 0.0 < ty.hi:
        out += line("zero-line", ml, Y(0.0), right, Y(0.0), "#9e9e9e")
    out += line("axis", ml, bottom, right, bottom, "#000000")
    out += line("axis", ml, top, ml, bottom, "#000000")
    for t in tx.values:
        out += line("tick", X(t), bottom, X(t), bottom + TICK, "#000000")
        out += text("tick-label", X(t), bottom + TICK + 14.0, "middle", tick_label(t, tx.decimals))
    for v in ty.values:
        out += line("tick", ml - TICK, Y(v), ml, Y(v), "#000000")
        out += text("tick-label", ml - TICK - 3.0, Y(v) + 4.0, "end", tick_label(v, ty.decimals))
    out += text("axis-title", ml + pw / 2.0, HEIGHT - 12.0, "middle", "Time (days)")
    mid = top + ph / 2.0
    out += text("axis-title", 18.0, mid, "middle", f"{quantity}" + (f" ({unit})" if unit else ""),
                f' transform="rotate(-90 18.00 {num(mid)})"')
    upper = " ".join(f"{num(X(t))},{num(Y(s['P10']))}" for t, _, s in fan)
    lower = " ".join(f"{num(X(t))},{num(Y(s['P90']))}" for t, _, s in reversed(fan))
    out += (f'<polygon class="band" points="{upper} {lower}" fill="{colour}" '
            f'fill-opacity="0.25" stroke="none"/>\n')
    for key, dash in (("P50", ""), ("mean", ' stroke-dasharray="6 4"')):
        points = " ".join(f"{num(X(t))},{num(Y(s[key]))}" for t, _, s in fan)
        out += (f'<polyline class="series" data-label="{key}" points="{points}" fill="none" '
                f'stroke="{colour}" stroke-width="2.00" stroke-linejoin="round"{dash}/>\n')
    out += "</svg>\n"
    return out


def short(v: float) -> str:
    return format(v, ".4g")


def tornado_chart(ident: str, base: float, bars, unit: str) -> str:
    row = 34.0
    height = MARGIN_TOP + row * len(bars) + MARGIN_BOTTOM
    names = [b["parameter"] for b in bars]
    ml = max(MARGIN_LEFT, CHAR_WIDTH * max(len(n) for n in names) + 24.0)
    mr = 70.0
    pw = WIDTH - ml - mr
    top, bottom = MARGIN_TOP, height - MARGIN_BOTTOM
    ends = [base] + [b["at_low"] for b in bars] + [b["at_high"] for b in bars]
    tx = nice_ticks(min(ends), max(ends), include_zero=False)

    def X(v):
        return ml + (v - tx.lo) / (tx.hi - tx.lo) * pw

    title = "Effect of each parameter on the final FOPT" + (f" ({unit})" if unit else "")
    out = svg_open(ident, title, height)
    out += legend([("swatch", LOW_COLOUR, "parameter at its 10th percentile"),
                   ("swatch", HIGH_COLOUR, "at its 90th percentile")], ml)
    for t in tx.values:
        out += line("grid", X(t), top, X(t), bottom, "#e4e4e4")
    out += line("axis", ml, bottom, ml + pw, bottom, "#000000")
    for t in tx.values:
        out += line("tick", X(t), bottom, X(t), bottom + TICK, "#000000")
        out += text("tick-label", X(t), bottom + TICK + 14.0, "middle", tick_label(t, tx.decimals))
    out += text("axis-title", ml + pw / 2.0, height - 12.0, "middle",
                "Final FOPT" + (f" ({unit})" if unit else ""))
    for k, b in enumerate(bars):
        y = top + row * k + 6.0
        h = row - 12.0
        out += text("bar-label", ml - 8.0, y + h / 2.0 + 4.0, "end", b["parameter"])
        for end, colour, value in ((b["at_low"], LOW_COLOUR, b["low_value"]),
                                   (b["at_high"], HIGH_COLOUR, b["high_value"])):
            x0, x1 = sorted((X(base), X(end)))
            out += (f'<rect class="bar" data-parameter="{esc(b["parameter"])}" x="{num(x0)}" '
                    f'y="{num(y)}" width="{num(max(x1 - x0, 0.5))}" height="{num(h)}" '
                    f'fill="{colour}"/>\n')
            right_side = end >= base
            out += text("bar-value", (x1 + 4.0) if right_side else (x0 - 4.0), y + h / 2.0 + 4.0,
                        "start" if right_side else "end", short(value))
    out += line("base-line", X(base), top, X(base), bottom, "#000000", 1.5)
    out += text("base-label", X(base), top - 6.0, "middle", f"mean {short(base)}")
    out += "</svg>\n"
    return out


def render_page(study, fans: dict, tornado, count: int, failed) -> str:
    base, bars, unit = tornado
    heading = f"Ensemble {study.name}"
    ok = count - len(failed)
    out = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           f"<title>{esc(heading)}</title>\n<style>\n"
           "body { font-family: sans-serif; margin: 24px; color: #212121; }\n"
           "h1 { font-size: 20px; } h2 { font-size: 17px; margin-top: 28px; }\n"
           "figure { margin: 0 0 20px 0; }\nsvg.plot { border: 1px solid #d0d0d0; }\n"
           "table { border-collapse: collapse; } td, th { border: 1px solid #d0d0d0; "
           "padding: 3px 8px; text-align: left; }\n</style>\n</head>\n<body>\n"
           f"<h1>{esc(heading)}</h1>\n")
    out += (f"<p>{count} members: {ok} ended normally, {len(failed)} failed. The statistics "
            "are over the members that ended normally and whose history reaches the time; "
            "P10 is the value exceeded by 10 percent of them, P90 the value exceeded by 90 "
            "percent.</p>\n")
    out += "<h2>Field quantities</h2>\n"
    number = 0
    drawn = False
    for quantity, (title, qunit, fan) in fans.items():
        if not fan:
            continue
        number += 1
        drawn = True
        out += "<figure>\n" + fan_chart(f"fan-{number}", quantity, title, qunit, fan) \
            + "</figure>\n"
    if not drawn:
        out += "<p class=\"empty\">No member ended normally: nothing to plot.</p>\n"
    out += "<h2>Sensitivity of the final FOPT</h2>\n"
    if bars:
        out += ("<p>Each bar is the final FOPT the members' linear fit gives when one "
                "parameter moves from its mean to its 10th or its 90th percentile value and "
                "the others stay at their means.</p>\n")
        out += "<figure>\n" + tornado_chart("tornado", base, bars, unit) + "</figure>\n"
        out += ("<table class=\"tornado\">\n<tr><th>parameter</th><th>10th percentile</th>"
                "<th>final FOPT</th><th>90th percentile</th><th>final FOPT</th></tr>\n")
        for b in bars:
            out += (f"<tr><td>{esc(b['parameter'])}</td><td>{short(b['low_value'])}</td>"
                    f"<td>{short(b['at_low'])}</td><td>{short(b['high_value'])}</td>"
                    f"<td>{short(b['at_high'])}</td></tr>\n")
        out += "</table>\n"
    else:
        out += "<p class=\"empty\">No parameter varies between members that ended normally.</p>\n"
    if failed:
        out += "<h2>Failed members</h2>\n<table class=\"failed\">\n<tr><th>member</th>" \
               "<th>message</th></tr>\n"
        for name, message in failed:
            out += f"<tr><td>{esc(name)}</td><td>{esc(message)}</td></tr>\n"
        out += "</table>\n"
    out += "</body>\n</html>\n"
    return out
