# (b) 3,000,000 iterations of int arithmetic: t = i * 3, x = x + t, x = x and 1048575.
# Loop state in global variables.
i = x = t = 0
while i < 3000000:
    t = i * 3
    x = x + t
    x = x & 1048575
    i = i + 1
print(x)
