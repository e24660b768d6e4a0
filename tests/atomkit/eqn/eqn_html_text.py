#!/usr/bin/env python3
"""Reads an HTML equation file with html.parser and prints what a reader of it sees.

Exits 1, naming the problem on stderr, when the file is not well formed: an end tag that closes no
open element, an element left open, or an anchor inside an anchor. Otherwise prints the text of the
body as the plain equation file has it (markup dropped, character references decoded, the single
blank or line feed the twin writes after a paragraph mark dropped), then a line
"----anchors----" and the decoded NAME of every anchor, one a line.
"""
import html.parser
import sys

# Elements that never take an end tag in this file.
VOID = {"br", "p"}


class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.in_body = False
        self.after_p = False
        self.text = []
        self.anchors = []

    def handle_starttag(self, tag, attrs):
        if tag in VOID:
            # The text starts at the body's first paragraph.
            if tag == "p" and "body" in self.stack:
                self.in_body = True
            self.after_p = tag == "p"
            return
        if tag == "a":
            if "a" in self.stack:
                self.errors.append("anchor inside an anchor at %s" % (self.getpos(),))
            for key, value in attrs:
                if key == "name":
                    self.anchors.append(value)
        self.stack.append(tag)
        self.after_p = False

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("</%s> closes %s at %s" % (tag, self.stack[-1:] or "nothing", self.getpos()))
            return
        self.stack.pop()

    def handle_data(self, data):
        if not self.in_body:
            return
        if self.after_p and data[:1] in (" ", "\n"):
            data = data[1:]
        self.after_p = False
        self.text.append(data)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        source = f.read()
    reader = Reader()
    reader.feed(source)
    reader.close()
    if reader.stack:
        reader.errors.append("left open: %s" % reader.stack)
    if reader.errors:
        sys.stderr.write("\n".join(reader.errors) + "\n")
        return 1
    sys.stdout.write("".join(reader.text))
    sys.stdout.write("----anchors----\n")
    for name in reader.anchors:
        sys.stdout.write(name + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
