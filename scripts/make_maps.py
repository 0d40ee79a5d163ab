#!/usr/bin/env python3
"""Writes the six stored battle maps into data/maps/ (run from the top of
the checkout; the output is committed, and the build embeds it).

Each map is laid out from a short description: the zone, where the two
teams and the free-for-all start, the open ground to keep, the city blocks
round it, and how many obstacles of each kind with how many corners in all.
Buildings are stepped footprints (rectangles with set-backs, recesses and
cut corners) on a 0.25 m grid; blocks at the border run on to the edge of
the square and are cut off there. Deterministic: the same script writes the
same bytes."""

import json
import math
import random
import sys

GRID = 0.25


def snap(v):
    return round(v / GRID) * GRID


def mid_cell(v):
    return math.floor(v / GRID) * GRID + GRID / 2


def rect_outline(x0, y0, x1, y1, corners, edges_on_border):
    """A counter-clockwise stepped outline of the rectangle with exactly
    `corners` corners (at least 4, or 3 for a triangle). Sides on the
    border (0 bottom, 1 right, 2 top, 3 left) stay straight, and so do the
    corners at their ends."""
    if corners == 3:
        return [[x0, y0], [x1, y0], [snap((x0 + x1) / 2), y1]]
    extra = corners - 4
    free_corner = [not (edges_on_border[(k + 3) % 4] or edges_on_border[k]) for k in range(4)]
    # corner k lies between side k-1 and side k: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left
    corner_kind = [None] * 4
    if extra % 2 == 1:
        k = free_corner.index(True)
        corner_kind[k] = "chamfer"
        extra -= 1
    for k in range(4):
        if extra >= 2 and free_corner[k] and corner_kind[k] is None and extra % 4 == 2:
            corner_kind[k] = "step"
            extra -= 2
    free_sides = [k for k in range(4) if not edges_on_border[k]]
    dents = [0] * 4
    i = 0
    while extra >= 4:
        dents[free_sides[i % len(free_sides)]] += 1
        extra -= 4
        i += 1
    while extra >= 2:  # steps on corners still plain
        k = next(k for k in range(4) if free_corner[k] and corner_kind[k] is None)
        corner_kind[k] = "step"
        extra -= 2
    assert extra == 0

    pts = []
    c = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    inward = [(1, 1), (-1, 1), (-1, -1), (1, -1)]
    along = [(1, 0), (0, 1), (-1, 0), (0, -1)]  # direction of side k
    for k in range(4):
        cx, cy = c[k]
        ix, iy = inward[k]
        prev = along[(k + 3) % 4]
        nxt = along[k]
        if corner_kind[k] == "chamfer":
            pts.append([cx - prev[0] * 1.0, cy - prev[1] * 1.0])
            pts.append([cx + nxt[0] * 1.0, cy + nxt[1] * 1.0])
        elif corner_kind[k] == "step":
            a = [cx - prev[0] * 1.0, cy - prev[1] * 1.0]
            b = [cx + ix * 1.0, cy + iy * 1.0]
            d = [cx + nxt[0] * 1.0, cy + nxt[1] * 1.0]
            pts += [a, b, d]
        else:
            pts.append([cx, cy])
        # dents along side k, from corner k to corner k+1
        n = dents[k]
        if n:
            ex, ey = c[(k + 1) % 4]
            length = abs(ex - cx) + abs(ey - cy)
            usable = length - 4.0
            pitch = usable / n
            assert pitch >= 1.5, (length, n)
            nx, ny = inward[k][0] if nxt[0] == 0 else 0, inward[k][1] if nxt[1] == 0 else 0
            for j in range(n):
                s = snap(2.0 + pitch * j + (pitch - 1.0) / 2)
                p0 = [cx + nxt[0] * s, cy + nxt[1] * s]
                p1 = [p0[0] + nx * 0.75, p0[1] + ny * 0.75]
                p2 = [p1[0] + nxt[0] * 1.0, p1[1] + nxt[1] * 1.0]
                p3 = [p0[0] + nxt[0] * 1.0, p0[1] + nxt[1] * 1.0]
                pts += [p0, p1, p2, p3]
    assert len(pts) == corners, (len(pts), corners)
    return pts


def ngon(cx, cy, r, n, turn=0.0):
    pts = []
    for k in range(n):
        a = turn + 2 * math.pi * k / n
        pts.append([snap(cx + r * math.cos(a)), snap(cy + r * math.sin(a))])
    return pts


def check_outline(pts):
    n = len(pts)
    assert n >= 3
    for i in range(n):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % n]
        cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
        assert cross != 0, ("collinear", a, b, c)
    area = sum(pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1] for i in range(n))
    assert area > 0


def boxes_overlap(a, b, gap):
    return not (a[2] + gap <= b[0] or b[2] + gap <= a[0] or a[3] + gap <= b[1] or b[3] + gap <= a[1])


def box_hits_disc(box, cx, cy, r):
    dx = max(box[0] - cx, 0, cx - box[2])
    dy = max(box[1] - cy, 0, cy - box[3])
    return dx * dx + dy * dy < r * r


def spread(total, count, low, high, rng):
    """count numbers from low to high summing to total, varied."""
    assert low * count <= total <= high * count, (total, count)
    out = [low] * count
    left = total - low * count
    while left:
        i = rng.randrange(count)
        step = min(left, high - out[i], rng.randint(1, 6))
        out[i] += step
        left -= step
    return out


# The lane ahead of a spawn: a vehicle driving straight off has this much
# room, as wide as the widest vehicle allowed with a metre to spare on each
# side, before it meets an obstacle or the edge. Checked a little wider and
# longer here than the game's tests check it, so the rounding of a facing
# never closes a lane.
LANE_LENGTH, LANE_HALF_WIDTH = 30.0, 4.0
LANE_CHECKED = (LANE_LENGTH + 1.0, LANE_HALF_WIDTH + 0.5)


def inside(pt, poly):
    x, y = pt
    c = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c


def lane_open(obstacles, h, x, y, facing):
    length, half = LANE_CHECKED
    c, s = math.cos(facing), math.sin(facing)
    boxes = []
    for o in obstacles:
        xs = [p[0] for p in o["outline"]]
        ys = [p[1] for p in o["outline"]]
        boxes.append((min(xs), min(ys), max(xs), max(ys), o["outline"]))
    for i in range(int(length / 0.5) + 1):
        f = i * 0.5
        for j in range(int(2 * half / 0.5) + 1):
            q = -half + j * 0.5
            px, py = x + c * f - s * q, y + s * f + c * q
            if abs(px) >= h - 1 or abs(py) >= h - 1:
                return False
            for b in boxes:
                if b[0] <= px <= b[2] and b[1] <= py <= b[3] and inside((px, py), b[4]):
                    return False
    return True


def open_facing(obstacles, h, spawn):
    """The spawn turned by the fewest whole degrees from its facing (to the
    left first) until the lane ahead of it is open."""
    for k in range(0, 181):
        for sign in (1, -1):
            facing = round(spawn["facing"] + sign * math.radians(k), 4)
            if lane_open(obstacles, h, spawn["x"], spawn["y"], facing):
                return dict(spawn, facing=facing)
    raise AssertionError(("no open lane", spawn))


def make(m):
    rng = random.Random(m["seed"])
    h = m["half_size"]
    zx, zy, zr = m["objective"]
    team0 = [(mid_cell(x), mid_cell(y)) for x, y in m["team0"]]
    team1 = [(mid_cell(x), mid_cell(y)) for x, y in m["team1"]]
    ffa = [(mid_cell(x), mid_cell(y)) for x, y in m["ffa"]]
    facing = lambda p: math.atan2(zy - p[1], zx - p[0])
    spawns0 = [{"x": p[0], "y": p[1], "facing": round(m.get("face0", facing(p)), 4)} for p in team0]
    spawns1 = [{"x": p[0], "y": p[1], "facing": round(m.get("face1", facing(p)), 4)} for p in team1]
    ffa_spawns = [{"x": p[0], "y": p[1], "facing": round(facing(p), 4)} for p in ffa]

    clear = [(zx, zy, zr + 14)] + [(p[0], p[1], 16) for p in team0 + team1 + ffa] + m.get("open", [])
    taken = []

    def free(box, gap=6.0):
        return all(not box_hits_disc(box, *d) for d in clear) and all(not boxes_overlap(box, t, gap) for t in taken)

    # Fixed features first: water, monuments and walls as the map gives them.
    obstacles = []
    corners_fixed = 0
    for f in m["features"]:
        kind, shape = f["kind"], f["shape"]
        if shape[0] == "rect":
            x0, y0, x1, y1 = map(snap, shape[1:5])
            border = [y0 <= -h, x1 >= h, y1 >= h, x0 <= -h]
            pts = rect_outline(x0, y0, x1, y1, f["corners"], border)
            box = (x0, y0, x1, y1)
        else:
            _, cx, cy, r, turn = shape
            pts = ngon(cx, cy, r, f["corners"], turn)
            box = (cx - r, cy - r, cx + r, cy + r)
        check_outline(pts)
        taken.append(box)
        obstacles.append({"kind": kind, "material": "water" if kind == "water" else "concrete", "outline": pts})
        corners_fixed += len(pts)

    # Buildings on a street grid; blocks at the border run to the edge.
    count = m["buildings"]
    cells = []
    pitch, street = m["block"], m["street"]
    n = int((2 * h) // pitch)
    off = -h + (2 * h - n * pitch) / 2
    for i in range(n):
        for j in range(n):
            x0 = off + i * pitch + street / 2
            y0 = off + j * pitch + street / 2
            x1 = x0 + pitch - street
            y1 = y0 + pitch - street
            if i == 0:
                x0 = -h
            if j == 0:
                y0 = -h
            if i == n - 1:
                x1 = h
            if j == n - 1:
                y1 = h
            cells.append(tuple(map(snap, (x0, y0, x1, y1))))
    rng.shuffle(cells)
    # Prefer blocks near the zone, so the fighting is among buildings.
    cells.sort(key=lambda b: (math.hypot((b[0] + b[2]) / 2 - zx, (b[1] + b[3]) / 2 - zy) // 60))
    chosen = []
    for b in cells:
        if len(chosen) == count:
            break
        if free(b, 4.0):
            chosen.append(b)
            taken.append(b)
    assert len(chosen) == count, (m["name"], len(chosen), count)

    # Walls: straight lengths in the open, 1.5 m thick.
    walls = []
    tries = 0
    while len(walls) < m["walls"]:
        tries += 1
        assert tries < 100000, m["name"]
        length = rng.choice([12, 16, 20, 24])
        x = snap(rng.uniform(-h + 10, h - 10 - length))
        y = snap(rng.uniform(-h + 10, h - 10))
        box = (x, y, x + length, y + 1.5) if rng.random() < 0.5 else (x, y, x + 1.5, y + length)
        if box[2] > h - 2 or box[3] > h - 2:
            continue
        if free(box, 8.0):
            walls.append(box)
            taken.append(box)

    corners_left = m["corners"] - corners_fixed - 4 * len(walls)
    per_building = spread(corners_left, count, 4, 117, rng)
    # A footprint needs room for its recesses: the most corners go to the largest blocks.
    chosen.sort(key=lambda b: -((b[2] - b[0]) + (b[3] - b[1])))
    per_building.sort(reverse=True)
    for b, k in zip(chosen, per_building):
        border = [b[1] <= -h, b[2] >= h, b[3] >= h, b[0] <= -h]
        pts = rect_outline(*b, k, border)
        check_outline(pts)
        obstacles.append({"kind": "building", "material": "concrete", "outline": pts})
    for w in walls:
        obstacles.append({"kind": "wall", "material": "concrete",
                          "outline": [[w[0], w[1]], [w[2], w[1]], [w[2], w[3]], [w[0], w[3]]]})

    # Walls, buildings, monuments, water: the order the texts keep.
    order = {"wall": 0, "building": 1, "monument": 2, "water": 3}
    obstacles.sort(key=lambda o: order[o["kind"]])
    for o in obstacles:
        for p in o["outline"]:
            assert abs(p[0]) <= h and abs(p[1]) <= h
            assert p[0] / GRID == int(p[0] / GRID) and p[1] / GRID == int(p[1] / GRID)
    total = sum(len(o["outline"]) for o in obstacles)
    assert total == m["corners"], (m["name"], total, m["corners"])

    # Every spawn faces an open lane: a player who drives straight off does
    # not meet a wall.
    spawns0 = [open_facing(obstacles, h, sp) for sp in spawns0]
    spawns1 = [open_facing(obstacles, h, sp) for sp in spawns1]
    ffa_spawns = [open_facing(obstacles, h, sp) for sp in ffa_spawns]

    return {
        "format": "tavrosel-map",
        "version": 2,
        "name": m["name"],
        "description": m["description"],
        "place": m["place"],
        "attribution": m["attribution"],
        "license": "CC0-1.0",
        "source": {"generator": "scripts/make_maps.py", "seed": m["seed"], "grid": GRID,
                   "note": "laid out after the square's plan; buildings simplified to stepped footprints"},
        "half_size": h,
        "max_vehicle_width": 6,
        "obstacles": [{"material": o["material"], "kind": o["kind"], "outline": o["outline"]} for o in obstacles],
        "team_spawns": [spawns0, spawns1],
        "ffa_spawns": ffa_spawns,
        "objectives": [{"x": zx, "y": zy, "radius": zr}],
    }


def cluster(x, y, dx, dy):
    return [(x + k * dx, y + k * dy) for k in range(4)]


def ring(h, f=0.82):
    r = h * f
    return [(r, 0.3 * h), (-r, -0.3 * h), (0.3 * h, r), (-0.3 * h, -r), (r, -0.55 * h), (-r, 0.55 * h),
            (0.55 * h, -r), (-0.55 * h, r)]


MAPS = [
    dict(stem="brandenburg_gate", name="Brandenburg Gate", place="Berlin", half_size=200, objective=(-4, 0, 22),
         seed=1, description="The Brandenburg Gate in Berlin: Pariser Platz and its fountains east of the gate, the open "
         "ground of the Tiergarten west of it, three passages through the gate's piers. 400 m across; the zone in the gate.",
         attribution="Street layout after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-170, -136, 3, 4), team1=cluster(156, 140, 3, 4), face0=0.66, face1=-1.5, ffa=ring(200),
         open=[(-110, 0, 70)],
         features=[dict(kind="monument", shape=("rect", -8, 24, 4, 34), corners=9),
                   dict(kind="water", shape=("rect", 40, 40, 56, 52), corners=10),
                   dict(kind="water", shape=("rect", 40, -52, 56, -40), corners=10)],
         walls=6, buildings=8, corners=306, block=64, street=16),
    dict(stem="rihour", name="Rihour", place="Lille", half_size=180, objective=(20, -6, 22), seed=2,
         description="Place Rihour in old Lille, from OpenStreetMap: the Palais Rihour's square, a corner of the Grand "
         "Place, streets between. 360 m across; teams, waves, attack and defence.",
         attribution="Buildings after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-150, -140, 4, 3), team1=cluster(140, 130, 4, 3), ffa=ring(180),
         features=[], walls=4, buildings=19, corners=332, block=48, street=12),
    dict(stem="trafalgar_square", name="Trafalgar Square", place="London", half_size=200, objective=(0, -2, 26),
         seed=3, description="Trafalgar Square in London: Nelson's Column and the two fountains under the National "
         "Gallery, Whitehall, the Strand and the Mall going off it. 400 m across; the zone on the square.",
         attribution="Street layout after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-160, -150, 3, 4), team1=cluster(150, 140, 3, 4), ffa=ring(200),
         features=[dict(kind="monument", shape=("ngon", 0, 50, 3.5, 0.5), corners=3)] +
                  [dict(kind="monument", shape=("ngon", x, y, 2.5, 0.0), corners=5)
                   for x, y in [(-50, 44), (50, 44), (-50, -48), (50, -48), (-70, 0), (70, 0), (-30, 60), (30, 60),
                                (-30, -64), (30, -64), (0, -70)]] +
                  [dict(kind="water", shape=("rect", -28, 34, -14, 44), corners=12),
                   dict(kind="water", shape=("rect", 14, 34, 28, 44), corners=12)],
         walls=7, buildings=19, corners=696, block=56, street=14),
    dict(stem="flatiron", name="Flatiron", place="New York", half_size=200, objective=(-12, 6, 22), seed=4,
         description="Madison Square and the Flatiron Building, New York: the park and its fountains between Fifth and "
         "Madison Avenues, Broadway cutting across the grid past the Flatiron's prow. 400 m across; the zone in the park.",
         attribution="Street grid after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-160, -150, 4, 3), team1=cluster(148, 150, 4, 3), ffa=ring(200),
         features=[dict(kind="monument", shape=("ngon", -12, 46, 3.0, 0.2), corners=7),
                   dict(kind="water", shape=("rect", -52, 0, -42, 10), corners=8),
                   dict(kind="water", shape=("rect", 18, 0, 28, 10), corners=8)],
         walls=1, buildings=22, corners=244, block=48, street=12),
    dict(stem="arc_de_triomphe", name="Arc de Triomphe", place="Paris", half_size=210, objective=(0, 0, 30), seed=5,
         description="Place Charles de Gaulle in Paris: the Arc de Triomphe on its four piers in the middle of a "
         "roundabout 240 m across, twelve avenues going off it between the buildings. 420 m across; the zone round the Arc.",
         attribution="Street layout after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-170, -160, 3, 4), team1=cluster(160, 150, 3, 4), ffa=ring(210, 0.86),
         open=[(0, 0, 120)], features=[], walls=10, buildings=32, corners=526, block=42, street=12),
    dict(stem="eiffel_tower", name="Eiffel Tower", place="Paris", half_size=200, objective=(50, 0, 24), seed=6,
         description="The Eiffel Tower in Paris: the open esplanade between the tower's four legs and its garden ponds, "
         "the Seine and the Pont d'I\u00e9na on the west edge, the Champ de Mars to the east. 400 m across, long sight "
         "lines; the zone under the tower.",
         attribution="Layout after OpenStreetMap (c) OpenStreetMap contributors, simplified",
         team0=cluster(-140, -160, 4, 3), team1=cluster(150, 150, 4, 3), ffa=ring(200, 0.7),
         open=[(130, 0, 50)],
         features=[dict(kind="monument", shape=("rect", 34, 36, 66, 54), corners=117),
                   dict(kind="water", shape=("rect", -200, -200, -170, -8), corners=8),
                   dict(kind="water", shape=("rect", -200, 8, -170, 200), corners=8),
                   dict(kind="water", shape=("rect", -10, -40, 4, -30), corners=8),
                   dict(kind="water", shape=("rect", -10, 30, 4, 40), corners=8),
                   dict(kind="water", shape=("rect", 100, -60, 112, -50), corners=8)],
         walls=6, buildings=19, corners=387, block=50, street=14),
]


def main():
    for m in MAPS:
        text = json.dumps(make(m), ensure_ascii=False, indent=1)
        with open(f"data/maps/{m['stem']}.json", "w", encoding="utf-8") as f:
            f.write(text + "\n")
        print(m["stem"], len(text), "bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
