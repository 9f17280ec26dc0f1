"""Prints every row of a back-office table as JSON, read with python3-dbf (a reader of its own)."""
import json
import sys

import dbf


def logical(value):
    return value is True or value == True  # noqa: E712 (dbf.Logical)


def main(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    rows = []
    for record in table:
        rows.append({
            "borrada": bool(dbf.is_deleted(record)),
            "serie": record.nroserie.strip(),
            "gtin": record.gtin.strip(),
            "procesada": logical(record.procesada),
            "error": logical(record.error),
            "flag": logical(record.flag),
            "derror": record.derror.strip(),
        })
    print(json.dumps({"count": len(table), "rows": rows}))
    table.close()


if __name__ == "__main__":
    main(sys.argv[1])
