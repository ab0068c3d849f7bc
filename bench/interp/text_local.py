# (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found,
# the key cut out and the last three characters taken; the lengths are summed.
def main():
    total = 0
    for i in range(200000):
        s = f"key{i}=value"
        eq = s.find("=")
        key = s[:eq]
        tail = s[-3:]
        total += len(key) + len(tail)
    print(total)


main()
