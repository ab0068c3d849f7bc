# (b) 3,000,000 iterations of int arithmetic: t = i * 3, x = x + t, x = x and 1048575.
def main():
    x = 0
    for i in range(3000000):
        t = i * 3
        x = x + t
        x = x & 1048575
    print(x)


main()
