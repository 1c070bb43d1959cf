#!/usr/bin/env python3
"""Writes the seed databases of the store fuzzer into fuzz/corpus/store/.

Each seed is a whole database file as the game would find it: the store's own layout with a
few kinds of progress, an empty store, and files the store must refuse (other data, another
layout of the prefs table). Run again after a change of the store's schema.
"""
import os
import sqlite3

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "store")
SCHEMA = "CREATE TABLE prefs(key TEXT PRIMARY KEY, ivalue INTEGER, svalue TEXT)"


def write(name, statements, rows=(), page_size=512):
    path = os.path.join(OUT, name)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    db = sqlite3.connect(path)
    db.execute(f"PRAGMA page_size={page_size}")
    db.execute("PRAGMA journal_mode=WAL")
    for sql in statements:
        db.execute(sql)
    for key, ivalue, svalue in rows:
        db.execute("INSERT INTO prefs(key, ivalue, svalue) VALUES(?, ?, ?)", (key, ivalue, svalue))
    db.commit()
    db.close()  # checkpoints the WAL into the file and removes it


def main():
    os.makedirs(OUT, exist_ok=True)
    write("empty_store.db", [SCHEMA])
    write("progress.db", [SCHEMA], [
        ("coins", 1234, None), ("levels", 7, None), ("levels2", 3, None), ("car1", 1, None),
        ("car3", 1, None), ("sound", 2, None), ("control", 1, None), ("uiTutorialShown", 1, None),
        ("LastReward", 2, None), ("LastRewardTime", None, "2024-05-01 10:00:00"),
        ("TimedRewardsTime", None, "2024-05-01 11:30:00"),
    ], page_size=4096)  # the game's own files use SQLite's default page size
    write("extremes.db", [SCHEMA], [
        ("coins", 2**40, None), ("levels", -5, None), ("levels2", None, "ten"),
        ("", 0, None), ("long", None, "x" * 3000), ("both", 1, "one"), ("neither", None, None),
    ])
    write("many_keys.db", [SCHEMA], [(f"key{i}", i, None) for i in range(300)])
    write("other_data.db", ["CREATE TABLE scores(name TEXT, points INTEGER)",
                            "INSERT INTO scores VALUES('a', 1)"])
    write("other_layout.db", ["CREATE TABLE prefs(key TEXT, value TEXT)",
                              "INSERT INTO prefs VALUES('coins', '5')"])
    write("with_index.db", [SCHEMA, "CREATE INDEX by_value ON prefs(ivalue)"],
          [("coins", 10, None), ("levels", 2, None)])


if __name__ == "__main__":
    main()
