#!/usr/bin/env python3
"""Prints the cells of a customer export file as JSON, read by Python's csv
module: UTF-8 with its byte-order mark, ";" between values, RFC 4180 quoting."""
import csv
import json
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: csv_cells.py FILE.csv")
    with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, delimiter=";", quotechar='"', doublequote=True, strict=True))
    json.dump(rows, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
