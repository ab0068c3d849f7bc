# (c) a string built by 20,000 appends of "ab".
def main():
    s = ""
    for _ in range(20000):
        s += "ab"
    print(len(s))


main()
