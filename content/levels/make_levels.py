#!/usr/bin/env python3
"""Writes the level files of this folder (one JSON file per level).

The JSON files are the source of truth: this script only produced their first version and can
produce it again after a change of the rules below. Each track is a chain of parametric pieces
starting at `start`; items sit at a distance `at` along the centreline (metres, horizontal) with
a sideways `offset`; `route` is the line the autopilot drives, [x, y, z, km/h] per point.

The centreline walk here must match the one in game/track/track_data.cpp.
"""
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def fwd(yaw):
    r = math.radians(yaw)
    return (math.sin(r), 0.0, math.cos(r))


def side(yaw):
    r = math.radians(yaw)
    return (math.cos(r), 0.0, -math.sin(r))


def walk(start, yaw, pieces):
    """Spans of the centreline: (s0, s1, p0, p1, yaw, piece index, is_gap)."""
    p = tuple(start)
    s = 0.0
    spans = []
    for i, pc in enumerate(pieces):
        t = pc["type"]
        if t in ("straight", "bridge", "ramp", "gap", "plank", "bump", "pipe"):
            L = pc["length"]
            dy = pc.get("rise", 0.0) if t == "ramp" else (-pc.get("drop", 0.0) if t == "gap" else 0.0)
            f = fwd(yaw)
            q = (p[0] + f[0] * L, p[1] + dy, p[2] + f[2] * L)
            spans.append((s, s + L, p, q, yaw, i, t == "gap"))
            p, s = q, s + L
        elif t == "curve":
            n = pc["segments"]
            step = pc["angle"] / n
            chord = 2.0 * pc["radius"] * math.sin(math.radians(abs(step)) / 2.0)
            for _ in range(n):
                h = yaw + step / 2.0
                f = fwd(h)
                q = (p[0] + f[0] * chord, p[1], p[2] + f[2] * chord)
                spans.append((s, s + chord, p, q, h, i, False))
                p, s, yaw = q, s + chord, yaw + step
        else:
            raise ValueError(t)
    return spans, s


def sample(spans, s):
    for sp in spans:
        if sp[0] <= s <= sp[1]:
            a = (s - sp[0]) / max(sp[1] - sp[0], 1e-6)
            p = tuple(sp[2][k] + (sp[3][k] - sp[2][k]) * a for k in range(3))
            return p, sp[4], sp
    raise ValueError("distance %f outside the track" % s)


def piece_speed(pc):
    t = pc["type"]
    if t == "curve":
        # A banked turn holds a little more speed.
        grip = 3.2 + 4.0 * math.sin(math.radians(pc.get("bank", 0.0)))
        return round(min(48.0, 3.6 * math.sqrt(grip * pc["radius"])), 1)
    if t == "plank":
        return pc.get("speed", 34.0)
    if t == "bump":
        return pc.get("speed", 38.0)
    if t == "bridge":
        return pc.get("speed", 36.0)
    if t == "ramp":
        return pc.get("speed", 48.0 if pc["rise"] > 0 else 38.0)
    return pc.get("speed", 46.0)


class Track:
    def __init__(self, name, obj, seed, difficulty, kind):
        self.name, self.obj, self.d, self.kind = name, obj, difficulty, kind
        self.rng = random.Random(seed)
        self.pieces = []
        self.items = []
        self.offsets = []  # (s0, s1, offset) stretches where the route leaves the centre line
        self.s = 0.0
        self.yaw = 0.0
        self.y = 40.0
        self.width = 10.0 if kind != "challenging" else 9.0

    def add(self, pc):
        self.pieces.append(pc)
        if pc["type"] == "curve":
            self.yaw += pc["angle"]
            n = pc["segments"]
            self.s += n * 2.0 * pc["radius"] * math.sin(math.radians(abs(pc["angle"] / n)) / 2.0)
        else:
            self.s += pc["length"]
            self.y += pc.get("rise", 0.0) - pc.get("drop", 0.0)

    def straight(self, L, coins=0, width=None, speed=None):
        s0 = self.s
        pc = {"type": "straight", "length": L, "width": width or self.width}
        if speed:
            pc["speed"] = speed
        self.add(pc)
        for k in range(coins):
            self.items.append({"type": "coin", "at": round(s0 + L * (k + 1) / (coins + 1), 2), "offset": 0.0})
        return s0

    def marker(self, kind, L=12.0):
        s0 = self.straight(L)
        self.items.append({"type": kind, "at": round(s0 + L / 2, 2), "offset": 0.0})
        if kind == "half":
            self.items.append({"type": "arrow2", "at": round(s0 + L - 1.0, 2), "offset": 0.0})

    def jump(self):
        d = self.d
        self.straight(12.0, coins=2)
        self.add({"type": "ramp", "length": 7.0, "rise": 1.1, "width": self.width, "speed": 50.0})
        gap = round(3.0 + 3.0 * d + self.rng.uniform(0.0, 1.0), 1)
        drop = round(1.8 + 0.8 * d, 1)
        self.add({"type": "gap", "length": gap, "drop": drop, "speed": 50.0})
        self.straight(20.0, coins=2, width=self.width + 2.0, speed=40.0)

    def bridge(self):
        d = self.d
        w = round(7.0 - 1.0 * d + self.rng.uniform(-0.2, 0.2), 1)
        self.straight(8.0)
        L = round(20.0 + 20.0 * d + self.rng.uniform(0.0, 6.0), 1)
        s0 = self.s
        self.add({"type": "bridge", "length": L, "width": w, "speed": round(40.0 - 6.0 * d, 1)})
        for k in range(3):
            self.items.append({"type": "coin", "at": round(s0 + L * (k + 1) / 4, 2), "offset": 0.0})
        self.straight(8.0)

    def plank(self):
        # A narrow board between two wide pads: the later the level, the narrower and longer.
        d = self.d
        w = round(max(2.8, 4.4 - 1.6 * d + self.rng.uniform(-0.15, 0.15)), 1)
        self.straight(8.0)
        L = round(14.0 + 14.0 * d + self.rng.uniform(0.0, 4.0), 1)
        s0 = self.s
        self.add({"type": "plank", "length": L, "width": w})
        for k in range(2):
            self.items.append({"type": "coin", "at": round(s0 + L * (k + 1) / 3, 2), "offset": 0.0})
        self.straight(8.0)

    def bumps(self):
        n = 2 + (1 if self.d > 0.5 else 0)
        self.straight(6.0)
        for _ in range(n):
            h = round(0.3 + 0.25 * self.d + self.rng.uniform(0.0, 0.1), 2)
            self.add({"type": "bump", "length": 5.0, "height": h, "width": self.width})
            self.straight(6.0)
        self.straight(6.0, coins=1)

    def pipe(self):
        L = round(30.0 + 20.0 * self.rng.random(), 1)
        s0 = self.s
        self.add({"type": "pipe", "length": L, "height": 2.6, "width": self.width})
        for k in range(3):
            self.items.append({"type": "coin", "at": round(s0 + L * (k + 1) / 4, 2), "offset": 0.0})

    def banked(self):
        # A wide sweeping turn leaning into itself.
        d = self.d
        mag = self.rng.uniform(70.0, 110.0 + 40.0 * d)
        sign = -1.0 if self.yaw > 0 else 1.0
        if abs(self.yaw) < 20:
            sign = self.rng.choice((-1.0, 1.0))
        ang = round(sign * mag, 1)
        radius = round(30.0 - 8.0 * d + self.rng.uniform(-2.0, 2.0), 1)
        segs = max(6, int(math.ceil(abs(ang) / 8.0)))
        self.straight(6.0)
        self.add({"type": "curve", "angle": ang, "radius": radius, "segments": segs,
                  "bank": round(8.0 + 10.0 * d, 1), "width": self.width})
        self.straight(8.0, coins=1)

    def curve(self):
        d = self.d
        mag = self.rng.uniform(40.0, 70.0 + 30.0 * d)
        sign = -1.0 if self.yaw > 0 else 1.0
        if abs(self.yaw) < 20:
            sign = self.rng.choice((-1.0, 1.0))
        ang = round(sign * mag, 1)
        radius = round(26.0 - 10.0 * d + self.rng.uniform(-2.0, 2.0), 1)
        segs = max(4, int(math.ceil(abs(ang) / 9.0)))
        self.straight(6.0)
        self.add({"type": "curve", "angle": ang, "radius": radius, "segments": segs,
                  "width": self.width})
        self.straight(8.0, coins=1)

    def climb(self, up):
        rise = round((2.2 + 1.2 * self.d) * (1 if up else -1), 1)
        self.add({"type": "ramp", "length": 16.0, "rise": rise, "width": self.width})
        self.straight(10.0, coins=1)

    def fire(self):
        L = 30.0
        s0 = self.straight(L, width=self.width)
        side_ = self.rng.choice((-1.0, 1.0))
        fo = round(side_ * self.width * 0.27, 2)
        self.items.append({"type": "fire", "at": round(s0 + L * 0.55, 2), "offset": fo})
        ro = round(-side_ * self.width * 0.22, 2)
        self.offsets.append((s0 + 4.0, s0 + L - 4.0, ro))
        self.items.append({"type": "coin", "at": round(s0 + L * 0.55, 2), "offset": ro})

    def section(self, name):
        if name == "climb":
            self.climb(self.y < 34.0 or (self.y < 48.0 and self.rng.random() < 0.5))
        else:
            getattr(self, name)()


def build(name, obj, seed, d, kind, n_sections, fires, timeout):
    t = Track(name, obj, seed, d, kind)
    t.straight(20.0, coins=1)
    t.items.append({"type": "arrow1", "at": 6.0, "offset": 0.0})
    pool = ["jump", "bridge", "curve", "climb", "straight_coins", "plank", "bumps", "pipe", "banked"]
    weights = [1.0 + 1.5 * d, 0.6, 1.0, 0.7, max(0.2, 1.0 - d), 0.4 + 1.6 * d, 0.8, 0.7,
               0.3 + 1.5 * d]
    plan = []
    for _ in range(n_sections):
        plan.append(t.rng.choices(pool, weights)[0])
    # Every level jumps, and crosses a plank; the later ones also take a banked turn.
    if "jump" not in plan:
        plan[len(plan) // 2] = "jump"
    if "plank" not in plan:
        plan[-1] = "plank"
    if d > 0.3 and "banked" not in plan:
        plan[1] = "banked"
    if "curve" not in plan and "banked" not in plan:
        plan[0] = "curve"
    fire_at = set()
    if fires:
        step = max(1, n_sections // (fires + 1))
        fire_at = {step * (k + 1) for k in range(fires)}
    cps = {max(1, n_sections // 3), max(2, (2 * n_sections) // 3)}
    half = n_sections // 2
    for i, sec in enumerate(plan):
        if i in cps:
            t.marker("checkpoint")
        if i == half:
            t.marker("half")
        if i in fire_at:
            t.fire()
        if sec == "straight_coins":
            t.straight(round(20.0 + 10.0 * t.rng.random(), 1), coins=4)
        else:
            t.section(sec)
        # Keep the track high above the fail zone.
        while t.y < 26.0:
            t.climb(True)
    t.marker("checkpoint") if len([i for i in t.items if i["type"] == "checkpoint"]) < 2 else None
    s0 = t.straight(40.0, coins=0, speed=40.0)
    t.items.append({"type": "complete", "at": round(s0 + 12.0, 2), "offset": 0.0})
    return t


def route(t):
    spans, total = walk((0.0, 40.0, 0.0), 0.0, t.pieces)
    pts = []
    s = 0.0
    step = 3.0
    while s <= total + 1e-6:
        p, yaw, sp = sample(spans, s)
        off = 0.0
        for (a, b, o) in t.offsets:
            if a - 6.0 <= s <= b + 6.0:
                # Ease in and out of the side line over 6 m.
                k = min(1.0, (s - (a - 6.0)) / 6.0, ((b + 6.0) - s) / 6.0)
                off = o * max(0.0, k)
        r = side(yaw)
        speed = piece_speed(t.pieces[sp[5]])
        pts.append([round(p[0] + r[0] * off, 3), round(p[1] + 0.5, 3), round(p[2] + r[2] * off, 3), speed])
        s += step
    return pts


def write(t, timeout, theme):
    doc = {
        "name": t.name,
        "object": t.obj,
        "theme": theme,
        "start": {"position": [0.0, 40.0, 0.0], "yaw": 0.0},
        "timeout": timeout,
        "pieces": t.pieces,
        "items": t.items,
        "route": route(t),
    }
    with open(os.path.join(HERE, t.name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# Each group of levels has its world: the checkpoint list goes from the harbour through the
# desert and the sky city into the night; the challenging list starts high in the sky city.
def checkpoint_theme(n):
    return ("harbour", "desert", "skycity", "night")[min(3, (n - 1) // 5)]


def challenging_theme(n):
    return "skycity" if n <= 3 else ("desert" if n <= 6 else "night")


def main():
    for n in range(1, 21):
        d = 0.55 * (n - 1) / 19.0
        fires = 0 if n <= 10 else 1 + (n - 11) // 5
        t = build("checkpoint_%02d" % n, "Level%d" % n, 100 + n, d, "checkpoint", 5 + round(5 * d / 0.55), fires, False)
        write(t, False, checkpoint_theme(n))
    for n in range(1, 11):
        d = 0.45 + 0.55 * (n - 1) / 9.0
        fires = 0 if n <= 5 else 1 + (n - 6) // 3
        t = build("challenging_%02d" % n, "ChallengeLevel%d" % n, 200 + n, d, "challenging", 7 + round(4 * (d - 0.45) / 0.55), fires, True)
        write(t, True, challenging_theme(n))
    t = build("bonus", "BonusLevel", 300, 0.1, "bonus", 4, 0, False)
    write(t, False, "harbour")
    t = build("timer", "TimerLevel", 400, 0.3, "timer", 4, 0, True)
    write(t, True, "desert")


if __name__ == "__main__":
    main()
