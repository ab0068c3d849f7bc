# (c) a string built by 20,000 appends of "ab". Loop state in global variables.
s = ""
i = 0
while i < 20000:
    s = s + "ab"
    i = i + 1
print(len(s))
