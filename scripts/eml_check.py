#!/usr/bin/env python3
"""Reads an e-mail draft (.eml) with Python's email package and prints, as
JSON, its defects (of the message, its headers and its parts), its recipients
as "name <address>", its subject and its decoded body."""
import email
import json
import sys
from email import policy


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: eml_check.py FILE.eml")
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=policy.default)
    defects = [repr(d) for d in msg.defects]
    for name, value in msg.items():
        defects += ["%s: %r" % (name, d) for d in getattr(value, "defects", ())]
    for part in msg.walk():
        if part is not msg:
            defects += [repr(d) for d in part.defects]
    to = []
    if msg["To"] is not None:
        to = ["%s <%s>" % (a.display_name, a.addr_spec) for a in msg["To"].addresses]
    body = msg.get_body(preferencelist=("html", "plain"))
    json.dump({"defects": defects, "to": to, "subject": str(msg["Subject"] or ""),
               "body": body.get_content() if body is not None else ""},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
