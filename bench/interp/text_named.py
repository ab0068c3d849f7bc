# (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found,
# the key cut out and the last three characters taken; the lengths are summed.
# Loop state in global variables.
total = 0
i = 0
while i < 200000:
    s = "key" + str(i)
    s = s + "=value"
    eq = s.find("=", 0)
    piece = s[0:eq]
    total = total + len(piece)
    piece = s[-3:]
    total = total + len(piece)
    i = i + 1
print(total)
