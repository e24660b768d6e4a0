# Prints each row of a CSV file, as Python's csv module reads it, one field a line between row marks;
# the comparison tests check the library's CSV text against this outside reader.
import csv
import sys

with open(sys.argv[1], newline="") as f:
    for row in csv.reader(f):
        print("<row>")
        for field in row:
            print(repr(field))
